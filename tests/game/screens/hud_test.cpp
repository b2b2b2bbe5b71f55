// The HUD on sprites made in memory: where each digit, heart and the water stand, which frame
// each shows and how a changed number rolls; and the backdrop copy.
#include "game/screens/hud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/screens/screen_flags.h"
#include "graphics/pictures/image.h"
#include "graphics/text/text_layers.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

// What a test compares for one object on screen. The defaulted == lets whole rows be compared as
// vectors, and PrintTo below, which GoogleTest finds by argument lookup, makes a mismatch
// readable.
struct Shown {
  int32_t x, frame;
  bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "(x " << s.x << ", frame " << s.frame << ")";
}

class HudTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StartEngine(1024, 768, 4);
    // 28 frames because a digit rests as far up as frame 27, which is the 0; the 1 rests on frame
    // 0 and the 9 on 24.
    Make(kDigitSprite, 28);
    Make(kHeartSprite, 10);
    for (int32_t slot = 441; slot <= 445; ++slot) Make(slot, 6);
    gGameState.FrameDeltaMs = 76;  // every call steps a digit that is off its value
    gScreenFlags.menuShown = 0;
  }
  static void Make(int32_t slot, int frames) {
    test::MakeSprite(slot, std::vector<test::FrameShape>(frames, {4, 4, 0, 0}),
                     [](int, int, int) { return uint8_t{7}; });
  }
  static const SpriteObject& O(int32_t n) { return gObjects.table[n]; }
  // The objects of a digit row that are on screen, units first.
  static std::vector<Shown> Row(int32_t first, int32_t count) {
    // Hidden objects are skipped, so a digit left over from a longer number would show up as an
    // extra element. The order is that of the object numbers.
    std::vector<Shown> out;
    for (int32_t i = 0; i < count; ++i)
      if (O(first + i).layer > 0) out.push_back({O(first + i).x, O(first + i).frame});
    return out;
  }
  static void Settle(void (*draw)()) {
    // At 76 ms a call each call moves a rolling digit by one frame, and 40 calls are more than the
    // 28 frames of its sprite, so every digit comes to rest.
    for (int i = 0; i < 40; ++i) draw();
  }
};

TEST_F(HudTest, ScoreDigitsStandFromTheUnitsLeftwardsOnTheirRestingFrames) {
  struct Case {
    int32_t score;
    std::vector<Shown> want;
  };
  // The cases run on one after another without a new SetUp(), so going from 1234 to -5 also checks
  // that the three upper digits are taken away. Digits stand 38 pixels apart, 977, 939, 901, 863,
  // and a negative score shows as a single 0.
  const Case cases[] = {
      {0, {{977, 27}}},
      {1234, {{977, DigitFrame(4)}, {939, DigitFrame(3)}, {901, DigitFrame(2)}, {863, 0}}},
      {-5, {{977, 27}}},
      {99999999, std::vector<Shown>(8, {0, DigitFrame(9)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    gGameState.ShownScore = c.score;
    Settle(DrawScoreDigits);
    std::vector<Shown> got = Row(kScoreDigitObject, kScoreDigits);
    // For the eight nines only the count and the frames matter; the positions are blanked to match
    // the zeros in the table.
    if (c.score == 99999999)
      for (Shown& s : got) s.x = 0;
    EXPECT_EQ(got, c.want);
    for (int32_t i = 0; i < static_cast<int32_t>(got.size()); ++i)
      EXPECT_EQ(O(kScoreDigitObject + i).layer, 310 + i);
  }
}

TEST_F(HudTest, AScoreFromNineToTenRollsTheUnitsThroughTheRollFrames) {
  gGameState.ShownScore = 9;
  Settle(DrawScoreDigits);
  ASSERT_EQ(Row(kScoreDigitObject, 8), (std::vector<Shown>{{977, 24}}));
  gGameState.ShownScore = 10;
  gGameState.FrameDeltaMs = 40;  // a step only once the timer is above 75 ms: every second call
  std::vector<int32_t> units;
  for (int i = 0; i < 8; ++i) {
    DrawScoreDigits();
    // The timer reaches 40 on the first call and 80 on the second, so steps fall on calls 2, 4 and
    // 6: 24 to 25, 26 and 27. There the units show their 0 and stop.
    units.push_back(O(kScoreDigitObject).frame);
    EXPECT_EQ(O(kScoreDigitObject + 1).frame, 0) << "the tens digit shows its 1 at once";
    EXPECT_EQ(O(kScoreDigitObject + 1).x, 939);
  }
  EXPECT_EQ(units, (std::vector<int32_t>{24, 25, 25, 26, 26, 27, 27, 27}));
}

TEST_F(HudTest, TheLevelNumberMovesRightForEachExtraDigit) {
  struct Case {
    int32_t index;
    std::vector<Shown> want;
  };
  // The number shown is the index plus one, so index 9 already needs two digits. Each extra digit
  // moves the units right by 19, half the 38 pixel pitch, which keeps the number centred on 837:
  // 856 and 818 for two digits, 875 to 799 for three.
  const Case cases[] = {
      {8, {{837, DigitFrame(9)}}},
      {9, {{856, 27}, {818, 0}}},
      {116, {{875, DigitFrame(7)}, {837, 0}, {799, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    gGameState.LevelIndex = c.index;
    Settle(DrawLevelNumber);
    EXPECT_EQ(Row(kLevelDigitObject, kLevelDigits), c.want);
  }
}

TEST_F(HudTest, HeartsShowOneMoreThanTheLivesLeftUpToFive) {
  struct Case {
    int32_t lives, hearts;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{4, 5}, Case{7, 5}}) {
    SCOPED_TRACE(c.lives);
    gGameState.Lives = c.lives;
    DrawLives();
    int32_t shown = 0;
    for (int32_t i = 0; i < kHearts; ++i) {
      const SpriteObject& h = O(kHeartObject + i);
      // A layer of zero or less means that the object is off screen; its position and frame are
      // not looked at then.
      if (h.layer <= 0) continue;
      ++shown;
      EXPECT_EQ(h.x, 50 * i);
      EXPECT_EQ(h.y, -20);
      EXPECT_EQ(h.frame, 0);
    }
    EXPECT_EQ(shown, c.hearts);
  }
}

TEST_F(HudTest, ALostHeartBreaksForASecondAndThenGoes) {
  // Hearts 0 and 1 stand for the life in play and the one left, so the heart that breaks is object
  // 2.
  gGameState.Lives = 1;  // two lives were left before
  gGameState.LifeLostTimer = 1000;
  gGameState.FrameDeltaMs = 100;
  std::vector<int32_t> frames;
  for (int i = 0; i < 9; ++i) {
    DrawLives();
    ASSERT_GT(O(kHeartObject + 2).layer, 0) << "call " << i;
    frames.push_back(O(kHeartObject + 2).frame);
  }
  // Each call takes 100 ms off the timer and the frame follows the time gone: 900 left gives frame
  // 1, 100 left gives frame 9, the last of the sprite's ten.
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  DrawLives();  // 100 ms left: no more than one frame's worth, the break ends
  EXPECT_EQ(gGameState.LifeLostTimer, 0);
  EXPECT_LT(O(kHeartObject + 2).layer, 0);
  EXPECT_GT(O(kHeartObject + 1).layer, 0);
}

TEST_F(HudTest, TheWaterStandsByThePercentInTheColourOfItsLevel) {
  struct Case {
    const char* name;
    int32_t mode;
    float percent;
    int32_t moveMade, nowMs;
    int32_t sprite, y;
    bool surface;
  };
  // The heights fit y = 60 - 0.89 * percent with the fraction cut off: 50 percent gives 15.5, so
  // 15, and 100 gives -29. 20.0 is still yellow and 19.9 already red, though both stand at 42. A
  // blinking surface is off at 0 ms, on at 400 and off again at 800. The untimed case is sampled
  // at 400, when a blinking surface would be on, so its missing surface is due to the mode.
  const Case cases[] = {
      {"full", kGameTimed, 100.0f, 1, 0, 442, -29, true},
      {"half", kGameTimed, 50.0f, 1, 0, 442, 15, true},
      {"just yellow", kGameTimed, 20.0f, 1, 0, 443, 42, true},
      {"red, surface off", kGameTimed, 19.9f, 1, 0, 444, 42, false},
      {"red, surface on", kGameTimed, 19.9f, 1, 400, 444, 42, true},
      {"no move yet blinks", kGameTimed, 80.0f, 0, 800, 442, -11, false},
      {"empty", kGameTimed, 0.0f, 1, 0, 444, 60, false},
      {"untimed", kGameNotChosen, 30.0f, 1, 400, 442, 33, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameState.GameMode = c.mode;
    gGameState.ShownBarPercent = c.percent;
    gGameState.NowMs = c.nowMs;
    gPieces.moveMade = c.moveMade;
    DrawArcadeTimeBar();
    const SpriteObject& water = O(kWaterObject);
    EXPECT_EQ(water.sprite, &gSprites.table[c.sprite]);
    EXPECT_EQ(water.y, c.y);
    EXPECT_EQ(water.layer, 100);
    EXPECT_EQ(O(kWaterSurfaceObject).layer > 0, c.surface);
    EXPECT_EQ(O(kGaugeFrameObject).layer, 101);
  }
}

TEST_F(HudTest, TheWaterStepsEvery100MsAndSwaysBetweenItsLastFrames) {
  gGameState.GameMode = kGameTimed;
  gGameState.ShownBarPercent = 60.0f;
  // Just over the 100 ms step, so each call moves the water by one frame. From frame 5, the last
  // of six, it goes back to 4 and then swings between the two instead of starting over at 0.
  gGameState.FrameDeltaMs = 101;
  std::vector<int32_t> frames;
  for (int i = 0; i < 7; ++i) {
    DrawArcadeTimeBar();
    frames.push_back(O(kWaterObject).frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 4, 5}));
}

TEST_F(HudTest, TheMoneyLineBlinksUntilSteadyAndGoesOnceTheGoalIsReached) {
  TextLayer* layer = &gText.goalTextLayer;
  ASSERT_EQ(CreateTextLayer(layer), 1);
  struct Case {
    const char* name;
    int32_t goal, money, steady, nowMs, menu;
    bool shown;
  };
  // The blink has a cycle of 900 ms, dark for the first 300 and lit for the other 600, which is
  // why 899 is on and 900 off. The coin goal is tried at 0 ms without the steady flag, where the
  // money line would be dark. Reaching the goal hides the line even when it is steady.
  const Case cases[] = {
      {"money, first period of three: off", kGoalMoney, 10, 0, 0, 0, false},
      {"money, second period: on", kGoalMoney, 10, 0, 300, 0, true},
      {"money, third period: on", kGoalMoney, 10, 0, 899, 0, true},
      {"money, fourth period: off again", kGoalMoney, 10, 0, 900, 0, false},
      {"money, steady after a pick", kGoalMoney, 10, 1, 0, 0, true},
      {"money reached", kGoalMoney, 50, 1, 300, 0, false},
      {"coins", kGoalCoins, 0, 0, 0, 0, true},
      {"lines: no line", kGoalLines, 0, 0, 300, 0, false},
      {"under the menu", kGoalCoins, 0, 1, 300, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameState.GoalType = c.goal;
    gGameState.GoalTarget = 50;
    gGameState.Money = c.money;
    gGameState.NowMs = c.nowMs;
    gPieces.goalTextSteady = c.steady;
    gScreenFlags.menuShown = c.menu;
    DrawGoalText();
    // The layer's own flag and the layer of its sprite object are separate state and have to
    // agree.
    EXPECT_EQ(layer->visible == 1, c.shown);
    EXPECT_EQ(O(static_cast<int32_t>(layer->objectIndex)).layer > 0, c.shown);
    if (c.shown) {
      EXPECT_EQ(layer->x, 400) << "on a 1024-wide display";
    }
  }
}

// Once the numbers stand, the HUD's frames change nothing on screen: no box is marked.
TEST_F(HudTest, ASteadyHudMarksNothing) {
  gGameState.ShownScore = 4711;
  gGameState.LevelIndex = 12;
  gGameState.Lives = 3;
  gGameState.GameMode = kGameTimed;
  gGameState.ShownBarPercent = 70.0f;
  gPieces.moveMade = 1;
  gGameState.FrameDeltaMs = 20;  // the water steps only every 100 ms
  // 200 calls of 20 ms are 4000 ms. A digit steps on every fourth call, at 80 ms, which gives
  // about 50 steps and so more than a full roll.
  for (int i = 0; i < 200; ++i) {
    DrawScoreDigits();
    DrawLevelNumber();
  }
  // Starts the water's 100 ms afresh. The call below brings the timer to 20 and the four in the
  // loop to 100, which does not yet step; one more call would move the water and mark a box.
  gHud.waterStepTimer = 0;
  DrawArcadeTimeBar();
  // Drops the boxes marked while the numbers rolled and the water was first placed, so that the
  // count at the end covers the four steady frames alone.
  ClearDirtyList();
  for (int i = 0; i < 4; ++i) {
    DrawScoreDigits();
    DrawLevelNumber();
    DrawArcadeTimeBar();
  }
  EXPECT_EQ(test::DirtyRects().size(), 0u);
}

TEST_F(HudTest, ABackdropOfTheScreensSizeIsCopiedAndAnyOtherRefused) {
  const DisplayInfo& d = gVideo.displayInfo;
  ASSERT_NE(d.BackgroundBuffer, nullptr);
  const size_t bytes = static_cast<size_t>(d.Width) * d.Height * d.BytesPerPixel;
  // A pattern different from the image's 0x5A, so that the last byte tells whether anything was
  // copied.
  std::memset(d.BackgroundBuffer, 0x11, bytes);

  ImageBuffer small;
  ASSERT_EQ(CreateImageBuffer32(&small, 640, 480), 1);
  gGameState.ReplaceCellSprites = 0;
  EXPECT_EQ(ShowBackdrop(&small), 0);
  EXPECT_EQ(gGameState.ReplaceCellSprites, 1) << "the cells are placed again in any case";
  EXPECT_EQ(d.BackgroundBuffer[bytes - 1], 0x11);
  // A refused picture asks for no redraw; only the copy further down sets the three frames.
  EXPECT_EQ(gVideo.redrawFrames, 0);
  EXPECT_EQ(ShowBackdrop(nullptr), 0);

  ImageBuffer full;
  ASSERT_EQ(CreateImageBuffer32(&full, 1024, 768), 1);
  // The image has the screen's width, height and four bytes a pixel, so the same byte count fills
  // both buffers, and checking the first and last byte covers both ends of the copy.
  std::memset(full.Pixels, 0x5A, bytes);
  EXPECT_EQ(ShowBackdrop(&full), 1);
  EXPECT_EQ(d.BackgroundBuffer[0], 0x5A);
  EXPECT_EQ(d.BackgroundBuffer[bytes - 1], 0x5A);
  EXPECT_EQ(gVideo.redrawFrames, 3);
}

}  // namespace
}  // namespace tc
