/*
 * Makes saving the score file fail, lands it in other folders or kills it midway, then checks
 * which bytes stay on disk and what the next start reads. The tests share the globals gScoreFile
 * and GameState, so one that models a new run calls Restart, which drops what is in memory but
 * leaves the folder alone. Most faults come from InjectFileFaults; the file size limit and the
 * kills are real and run in forked children, so the test program survives them. Tests that change
 * the current folder go back to dir_ before they end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "core/score_file.h"
#include "tests/core/settings/score_fixture.h"

namespace tc::test {
namespace {

// Sets an environment variable for one test and puts it back afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copies the old value, since the pointer from getenv may no longer hold it once setenv runs.
    // A variable that was not set leaves old_ empty, and the destructor unsets it again.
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

// Ways a save can fail after a good file exists; each must leave its bytes and no temporary,
// and say on one line which file was not saved and why.
enum class Failure { WriteHook, FileSizeLimit, FolderLocked, RenameFails, DiskFull };

struct FailureCase {
  const char* name;
  Failure failure;
  const char* reason;  // in the line on stderr
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public TempFolderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureTest, FailedSaveKeepsTheOldFile) {
  const FailureCase& c = GetParam();
  GameState::Install();
  SetKnownState();
  SaveScoreFile();
  const Bytes old = ReadBytes(Path("TUMBCROP.SCO"));
  ASSERT_EQ(old.size(), kFileSize);
  // Settings and game-state block now both differ from the saved ones, so a save that went through
  // after all would change the bytes compared below.
  gScoreFile.settings[13] = 99;
  GameState::toWrite[0] ^= 0xFF;

  plat::FileFaults faults;
  testing::internal::CaptureStderr();
  switch (c.failure) {
    case Failure::WriteHook:
      GameState::writeResult = 0;
      SaveScoreFile();
      break;
    case Failure::FileSizeLimit: {
      // In a child, so the limit and the ignored signal stay out of the test program; its
      // stderr is the captured one.
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Writing past the limit raises SIGXFSZ, which by default kills the process; ignored, it
        // lets the write fail with EFBIG, so the save can report it and clean up.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kImageSize / 2, kImageSize / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveScoreFile();
        // _exit skips the exit handlers and the stdio buffers copied from the parent, so nothing
        // of the test program's is run or printed twice.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
    case Failure::FolderLocked:
      faults.lockedFolder = dir_;
      break;
    case Failure::RenameFails:
      faults.renameFails = true;
      break;
    case Failure::DiskFull:
      faults.shortWrite = true;
      break;
  }
  // The first two cases have already saved inside the switch; the others only filled in faults and
  // share this save. A second failing save would put a second line on stderr and break the count
  // below.
  if (c.failure != Failure::WriteHook && c.failure != Failure::FileSizeLimit) {
    InjectFileFaults(faults);
    SaveScoreFile();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadBytes(Path("TUMBCROP.SCO")), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"TUMBCROP.SCO"}) << "no temporary is left";
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot save " + Path("TUMBCROP.SCO")), std::string::npos) << err;
  EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  // XOR with the same mask undoes the change, for example 0x12 to 0xED and back to 0x12, so later
  // tests find the block as it was.
  GameState::toWrite[0] ^= 0xFF;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailureTest,
    ::testing::Values(FailureCase{"WriteHookFails", Failure::WriteHook, "could not be made"},
                      FailureCase{"WriteError", Failure::FileSizeLimit, "File too large"},
                      FailureCase{"FolderLocked", Failure::FolderLocked, "Permission denied"},
                      FailureCase{"RenameFails", Failure::RenameFails, "cannot rename"},
                      FailureCase{"DiskFull", Failure::DiskFull, "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// Resolves symbolic links, so a temporary folder reached through a link compares equal under both
// names. The path must exist, or canonical throws.
std::string Canonical(const std::string& p) { return std::filesystem::canonical(p).string(); }

TEST_F(TempFolderTest, SaveFolderIsTheCurrentOneAndStaysForTheRun) {
  EXPECT_STREQ(ScoreFileFolder(), "") << "chosen only when first needed";
  SaveScoreFile();
  EXPECT_EQ(Canonical(ScoreFileFolder()), Canonical(dir_));
  std::filesystem::create_directory(Path("elsewhere"));
  ASSERT_EQ(chdir(Path("elsewhere").c_str()), 0);
  // Looking for this changed value in the first folder's file shows that the second save wrote
  // there and was not just dropped.
  gScoreFile.settings[kSettingDifficulty] = 1;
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
  std::string locked = Path("locked");
  std::filesystem::create_directory(locked);
  plat::FileFaults faults;
  // The refusal comes from the injected fault alone; the folder's permission bits are not touched.
  faults.lockedFolder = locked;
  InjectFileFaults(faults);
  ASSERT_EQ(chdir(locked.c_str()), 0);
  gScoreFile.settings[kSettingDifficulty] = 2;
  EXPECT_EQ(LoadScoreFile(), 0);
  EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], 0u);
  gScoreFile.settings[kSettingDifficulty] = 2;
  testing::internal::CaptureStderr();
  SaveScoreFile();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  if (c.expected[0] == '\0') {
    EXPECT_STREQ(ScoreFileFolder(), "");
    EXPECT_NE(err.find("cannot save TUMBCROP.SCO: no folder takes it"), std::string::npos) << err;
    return;
  }
  EXPECT_EQ(err, "");
  // Only the locked folder was created above, so the save itself has to make each missing part of
  // this path, such as new, deeper and tumblecrop.
  std::string folder = Path(c.expected);
  EXPECT_EQ(ScoreFileFolder(), folder);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(FileExists(folder + "/TUMBCROP.SCO"));

  // Restart keeps the injected fault, so the locked folder still takes no files and the load has
  // to find the fallback folder afresh.
  Restart();
  ASSERT_EQ(chdir(locked.c_str()), 0);
  EXPECT_EQ(LoadScoreFile(), 1) << "the next run finds it again";
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], 2u);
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

TEST_F(TempFolderTest, ReadOnlyInstallFolderIsStillReadAndSavesGoToTheDataFolder) {
  EnvVar xdgVar("XDG_DATA_HOME", Path("xdg").c_str());
  std::filesystem::create_directory(Path("install"));
  ASSERT_EQ(chdir(Path("install").c_str()), 0);
  GameState::Install();
  SetKnownState();
  SaveScoreFile();  // the file an earlier, writable install left
  const Bytes installed = ReadBytes(Path("install/TUMBCROP.SCO"));

  Restart();
  // Locked only after the first save; set any earlier, the fault would have kept the installed
  // file from being written.
  plat::FileFaults faults;
  faults.lockedFolder = Path("install");
  InjectFileFaults(faults);
  GameState::Install();
  EXPECT_EQ(LoadScoreFile(), 1) << "the file beside the archive is read";
  EXPECT_EQ(ScoreFileFolder(), Path("xdg/tumblecrop"));
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 900);
  gScoreFile.settings[kSettingDifficulty] = 1;
  SaveScoreFile();
  EXPECT_EQ(ReadBytes(Path("install/TUMBCROP.SCO")), installed);

  Restart();
  GameState::Install();
  EXPECT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], 1u) << "the data folder's newer file wins";
  // Only the difficulty was changed before saving, so the 900 shows that scores read from the
  // install folder were carried into the new file.
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 900);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

TEST_F(TempFolderTest, TemporariesOfAKilledSaveGoAtTheNextStart) {
  for (const char* name : {"TUMBCROP.SCO.tmp-a1B2c3", "TUMBCROP.SCO.tmp-zzzzzz",
                           "TUMBCROP.SCO.tmp-abc", "TUMBCROP.SCO.backup", "OTHER.tmp-a1B2c3"})
    WriteText(Path(name), "x");
  // The load does the clearing and returns 0, as none of these names is the score file itself. The
  // two six-character endings go; the three-character one stays.
  EXPECT_EQ(LoadScoreFile(), 0);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"OTHER.tmp-a1B2c3", "TUMBCROP.SCO.backup",
                                                       "TUMBCROP.SCO.tmp-abc"}))
      << "only our own temporaries go";
}

// The file's generation: best-level word 13 and the first game-state byte are both set to it,
// so a file that mixed two saves shows it.
void SetGeneration(uint32_t g) {
  // The word holds all of g but the block only its low 8 bits: generation 258 gives the word 258
  // and bytes of 2. The check after loading narrows the word the same way.
  gScoreFile.settings[13] = g;
  std::fill(GameState::toWrite.begin(), GameState::toWrite.end(), static_cast<uint8_t>(g));
}

TEST_F(TempFolderTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  GameState::Install();
  SetKnownState();
  SetGeneration(1);
  SaveScoreFile();
  // The fixed seed repeats the same delays, 200 to 8199 microseconds, though where a kill lands
  // within a save still depends on scheduling.
  std::mt19937 rng(20240607);
  uint32_t last = 1;
  for (int round = 0; round < 50; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this loop by itself. It counts on from the last generation found on
      // disk, so each save it finishes is newer than the file it replaces.
      for (uint32_t g = last + 1;; ++g) {
        SetGeneration(g);
        SaveScoreFile();
      }
    }
    usleep(200 + rng() % 8000);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The child changed only its own copy of memory, so the parent learns the generation from the
    // file. The waitpid above makes sure that no child is still writing by then.
    Restart();
    GameState::Install();
    ASSERT_EQ(LoadScoreFile(), 1) << "round " << round;
    uint32_t g = gScoreFile.settings[13];
    EXPECT_GE(g, last) << "never an older file";
    ASSERT_EQ(GameState::read, Bytes(kGameStateSize, static_cast<uint8_t>(g)))
        << "round " << round << ": the block belongs to another save";
    EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 900);
    last = g;
  }
  EXPECT_GT(last, 1u) << "the children saved";
}

}  // namespace
}  // namespace tc::test
