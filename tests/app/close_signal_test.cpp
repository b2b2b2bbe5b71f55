// A terminal hang-up, Ctrl+C or a plain kill ends a run like the window's close button: through
// the normal shut-down, which saves the score file.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "app/entry.h"
#include "core/score_file.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

using Kind = plat::Record::Kind;

bool HandlerIsDefault(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

TEST_F(ProgramTest, CloseSignalsShutDownNormallyAndSave) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(dir_ + "/TUMBCROP.SCO");
    ScriptedPlatform p(Config());
    p.At(300, [sig] { raise(sig); });
    EXPECT_EQ(RunProgram({}, p), 0);
    EXPECT_LT(p.NowUs(), uint64_t{5000} * 1000) << "ended by the signal, not the time budget";
    EXPECT_EQ(ScoreFileSaveLog().count, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/TUMBCROP.SCO"));
    EXPECT_EQ(p.RecordsOf(Kind::LockReleased).size(), 1u);
    EXPECT_FALSE(p.HasWindow());
    EXPECT_TRUE(HandlerIsDefault(sig)) << "the signal's action is given back with the window";
  }
}

}  // namespace
}  // namespace tc::test
