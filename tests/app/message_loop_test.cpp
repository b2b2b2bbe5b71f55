/*
 * Checks when the main loop runs frames and how it turns a key into a command. Two tests run the
 * whole program on a scripted platform, feed it focus and close events at set times, and then read
 * back the recorded flips and palettes. The third calls RunMessageLoop directly, with a recording
 * procedure behind the main window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/message_loop.h"
#include "app/message_queue.h"
#include "app/window_proc.h"
#include "game/screens/frame_clock.h"
#include "game/screens/screen_flags.h"
#include "platform/keys.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

using Kind = plat::Record::Kind;

plat::Event Simple(plat::EventType t) {
  plat::Event e;
  e.type = t;
  return e;
}

TEST_F(ProgramTest, NoFramesRunWhileInactive) {
  ScriptedPlatform p(Config());
  p.At(100, [&] { p.Inject(Simple(plat::EventType::FocusLost)); });
  p.At(1100, [&] { p.Inject(Simple(plat::EventType::FocusGained)); });
  p.At(1300, [&] { p.Inject(Simple(plat::EventType::Close)); });
  EXPECT_EQ(RunProgram({}, p), 0);
  auto flips = p.RecordsOf(Kind::Flip);
  // Record times are in microseconds, the script's in milliseconds: focus is lost at 100 ms, and
  // counting starts at 110 ms so that a flip already under way is left out.
  auto during = std::count_if(flips.begin(), flips.end(), [](const plat::Record& r) {
    return r.atUs > 110000 && r.atUs < 1100000;
  });
  EXPECT_EQ(during, 0);
  auto after = std::count_if(flips.begin(), flips.end(),
                             [](const plat::Record& r) { return r.atUs > 1100000; });
  EXPECT_GT(after, 0) << "frames run again once active";
}

TEST_F(ProgramTest, FirstIdleStepUploadsThePaletteEvenWhenInactive) {
  ScriptedPlatform p(Config());
  p.Inject(Simple(plat::EventType::FocusLost));  // waiting before the loop starts
  p.At(500, [&] { p.Inject(Simple(plat::EventType::Close)); });
  EXPECT_EQ(RunProgram({"/0"}, p), 0);
  auto palettes = p.RecordsOf(Kind::Palette);
  auto upload = std::find_if(palettes.begin(), palettes.end(),
                             [](const plat::Record& r) { return r.a == 10 && r.b == 236; });
  ASSERT_NE(upload, palettes.end());
  // The loading screen presents during start-up; the frame clock runs only in the loop's frames.
  EXPECT_EQ(gFrameClock.uiFrameMs, 0u) << "no frame ran while inactive";
}

std::vector<Message> gMainSeen;
// Posting the quit on the command is what ends RunMessageLoop, which would otherwise keep waiting;
// the 0 posted here is the code the test expects back.
intptr_t RecordingMain(Window w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  gMainSeen.push_back(Message{w, msg, wp, lp});
  if (msg == WM_COMMAND) PostQuitMessage(0);
  return 0;
}

TEST_F(ProgramTest, F1BecomesTheHelpCommandAndIsNotDispatched) {
  plat::HeadlessPlatform p(Config());
  plat::SetCurrent(&p);
  gMainSeen.clear();
  gApp.mainWindow = RegisterWindow(RecordingMain);
  SetInputWindow(gApp.mainWindow);
  gApp.accelTable = 1;
  gScreenFlags.appActive = 0;  // no frames: the loop only waits for messages
  plat::Event f1;
  f1.type = plat::EventType::KeyDown;
  f1.vk = plat::kVkF1;
  f1.scanCode = plat::FindKeyByName("F1")->scan;
  p.Inject(f1);
  EXPECT_EQ(RunMessageLoop(), 0);
  // One message in all means the key press itself did not reach the window procedure, just the
  // command made from it.
  ASSERT_EQ(gMainSeen.size(), 1u);
  EXPECT_EQ(gMainSeen[0].message, WM_COMMAND);
  EXPECT_EQ(LoWord(gMainSeen[0].wParam), kCmdHelp);
  plat::SetCurrent(nullptr);
}

}  // namespace
}  // namespace tc::test
