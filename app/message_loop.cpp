#include "app/message_loop.h"

#include "app/app_state.h"
#include "app/message_queue.h"
#include "core/input.h"
#include "game/rules/game_rules.h"
#include "game/screens/frame_clock.h"
#include "game/screens/screen_flags.h"
#include "game/screens/game_frame.h"
#include "game/screens/screen_flow.h"
#include "game/ui/dialog_host.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace tc {

MessageLoopState gMessageLoop;

namespace {

constexpr uint32_t kCommandHelp = 106;

// The one accelerator: F1 becomes the help command and never reaches the key handlers.
bool TranslateAccelerator(const Message& m) {
  if (m.message == WM_KEYDOWN && m.wParam == plat::kVkF1 && m.window == gApp.mainWindow) {
    SendMessage(gApp.mainWindow, WM_COMMAND, MakeWParam(kCommandHelp, 1), 0);
    return true;
  }
  return false;
}

void SleepMs(uint32_t ms) {
  if (plat::Platform* p = plat::Current()) p->Sleep(ms);
}

constexpr uint32_t kLongestDialogWaitMs = 100;

// A modal dialog's turn of the loop: what was posted and a due tick run; the input is the
// dialog's. A quit is put back for the loop outside and ends the dialog.
bool PumpForDialog(uint32_t* nextTickMs) {
  Message m;
  while (PeekMessageExceptInput(&m)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    DispatchMessage(m);
  }
  *nextTickMs = MsToNextTimer(kLongestDialogWaitMs);
  return true;
}

void DeliverToProgram(const plat::Event& e) {
  Message m;
  if (TranslateEvent(e, &m)) DispatchMessage(m);
}

void PostClose() { PostMessage(gApp.mainWindow, WM_CLOSE, 0, 0); }

}  // namespace

void InstallDialogHooks() {
  gDialogHost.hooks.pump = PumpForDialog;
  gDialogHost.hooks.deliver = DeliverToProgram;
  gDialogHost.hooks.postClose = PostClose;
}

int RunMessageLoop() {
  for (;;) {
    Message m;
    if (PeekMessage(&m)) {
      if (m.message == WM_QUIT) return static_cast<int>(m.wParam);
      if (gApp.mainWindow != 0 && gApp.accelTable && TranslateAccelerator(m)) continue;
      DispatchMessage(m);
      continue;
    }
    if (IdleStep() == 0) {
      SleepMs(0);
    } else {
      WaitMessage();
    }
  }
}

int IdleStep() {
  if (gMessageLoop.idleFirstCall) {
    gMessageLoop.idleFirstCall = false;
    gScreenFlags.loadingRoadShown = 0;
    if (gVideo.displayInfo.ColourMode == 0) UploadPalette(0);
  }
  if (gScreenFlags.appActive && !gApp.inMenuLoop) {
    RunFrame();
    return 0;
  }
  return 1;
}

void RunFrame() {
  UpdateFrameClock();
  PollInput();
  if (gScreenFlags.appActive) UpdateScreensFrame();
  // A dialog opened by the screens may have deactivated the program meanwhile.
  if (gScreenFlags.appActive) UpdateGameFrame();
  PresentFrame();
  SleepMs(1);
  ResetFrameClock();
}

void PollInput() { ReadKeyboardState(); }

void PresentFrame() {
  if (gMessageLoop.presentFirstCall) {
    gMessageLoop.presentFirstCall = false;
    if (gVideo.displayInfo.ColourMode == 0) UploadPalette(1);
  }
  RenderFrame();
}

}  // namespace tc
