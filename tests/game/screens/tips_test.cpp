// The quick tips on the real hint layer, drawn with a tiny in-memory font (it has only A and B,
// enough to tell a drawn line from an empty one), frames of 50 ms.
#include "game/screens/tips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/score_file.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/screens/screen_host.h"
#include "graphics/objects.h"
#include "graphics/text/text_layers.h"
#include "tests/game/rules/plane_fixture.h"
#include "tests/graphics/text/text_fixture.h"

namespace tc {
namespace {

constexpr int32_t kFrameMs = 50;
constexpr int32_t kDelayMs = 6000;  // MaxQTipDelay
// A new line stands 500 ms (10 frames, the last of them the first step), then moves 4 layout
// pixels a frame.
constexpr int kPauseFrames = 9;

class TipsTest : public test::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    Use(1024);
  }
  // The display, a fresh game record on a small plane, the hint layer on the tiny font.
  void Use(int width) {
    UseMode(width, 4);
    MakeTinyFont();
    test::UsePlane({.w = 7, .h = 7, .square = 1});
    GameState& g = gGameState;
    g.GameMode = kGameTimed;
    g.TurnState = kTurnIdle;
    g.MaxQTipDelay = kDelayMs;
    g.FrameDeltaMs = kFrameMs;
    g.FrameDeltaExact = kFrameMs;
    gScoreFile.settings[kSettingQuickTips] = 1;
    gText.hintTextLayer.font = &tiny_;
    ASSERT_EQ(CreateTextLayer(&gText.hintTextLayer), 1);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateTip();
  }
  static const TextLayer& Line() { return gText.hintTextLayer; }
  static bool LineOnScreen() { return gObjects.table[Line().objectIndex].layer >= 0; }
  static bool LineHasPixels() {
    for (int i = 0; i < Line().width * Line().height; ++i)
      if (Line().pixels[i] != 0) return true;
    return false;
  }
};

TEST_F(TipsTest, TheCycleFollowsTheBoard) {
  struct Case {
    const char* what;
    int32_t goal;
    std::vector<int32_t> bonuses;  // on the board
    int32_t hammers;
    std::vector<int32_t> want;  // the tip asked for after each step of the cycle
  };
  const Case cases[] = {
      // After the last step nothing is asked: the tip on the line runs once more.
      {"coin goal, no bonus", kGoalCoins, {}, 0, {1, 2, 3, 3, 1}},
      {"money goal", kGoalMoney, {}, 0, {1, 2, 12, 12, 1}},
      {"lines, a Watch and a Flash on the board, a hammer held", kGoalLines,
       {kBonusWatch, kBonusFlash}, 1, {1, 2, 6, 8, 10, 10, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gTips = TipsState{};
    GameState& g = gGameState;
    g.GoalType = c.goal;
    g.Hammers = c.hammers;
    for (int r = 0; r < 7; ++r)
      for (int k = 0; k < 7; ++k) g.Board[r][k] = Cell{};
    for (size_t i = 0; i < c.bonuses.size(); ++i) {
      g.Board[2][i].Kind = kCellCoin;
      g.Board[2][i].Value = c.bonuses[i];
    }
    g.Board[4][4].Kind = kCellCoin;  // a plain coin asks for no bonus tip
    g.WantedTip = 0;
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.want.size(); ++i) {
      NextTip();
      got.push_back(g.WantedTip);
    }
    EXPECT_EQ(got, c.want);
  }
}

// At 1024x768 the line stands centred; it is replaced when its 12.8 s of scroll time after the
// pause have run out, and the next tip follows on the very next frame.
TEST_F(TipsTest, ALineRunsItsTimeThenTheNextTipStartsAtOnce) {
  GameState& g = gGameState;
  g.GoalType = kGoalLines;
  gTips.cycle = 1;  // tip 1 came from the cycle: tip 2 is next
  SetTip(1, 1);
  Frames(1);
  EXPECT_EQ(g.ShownTip, 1);
  EXPECT_EQ(g.TipTimer, kDelayMs);
  EXPECT_TRUE(LineOnScreen());
  EXPECT_TRUE(LineHasPixels());
  const int scrollFrames = 1024 / 4 + 1;  // until the scroll is below -1,024
  Frames(kPauseFrames + scrollFrames - 1);
  EXPECT_EQ(g.ShownTip, 1);
  EXPECT_EQ(g.WantedTip, 1) << "13.25 s: still running";
  Frames(1);
  EXPECT_EQ(g.WantedTip, 2) << "500 ms + 12.8 s and one frame: the line has run out";
  EXPECT_EQ(g.ShownTip, 1);
  Frames(1);
  EXPECT_EQ(g.ShownTip, 2) << "no delay before the next tip of the cycle";
  EXPECT_EQ(gTips.scroll, 0.0f);
  EXPECT_EQ(Line().x, 0) << "an unscaled line never moves";
  EXPECT_EQ(Line().y, 738);
}

// A tip asked for without restart waits the whole delay from the moment it is asked, however
// long the running tip has stood already, and the running line stands meanwhile.
TEST_F(TipsTest, ATipAskedWithoutRestartWaitsTheDelay) {
  GameState& g = gGameState;
  InstallScreenHost();  // the rules ask through their host
  CurrentGameHost().SetTip(1, 1);
  Frames(1 + 60);  // 3 s of the tip
  ASSERT_EQ(g.ShownTip, 1);
  CurrentGameHost().SetTip(4, 0);
  const float scroll = gTips.scroll;
  Frames(kDelayMs / kFrameMs - 1);
  EXPECT_EQ(g.ShownTip, 1) << "5,950 ms";
  EXPECT_EQ(gTips.scroll, scroll);
  Frames(1);
  EXPECT_EQ(g.ShownTip, 4) << "6,000 ms";
  CurrentGameHost().SetTip(2, 1);
  Frames(1);
  EXPECT_EQ(g.ShownTip, 2) << "with restart: the next frame";
  SetGameHost(nullptr);
}

TEST_F(TipsTest, WithTipsOffNoLineShowsWhateverIsAsked) {
  GameState& g = gGameState;
  gScoreFile.settings[kSettingQuickTips] = 0;
  for (int32_t tip : {1, 2, 12}) {
    SetTip(tip, 1);
    Frames(300);
    EXPECT_FALSE(LineOnScreen()) << tip;
    EXPECT_FALSE(LineHasPixels()) << tip;
  }
  gScoreFile.settings[kSettingQuickTips] = 1;
  SetTip(1, 1);
  Frames(1);
  EXPECT_EQ(g.ShownTip, 1);
  EXPECT_TRUE(LineOnScreen());
  EXPECT_TRUE(LineHasPixels());
}

// Tip numbers may come from a continued game: only 1..12 have a text.
TEST_F(TipsTest, ATipWithoutTextShowsAnEmptyLine) {
  EXPECT_EQ(std::string(TipText(1)).substr(0, 7), "Line up");
  EXPECT_EQ(std::string(TipText(12)).substr(0, 7), "Collect");
  for (int32_t tip : {0, -1, 13, 1 << 20}) {
    SCOPED_TRACE(tip);
    EXPECT_EQ(TipText(tip), nullptr);
    SetTip(1, 1);
    Frames(1);
    ASSERT_TRUE(LineHasPixels());
    SetTip(tip, 1);
    Frames(1);
    EXPECT_EQ(gGameState.ShownTip, tip);
    EXPECT_FALSE(LineHasPixels());
  }
}

// At 800x600 the 1,024-pixel line is a ticker on the bottom edge: it moves left at 80 layout
// pixels a second after its pause, and once it has moved past 1,024 x 1.28 layout pixels the
// next tip starts; a tip shown once more enters from the right.
TEST_F(TipsTest, OnAScaledDisplayTheLineRunsAsATicker) {
  Use(800);
  GameState& g = gGameState;
  g.GoalType = kGoalCoins;
  gTips.cycle = 2;  // tip 3 is next, and after it the cycle starts again
  SetTip(2, 1);
  Frames(1);
  EXPECT_EQ(Line().x, 0);
  EXPECT_EQ(Line().y, 731) << "768 - 30 x 1.28 + 1.5";
  EXPECT_EQ(gObjects.table[Line().objectIndex].y, 571) << "the bottom 30 screen rows of 600";
  Frames(kPauseFrames);
  EXPECT_EQ(Line().x, 0) << "the pause";
  Frames(1);
  EXPECT_EQ(Line().x, -3) << "the first step: -4 + 0.5, toward zero";
  Frames(9);
  EXPECT_EQ(Line().x, -39);
  const int outFrames = 328;  // -4 x 328 = -1,312 < -1,310.72
  Frames(outFrames - 11);
  EXPECT_EQ(g.WantedTip, 2) << Line().x;
  Frames(1);
  EXPECT_EQ(g.WantedTip, 3);
  Frames(1);
  EXPECT_EQ(g.ShownTip, 3);
  EXPECT_EQ(Line().x, 0) << "a new tip starts where the first did";
  Frames(kPauseFrames + outFrames);
  EXPECT_EQ(g.ShownTip, 3) << "nothing asked at the end of the cycle";
  EXPECT_EQ(Line().x, 1024) << "the same tip once more, from the right edge";
  Frames(1);
  EXPECT_EQ(Line().x, 1020) << "no second pause";
}

}  // namespace
}  // namespace tc
