/*
 * Runs the program from start-up to exit on the scripted backend and checks what it leaves behind:
 * the exit code, stderr, the score file's save log, files on disk and the backend's records of
 * windows, modes, locks and spawns. A test first shapes the configuration or the folder, then
 * builds the platform from it, queues actions and calls RunProgram, which returns when the program
 * has ended. Values that exist only during a run are copied out by an action. Two parameterised
 * suites cover the failed start-ups and the choice of pixel format.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/program.h"
#include "app/message_queue.h"
#include "app/window_proc.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/ui/dialogs.h"
#include "graphics/video/video.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

using Kind = plat::Record::Kind;

plat::Event CloseEvent() {
  plat::Event e;
  e.type = plat::EventType::Close;
  return e;
}

std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

TEST_F(ProgramTest, CloseSavesTwiceReleasesTheLockAndExitsZero) {
  ScriptedPlatform p(Config());
  // The close arrives at 300 virtual milliseconds, which leaves time for the more than ten flips
  // expected below.
  p.At(300, [&] { p.Inject(CloseEvent()); });
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_EQ(ScoreFileSaveLog().count, 2);
  EXPECT_EQ(p.RecordsOf(Kind::LockAcquired).size(), 1u);
  EXPECT_EQ(p.RecordsOf(Kind::LockReleased).size(), 1u);
  EXPECT_GT(p.RecordsOf(Kind::Flip).size(), 10u) << "frames ran on the virtual clock";
  EXPECT_TRUE(p.RecordsOf(Kind::Spawn).empty());
  EXPECT_FALSE(p.HasWindow());
}

TEST_F(ProgramTest, QuitCodeBecomesTheExitCode) {
  ScriptedPlatform p(Config());
  // Posts the quit message directly, with no Close event, so the 7 can only come from the
  // message's own code.
  p.At(100, [] { PostQuitMessage(7); });
  EXPECT_EQ(RunProgram({}, p), 7);
}

TEST_F(ProgramTest, SafeVideoSwitchStartsIn8BitAndSavesZeros) {
  ScriptedPlatform p(Config());
  // Starts at a value no colour mode has: if the action never ran, the comparison with 0 below
  // fails instead of passing by chance.
  int seenMode = -1;
  p.At(100, [&] {
    seenMode = gVideo.displayInfo.ColourMode;
    p.Inject(CloseEvent());
  });
  // One argument carries both switches: 0 selects the 8-bit mode and R marks the run as a restart,
  // which restartedFlag shows below.
  EXPECT_EQ(RunProgram({"/0R"}, p), 0);
  EXPECT_EQ(seenMode, 0);
  // An assertion that stops the test, because front() on an empty list is undefined.
  ASSERT_FALSE(p.RecordsOf(Kind::ModeSet).empty());
  EXPECT_EQ(p.RecordsOf(Kind::ModeSet).front().text, "640x480x8");
  EXPECT_EQ(ScoreFileSaveLog().resolution, 0u);
  EXPECT_EQ(ScoreFileSaveLog().colourDepth, 0u);
  EXPECT_EQ(gApp.restartedFlag, 1);

  // The choice is in the file: a fresh start (with the game's hooks for the saved-game block,
  // as start-up sets them) reads 640x480 in 256 colours back.
  ResetProgram();
  InitGameDefaults(0);
  ASSERT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(gScoreFile.settings[kSettingResolution], 0u);
  EXPECT_EQ(gScoreFile.settings[kSettingColourDepth], 0u);
}

TEST_F(ProgramTest, ArchiveInTheInstallFolderMakesItTheCurrentFolder) {
  std::filesystem::create_directories(dir_ + "/install");
  // Moved, not copied, so the starting folder has no archive and start-up has to turn to the
  // install folder.
  std::filesystem::rename(dir_ + "/TUMBCROP.DAT", dir_ + "/install/TUMBCROP.DAT");
  plat::HeadlessConfig c = Config();
  c.installPath = dir_ + "/install";
  ScriptedPlatform p(c);
  std::string cwdDuringRun;
  p.At(100, [&] {
    cwdDuringRun = Cwd();
    p.Inject(CloseEvent());
  });
  EXPECT_EQ(RunProgram({}, p), 0);
  // Both sides are resolved first, since getcwd gives a path without symbolic links while dir_ may
  // go through one.
  EXPECT_EQ(std::filesystem::canonical(cwdDuringRun),
            std::filesystem::canonical(dir_ + "/install"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/install/TUMBCROP.SCO"))
      << "the score file lives beside the archive";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/TUMBCROP.SCO"));
}

TEST_F(ProgramTest, ConfirmedModeChangeRestartsAfterTheLockIsReleased) {
  ScriptedPlatform p(Config());
  p.At(200, [] {
    // The flag is set before the exit command is posted, so it is in place when the program
    // handles the command and leaves.
    ui::gDialogs.restartOnExit = 1;
    PostMessage(gApp.mainWindow, WM_COMMAND, kCmdExit, 0);
  });
  EXPECT_EQ(RunProgram({}, p), 0);
  auto released = p.RecordsOf(Kind::LockReleased);
  auto spawns = p.RecordsOf(Kind::Spawn);
  ASSERT_EQ(released.size(), 1u);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].text, "/R");
  // Times are in microseconds on the virtual clock, so the 600 ms gap is exact: a release at
  // 900000 means a spawn at 1500000.
  EXPECT_EQ(spawns[0].atUs - released[0].atUs, 600000u);
  EXPECT_EQ(ScoreFileSaveLog().count, 2);
}

TEST_F(ProgramTest, FailedRestartIsReported) {
  plat::HeadlessConfig c = Config();
  // The exit is the same as in a successful restart; only the spawn fails, and that alone must
  // turn the exit code non-zero.
  c.faults.spawnFails = true;
  ScriptedPlatform p(c);
  p.At(200, [] {
    ui::gDialogs.restartOnExit = 1;
    PostMessage(gApp.mainWindow, WM_COMMAND, kCmdExit, 0);
  });
  testing::internal::CaptureStderr();
  EXPECT_NE(RunProgram({}, p), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot start the game again"),
            std::string::npos);
}

// Each way start-up can end: exit code, one line on stderr, whether a window was made, and
// whether the display mode was given back before leaving.
struct EndingCase {
  const char* name;
  void (*setUp)(plat::HeadlessConfig& c, ProgramTest& t, const std::string& dir);
  const char* message;
  // Read from the backend's records, not from its state at the end, since the window is gone by
  // then in every case.
  bool windowMade;
  // Differs from windowMade when the window opened but no mode was ever set, as in
  // EveryModeRefused: there is nothing to give back.
  bool modeRestored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EndingCase; without it a failure prints the struct's raw bytes.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class StartupEndingTest : public ProgramTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(StartupEndingTest, EndsWithAMessageAndNonZeroExit) {
  const EndingCase& ec = GetParam();
  plat::HeadlessConfig c = Config();
  // Has to come before the platform is built, which takes its own copy of the configuration. The
  // case may also change files in the folder.
  ec.setUp(c, *this, dir_);
  ScriptedPlatform p(c);
  testing::internal::CaptureStderr();
  int code = RunProgram({}, p);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(code, 0);
  EXPECT_NE(err.find(ec.message), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(!p.RecordsOf(Kind::WindowCreated).empty(), ec.windowMade);
  EXPECT_EQ(!p.RecordsOf(Kind::ModeRestored).empty(), ec.modeRestored);
  EXPECT_EQ(ScoreFileSaveLog().count, 0) << "nothing is saved on a failed start-up";
  EXPECT_FALSE(p.HasWindow());
}

void RemoveArchive(const std::string& dir) { std::filesystem::remove(dir + "/TUMBCROP.DAT"); }
void ReplaceArchive(const std::string& dir, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // program opens the archive.
  std::ofstream(dir + "/TUMBCROP.DAT", std::ios::binary | std::ios::trunc) << bytes;
}

// The rows follow start-up's order: archive, lock, window, display mode, keyboard. The two flags
// turn true along the way, so a step moved earlier or later shows up here. Row names become test
// names and must be unique, made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Endings, StartupEndingTest,
    ::testing::Values(
        EndingCase{"NoArchiveNoInstallFolder",
                   [](plat::HeadlessConfig&, ProgramTest&, const std::string& d) { RemoveArchive(d); },
                   "cannot find TUMBCROP.DAT", false, false},
        EndingCase{"NoArchiveInEitherFolder",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string& d) {
                     RemoveArchive(d);
                     // The install folder is the very folder just emptied: it can be entered but
                     // holds no archive, which sets this case apart from a missing folder.
                     c.installPath = d;
                   },
                   "nor in", false, false},
        EndingCase{"InstallFolderMissing",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string& d) {
                     RemoveArchive(d);
                     c.installPath = d + "/no-such-folder";
                   },
                   "cannot enter the install folder", false, false},
        EndingCase{"ArchiveEmpty",
                   [](plat::HeadlessConfig&, ProgramTest&, const std::string& d) {
                     ReplaceArchive(d, "");
                   },
                   "is refused: empty", false, false},
        EndingCase{"ArchiveWithABadTag",
                   [](plat::HeadlessConfig&, ProgramTest&, const std::string& d) {
                     // Long enough not to count as empty or cut short, so the tag is what gets
                     // reported.
                     ReplaceArchive(d, std::string(64, 'Z'));
                   },
                   "is refused: no archive tag", false, false},
        EndingCase{"ArchiveCutShort",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string& d) {
                     // Keeps the first 30 bytes, so the tag still passes and the length is what is
                     // refused.
                     std::filesystem::resize_file(d + "/TUMBCROP.DAT", 30);
                     // A trap: if start-up went on to the install folder after refusing the
                     // archive, the message would be about entering that folder instead.
                     c.installPath = d + "/no-such-folder";
                   },
                   "is refused: cut short", false, false},
        EndingCase{"AnotherCopyRuns",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string&) {
                     c.faults.lockHeld = true;
                   },
                   "already running", false, false},
        EndingCase{"NoWindow",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string&) {
                     c.faults.noWindow = true;
                   },
                   "cannot open the game window", false, false},
        EndingCase{"EveryModeRefused",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string&) {
                     // 16 bits is the depth the settings ask for. The window already exists when
                     // the mode is refused, hence true and false.
                     c.faults.refusedBits = {16};
                   },
                   "cannot set the display mode 1024x768", true, false},
        EndingCase{"NoKeyboard",
                   [](plat::HeadlessConfig& c, ProgramTest&, const std::string&) {
                     // Fails after the mode was set, so the mode has to be restored on the way
                     // out.
                     c.faults.noKeyboard = true;
                   },
                   "cannot read the keyboard", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, TheLockOfTheSaveFolderComesBeforeItsScoreFileIsRead) {
  WriteFile("TUMBCROP.SCO", "a damaged file the running copy deals with");
  plat::HeadlessConfig c = Config();
  c.faults.lockHeld = true;
  ScriptedPlatform p(c);
  testing::internal::CaptureStderr();
  EXPECT_NE(RunProgram({}, p), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("already running"), std::string::npos);
  // The damaged file must keep its name, and no .bad file may appear: the lock is refused before
  // anything touches the score file.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/TUMBCROP.SCO")) << "the second copy read nothing";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/TUMBCROP.SCO.bad"));
}

TEST_F(ProgramTest, TheRealLockLivesInTheSaveFolder) {
  plat::HeadlessConfig c = Config();
  c.realInstanceLock = true;
  ScriptedPlatform p(c);
  bool lockThere = false;
  p.At(100, [&] {
    // Looked up while the program runs, since the lock is given up again at exit.
    lockThere = std::filesystem::exists(dir_ + "/TUMBCROP.SCO.lock");
    p.Inject(CloseEvent());
  });
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_TRUE(lockThere);
}

TEST_F(ProgramTest, SecondCopyWithRestartSwitchStillMeetsTheLock) {
  plat::HeadlessConfig c = Config();
  c.faults.lockHeld = true;
  ScriptedPlatform p(c);
  testing::internal::CaptureStderr();
  // /R is the argument a restarting game passes to its successor. It grants no way past the lock,
  // which is why the old copy must release it before the spawn.
  EXPECT_NE(RunProgram({"/R"}, p), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("already running"), std::string::npos);
  EXPECT_TRUE(p.RecordsOf(Kind::WindowCreated).empty());
}

TEST_F(ProgramTest, UnusableLockOnlyWarns) {
  plat::HeadlessConfig c = Config();
  // Unlike lockHeld, this says nothing about another copy, so the program goes on without the lock
  // and still exits with 0.
  c.faults.lockUnavailable = true;
  ScriptedPlatform p(c);
  p.At(100, [&] { p.Inject(CloseEvent()); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("warning"), std::string::npos);
}

plat::DisplayMode Mode(int w, int h, int bits, uint32_t r = 0, uint32_t g = 0, uint32_t b = 0) {
  return plat::DisplayMode{w, h, bits, r, g, b};
}

// Offered modes and refused depths decide the colour mode the program ends up in; the settings
// ask for 1024x768 at 16 bits.
struct FormatCase {
  const char* name;
  // An empty list does not mean that no mode is offered: AllModes leaves it empty and still
  // expects a 16-bit start.
  std::vector<plat::DisplayMode> modes;
  std::vector<int> refused;
  std::vector<std::string> args;
  int colourMode;  // -1: start-up fails
  // Not compared when start-up is expected to fail, so those rows just hold 0.
  int bytesPerPixel;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FinalFormatTest : public ProgramTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FinalFormatTest, ColourModeFollowsTheRealFormat) {
  const FormatCase& fc = GetParam();
  plat::HeadlessConfig c = Config();
  c.modes = fc.modes;
  c.faults.refusedBits = fc.refused;
  ScriptedPlatform p(c);
  int mode = -1, bpp = -1;
  p.At(100, [&] {
    mode = gVideo.displayInfo.ColourMode;
    bpp = gVideo.displayInfo.BytesPerPixel;
    p.Inject(CloseEvent());
  });
  testing::internal::CaptureStderr();
  int code = RunProgram(fc.args, p);
  // The text is dropped, but the call is needed to end the capture; a refused format may write to
  // stderr.
  testing::internal::GetCapturedStderr();
  if (fc.colourMode < 0) {
    EXPECT_NE(code, 0);
    return;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(mode, fc.colourMode);
  EXPECT_EQ(bpp, fc.bytesPerPixel);
}

// Both layouts are 16 bits deep, so only the masks tell them apart: green has six bits in 0x7E0
// and five in 0x3E0. Blue is the low five bits in both, hence one B5.
const uint32_t R565 = 0xF800, G565 = 0x7E0, R555 = 0x7C00, G555 = 0x3E0, B5 = 0x1F;
const uint32_t R8 = 0xFF0000, G8 = 0xFF00, B8 = 0xFF;

// With 32 bits refused, an offered 24-bit mode is taken (colour mode 3, three bytes); without one,
// start-up fails. Safe video has no such way out: when 8 bits are refused it fails, although the
// mode list is the one AllModes starts with. A lone 800x600 mode shows that the size may also
// differ from the settings.
INSTANTIATE_TEST_SUITE_P(
    Formats, FinalFormatTest,
    ::testing::Values(
        FormatCase{"AllModes", {}, {}, {}, 2, 2},
        FormatCase{"Only555", {Mode(1024, 768, 16, R555, G555, B5)}, {}, {}, 1, 2},
        FormatCase{"Only32", {Mode(1024, 768, 32, R8, G8, B8)}, {}, {}, 4, 4},
        FormatCase{"32RefusedFallsTo24",
                   {Mode(1024, 768, 32, R8, G8, B8), Mode(1024, 768, 24, R8, G8, B8)}, {32}, {}, 3, 3},
        FormatCase{"32RefusedNo24", {Mode(1024, 768, 32, R8, G8, B8)}, {32}, {}, -1, 0},
        FormatCase{"Only800x600x16", {Mode(800, 600, 16, R565, G565, B5)}, {}, {}, 2, 2},
        FormatCase{"SafeVideo", {}, {}, {"/0"}, 0, 1},
        FormatCase{"SafeVideo8Refused", {}, {8}, {"/0"}, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tc::test
