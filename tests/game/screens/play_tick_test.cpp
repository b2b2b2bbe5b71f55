// The game tick's order: which steps run in each state of the screens, and in what order, by a
// recording of the steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "game/rules/game_state.h"
#include "game/screens/game_frame.h"
#include "game/screens/screen_flags.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

// Replaces the game tick's table of steps with functions that write their names into a list, then
// compares that list with the expected order. UpdateGameFrame calls through gGameFrame.steps, so
// the tests see the real ordering logic without the real steps. Two globals set the answers of the
// steps that can cut a tick short. The last two tests use the real table instead.
std::vector<std::string> gSeen;
int32_t gLevelCompleted = 0;
// The answer of the table's last entry. That entry notes nothing, so asking it never shows in the
// lists.
int32_t gOtherScreen = 0;

void Note(const char* step) { gSeen.emplace_back(step); }

// Entries are matched to the members of GameFrameSteps by position, so their order must follow
// that type. Lambdas without captures convert to plain function pointers, which is why the
// recording goes to globals.
const GameFrameSteps kRecording = {
    [](int32_t running) { Note(running ? "intro" : "intro ends"); },
    [](int32_t running) { Note(running ? "intro part two" : "intro part two ends"); },
    [] { Note("mascot"); },
    [] { Note("board"); },
    [] { Note("path preview"); },
    [] { Note("score"); },
    [] { Note("level"); },
    [] { Note("gauge"); },
    [](uint32_t ms) { gSeen.push_back("effects " + std::to_string(ms)); },
    [] {
      // Noted before the answer is returned, so "turn" is in the list even when it ends the tick.
      Note("turn");
      return gLevelCompleted;
    },
    [] { Note("place"); },
    [] { Note("hammer"); },
    [] { Note("timer"); },
    [] { Note("end of turn"); },
    [] { return gOtherScreen; },
};

class PlayTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first and the test's own values after it. The same reset in TearDown keeps
    // the recording table from staying installed.
    ResetProgram();
    gGameFrame.steps = &kRecording;
    gSeen.clear();
    gLevelCompleted = 0;
    gOtherScreen = 0;
    gScreenFlags.introActive = 0;
    // Shows up again as "effects 17", which proves that the frame time is passed on.
    gGameState.FrameDeltaMs = 17;
    gVideo.redrawFrames = 0;
  }
  void TearDown() override { ResetProgram(); }
  // Clears the list first, so the result holds the steps of one tick.
  static std::vector<std::string> Tick() {
    gSeen.clear();
    UpdateGameFrame();
    return gSeen;
  }
};

using Steps = std::vector<std::string>;
const Steps kPlay = {"board", "path preview", "score", "level", "gauge", "effects 17",
                     "turn",  "place",        "hammer", "timer", "end of turn"};

// Takes the first list by value and extends that copy, so kPlay and the callers' lists stay
// unchanged.
Steps Then(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(PlayTickTest, InPlayEveryStepRunsOnceInOrderAndTheIntroEndsOnlyOnce) {
  EXPECT_EQ(Tick(), Then({"intro ends", "mascot"}, kPlay));
  EXPECT_EQ(Tick(), Then({"mascot"}, kPlay));
}

TEST_F(PlayTickTest, WhileTheIntroRunsOnlyTheIntroPlays) {
  gScreenFlags.introActive = 1;
  EXPECT_EQ(Tick(), Steps{"intro"});
  EXPECT_EQ(Tick(), Steps{"intro"});
  gScreenFlags.introPartTwo = 1;
  EXPECT_EQ(Tick(), Steps{"intro part two"});
  // introPartTwo is still 1 here, yet the end is reported through the first intro step.
  gScreenFlags.introActive = 0;
  EXPECT_EQ(Tick(), Then({"intro ends", "mascot"}, kPlay));
}

TEST_F(PlayTickTest, TheFlyerStopsEvenTheMascotAnotherScreenOnlyPlay) {
  gRenderer.flyerShown = 1;
  // The intro's end is still handled on the first tick under the flyer; the next tick runs
  // nothing.
  EXPECT_EQ(Tick(), Steps{"intro ends"});
  EXPECT_EQ(Tick(), Steps{});
  gRenderer.flyerShown = 0;
  gOtherScreen = 1;
  EXPECT_EQ(Tick(), Steps{"mascot"});
}

TEST_F(PlayTickTest, ACompletedLevelEndsTheTickAfterTheTurnSteps) {
  // Uses up the one-time "intro ends", so the list below starts with the mascot.
  Tick();
  gLevelCompleted = 1;
  EXPECT_EQ(Tick(), (Steps{"mascot", "board", "path preview", "score", "level", "gauge",
                           "effects 17", "turn"}));
}

TEST_F(PlayTickTest, ARedrawRequestRedrawsTheNextFrameWhole) {
  Tick();
  EXPECT_EQ(gVideo.redrawFrames, 0);
  gGameState.RedrawRequest = 1;
  Tick();
  EXPECT_EQ(gVideo.redrawFrames, 1);
  gVideo.redrawFrames = 0;
  gOtherScreen = 1;
  Tick();
  EXPECT_EQ(gVideo.redrawFrames, 0) << "not while another screen is up";
}

// Every screen but the field stops play: the transition, the three scenes, the game menu, the
// level select and the menu state, each alone.
TEST_F(PlayTickTest, EachOtherScreenStopsPlay) {
  ScreenFlagsState& f = gScreenFlags;
  // Lowered first, so the check for 0 starts from the plain field.
  f.menuShown = 0;
  EXPECT_EQ(kGameFrameSteps.otherScreenShown(), 0);
  int32_t* flags[] = {&f.tearSceneShown, &f.starsSceneShown, &f.storySceneShown,
                      &f.gameMenuShown,  &f.levelSelectShown, &f.menuShown};
  for (int32_t* flag : flags) {
    *flag = 1;
    EXPECT_NE(kGameFrameSteps.otherScreenShown(), 0);
    *flag = 0;
  }
  // A remaining time and not a 0 or 1 flag, so it is tested apart from the array; a single
  // millisecond is enough.
  f.roadMapTransitionMs = 1;
  EXPECT_NE(kGameFrameSteps.otherScreenShown(), 0);
}

// The real steps run on a fresh record out of the menu state, without sprites.
TEST_F(PlayTickTest, TheRealStepsRunOnAFreshRecord) {
  gGameFrame.steps = &kGameFrameSteps;
  gScreenFlags.menuShown = 0;
  // The first of the three ticks is the first game frame, and the others run as ordinary ones.
  for (int i = 0; i < 3; ++i) UpdateGameFrame();
  EXPECT_EQ(gGameFrame.firstGameFrame, 0);
}

}  // namespace
}  // namespace tc
