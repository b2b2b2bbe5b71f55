// Dialogs inside the running program: the timer ticks on and no frame runs while one waits for
// its scripted answer; a close comes back once it is gone; a dialog left unanswered fails the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/message_queue.h"
#include "app/window_proc.h"
#include "core/score_file.h"
#include "game/screens/screen_flags.h"
#include "game/ui/dialogs.h"
#include "resources/road_map_points.h"
#include "resources/strings.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

using Kind = plat::Record::Kind;

// The configuration comes in by value, so the caller's own stays as it was. EXPECT_TRUE is used
// because the ASSERT macros can't stand in a function that returns a value; after a parse error
// the test is marked failed but runs on.
plat::HeadlessConfig WithScript(plat::HeadlessConfig c, const char* script) {
  std::string error;
  EXPECT_TRUE(plat::ParseScript(script, &c.script, &error)) << error;
  return c;
}

// The callback keeps a reference to the platform, so the platform must outlive the run; the time
// goes in as milliseconds, while records and NowUs count microseconds.
void CloseAt(ScriptedPlatform& p, uint64_t ms) {
  p.At(ms, [&p] {
    plat::Event e;
    e.type = plat::EventType::Close;
    p.Inject(e);
  });
}

TEST_F(ProgramTest, DialogWaitsWithTheTimerRunningAndNoFrames) {
  ScriptedPlatform p(WithScript(Config(), "at 3000\ndialog ok"));
  int result = 0, ticks = 0;
  uint64_t openedUs = 0, closedUs = 0;
  p.At(2000, [&] {
    // The cursor refresh counter serves as a tick count; the difference taken around the call
    // leaves out the ticks before the dialog.
    const int before = gWindowProc.cursorRefreshTicks;
    openedUs = p.NowUs();
    // Blocks inside this callback until the script's answer at 3000 ms. Opened at 2000 ms, it
    // waits 1000 ms, which at 50 ms a tick makes the 20 ticks expected below, give or take one at
    // the edges.
    result = ui::ConfirmNewGame();
    closedUs = p.NowUs();
    ticks = gWindowProc.cursorRefreshTicks - before;
  });
  // Half a second after the answer, which leaves time for the frames the last check looks for.
  CloseAt(p, 3500);
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_EQ(result, 1);
  EXPECT_GE(closedUs, 3000'000u);
  EXPECT_NEAR(ticks, 20, 1) << "a second of 50 ms ticks";
  auto flips = p.RecordsOf(Kind::Flip);
  EXPECT_EQ(std::count_if(flips.begin(), flips.end(),
                          [&](const plat::Record& r) {
                            return r.atUs > openedUs && r.atUs < closedUs;
                          }),
            0);
  EXPECT_GT(std::count_if(flips.begin(), flips.end(),
                          [&](const plat::Record& r) { return r.atUs > closedUs; }),
            0)
      << "frames run again afterwards";
}

TEST_F(ProgramTest, CloseDuringADialogCancelsItThenClosesTheWindow) {
  // The "ok" at 9000 ms is a decoy: the close at 1500 ms has to end the dialog first. A result of
  // 2 instead of 1 and a window gone before 3000 ms show that it did.
  ScriptedPlatform p(WithScript(Config(20000), "at 1500\nclose\nat 9000\ndialog ok"));
  int result = 0;
  p.At(1000, [&] { result = ui::ShowSendScore(); });
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_EQ(result, 2);
  auto destroyed = p.RecordsOf(Kind::WindowDestroyed);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_LT(destroyed[0].atUs, 3000'000u) << "the close came back once the dialog had gone";
}

TEST_F(ProgramTest, UnansweredDialogFailsTheRun) {
  // No script is given, so nothing answers the dialog. It still returns 2, as when a close cancels
  // it, but the run ends with an exit code of its own and names the dialog on stderr.
  ScriptedPlatform p(Config());
  int result = 0;
  p.At(1000, [&] { result = ui::ConfirmNewGame(); });
  CloseAt(p, 1500);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({}, p), kExitDialogUnanswered);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 2);
  EXPECT_NE(err.find("NEWGAME"), std::string::npos) << err;
}

// Posting queues the command and returns at once, so the dialog opens from the program's message
// handling and not inside this callback, as it does in the tests above.
void PostCommandAt(ScriptedPlatform& p, uint64_t ms, uint32_t command) {
  p.At(ms, [command] { PostMessage(gApp.mainWindow, WM_COMMAND, command, 0); });
}

// --- the window's commands meet the real dialogs ----------------------------------------------

struct NewGameCase {
  // Completes the "dialog" script line and also names the test case, so it must be unique and made
  // of letters, digits or underscores.
  const char* answer;
  int32_t levelSelect;  // shown afterwards
  int32_t menuShown;
};

class NewGameAsked : public ProgramTest, public testing::WithParamInterface<NewGameCase> {};

// In play, the new-game command asks first: Cancel plays on, OK ends the game for the level
// select.
TEST_P(NewGameAsked, OnlyOkLeavesTheGame) {
  const NewGameCase& c = GetParam();
  const std::string script = std::string("at 4000\ndialog ") + c.answer;
  ScriptedPlatform p(QuickFrames(WithScript(Config(8000), script.c_str())));
  bool playing = false;
  // Starting at -1, a value neither case expects, makes a callback that never ran show up as a
  // failure.
  int32_t levelSelect = -1, menuShown = -1;
  p.At(2000, [&] { p.Click(kRoadMapPoints[0].x, kRoadMapPoints[0].y); });
  // Checked just before the command is posted at 3500 ms; without a game in play the Cancel case
  // would prove nothing.
  p.At(3400, [&] { playing = !gScreenFlags.menuShown && !gScreenFlags.levelSelectShown; });
  PostCommandAt(p, 3500, kCmdNewGame);
  // Two seconds after the answer and half a second before the close, so the flags show the settled
  // screen and not the shut-down.
  p.At(6000, [&] {
    levelSelect = gScreenFlags.levelSelectShown;
    menuShown = gScreenFlags.menuShown;
  });
  CloseAt(p, 6500);
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  EXPECT_TRUE(playing);
  EXPECT_EQ(levelSelect, c.levelSelect);
  EXPECT_EQ(menuShown, c.menuShown);
  EXPECT_EQ(p.RecordsOf(Kind::DialogAnswer).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, NewGameAsked,
                         testing::Values(NewGameCase{"cancel", 0, 0}, NewGameCase{"ok", 1, 1}),
                         [](const auto& info) { return std::string(info.param.answer); });

// OK in the options saves what was changed, and the game runs on in its mode.
TEST_F(ProgramTest, OptionsOkSavesAndPlaysOn) {
  ScriptedPlatform p(QuickFrames(WithScript(Config(), "at 1500\ndialog set 1000 2\ndialog ok")));
  int saves = -1, savedByOk = -1;
  // The baseline is taken before the options open and the second count before the close at 3000
  // ms, because shutting down saves the score file too and would blur the one save expected from
  // OK.
  p.At(1000, [&] { saves = ScoreFileSaveLog().count; });
  PostCommandAt(p, 1200, kCmdOptions);
  bool running = false;
  p.At(2500, [&] {
    running = p.RecordsOf(Kind::WindowDestroyed).empty();
    savedByOk = ScoreFileSaveLog().count - saves;
  });
  CloseAt(p, 3000);
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_TRUE(running);
  EXPECT_EQ(savedByOk, 1);
  EXPECT_EQ(gScoreFile.settings[kSettingMusicVolume], 2u);
  // A changed volume leaves the video mode alone, so no restart is asked for and no process is
  // started.
  EXPECT_EQ(ui::gDialogs.restartOnExit, 0);
  EXPECT_TRUE(p.RecordsOf(Kind::Spawn).empty());
}

// A new video mode confirmed: the program saves it, ends and starts itself again with "/R".
TEST_F(ProgramTest, ConfirmedVideoModeRestartsTheProgramInIt) {
  // All three answers are due at 1500 ms and are used up in order as the dialogs take them. No
  // close is scheduled, so the early end checked below must come from the program itself.
  ScriptedPlatform p(QuickFrames(WithScript(Config(), "at 1500\ndialog click 500\ndialog ok\ndialog ok")));
  PostCommandAt(p, 1200, kCmdOptions);
  EXPECT_EQ(RunProgram({}, p), 0);
  auto spawns = p.RecordsOf(Kind::Spawn);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].text, "/R");
  auto destroyed = p.RecordsOf(Kind::WindowDestroyed);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_LT(destroyed[0].atUs, 2000'000u) << "right after the dialogs, not at the budget's end";
  EXPECT_EQ(ScoreFileSaveLog().resolution, 0u) << "640x480 saved for the restart";
  EXPECT_EQ(p.RecordsOf(Kind::DialogAnswer).size(), 3u);
}

// The About box's link: the game is minimised, then the browser is asked for the home page.
TEST_F(ProgramTest, AboutLinkMinimisesThenOpensTheHomePage) {
  ScriptedPlatform p(QuickFrames(WithScript(Config(), "at 1500\ndialog click 210\ndialog ok")));
  PostCommandAt(p, 1200, kCmdAbout);
  CloseAt(p, 3500);
  EXPECT_EQ(RunProgram({}, p), 0);
  auto minimised = p.RecordsOf(Kind::Minimize);
  auto opened = p.RecordsOf(Kind::OpenUrl);
  // These size checks must stop the test on failure, since the lines below index the first record
  // of each list.
  ASSERT_EQ(minimised.size(), 1u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text, kHomePageAddress);
  // Half a second in microseconds: a window minimised at 1,500,000 means the page is asked for at
  // exactly 2,000,000, well before the close at 3500 ms.
  EXPECT_EQ(opened[0].atUs, minimised[0].atUs + 500'000);
}

}  // namespace
}  // namespace tc::test
