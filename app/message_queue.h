// The program's message queue over the platform's events. One thread; no locks.
//
// Order of PeekMessage: posted messages (FIFO), then input translated from platform events, then
// the timer. WM_TIMER is generated only when nothing else waits, and at most one is pending per
// timer however long the program stalled. WaitMessage blocks in the platform until an event
// arrives or the next timer tick is due; there is no timer thread.
#pragma once

#include <cstdint>

#include "app/messages.h"

namespace tc::plat {
struct Event;
}

namespace tc {

struct Message {
  Window window = 0;
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Window handles name a procedure; 0 is refused, and so is a window past kMaxWindows.
Window RegisterWindow(WindowProc proc);
void UnregisterWindow(Window window);
bool IsWindowRegistered(Window window);

// Where translated input goes (the main window unless a dialog takes it).
void SetInputWindow(Window window);
Window InputWindow();

// Calls the window's procedure at once (re-entrant); 0 for an unknown window.
intptr_t SendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends to the queue; false for an unknown window or a full queue.
bool PostMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Appends WM_QUIT (after everything posted before it).
void PostQuitMessage(int exitCode);

// Takes the next message; false when none waits.
bool PeekMessage(Message* out);
// The same without the input, which a modal dialog takes from the platform itself.
bool PeekMessageExceptInput(Message* out);
// Milliseconds until the next timer tick is due (0: one is due), at most `longest`.
uint32_t MsToNextTimer(uint32_t longest);
// The message a platform event becomes, addressed to the input window; false for none.
bool TranslateEvent(const plat::Event& event, Message* out);
// Returns when a message can be taken (or the platform's wait timed out at a timer tick).
void WaitMessage();
intptr_t DispatchMessage(const Message& message);

// A periodic WM_TIMER for `window` with wParam `id`; setting the same id again restarts it.
void SetTimer(Window window, uint32_t id, uint32_t periodMs);
void KillTimer(Window window, uint32_t id);

constexpr uint32_t kMaxWindows = 16;      // handles are not reused within a run
constexpr uint32_t kQueueCapacity = 256;  // messages waiting in each of the two queues
constexpr uint32_t kMaxTimers = 16;

struct MessageRing {
  Message items[kQueueCapacity];
  uint32_t head = 0;
  uint32_t count = 0;
};

struct QueueTimer {
  Window window;
  uint32_t id;
  uint32_t periodMs;
  int64_t dueMs;
};

// Fresh: no windows, empty queues, no timers.
struct MessageQueueState {
  WindowProc procs[kMaxWindows];  // handle h is procs[h - 1]; nullptr once unregistered
  uint32_t windowCount = 0;
  MessageRing posted;  // PostMessage keeps the last slot for WM_QUIT
  MessageRing input;   // input beyond it waits in the platform
  QueueTimer timers[kMaxTimers];
  uint32_t timerCount = 0;
  Window inputWindow = 0;
  uintptr_t buttons = 0;  // MK_* flags of the buttons held, for mouse-message wParams
  bool clockChecked = false;
  int64_t counterFrequency = 0;
};
extern MessageQueueState gMessageQueue;

}  // namespace tc
