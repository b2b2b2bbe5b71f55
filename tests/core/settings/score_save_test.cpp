/*
 * Makes saves fail, die halfway or start in an unwritable folder, then checks that a whole old or
 * new file is left and that it lies in the expected folder. The faults come from a hook that
 * reports failure, a file-size limit in a forked child, locked folders and SIGKILL. The save
 * folder, the current folder and the environment are process-wide, so the order of calls matters:
 * the first save or load settles the folder, and ResetScoreFileState makes the next one choose
 * again.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "core/score_file.h"
#include "tests/core/settings/score_fixture.h"

namespace tc::test {
namespace {

// A folder where no file can be made: a read-only folder, or for root (who may write
// anywhere) a folder of the kernel's.
std::string UnwritableFolder(const std::string& scratch) {
  if (geteuid() == 0) return "/proc";
  std::string dir = scratch + "/locked";
  std::filesystem::create_directories(dir);
  // 0500 still lets the test enter and list the folder, but its owner can no longer create a file
  // in it.
  chmod(dir.c_str(), 0500);
  return dir;
}

// Sets an environment variable for one test and puts it back afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied, since setenv may overwrite what getenv points to. An empty optional
    // means the variable was unset, which differs from being set to an empty text.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Ways a save can fail after a good file exists; each must leave its bytes and no temporary.
enum class Failure { WriteHook, FileSizeLimit, FolderLocked };

struct FailureCase {
  const char* name;
  Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public TempFolderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureTest, FailedSaveKeepsTheOldFile) {
  const FailureCase& c = GetParam();
  if (c.failure == Failure::FolderLocked && geteuid() == 0)
    GTEST_SKIP() << "root writes into read-only folders";
  GameState::Install();
  SetKnownState();
  SaveScoreFile();
  const Bytes old = ReadBytes(Path("TUMBCROP.SCO"));
  ASSERT_EQ(old.size(), kFileSize);
  // Memory now differs from the file (word 13 goes from 4 to 99), so a save that went through
  // would change the bytes compared at the end.
  gSettings[13] = 99;
  GameState::toWrite[0] ^= 0xFF;

  switch (c.failure) {
    case Failure::WriteHook:
      // Write now puts out half its block, 22656 bytes, and returns 0, so the save fails partway
      // through the file.
      GameState::writeResult = 0;
      SaveScoreFile();
      break;
    case Failure::FileSizeLimit: {
      // In a child, so the limit and the ignored signal stay out of the test program.
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // With the signal ignored, a write past the limit returns an error instead of ending the
        // process, and that error is the path under test. The limit is 5256 / 2 = 2628 bytes, so
        // not even the image fits.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kImageSize / 2, kImageSize / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveScoreFile();
        // _exit keeps the child from returning into the test and from running the parent's exit
        // handlers a second time.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
    case Failure::FolderLocked:
      chmod(dir_.c_str(), 0500);
      SaveScoreFile();
      chmod(dir_.c_str(), 0700);
      break;
  }
  EXPECT_EQ(ReadBytes(Path("TUMBCROP.SCO")), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"TUMBCROP.SCO"}) << "no temporary is left";
  // toWrite is static and outlives the test, so the flipped byte is put back for the next one.
  GameState::toWrite[0] ^= 0xFF;
}

INSTANTIATE_TEST_SUITE_P(Failures, SaveFailureTest,
                         ::testing::Values(FailureCase{"WriteHookFails", Failure::WriteHook},
                                           FailureCase{"WriteError", Failure::FileSizeLimit},
                                           FailureCase{"FolderLocked", Failure::FolderLocked}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Canonical(const std::string& p) { return std::filesystem::canonical(p).string(); }

TEST_F(TempFolderTest, SaveFolderIsTheCurrentOneAndStaysForTheRun) {
  EXPECT_STREQ(ScoreFileFolder(), "") << "chosen only when first needed";
  SaveScoreFile();
  EXPECT_EQ(Canonical(ScoreFileFolder()), Canonical(dir_));
  std::filesystem::create_directory(Path("elsewhere"));
  ASSERT_EQ(chdir(Path("elsewhere").c_str()), 0);
  gSettings[kSettingDifficulty] = 1;
  SaveScoreFile();
  EXPECT_FALSE(FileExists(Path("elsewhere/TUMBCROP.SCO")));
  EXPECT_EQ(GetWord(ReadBytes(Path("TUMBCROP.SCO")), SettingAt(kSettingDifficulty)), 1u);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

// Where the file goes when the current folder takes no files.
struct FolderCase {
  const char* name;
  const char* xdg;   // relative to the test folder; nullptr: unset; "!rel": a relative value
  const char* home;  // relative to the test folder; nullptr: unset
  const char* expected;  // relative to the test folder; "" when there is none
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SaveFolderTest : public TempFolderTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SaveFolderTest, UnwritableCurrentFolderFallsBack) {
  const FolderCase& c = GetParam();
  std::string xdg = c.xdg == nullptr ? "" : std::string(c.xdg) == "!rel" ? "rel/data" : Path(c.xdg);
  std::string home = c.home == nullptr ? "" : Path(c.home);
  EnvVar xdgVar("XDG_DATA_HOME", c.xdg == nullptr ? nullptr : xdg.c_str());
  EnvVar homeVar("HOME", c.home == nullptr ? nullptr : home.c_str());
  std::string locked = UnwritableFolder(dir_);
  ASSERT_EQ(chdir(locked.c_str()), 0);
  gSettings[kSettingDifficulty] = 2;
  EXPECT_EQ(LoadScoreFile(), 0);
  // The load found no file and must have put the default 0 back. The 2 is then set again so that
  // the save has a value to be recognised by.
  EXPECT_EQ(gSettings[kSettingDifficulty], 0u);
  gSettings[kSettingDifficulty] = 2;
  SaveScoreFile();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  if (c.expected[0] == '\0') {
    EXPECT_STREQ(ScoreFileFolder(), "");
    return;
  }
  std::string folder = Path(c.expected);
  EXPECT_EQ(ScoreFileFolder(), folder);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(FileExists(folder + "/TUMBCROP.SCO"));

  // Clears the settings and the chosen folder, as a new run would, so the 2 read below has to come
  // from the file.
  ResetScoreFileState();
  ASSERT_EQ(chdir(locked.c_str()), 0);
  EXPECT_EQ(LoadScoreFile(), 1) << "the next run finds it again";
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(gSettings[kSettingDifficulty], 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SaveFolderTest,
    ::testing::Values(FolderCase{"DataHome", "xdg", "home", "xdg/tumblecrop"},
                      FolderCase{"DataHomeCreated", "new/deeper", nullptr, "new/deeper/tumblecrop"},
                      FolderCase{"HomeWithoutDataHome", nullptr, "home",
                                 "home/.local/share/tumblecrop"},
                      FolderCase{"RelativeDataHomeIsIgnored", "!rel", "home",
                                 "home/.local/share/tumblecrop"},
                      FolderCase{"Nowhere", nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's generation: best-level word 13 and the first game-state byte are both set to it,
// so a file that mixed two saves shows it.
void SetGeneration(uint32_t g) {
  // The whole block takes the low 8 bits of g, so 257 fills it with 1; the compare after the load
  // uses the same cast.
  gSettings[13] = g;
  std::fill(GameState::toWrite.begin(), GameState::toWrite.end(), static_cast<uint8_t>(g));
}

TEST_F(TempFolderTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  GameState::Install();
  SetKnownState();
  SetGeneration(1);
  SaveScoreFile();
  std::mt19937 rng(20240607);
  uint32_t last = 1;
  for (int round = 0; round < 50; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Runs until it is killed. Starting at last + 1 keeps the generations rising over the
      // rounds, so a smaller number after a load means that an older file came back.
      for (uint32_t g = last + 1;; ++g) {
        SetGeneration(g);
        SaveScoreFile();
      }
    }
    // The wait is 200 to 8199 microseconds, so the kill lands at varied points of a save.
    usleep(200 + rng() % 8000);
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child's end before the load makes sure that it no longer writes while the
    // file is read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    ResetScoreFileState();
    GameState::Install();
    ASSERT_EQ(LoadScoreFile(), 1) << "round " << round;
    uint32_t g = gSettings[13];
    // g equals last when the kill came before the child's first save was in place.
    EXPECT_GE(g, last) << "never an older file";
    ASSERT_EQ(GameState::read, Bytes(kGameStateSize, static_cast<uint8_t>(g)))
        << "round " << round << ": the block belongs to another save";
    EXPECT_EQ(gHighScoreTables[0][0].score, 900);
    last = g;
  }
  EXPECT_GT(last, 1u) << "the children saved";
}

}  // namespace
}  // namespace tc::test
