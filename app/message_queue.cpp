#include "app/message_queue.h"

#include <deque>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"

namespace tc {
namespace {

struct Timer {
  Window window;
  uint32_t id;
  uint32_t periodMs;
  int64_t dueMs;
};

struct QueueState {
  std::vector<WindowProc> procs;  // handle h is procs[h - 1]; nullptr once unregistered
  std::deque<Message> posted;
  std::deque<Message> input;
  std::vector<Timer> timers;
  Window inputWindow = 0;
  bool clockChecked = false;
  int64_t counterFrequency = 0;
};

QueueState gQueue;

// Milliseconds for timer arithmetic: the platform's counter when it has one, else its tick count.
int64_t QueueNowMs() {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return 0;
  if (!gQueue.clockChecked) {
    gQueue.clockChecked = true;
    int64_t f = 0;
    gQueue.counterFrequency = (p->CounterFrequency(&f) && f > 0) ? f : 0;
  }
  if (gQueue.counterFrequency > 0) {
    return static_cast<int64_t>(static_cast<double>(p->Counter()) * 1000.0 /
                                static_cast<double>(gQueue.counterFrequency));
  }
  return p->TickCountMs();
}

intptr_t KeyLParam(const plat::Event& e, bool up) {
  uint32_t l = 1u | (static_cast<uint32_t>(e.scanCode) << 16);
  if (e.alt) l |= 1u << 29;
  if (e.repeat || up) l |= 1u << 30;
  if (up) l |= 1u << 31;
  return static_cast<intptr_t>(l);
}

uintptr_t gButtons = 0;  // MK_* flags of the buttons held, for mouse-message wParams

// Turns one platform event into the message the window procedure expects.
bool Translate(const plat::Event& e, Message* m) {
  m->window = gQueue.inputWindow;
  m->wParam = 0;
  m->lParam = 0;
  switch (e.type) {
    case plat::EventType::KeyDown:
    case plat::EventType::KeyUp: {
      bool up = e.type == plat::EventType::KeyUp;
      // Alt combinations and F10 are system keys, as the window procedure expects.
      bool sys = e.alt || e.vk == plat::kVkF10;
      m->message = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
      m->wParam = e.vk;
      m->lParam = KeyLParam(e, up);
      return true;
    }
    case plat::EventType::MouseMove:
      m->message = WM_MOUSEMOVE;
      m->wParam = gButtons;
      m->lParam = MakeLParam(e.x, e.y);
      return true;
    case plat::EventType::MouseDown:
    case plat::EventType::MouseUp: {
      bool down = e.type == plat::EventType::MouseDown;
      uintptr_t flag;
      if (e.button == plat::kMouseLeft) {
        m->message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        flag = MK_LBUTTON;
      } else if (e.button == plat::kMouseRight) {
        m->message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        flag = MK_RBUTTON;
      } else {
        return false;
      }
      gButtons = down ? (gButtons | flag) : (gButtons & ~flag);
      m->wParam = gButtons;
      m->lParam = MakeLParam(e.x, e.y);
      return true;
    }
    case plat::EventType::FocusGained:
    case plat::EventType::FocusLost:
      m->message = WM_ACTIVATEAPP;
      m->wParam = e.type == plat::EventType::FocusGained ? 1 : 0;
      return true;
    case plat::EventType::Close:
      m->message = WM_CLOSE;
      return true;
    case plat::EventType::Expose:
      m->message = WM_PAINT;
      return true;
    case plat::EventType::Resize:
      m->message = WM_SIZE;
      return true;
    case plat::EventType::DeviceReset:
      m->message = WM_DISPLAYCHANGE;
      return true;
    case plat::EventType::None:
      break;
  }
  return false;
}

void QueueEvent(const plat::Event& e) {
  Message m;
  if (gQueue.inputWindow != 0 && Translate(e, &m)) gQueue.input.push_back(m);
}

void PumpPlatform() {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return;
  plat::Event e;
  while (p->PollEvent(&e)) QueueEvent(e);
}

Timer* DueTimer(int64_t now) {
  Timer* best = nullptr;
  for (Timer& t : gQueue.timers)
    if (now >= t.dueMs && (best == nullptr || t.dueMs < best->dueMs)) best = &t;
  return best;
}

}  // namespace

Window RegisterWindow(WindowProc proc) {
  if (proc == nullptr) return 0;
  gQueue.procs.push_back(proc);
  return static_cast<Window>(gQueue.procs.size());
}

void UnregisterWindow(Window window) {
  if (!IsWindowRegistered(window)) return;
  gQueue.procs[window - 1] = nullptr;
  std::erase_if(gQueue.posted, [window](const Message& m) { return m.window == window; });
  std::erase_if(gQueue.input, [window](const Message& m) { return m.window == window; });
  std::erase_if(gQueue.timers, [window](const Timer& t) { return t.window == window; });
  if (gQueue.inputWindow == window) gQueue.inputWindow = 0;
}

bool IsWindowRegistered(Window window) {
  return window != 0 && window <= gQueue.procs.size() && gQueue.procs[window - 1] != nullptr;
}

void SetInputWindow(Window window) { gQueue.inputWindow = window; }
Window InputWindow() { return gQueue.inputWindow; }

intptr_t SendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!IsWindowRegistered(window)) return 0;
  return gQueue.procs[window - 1](window, message, wParam, lParam);
}

bool PostMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!IsWindowRegistered(window)) return false;
  gQueue.posted.push_back(Message{window, message, wParam, lParam});
  return true;
}

void PostQuitMessage(int exitCode) {
  gQueue.posted.push_back(Message{0, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

bool PeekMessage(Message* out) {
  if (!gQueue.posted.empty()) {
    *out = gQueue.posted.front();
    gQueue.posted.pop_front();
    return true;
  }
  if (gQueue.input.empty()) PumpPlatform();
  if (!gQueue.input.empty()) {
    *out = gQueue.input.front();
    gQueue.input.pop_front();
    return true;
  }
  int64_t now = QueueNowMs();
  if (Timer* t = DueTimer(now)) {
    // However long the stall, one tick is delivered and the next is a full period away.
    t->dueMs = now + t->periodMs;
    *out = Message{t->window, WM_TIMER, t->id, 0};
    return true;
  }
  return false;
}

void WaitMessage() {
  if (!gQueue.posted.empty() || !gQueue.input.empty()) return;
  plat::Platform* p = plat::Current();
  if (p == nullptr) return;
  int64_t now = QueueNowMs();
  uint32_t timeout = 100;
  for (const Timer& t : gQueue.timers) {
    int64_t wait = t.dueMs - now;
    if (wait <= 0) return;
    if (wait < timeout) timeout = static_cast<uint32_t>(wait);
  }
  plat::Event e;
  if (p->WaitEvent(&e, timeout)) QueueEvent(e);
}

intptr_t DispatchMessage(const Message& message) {
  return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

void SetTimer(Window window, uint32_t id, uint32_t periodMs) {
  if (!IsWindowRegistered(window)) return;
  int64_t due = QueueNowMs() + periodMs;
  for (Timer& t : gQueue.timers) {
    if (t.window == window && t.id == id) {
      t.periodMs = periodMs;
      t.dueMs = due;
      return;
    }
  }
  gQueue.timers.push_back(Timer{window, id, periodMs, due});
}

void KillTimer(Window window, uint32_t id) {
  std::erase_if(gQueue.timers,
                [&](const Timer& t) { return t.window == window && t.id == id; });
}

void ResetMessageQueue() {
  gQueue = QueueState{};
  gButtons = 0;
}

}  // namespace tc
