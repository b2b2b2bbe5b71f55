// The message loop: drains the queue and, whenever it is empty and the program is in the
// foreground, runs one frame. Frames are not paced: the frame clock bounds each to 1..50 ms.
#pragma once

namespace tc {

// Runs until WM_QUIT; returns its wParam.
int RunMessageLoop();

int IdleStep();  // 0 when it ran a frame, 1 when the loop should wait
void RunFrame();
void PollInput();
void PresentFrame();
// Lets modal dialogs run the posted messages and the timer while they wait for the user.
void InstallDialogHooks();

// Fresh: neither first call has happened.
struct MessageLoopState {
  bool idleFirstCall = true;
  bool presentFirstCall = true;
};
extern MessageLoopState gMessageLoop;

}  // namespace tc
