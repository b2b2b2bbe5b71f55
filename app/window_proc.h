// The procedure of the game window: routes every message to the widgets first, then to the
// game's handlers (mouse positions in layout coordinates), the command table, or the core's own
// handling of activation, closing and destruction. The 50 ms timer tick arrives here too.
#pragma once

#include <cstdint>

#include "app/messages.h"
#include "game/screens/input.h"  // ToLayout

namespace tc {

intptr_t MainWindowProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void OnActivateApp(int active);
intptr_t OnCloseWindow();
void OnCommand(uintptr_t wParam, intptr_t lParam);
void SettleAfterActivation();

// Opens a file or web address with the desktop's handler; 1 on success.
int ShellOpen(const char* path);
int IsShiftDown();  // 1 while a Shift key is held

// Commands of the game window.
enum Command : uint32_t {
  kCmdResume = 101,
  kCmdNewGame = 102,
  kCmdOptions = 103,
  kCmdTopScores = 104,
  kCmdHelp = 106,
  kCmdExit = 107,
  kCmdAbout = 109,
  kCmdOptionsAlt = 111,
  kCmdEndGame = 112,
  kCmdQuit = 113,
  kCmdReload = 117,
  kCmdLevelSelect = 120,
};

// Fresh: the first activation is still to come.
struct WindowProcState {
  bool firstActivation = true;
  int cursorRefreshTicks = 0;
};
extern WindowProcState gWindowProc;

}  // namespace tc
