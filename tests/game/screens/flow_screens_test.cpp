/*
 * Drives the intro, the resuming of a saved game and the switches between screens by setting
 * global flags, calling one entry point and reading the flags back. What one call leaves in
 * gScreenFlags, gScreenFlow, gGameState, gSavedGame and gRenderer is what the next call starts
 * from. The table-driven tests call SetUp() again at the head of each case, so that the screens of
 * one case do not leak into the next. Time is counted in calls: TickIntro() for the intro,
 * UpdateScreensFrame() with a FrameDeltaMs of 50 for the road map.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/rules/saved_game.h"
#include "game/screens/input.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/widgets.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/keys.h"
#include "tests/game/screens/flow_fixture.h"

namespace tc {
namespace {

class IntroTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    gScreenFlags.introActive = 1;
    gScreenFlags.menuShown = 1;
  }
  // Ticks until the intro ends; the tick it ended on, 0 when it did not end within `limit`.
  int TicksToEnd(int limit, int escapeAt = -1) {
    // Ticks count from 1, so the default escapeAt of -1 never presses the key, and a result of 0
    // cannot be mistaken for a tick. The key goes in before the tick of the same number.
    for (int tick = 1; tick <= limit; ++tick) {
      if (tick == escapeAt) OnKeyDown(plat::kVkEscape, 0);
      EXPECT_EQ(TickIntro(), 0);
      if (!gScreenFlags.introActive) return tick;
    }
    return 0;
  }
};

TEST_F(IntroTest, RestartedProgramLeavesOnTheEleventhTick) {
  gScreenFlow.restarted = 1;
  EXPECT_EQ(TicksToEnd(200), 11);
  EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
}

TEST_F(IntroTest, EscapeInTheFirstFiveSecondsWaitsForTheHundredAndFirstTick) {
  // The press at tick 30 is kept, not lost: without a key the intro would still be running at tick
  // 200, yet here it ends at 101.
  EXPECT_EQ(TicksToEnd(200, 30), 101);
}

TEST_F(IntroTest, WithoutAKeyTheIntroRunsOn) {
  EXPECT_EQ(TicksToEnd(300), 0);
  EXPECT_EQ(gScreenFlags.introSkipAllowed, 1);
  // No tick follows this key, so OnKeyDown itself has to clear introActive.
  OnKeyDown(plat::kVkEscape, 0);
  EXPECT_EQ(gScreenFlags.introActive, 0) << "once allowed, Escape ends it at once";
}

TEST_F(IntroTest, TicksCountOnlyInTheForeground) {
  gScreenFlow.restarted = 1;
  gScreenFlags.appActive = 0;
  EXPECT_EQ(TicksToEnd(50), 0);
  // Background ticks leave the counter at 0, so the run below needs its full eleven ticks instead
  // of ending on the first.
  EXPECT_EQ(gScreenFlags.introTicks, 0);
  gScreenFlags.appActive = 1;
  EXPECT_EQ(TicksToEnd(50), 11);
}

class ResumeTest : public test::ScreensTest {};

TEST_F(ResumeTest, FreshProfileGoesToTheLevelSelect) {
  gScreenFlags.menuShown = 0;
  ResumeOrEnterMenu();
  EXPECT_EQ(gScreenFlags.menuShown, 1);
  EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
  EXPECT_EQ(gScreenFlags.levelSelectPanelShown, 1);
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
}

TEST_F(ResumeTest, UnfinishedTimedGameResumes) {
  struct Case {
    const char* what;
    int32_t mode, turn;
    bool resumes;
  };
  const Case cases[] = {
      {"timed, idle", kGameTimed, kTurnIdle, true},
      {"timed, mid-walk", kGameTimed, kTurnWalk, true},
      {"timed, over", kGameTimed, kTurnGameOver, false},
      {"never chosen", kGameNotChosen, kTurnIdle, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    GameState saved = gGameState;
    saved.GameMode = k.mode;
    saved.TurnState = k.turn;
    saved.Score = 1234;
    saved.LevelIndex = 3;
    saved.Lives = 2;
    // Values other than -1, so that the -1 expected below shows that resuming drops the selection
    // and the tip while it keeps score, level, lives and turn state.
    saved.SelRow = saved.SelCol = 2;
    saved.ShownTip = 5;
    // A fruit with room to move, so that the resumed game's first tick keeps every life.
    saved.Board[3][3].Kind = kCellFruit;
    saved.Board[3][3].Value = kFruitTomato;
    // Only the saved slot gets these values; the 1234 points can reach gGameState through
    // ResumeOrEnterMenu alone.
    gSavedGame.state = saved;
    gScreenFlags.menuShown = 1;
    ResumeOrEnterMenu();
    const GameState& g = gGameState;
    EXPECT_EQ(gScreenFlags.levelSelectShown, k.resumes ? 0 : 1);
    EXPECT_EQ(gScreenFlags.menuShown, k.resumes ? 0 : 1);
    if (k.resumes) {
      EXPECT_EQ(g.Score, 1234);
      EXPECT_EQ(g.LevelIndex, 3);
      EXPECT_EQ(g.Lives, 2);
      EXPECT_EQ(g.TurnState, k.turn);
      EXPECT_EQ(g.SelRow, -1);
      EXPECT_EQ(g.SelCol, -1);
      EXPECT_EQ(g.ShownTip, -1);
    } else {
      EXPECT_EQ(g.TurnState, kTurnGameOver);
      EXPECT_EQ(g.Score, 0);
    }
  }
}

class FlowTest : public test::ScreensTest {};

TEST_F(FlowTest, TransitionCountsDownItsUnits) {
  struct Case {
    uint32_t units;
    // One unit takes 35 frames, 35 * 50 = 1750 ms, and two units take exactly twice that.
    int frames;  // 50 ms frames until the level starts
  };
  for (const Case& k : {Case{1, 35}, Case{2, 70}}) {
    SCOPED_TRACE(k.units);
    SetUp();
    StartRoadMapTransition(k.units);
    EXPECT_EQ(gScreenFlags.roadMapTransitionMs, kRoadMapTransitionUnitMs * k.units);
    gGameState.FrameDeltaMs = 50;
    // Counted after the transition has begun, so that the difference below covers the countdown
    // alone.
    const size_t starts = host.CountCalls("DrawFieldBackground");
    int frames = 0;
    while (gScreenFlags.roadMapTransitionMs != 0 && frames < 1000) {
      UpdateScreensFrame();
      ++frames;
    }
    EXPECT_EQ(frames, k.frames);
    EXPECT_EQ(host.CountCalls("DrawFieldBackground"), starts + 1) << "the level started once";
  }
}

TEST_F(FlowTest, FlyerHoldsEveryScreenButTheMusic) {
  gScreenFlags.roadMapTransitionMs = 1000;
  gGameState.FrameDeltaMs = 50;
  gRenderer.flyerShown = 1;
  UpdateScreensFrame();
  EXPECT_EQ(gScreenFlags.roadMapTransitionMs, 1000u);
  gRenderer.flyerShown = 0;
  UpdateScreensFrame();
  EXPECT_EQ(gScreenFlags.roadMapTransitionMs, 950u);
}

TEST_F(FlowTest, ChosenLevelIsClampedToTheTable) {
  gScreenFlags.menuShown = 1;
  gScreenFlags.loadingRoadShown = 1;
  // 600 lies past the last level index, 511, and is cut to it; the 4 further down passes
  // unchanged.
  StartChosenLevel(600);
  EXPECT_EQ(gGameState.LevelIndex, 511);
  EXPECT_EQ(gScreenFlags.menuShown, 0);
  EXPECT_EQ(gScreenFlags.loadingRoadShown, 0);
  StartChosenLevel(4);
  EXPECT_EQ(gGameState.LevelIndex, 4);
  EXPECT_EQ(gGameState.Score, 0);
}

TEST_F(FlowTest, EndGameFinishesTheScoresOnlyInPlay) {
  gVideo.redrawFrames = 0;
  EndGame();
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
  EXPECT_EQ(gScreenFlags.menuShown, 1);
  EXPECT_EQ(gVideo.redrawFrames, 3);
  gVideo.redrawFrames = 0;
  // menuShown is still 1 from the first call, so this one ends the turn without asking for the
  // three redraw frames again.
  gGameState.TurnState = kTurnIdle;
  EndGame();
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
  EXPECT_EQ(gVideo.redrawFrames, 0) << "already in the menu state";
}

TEST_F(FlowTest, GameMenuTogglesAndTheFlyerReturnsToIt) {
  ScreenFlagsState& f = gScreenFlags;
  f.levelSelectPanelShown = 1;
  ToggleGameMenu();
  EXPECT_EQ(f.gameMenuShown, 1);
  EXPECT_EQ(f.levelSelectPanelShown, 0);
  ToggleGameMenu();
  EXPECT_EQ(f.gameMenuShown, 0);
  f.menuShown = 1;
  OpenFlyerScreen();
  EXPECT_EQ(gRenderer.flyerShown, 1);
  // The toggles above left gameMenuShown at 0, so the 1 expected below comes from closing the
  // flyer with this click.
  OnLeftClick(10, 10);
  EXPECT_EQ(gRenderer.flyerShown, 0);
  EXPECT_EQ(f.gameMenuShown, 1) << "in the menu state the flyer closes into the in-game menu";
  f.introActive = 1;
  OpenFlyerScreen();
  EXPECT_EQ(gRenderer.flyerShown, 0) << "not during the intro";
}

TEST_F(FlowTest, NewGameRequestWaitsForTheConfirmation) {
  RequestNewGame();  // the confirmation answers Cancel
  EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace tc
