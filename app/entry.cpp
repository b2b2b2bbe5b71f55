/*
 * Takes the program from its arguments to an exit code. RunProgram makes the platform current;
 * StartUp then seeds the generators, opens the archive, takes the instance lock, loads the
 * settings, opens the window and loads the resources, and only after that does the message loop
 * run. Later steps read globals that earlier ones filled, such as gScoreFile and gVideo, so the
 * order matters. A normal end goes through ShutDown, which saves the score file; a failed start
 * skips it, and RunProgram itself gives back the lock and the window.
 */
#include "app/entry.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>

#include "audio/mpeg/decoder.h"
#include "audio/sound.h"
#include "app/app_state.h"
#include "app/message_loop.h"
#include "app/message_queue.h"
#include "app/program.h"
#include "app/window_proc.h"
#include "core/clock.h"
#include "core/file_layer.h"
#include "core/input.h"
#include "core/random.h"
#include "core/score_file.h"
#include "core/tuning.h"
#include "game/rules/game_rules.h"
#include "game/rules/level_start.h"
#include "game/screens/frame_clock.h"
#include "game/screens/screen_flags.h"
#include "game/screens/loading.h"
#include "game/screens/screen_host.h"
#include "game/screens/screen_flow.h"
#include "game/ui/dialog_host.h"
#include "game/ui/dialogs.h"
#include "graphics/effects/renderer_effects.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/file_system.h"
#include "resources/icon.h"
#include "resources/strings.h"

namespace tc {

AppState gApp;

namespace {

constexpr const char* kArchiveName = "TUMBCROP.DAT";
constexpr const char* kPaletteName = "RES\\TABLES\\P_FIELD.PAL";
constexpr uint32_t kTimerId = 1;
constexpr uint32_t kTimerPeriodMs = 50;
constexpr int kTitleMax = 120;

// Prints one line and returns; ending the program is left to the caller, so warnings can use it
// too.
void Fail(const std::string& what) { std::fprintf(stderr, "tumblecrop: %s\n", what.c_str()); }

// The seed of every generator: TUMBCROP_SEED when it holds a number (so that two runs, in a
// window or headless, deal the same pieces), else the tick count.
uint32_t StartSeed(plat::Platform& platform) {
  std::string text;
  if (plat::GetEnvironment("TUMBCROP_SEED", &text) && !text.empty()) {
    uint32_t seed = 0;
    const char* end = text.data() + text.size();
    // The whole text must be a decimal number that fits 32 bits: "42" gives 42, while "42x", "-1"
    // and "4294967296" fall through to the tick count.
    auto [ptr, ec] = std::from_chars(text.data(), end, seed);
    if (ec == std::errc{} && ptr == end) return seed;
    Fail("TUMBCROP_SEED is not a number: '" + text + "'; the seed comes from the clock");
  }
  return platform.TickCountMs();
}

// An empty answer becomes "." so that the messages built from it still name a folder.
std::string CurrentFolder() {
  std::string here = plat::CurrentFolder();
  return here.empty() ? std::string(".") : here;
}

// The archive in the current folder: true when it opened; otherwise *note tells of an archive
// that is there but refused ("" when there is none).
bool OpenArchiveHere(std::string* note) {
  std::string refusal;
  if (OpenArchive(kArchiveName, &refusal)) return true;
  *note = refusal.empty() ? "" : std::string(kArchiveName) + " in " + CurrentFolder() +
                                     " is refused: " + refusal;
  return false;
}

// Finds and opens the resource archive: the current folder, else the install folder, which then
// becomes the current folder so that the score file lives beside the archive.
bool OpenResourceArchive(plat::Platform& platform) {
  std::string refusedHere;
  if (OpenArchiveHere(&refusedHere)) return true;
  // Read before SetCurrentFolder changes it, because the messages further down must still name the
  // first folder.
  std::string here = CurrentFolder();
  std::string install = platform.InstallPath();
  const std::string missingHere = std::string("cannot find ") + kArchiveName + " in " + here;
  if (install.empty()) {
    Fail(!refusedHere.empty() ? refusedHere
                              : missingHere +
                                    " and no install folder is known (set TUMBCROP_INSTALL_PATH)");
    return false;
  }
  std::string why;
  if (!plat::SetCurrentFolder(install, &why)) {
    Fail((!refusedHere.empty() ? refusedHere : missingHere) +
         ", and cannot enter the install folder " + install + ": " + why);
    return false;
  }
  std::string refusedThere;
  if (OpenArchiveHere(&refusedThere)) return true;
  // The most telling reason is printed: a refusal in the install folder, then one in the first
  // folder, then plain absence from both.
  if (!refusedThere.empty())
    Fail(refusedThere);
  else if (!refusedHere.empty())
    Fail(refusedHere + ", and there is none in " + install);
  else
    Fail(missingHere + " nor in " + install);
  return false;
}

// One colour depth to try, with the trace line written when it is refused.
struct ModeAttempt {
  int bits;
  const char* trace;
};

// The depths tried for each colour mode, in order.
const std::vector<ModeAttempt>& ModeAttempts(int colourMode) {
  // The lists are static because the function returns references to them. Only mode 1 has a
  // fallback, 15 bits and then 16; a value without a case, 0 included, gets 8 bits.
  static const std::vector<ModeAttempt> k32{{32, "DDSetMode Fail 1"}};
  static const std::vector<ModeAttempt> k24{{24, "DDSetMode Fail 2"}};
  static const std::vector<ModeAttempt> k15{{15, "DDSetMode 15 bit Fail 3_1/15"},
                                            {16, "DDSetMode Fail 3_1/16"}};
  static const std::vector<ModeAttempt> k16{{16, "DDSetMode Fail 3/16"}};
  static const std::vector<ModeAttempt> k8{{8, "DDSetMode Fail 4"}};
  switch (colourMode) {
    case 4: return k32;
    case 3: return k24;
    case 1: return k15;
    case 2: return k16;
    default: return k8;
  }
}

bool CreateMainWindow(plat::Platform& platform, const std::string& title) {
  // Registration comes first because the calls below need the handle: SendMessage to window 0
  // would return without reaching MainWindowProc.
  gApp.mainWindow = RegisterWindow(MainWindowProc);
  if (!platform.CreateWindow(title, gVideo.displayInfo.Width, gVideo.displayInfo.Height)) {
    Fail("cannot open the game window");
    return false;
  }
  platform.SetIcon(WindowIcon(), kIconSize, kIconSize);
  // Sent, not posted, so MainWindowProc has dealt with it before input is routed to the window and
  // the display is set up.
  SendMessage(gApp.mainWindow, WM_CREATE, 0, 0);
  SetInputWindow(gApp.mainWindow);
  if (!InitDirectDraw()) {
    Fail("cannot use the display");
    return false;
  }
  std::string tried;
  for (const ModeAttempt& a : ModeAttempts(gVideo.displayInfo.ColourMode)) {
    if (SetVideoMode(gVideo.displayInfo.Width, gVideo.displayInfo.Height, a.bits)) return true;
    DebugTrace(a.trace);
    // Collects the refused depths for the final message; when both attempts of mode 1 fail it
    // reads "tried 15 bits, 16 bits".
    tried += (tried.empty() ? "" : ", ") + std::to_string(a.bits) + " bits";
  }
  Fail("cannot set the display mode " + std::to_string(gVideo.displayInfo.Width) + "x" +
       std::to_string(gVideo.displayInfo.Height) + " (tried " + tried + ")");
  return false;
}

// Copies the saved choice into displayInfo, so the score file must be loaded first. A resolution
// setting above 1 means 1024x768.
void ApplyResolution() {
  switch (gScoreFile.settings[kSettingResolution]) {
    case 0: gVideo.displayInfo.Width = 640; gVideo.displayInfo.Height = 480; break;
    case 1: gVideo.displayInfo.Width = 800; gVideo.displayInfo.Height = 600; break;
    default: gVideo.displayInfo.Width = 1024; gVideo.displayInfo.Height = 768; break;
  }
  gVideo.displayInfo.ColourMode = static_cast<int32_t>(gScoreFile.settings[kSettingColourDepth]);
  // Comes last so that it overrides the saved choice. The settings change together with the live
  // values, which keeps the two in step when ShutDown saves. ColourMode 0 leads ModeAttempts to 8
  // bits.
  if (gApp.safeVideoFlag) {
    gScoreFile.settings[kSettingResolution] = 0;
    gScoreFile.settings[kSettingColourDepth] = 0;
    gVideo.displayInfo.Width = 640;
    gVideo.displayInfo.Height = 480;
    gVideo.displayInfo.ColourMode = 0;
  }
}

// Start-up. false: the program ends (the reason has been printed).
bool StartUp(const std::vector<std::string>& args, plat::Platform& platform, bool* lockHeld) {
  // One seed feeds the three generators and InitGameDefaults, so a fixed TUMBCROP_SEED gives them
  // all the same start in each run.
  const uint32_t tick = StartSeed(platform);
  SeedCrtRandom(tick);
  SeedRandomUnit(tick);  // the sound decoder's dither shares the runtime generator's seed
  SeedRandom(tick);

  if (!OpenResourceArchive(platform)) return false;

  std::string commandLine;
  // Joined with single spaces: the arguments "/0" and "/R" become "/0 /R", which sets both flags.
  for (const std::string& a : args) commandLine += (commandLine.empty() ? "" : " ") + a;
  ScanCommandLine(commandLine, &gApp.safeVideoFlag, &gApp.restartedFlag);

  // Starting values for the steps that run before the settings are known. ApplyResolution later
  // replaces the width, height and colour mode, but does not touch the layout size or the buffer
  // count.
  gVideo.displayInfo.Width = 1024;
  gVideo.displayInfo.Height = 768;
  gVideo.displayInfo.ColourMode = 2;
  gVideo.backBufferCount = 1;
  gVideo.layoutWidth = 1024;
  gVideo.layoutHeight = 768;
  InitGameDefaults(tick);

  EnumerateVideoModes();

  // One copy per save folder: the lock of that folder is taken before its score file is read,
  // so no other copy saves there meanwhile. One attempt stands for both the search for a running
  // copy and the instance mutex; a restarted copy finds it released by its predecessor.
  switch (platform.AcquireInstanceLock(ChooseScoreFileFolder())) {
    // Once *lockHeld is set, RunProgram releases the lock even if a later start-up step fails.
    case plat::LockResult::Acquired:
      *lockHeld = true;
      break;
    case plat::LockResult::Held:
      Fail("another copy of the game is already running");
      return false;
    // Not fatal: *lockHeld stays false, so nothing is released at the end.
    case plat::LockResult::Unavailable:
      Fail("warning: cannot use the single-instance lock; running without it");
      break;
  }

  LoadScoreFile();
  // Gets the settings by address, so it belongs between the load and ApplyResolution, which copies
  // whatever values are there by then.
  ValidateVideoMode(&gScoreFile.settings[kSettingResolution],
                    &gScoreFile.settings[kSettingColourDepth]);
  ApplyResolution();

  if (!StartupHook()) {
    Fail("start-up was refused");
    return false;
  }

  const char* titleText = LoadResourceString(kStringWindowTitle);
  // A std::string cannot be built from null, so a missing text gives an empty title; a long one is
  // cut to 120 bytes.
  std::string title = titleText != nullptr ? std::string(titleText).substr(0, kTitleMax) : "";
  gApp.accelTable = 1;

  InitDisplayInfo(&gVideo.displayInfo);
  if (!CreateMainWindow(platform, title)) return false;

  // An unreadable palette is only traced, and start-up goes on.
  if (!LoadPaletteFile(kPaletteName, gPalette.gamePalette))
    DebugTrace((std::string("cannot read the palette ") + kPaletteName).c_str());
  gPalette.gamePalettePtr = gPalette.gamePalette;
  gPalette.remapToGamePalette = gVideo.displayInfo.ColourMode == 0 ? 1 : 0;

  InitGraphics();
  InstallRendererEffects();
  CreateDib();
  if (!AllocInverseColourTables()) {
    Fail("out of memory for the colour tables");
    return false;
  }
  if (gPalette.inverseColourTable != nullptr && gPalette.savedInverseColourTable != nullptr) {
    // The build writes the saved table, so the restore has to come second.
    BuildInverseColourTableFast(gPalette.gamePalette, gPalette.savedInverseColourTable);
    RestoreInverseColourTable();
  }

  InstallScreenHost();
  // Set before LoadResources, so that the hook is in place while the loading runs.
  gLoading.present = &PresentFrame;
  // RunProgram's own clean-up covers only the lock and the window, so the video is shut down here.
  if (!LoadResources()) {
    ShutdownVideo();
    return false;
  }

  LoadTuningFile();
  NewGame();
  TickLoadingScreen();

  if (!InputInit()) {
    ShutdownVideo();
    Fail("cannot read the keyboard");
    return false;
  }

  SetKeyboardAcquired(1);
  TickLoadingScreen();
  SettleAfterActivation();
  FinishLoadingScreen();
  // Started last, so that the first 50 ms period counts from the end of loading.
  SetTimer(gApp.mainWindow, kTimerId, kTimerPeriodMs);
  return true;
}

int ShutDown(plat::Platform& platform, int quitCode, bool lockHeld) {
  SoundShutdown();
  ShutdownVideo();
  // Saved while the lock is still held and before any restart, so that a new copy reads the
  // finished file.
  SaveScoreFile();
  platform.DestroyWindow();
  // Must precede SpawnSelf: the new copy asks for the same lock at start-up and would end if it
  // found it held.
  if (lockHeld) platform.ReleaseInstanceLock();
  platform.Sleep(500);
  if (ui::gDialogs.restartOnExit) {
    platform.Sleep(100);
    // A failed restart replaces quitCode, although the score file has been saved by now.
    if (!platform.SpawnSelf({"/R"})) {
      Fail("cannot start the game again in the new video mode; start it by hand");
      return kExitStartupFailed;
    }
  }
  return quitCode;
}

}  // namespace

void ScanCommandLine(const std::string& s, int* safeVideo, int* restarted) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '/') continue;
    if (i + 1 < s.size() && s[i + 1] == '0') {
      *safeVideo = 1;
      ++i;
    }
    // Tested right after the "/0" case, which may have moved i on: "/0R" sets both flags, while
    // "/R0" sets only *restarted. A flag is never cleared here.
    if (i + 1 < s.size() && s[i + 1] == 'R') {
      *restarted = 1;
      ++i;
    }
  }
}

int RunProgram(const std::vector<std::string>& args, plat::Platform& platform) {
  // Put back at the end, after an exception too, so the caller finds its own platform current
  // again.
  plat::Platform* previous = plat::Current();
  int code = kExitStartupFailed;
  bool lockHeld = false;
  try {
    ResetProgram();  // a fresh program: no platform is current until this one
    plat::SetCurrent(&platform);
    if (StartUp(args, platform, &lockHeld)) {
      int quit = RunMessageLoop();
      code = ShutDown(platform, quit, lockHeld);
      // ShutDown has released the lock; clearing the flag keeps the code below from releasing it a
      // second time.
      lockHeld = false;
      // Only a plain 0 gives way to this code; a nonzero quit code or a failed restart is kept.
      if (code == 0 && gDialogHost.unanswered > 0) code = kExitDialogUnanswered;
    }
  } catch (const std::exception& e) {
    Fail(std::string("internal error: ") + e.what());
    code = kExitStartupFailed;
  } catch (...) {
    Fail("internal error");
    code = kExitStartupFailed;
  }
  // A start-up that ended early (or an error) still gives the lock back and closes the window;
  // nothing is saved.
  if (lockHeld) platform.ReleaseInstanceLock();
  // The check covers both a start-up that ended before the window existed and a normal end, where
  // ShutDown has destroyed it.
  if (platform.HasWindow()) platform.DestroyWindow();
  plat::SetCurrent(previous);
  return code;
}

}  // namespace tc
