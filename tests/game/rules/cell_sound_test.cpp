/*
 * Checks where a cell's sound is placed and when a fruit's voice may be heard. The rules functions
 * read the Board and the plane from the shared game state and reach the sound system through the
 * installed host, so each test lays out the state, calls the function and reads what FakeHost
 * recorded. Loops over cases clear those records first, since they otherwise pile up. The last
 * test covers the host seam itself: which host answers before, during and after a fake's lifetime.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

#include "fake_host.h"
#include "game/rules/geometry.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeHost;
using test::Plane;
using test::PlayedSound;

class CellSoundTest : public test::PlaneTest {
 protected:
  void SetUp() override {
    PlaneTest::SetUp();
    // The answer of DefaultSoundPosition, and so the spot where the centre cell's sound is
    // expected; other cells are offset from it.
    host.soundX = 512;
    host.soundY = 384;
  }
  FakeHost host;
};

TEST_F(CellSoundTest, PlacedLikeTheCellAroundTheCentreCell) {
  struct Case {
    Plane plane;
    int32_t r, c;
    int32_t x, y;
  };
  // 13 x 13: centre (6, 6) at (460, 516); (3, 0) at (100, 308). 11 x 11: centre (5, 5), an
  // odd column, at (400, 481).
  const Case cases[] = {
      {{}, 6, 6, 512, 384},
      {{}, 3, 0, 512 - 360, 384 - 208},
      {{}, 6, 7, 512 + 60, 384 + 34},
      {{.w = 11, .h = 11}, 5, 5, 512, 384},
      {{.w = 11, .h = 11}, 5, 4, 512 - 60, 384 - 35},
  };
  for (const Case& k : cases) {
    // Offsets are cell position minus centre position, so the plane must be in place before the
    // sound. Cell (3, 0) gives 100 - 460 = -360 and 308 - 516 = -208.
    test::UsePlane(k.plane);
    host.sounds.clear();
    PlayCellSound(13, k.r, k.c);
    EXPECT_EQ(host.sounds, (std::vector<PlayedSound>{{13, k.x, k.y, 0, 0, 0}}))
        << k.r << "," << k.c;
  }
}

TEST_F(CellSoundTest, FruitVoicePlayingWatchesTheThreeVoicesOfColours0To7) {
  struct Case {
    std::set<int32_t> playing;
    int32_t expected;
  };
  // Watched slots are 100 + 10 * colour + 0, 1 or 2. Colour 7 ends at 172, so 173 is out, and 180
  // would belong to a colour 8. In {150, 3} one watched slot is enough.
  const Case cases[] = {
      {{}, 0},    {{100}, 1}, {{101}, 1}, {{172}, 1}, {{150, 3}, 1},
      {{103}, 0}, {{99}, 0},  {{173}, 0}, {{180}, 0}, {{1, 10, 13}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    host.playingSlots = cases[i].playing;
    EXPECT_EQ(FruitVoicePlaying(), cases[i].expected) << "case " << i;
  }
}

TEST_F(CellSoundTest, SelectAndComboVoicesByColour) {
  for (int32_t value = 0; value < 8; ++value) {
    gGameState.Board[5][6].Value = value;
    host.sounds.clear();
    // Both voices are recorded although one follows the other at once, because the fake does not
    // add a played slot to playingSlots. Colour 3 gives slots 130 and 132.
    PlaySelectVoice(5, 6);
    PlayComboVoice(5, 6);
    ASSERT_EQ(host.sounds.size(), 2u);
    EXPECT_EQ(host.sounds[0].slot, 100 + 10 * value);
    EXPECT_EQ(host.sounds[1].slot, 102 + 10 * value);
  }
}

TEST_F(CellSoundTest, VoicesStaySilentWithoutAVoicedFruitOrWhileOneSounds) {
  struct Case {
    const char* what;
    int32_t r, c, value;
    std::set<int32_t> playing;
  };
  const Case cases[] = {
      {"colour 8", 5, 6, 8, {}},
      {"bonus", 5, 6, 12, {}},
      // Would address slot 90 and below, the slots of other sounds.
      {"negative value", 5, 6, -1, {}},
      {"cell outside the hexagon", 0, 0, 3, {}},
      {"off the grid", -1, 6, 3, {}},
      {"a voice sounds", 5, 6, 3, {121}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The corner cell gets the same value, so the case outside the hexagon stays silent because of
    // its place and not because the cell is empty.
    gGameState.Board[5][6].Value = gGameState.Board[0][0].Value = k.value;
    host.playingSlots = k.playing;
    host.sounds.clear();
    PlaySelectVoice(k.r, k.c);
    PlayComboVoice(k.r, k.c);
    EXPECT_TRUE(host.sounds.empty());
  }
}

TEST_F(CellSoundTest, CheckFruitVoiceOnlyAsks) {
  gGameState.Board[5][6].Value = 2;
  CheckFruitVoice(5, 6);
  EXPECT_GT(host.CountCalls("IsSoundPlaying"), 0u);
  EXPECT_EQ(host.CountCalls("PlaySoundAt"), 0u);
  // With the log cleared, the last check shows that an unvoiced value or a cell outside the field
  // ends the function before it asks the host anything.
  host.calls.clear();
  gGameState.Board[5][6].Value = 9;
  CheckFruitVoice(5, 6);
  CheckFruitVoice(0, 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST(GameHostSeam, SilentHostAnswersUntilOneIsSet) {
  SetGameHost(nullptr);
  // Starts away from 0 so that the silent host's answer shows as a write.
  int32_t x = 5, y = 5;
  CurrentGameHost().PointerPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(CurrentGameHost().IsSoundPlaying(100), 0);
  EXPECT_EQ(CurrentGameHost().DisplayScale(), 1.0);
  {
    // The constructor installs the fake and the closing brace destroys it, which puts the silent
    // host back for the last check.
    FakeHost fake;
    EXPECT_EQ(&CurrentGameHost(), &fake);
  }
  EXPECT_EQ(CurrentGameHost().ObjectPixel(0, 0, 0), 0);
}

}  // namespace
}  // namespace tc
