// Colour cycling of a lens slot: the cycle that a picture's colours form (brightness order and
// the ping-pong tail), the period test in single precision, the walk of the position, and the
// brightness and nearest-free-colour rules on a hand-made palette.
#include "graphics/effects/colour_cycle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/effects/lens.h"
#include "graphics/palette/game_palette.h"

namespace tc {
namespace {

void SetColour(int index, uint8_t r, uint8_t g, uint8_t b) {
  gPalette.gamePalette[index * 3 + 0] = r;
  gPalette.gamePalette[index * 3 + 1] = g;
  gPalette.gamePalette[index * 3 + 2] = b;
}

class ColourCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(gPalette.gamePalette, 0, sizeof gPalette.gamePalette);
    SetColour(20, 10, 10, 10);  // darkest
    SetColour(21, 90, 90, 90);  // brightest
    SetColour(22, 40, 40, 40);
  }
  void TearDown() override {
    FreeLensSlots();
    std::memset(gPalette.gamePalette, 0, sizeof gPalette.gamePalette);
  }
  // Slot 1 holds a picture of the given pixels (one row).
  static void Picture(const std::vector<uint8_t>& pixels) {
    ScreenImage& p = gLens.slots[1].Picture;
    ASSERT_EQ(AllocScreenImage(&p, static_cast<int32_t>(pixels.size()), 1), 1);
    std::memcpy(p.Pixels, pixels.data(), pixels.size());
  }
  static std::vector<uint8_t> Pixels() {
    const ScreenImage& p = gLens.slots[1].Picture;
    return {p.Pixels, p.Pixels + p.Size};
  }
};

TEST_F(ColourCycleTest, ThreeColoursFormABrightestFirstPingPongCycleOfFive) {
  Picture({20, 21, 22, 5});     // 5 is a used index too: four colours
  SetColour(5, 255, 255, 255);  // brightest of all
  ASSERT_EQ(CycleColours(1, 0.0f), 1);
  const LensSlot& s = gLens.slots[1];
  EXPECT_EQ(s.CycleLength, 7);  // a, b, c, d, d, c, b
  EXPECT_EQ(std::vector<uint8_t>(s.CycleOrder, s.CycleOrder + 7),
            (std::vector<uint8_t>{5, 21, 22, 20, 20, 22, 21}));

  FreeLensSlots();
  Picture({20, 21, 22});
  ASSERT_EQ(CycleColours(1, 0.0f), 1);
  EXPECT_EQ(s.CycleLength, 5);
  EXPECT_EQ(std::vector<uint8_t>(s.CycleOrder, s.CycleOrder + 5),
            (std::vector<uint8_t>{21, 22, 20, 20, 22}));
  // Table k moves each colour k places along the cycle from its first place; others stay.
  EXPECT_EQ(s.CycleTables[2 * 256 + 21], 20);
  EXPECT_EQ(s.CycleTables[2 * 256 + 22], 20);
  EXPECT_EQ(s.CycleTables[2 * 256 + 20], 22);  // first place 2, (2 + 2) mod 5 = 4
  EXPECT_EQ(s.CycleTables[4 * 256 + 7], 7);
}

TEST_F(ColourCycleTest, StepsOnlyPastThePeriodAndRestartsTheTime) {
  Picture({21, 22, 20});
  struct Step {
    float dt;
    float timeAfter;
    int32_t position;
  } steps[] = {
      {0.01f, 0.01f, 0},                     // not above the period: no step
      {0.0f, 0.01f, 0},  {0.001f, 0.0f, 1},  // 0.011 passes it: one step, the time starts again
      {0.011f, 0.0f, 2}, {0.5f, 0.0f, 3},    // however far past, one step
  };
  for (const Step& st : steps) {
    ASSERT_EQ(CycleColours(1, st.dt), 1);
    EXPECT_FLOAT_EQ(gLens.slots[1].Time, st.timeAfter);
    EXPECT_EQ(gLens.slots[1].CyclePosition, st.position);
  }
  // Position 3 of the cycle 21 22 20 20 22: each colour three places on.
  EXPECT_EQ(Pixels(), (std::vector<uint8_t>{20, 22, 21}));
}

TEST_F(ColourCycleTest, PositionWalksToEachEndAndBack) {
  struct Case {
    std::vector<uint8_t> picture;
    std::vector<int32_t> positions;  // after each step
  } cases[] = {
      {{20, 21, 22}, {1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 1}},
      {{20, 21}, {1, 1, 0, 0, 1}},  // two colours: no tail
      {{20}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    FreeLensSlots();
    Picture(c.picture);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      ASSERT_EQ(CycleColours(1, 0.02f), 1);
      seen.push_back(gLens.slots[1].CyclePosition);
    }
    EXPECT_EQ(seen, c.positions);
  }
}

TEST_F(ColourCycleTest, RefusesSlotsItCannotCycle) {
  EXPECT_EQ(CycleColours(4, 1.0f), 0);
  EXPECT_EQ(CycleColours(0, 1.0f), 0);  // no picture
  Picture({20, 21, 22});
  ASSERT_EQ(CycleColours(1, 0.0f), 1);
  gLens.slots[1].CyclePosition = 5;  // outside the cycle
  EXPECT_EQ(CycleColours(1, 1.0f), 0);
  gLens.slots[1].CyclePosition = 0;
  gLens.slots[1].BasePicture.Width = 2;  // copy no longer matches the picture
  EXPECT_EQ(CycleColours(1, 1.0f), 0);
  gLens.slots[1].BasePicture.Width = 3;
}

TEST(ColourBrightnessTest, BrighterSortsFirstWithTiesByGreenRedAndIndex) {
  std::memset(gPalette.gamePalette, 0, sizeof gPalette.gamePalette);
  SetColour(30, 50, 50, 50);  // sum 150
  SetColour(31, 60, 50, 50);  // sum 160
  SetColour(32, 40, 60, 50);  // sum 150, more green
  SetColour(33, 60, 40, 50);  // sum 150, less green
  SetColour(34, 70, 40, 40);  // sum 150, green 40, more red than 33
  SetColour(35, 50, 50, 50);  // as 30
  struct Case {
    uint8_t a, b;
    int want;
  } cases[] = {
      {31, 30, -1}, {30, 31, 1},  {32, 30, -1}, {33, 30, 1},
      {34, 33, -1}, {35, 30, -1}, {30, 35, 1},  {30, 30, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareColourBrightness(c.a, c.b), c.want) << int{c.a} << " " << int{c.b};
  std::memset(gPalette.gamePalette, 0, sizeof gPalette.gamePalette);
}

TEST(NearestFreeColourTest, NearestUnusedGameColourFirstOfEquals) {
  std::memset(gPalette.gamePalette, 0, sizeof gPalette.gamePalette);
  SetColour(3, 100, 100, 100);  // a system entry: never an answer
  SetColour(12, 100, 100, 110);
  SetColour(40, 100, 110, 100);  // as near as 12
  SetColour(50, 100, 100, 100);
  ColourSet set{};
  EXPECT_EQ(NearestFreeColour(set, 3), 50);
  set.Used[50] = 1;
  EXPECT_EQ(NearestFreeColour(set, 3), 12);
  set.Used[12] = 1;
  EXPECT_EQ(NearestFreeColour(set, 3), 40);
  std::memset(set.Used, 1, sizeof set.Used);
  EXPECT_EQ(NearestFreeColour(set, 3), 10);
  std::memset(gPalette.gamePalette, 0, sizeof gPalette.gamePalette);
}

}  // namespace
}  // namespace tc
