// Dialogs inside the running program: the timer ticks on and no frame runs while one waits for
// its scripted answer; a close comes back once it is gone; a dialog left unanswered fails the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/entry.h"
#include "app/window_proc.h"
#include "game/ui/dialogs.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

using Kind = plat::Record::Kind;

plat::HeadlessConfig WithScript(plat::HeadlessConfig c, const char* script) {
  std::string error;
  EXPECT_TRUE(plat::ParseScript(script, &c.script, &error)) << error;
  return c;
}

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
    const int before = gWindowProc.cursorRefreshTicks;
    openedUs = p.NowUs();
    result = ui::ConfirmNewGame();
    closedUs = p.NowUs();
    ticks = gWindowProc.cursorRefreshTicks - before;
  });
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

}  // namespace
}  // namespace tc::test
