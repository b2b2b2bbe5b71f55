// The program as a whole: a reset program equals a fresh one, and runs repeated in one process
// behave as the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/message_loop.h"
#include "app/message_queue.h"
#include "app/program.h"
#include "app/window_proc.h"
#include "core/clock.h"
#include "core/input.h"
#include "core/number_text.h"
#include "core/random.h"
#include "core/score_file.h"
#include "core/tuning.h"
#include "game/rules/game_rules.h"
#include "game/rules/levels.h"
#include "game/screens/frame_clock.h"
#include "tests/app/program_fixture.h"
#include "tests/support/file_bytes.h"

namespace tc::test {
namespace {

using Kind = plat::Record::Kind;

std::vector<std::string> StaleNames() {
  const char* names[64] = {};
  const int count = StaleProgramRecords(names, 64);
  return std::vector<std::string>(names, names + std::min(count, 64));
}

int RegisteredKeys() {
  const TuningKey* table = TuningRegistryTable();
  return static_cast<int>(std::count_if(table, table + kTuningSlots,
                                        [](const TuningKey& k) { return k.type != 0; }));
}

int GameKeyCount() {
  size_t count = 0;
  GameTuningKeys(&count);
  return static_cast<int>(count);
}

// A short session: the pointer moves and clicks, a key, the foreground lost and regained (which
// runs the activation path again), then the window is closed.
constexpr const char* kSession =
    "wait 200\n"
    "move 512 384\n"
    "click left 300 200\n"
    "key SPACE\n"
    "wait 150\n"
    "focus lost\n"
    "wait 200\n"
    "focus gained\n"
    "move 100 700\n"
    "wait 400\n"
    "close\n";

// Runs on the headless backend, with the fixture's archive.
class ProgramRunsTest : public ProgramTest {
 protected:

  struct Run {
    int code = -1;
    std::vector<std::string> log;  // every request the backend saw, with its time
    size_t flips = 0;
    std::vector<uint8_t> scoreFile;
  };

  Run RunSession(const char* script) {
    plat::HeadlessConfig c = Config();
    std::string error;
    EXPECT_TRUE(plat::ParseScript(script, &c.script, &error)) << error;
    plat::HeadlessPlatform p(c);
    Run r;
    r.code = RunProgram({}, p);
    for (const plat::Record& e : p.Records()) {
      r.log.push_back(std::to_string(static_cast<int>(e.kind)) + " at " + std::to_string(e.atUs) +
                      " '" + e.text + "' crc " + std::to_string(e.crc) + " " +
                      std::to_string(e.a) + " " + std::to_string(e.b));
      r.flips += e.kind == Kind::Flip;
    }
    r.scoreFile = ReadFileBytes(ScorePath());
    return r;
  }

  std::string ScorePath() const { return dir_ + "/TUMBCROP.SCO"; }
};

// The first entry where two logs part, or "" when they are the same.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)";
    const std::string y = i < b.size() ? b[i] : "(end)";
    if (x != y) return "entry " + std::to_string(i) + ": " + x + " / " + y;
  }
  return "";
}

TEST_F(ProgramRunsTest, AResetProgramEqualsAFreshOne) {
  ASSERT_EQ(RunSession(kSession).code, 0);
  const std::vector<std::string> afterRun = StaleNames();
  EXPECT_NE(std::find(afterRun.begin(), afterRun.end(), "core/tuning"), afterRun.end())
      << "a run leaves the registry filled, so the comparison sees something";
  ResetProgram();
  EXPECT_EQ(StaleNames(), std::vector<std::string>{});
}

TEST(ProgramRecordsTest, EachRecordHasOneName) {
  std::set<std::string> names;
  for (const ProgramRecord& r : ProgramRecords()) {
    ASSERT_NE(r.name, nullptr);
    EXPECT_NE(std::string(r.name), "");
    EXPECT_TRUE(names.insert(r.name).second) << r.name << " is listed twice";
    EXPECT_NE(r.reset, nullptr) << r.name;
    EXPECT_NE(r.isFresh, nullptr) << r.name;
  }
}

void UnknownKey(const char*, int32_t, float) {}

// One change to one member of a record: the comparison names exactly that record, and a reset
// makes it fresh again.
struct DirtyCase {
  const char* record;
  void (*dirty)();
};

const DirtyCase kDirtyCases[] = {
    {"core/clock", [] { gClock.firstCall = false; }},
    {"core/input", [] { gInput.joystickPresent[1] = 0; }},
    {"core/number_text", [] { FormatNumberCommas("", 5); }},
    {"core/random", [] { RandomNext15(); }},
    {"core/random", [] { LfsrBit(); }},
    {"core/tuning", [] { gTuning.unknownKeyHook = UnknownKey; }},
    {"app/app_state", [] { gApp.inMenuLoop = 1; }},
    {"app/message_queue", [] { PostQuitMessage(0); }},
    {"app/message_loop", [] { gMessageLoop.presentFirstCall = false; }},
    {"app/window_proc", [] { gWindowProc.cursorRefreshTicks = 1; }},
};

TEST(ProgramRecordsTest, AChangedMemberNamesItsRecord) {
  for (const DirtyCase& c : kDirtyCases) {
    ResetProgram();
    c.dirty();
    EXPECT_EQ(StaleNames(), std::vector<std::string>{c.record});
    ResetProgram();
    EXPECT_EQ(StaleNames(), std::vector<std::string>{}) << c.record;
  }
}

// Same script, same seed (the virtual boot tick): the same requests to the backend at the same
// times, the same pages flipped, the same score file. A new score file's install id comes from
// the wall clock, so both runs start from one saved beforehand (without running the program,
// so that the first run is the process's first, as CTest runs each case alone). State that no
// run shows is left to app.module_state.
TEST_F(ProgramRunsTest, TwoRunsInOneProcessFlipTheSamePagesAndSaveTheSameFile) {
  InitGameDefaults(0);
  LoadScoreFile();
  SaveScoreFile();
  ResetProgram();
  const std::vector<uint8_t> start = ReadFileBytes(ScorePath());
  ASSERT_FALSE(start.empty());

  const Run first = RunSession(kSession);
  WriteFileBytes(ScorePath(), start);
  const Run second = RunSession(kSession);
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(second.code, 0);
  EXPECT_GT(first.flips, 10u) << "frames ran";
  EXPECT_EQ(FirstDifference(first.log, second.log), "");
  EXPECT_FALSE(first.scoreFile.empty());
  EXPECT_TRUE(first.scoreFile == second.scoreFile) << "the score files differ";
}

TEST_F(ProgramRunsTest, FiveRunsInOneProcessEachRegisterEveryTuningKey) {
  for (int run = 1; run <= 5; ++run) {
    const Run r = RunSession("wait 300\nclose\n");
    EXPECT_EQ(r.code, 0) << "run " << run;
    EXPECT_GT(r.flips, 0u) << "run " << run;
    EXPECT_EQ(RegisteredKeys(), GameKeyCount()) << "run " << run;
  }
}

// A backend that fills the tuning registry when the window gets its icon, after the program's
// reset and before the resources load: registering the game's keys then fails.
class FullRegistryPlatform : public ScriptedPlatform {
 public:
  using ScriptedPlatform::ScriptedPlatform;
  void SetIcon(const uint32_t* argb, int width, int height) override {
    ScriptedPlatform::SetIcon(argb, width, height);
    static int32_t filler[kTuningSlots];
    for (int i = 0; i < kTuningSlots; ++i)
      RegisterTuningBool(("FILLER" + std::to_string(i)).c_str(), &filler[i]);
  }
};

TEST_F(ProgramTest, AFailedTuningRegistrationEndsStartUp) {
  FullRegistryPlatform p(Config());
  testing::internal::CaptureStderr();
  const int code = RunProgram({}, p);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, kExitStartupFailed);
  EXPECT_NE(err.find("tuning keys"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(gFrameClock.uiFrameMs, 0u) << "no frame of the loop ran";
  EXPECT_FALSE(p.HasWindow());
}

}  // namespace
}  // namespace tc::test
