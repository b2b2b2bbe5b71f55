/*
 * Turns the messages of the game window into calls on the screens, input, sound and video.
 * MainWindowProc offers each message to the panels and widgets first, and what they decline
 * reaches its switch; commands go on to OnCommand. Other modules reach the window through the
 * hooks that OnCreate installs. Handlers that need a new picture often just set
 * gVideo.redrawFrames and leave the drawing to later frames. Exits chosen here pass through
 * SaveAndDestroy, which saves the scores and posts WM_DESTROY, whose case shuts down input and
 * video and posts the quit message.
 */
#include "app/window_proc.h"

#include "app/app_state.h"
#include "app/message_loop.h"
#include "app/message_queue.h"
#include "core/input.h"
#include "core/score_file.h"
#include "core/tuning.h"
#include "game/rules/game_rules.h"
#include "game/rules/level_start.h"
#include "game/screens/screen_flags.h"
#include "game/board/board.h"
#include "game/screens/frame_clock.h"
#include "game/screens/hud.h"
#include "game/screens/input.h"
#include "game/screens/screen_flow.h"
#include "game/ui/button_menu.h"
#include "game/ui/widget_host.h"
#include "game/ui/dialogs.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace tc {

// Listed in the program's table, so ResetProgram makes the next activation count as the first
// again.
WindowProcState gWindowProc;

namespace {

// In timer ticks: at 50 ms a tick, 500 ticks are 25 seconds.
constexpr int kCursorRefreshTicks = 500;

// The pointer does not move on screen, since it is sent to the place just read. Without a platform
// nothing happens.
void MoveCursorToItself() {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return;
  int x = 0, y = 0;
  p->GetCursor(&x, &y);
  p->WarpCursor(x, y);
}

// What resuming and reloading share before they put the field back: the cursor where it is,
// joysticks looked for again, no loading road or menu state, whole-screen frames.
void ReturnToField() {
  MoveCursorToItself();
  DetectJoysticks();
  gScreenFlags.loadingRoadShown = 0;
  gScreenFlags.menuShown = 0;
  gVideo.redrawFrames = 3;
}

void SleepMs(uint32_t ms) {
  if (plat::Platform* p = plat::Current()) p->Sleep(ms);
}

// Posting queues the command and returns, so the caller finishes its own work first; sending has
// the command handled before it returns. Both read gApp.mainWindow at each call, so the hooks can
// be installed without a handle at hand.
void PostCommand(uint32_t command) { PostMessage(gApp.mainWindow, WM_COMMAND, command, 0); }
void SendCommand(uint32_t command) { SendMessage(gApp.mainWindow, WM_COMMAND, command, 0); }

// The widgets get the window's raw message numbers but compare them with their own constants. If
// the two sets drifted apart, the build stops here instead of the widgets missing clicks or ticks.
static_assert(kWidgetActivateApp == WM_ACTIVATEAPP && kWidgetTimer == WM_TIMER &&
                  kWidgetMouseMove == WM_MOUSEMOVE && kWidgetLeftDown == WM_LBUTTONDOWN &&
                  kWidgetLeftUp == WM_LBUTTONUP,
              "the widgets read the window's messages");
static_assert(kFieldScoreCommand == kCmdTopScores, "the field's score button shows the table");

// The window is there: the screens may post to it and present frames, and key presses come
// as key messages only (no text input).
void OnCreate() {
  if (plat::Platform* p = plat::Current()) p->SetTextInput(false);
  gScreenFlow.postCommand = PostCommand;
  gScreenFlow.presentFrame = PresentFrame;
  // Copied once; a later change of gApp.restartedFlag does not reach the screens through this
  // line.
  gScreenFlow.restarted = gApp.restartedFlag;
  InstallDialogHooks();
  gWidgetHost.sendCommand = SendCommand;
  gWidgetHost.isPointOverField = IsPointOverField;
  gWidgetHost.uiFrameMs = [] { return gFrameClock.uiFrameMs; };
}

// WM_DESTROY is only posted, so the caller runs on with the window and video still up. The scores
// are saved before the shutdown can begin.
void SaveAndDestroy() {
  SaveScoreFile();
  PostMessage(gApp.mainWindow, WM_DESTROY, 0, 0);
}

intptr_t OnTimer() {
  if (gInput.capture.running) PollBindingCapture();
  OnTimerTick();
  // The counter rises before the test and the test is strict, so the cursor is refreshed on the
  // 501st tick, then counting starts again from 0.
  if (++gWindowProc.cursorRefreshTicks > kCursorRefreshTicks) {
    MoveCursorToItself();
    gWindowProc.cursorRefreshTicks = 0;
  }
  return gScreenFlags.introActive ? TickIntro() : 0;
}

}  // namespace

// The tests run left to right, so OpenUrl is reached only with a platform and a path; a failure of
// any of the three gives 0.
int ShellOpen(const char* path) {
  plat::Platform* p = plat::Current();
  return p != nullptr && path != nullptr && p->OpenUrl(path) ? 1 : 0;
}

int IsShiftDown() { return IsKeyHeld(plat::kVkShift); }

// Blocks the caller for about 20 ms: two rounds, each a 10 ms sleep and then a pass over the
// sprite frames. Without a platform the passes still run, with no wait between them.
void SettleAfterActivation() {
  for (int i = 0; i < 2; ++i) {
    SleepMs(10);
    TouchSpriteFrames();
  }
}

// Runs on gaining and on losing the foreground, and cancels a running key capture in both cases
// before the keyboard is switched. Losing it stops the music; gaining it does not start the music
// again here.
void OnActivateApp(int active) {
  // A capture would take keys meant for another program, or the one that brought the game back.
  if (ui::gDialogs.captureDialog != 0) SendDlgCommand(ui::gDialogs.captureDialog, kIdCancel);
  gVideo.redrawFrames = 3;
  if (active) {
    // Read before the flag is cleared below; clearing it earlier would make the very first
    // activation wait as well.
    if (!gWindowProc.firstActivation) SettleAfterActivation();
    if (gVideo.displayInfo.ColourMode == 0 && gVideo.gdiNestingDepth == 0) UploadPalette(0);
    // An open dialog comes forward again. (The window needs no disabling: while a dialog runs,
    // its loop gives the input to the dialogs alone.)
    if (DialogHandle front = ui::FirstOpenDialog()) ActivateDialog(front);
    gScreenFlags.appActive = 1;
    gWindowProc.firstActivation = false;
    SetKeyboardAcquired(1);
    DetectJoysticks();
  } else {
    gScreenFlags.appActive = 0;
    SetKeyboardAcquired(0);
    StopMusic();
  }
}

intptr_t OnCloseWindow() {
  if (!ConfirmExitHook()) return 0;
  // Going to the background already stops the music in OnActivateApp, and with the menu up it is
  // left alone here.
  if (gScreenFlags.appActive && !gScreenFlags.menuShown) StopMusic();
  SaveAndDestroy();
  return 0;
}

void OnCommand(uintptr_t wParam, intptr_t lParam) {
  // Only the low word names the command: a wParam of 0x00010066 gives 0x66, which is 102,
  // kCmdNewGame. OnMenuCommand sees the id first and can use it up.
  uint32_t id = LoWord(wParam);
  if (OnMenuCommand(id, lParam)) return;
  switch (id) {
    case kCmdResume:
      ReturnToField();
      RestartGame();
      break;
    case kCmdNewGame:
      // From the menu a new game goes by way of the level choice. That command finds menuShown
      // set, so it does not call EndGame.
      if (gScreenFlags.menuShown) {
        PostMessage(gApp.mainWindow, WM_COMMAND, kCmdLevelSelect, 0);
      } else {
        RequestNewGame();
      }
      break;
    case kCmdOptions:
    case kCmdOptionsAlt:
      ui::ShowOptionsDialog(1);
      // Read after the dialog call returns; a restart asked for there takes the same steps as
      // kCmdQuit.
      if (ui::gDialogs.restartOnExit) {
        gScreenFlags.menuShown = 1;
        SaveAndDestroy();
      }
      break;
    case kCmdTopScores:
      ShowTopScores();
      break;
    case kCmdHelp:
      // There is no help file; F1 does nothing.
      break;
    case kCmdExit:
      SaveAndDestroy();
      break;
    case kCmdAbout:
      ui::ShowAbout();
      break;
    case kCmdEndGame:
      EndGame();
      gScreenFlags.menuShown = 1;
      break;
    case kCmdQuit:
      gScreenFlags.menuShown = 1;
      SaveAndDestroy();
      break;
    case kCmdReload:
      NewGame();
      ReturnToField();
      DrawFieldBackground();
      LoadTuningFile();
      // Started again after LoadTuningFile, so the game that goes on begins with the tuning just
      // read. The score, level number and time bar are drawn after it and thus show the new game's
      // values.
      NewGame();
      DrawScoreDigits();
      DrawLevelNumber();
      DrawArcadeTimeBar();
      break;
    case kCmdLevelSelect:
      if (!gScreenFlags.menuShown) EndGame();
      EnterLevelSelect();
      break;
    default:
      break;
  }
}

// A message used by a panel or widget ends here with 0, so a click on a button never also counts
// as a click on the field.
intptr_t MainWindowProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (DispatchPanelMouse(message, wParam, lParam)) return 0;
  if (DispatchUiMessage(message, wParam, lParam)) return 0;

  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      InputShutdown();
      ShutdownVideo();
      FreeDib();
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
      // The window always covers the screen; only the next frames must redraw everything.
      gVideo.redrawFrames = 3;
      return 0;
    case WM_PAINT:
      // With GDI holding the screen, the platform presents the hand-over picture; otherwise the
      // coming frames repaint everything.
      if (gVideo.gdiNestingDepth > 0) {
        if (plat::Platform* p = plat::Current()) p->PresentHandOver();
      } else {
        gVideo.redrawFrames = 3;
      }
      return 0;
    case WM_CLOSE:
      return OnCloseWindow();
    case WM_ACTIVATEAPP:
      OnActivateApp(wParam != 0);
      return 0;
    case WM_SETCURSOR:
      return SetCursorHook() ? 1 : 0;
    case WM_KEYDOWN:
      return OnKeyDown(wParam, lParam);
    case WM_KEYUP:
      return 0;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    // The low four bits of a system command belong to the system, so they are masked off before
    // comparing: 0xF012 becomes 0xF010, SC_MOVE.
    case WM_SYSCOMMAND:
      // No keyboard system menu and no moving; command 109 is the About box.
      if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MOVE) return 0;
      if (wParam == kCmdAbout) ui::ShowAbout();
      return 0;
    case WM_TIMER:
      return OnTimer();
    case WM_MOUSEMOVE:
      return OnMouseMove(ToLayout(LoWord(lParam)), ToLayout(HiWord(lParam)));
    case WM_LBUTTONDOWN:
      return OnLeftClick(ToLayout(LoWord(lParam)), ToLayout(HiWord(lParam)));
    case WM_LBUTTONUP:
      return OnLeftButtonUp(ToLayout(LoWord(lParam)), ToLayout(HiWord(lParam)));
    case WM_RBUTTONDOWN:
      return OnRightButtonDown(ToLayout(LoWord(lParam)), ToLayout(HiWord(lParam)));
    case WM_RBUTTONUP:
      return OnRightButtonUp(ToLayout(LoWord(lParam)), ToLayout(HiWord(lParam)));
    case WM_ENTERMENULOOP:
      gApp.inMenuLoop = 1;
      SuspendVideoForGdi(1);
      return 0;
    case WM_EXITMENULOOP:
      gApp.inMenuLoop = 0;
      SuspendVideoForGdi(0);
      return 0;
    case WM_PALETTECHANGED:
      // The message also comes back for changes this window made itself; answering those could set
      // off an endless round of palette changes.
      if (static_cast<Window>(wParam) == window) return 0;
      [[fallthrough]];
    case WM_QUERYNEWPALETTE:
      if (gVideo.gdiNestingDepth > 0) return 0;
      ApplyScreenPalette();
      return 1;
    default:
      return 0;
  }
}

}  // namespace tc
