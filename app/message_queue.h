// The program's message queue over the platform's events. One thread; no locks.
//
// Order of PeekMessage: posted messages (FIFO), then input translated from platform events, then
// the timer. WM_TIMER is generated only when nothing else waits, and at most one is pending per
// timer however long the program stalled. WaitMessage blocks in the platform until an event
// arrives or the next timer tick is due; there is no timer thread.
#pragma once

#include <cstdint>

#include "app/messages.h"

namespace tc {

struct Message {
  Window window = 0;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Window handles name a procedure; 0 is refused.
Window RegisterWindow(WindowProc proc);
void UnregisterWindow(Window window);
bool IsWindowRegistered(Window window);

// Where translated input goes (the main window unless a dialog takes it).
void SetInputWindow(Window window);
Window InputWindow();

// Calls the window's procedure at once (re-entrant); 0 for an unknown window.
intptr_t SendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends to the queue; false for an unknown window.
bool PostMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends WM_QUIT (after everything posted before it).
void PostQuitMessage(int exitCode);

// Takes the next message; false when none waits.
bool PeekMessage(Message* out);
// Returns when a message can be taken (or the platform's wait timed out at a timer tick).
void WaitMessage();
intptr_t DispatchMessage(const Message& message);

// A periodic WM_TIMER for `window` with wParam `id`; setting the same id again restarts it.
void SetTimer(Window window, uint32_t id, uint32_t periodMs);
void KillTimer(Window window, uint32_t id);

// Back to the initial state: no windows, an empty queue, no timers.
void ResetMessageQueue();

}  // namespace tc
