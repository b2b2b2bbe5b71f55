/*
 * Brings posts, platform events and timers together in gMessageQueue and hands them to window
 * procedures. The loop takes a message with one of the Peek functions and passes it to
 * DispatchMessage, which calls the procedure on the spot. When nothing is left, WaitMessage sleeps
 * in the platform and stores the event that wakes it for the next PeekMessage. A timer tick is
 * never stored: it is made at the moment a Peek function finds a timer due.
 */
#include "app/message_queue.h"

#include "platform/keys.h"
#include "platform/platform.h"

namespace tc {

MessageQueueState gMessageQueue;

namespace {

// A full ring refuses the message and stays unchanged. A smaller capacity only limits the count,
// while the index still wraps at kQueueCapacity: with head 250 and count 10 the message lands in
// slot 260 % 256 = 4.
bool Push(MessageRing& ring, const Message& m, uint32_t capacity = kQueueCapacity) {
  if (ring.count >= capacity) return false;
  ring.items[(ring.head + ring.count) % kQueueCapacity] = m;
  ++ring.count;
  return true;
}

bool Pop(MessageRing& ring, Message* out) {
  if (ring.count == 0) return false;
  *out = ring.items[ring.head];
  ring.head = (ring.head + 1) % kQueueCapacity;
  --ring.count;
  return true;
}

// Drops the window's messages and keeps the order of the others.
void EraseWindow(MessageRing& ring, Window window) {
  // Compacts in place: kept never runs ahead of i, so each write lands on a slot that has already
  // been read. The head stays where it is.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < ring.count; ++i) {
    const Message m = ring.items[(ring.head + i) % kQueueCapacity];
    if (m.window != window) ring.items[(ring.head + kept++) % kQueueCapacity] = m;
  }
  ring.count = kept;
}

// Drops the timers that match and keeps the order of the others.
template <typename Match>
void EraseTimers(Match match) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < gMessageQueue.timerCount; ++i)
    if (!match(gMessageQueue.timers[i])) gMessageQueue.timers[kept++] = gMessageQueue.timers[i];
  gMessageQueue.timerCount = kept;
}

// Milliseconds for timer arithmetic: the platform's counter when it has one, else its tick count.
int64_t QueueNowMs() {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return 0;
  // The frequency is asked for once and kept, so that all due times come from one clock; times
  // from the counter and from the tick count could not be compared. A frequency of 0 selects the
  // tick count.
  if (!gMessageQueue.clockChecked) {
    gMessageQueue.clockChecked = true;
    int64_t f = 0;
    gMessageQueue.counterFrequency = (p->CounterFrequency(&f) && f > 0) ? f : 0;
  }
  if (gMessageQueue.counterFrequency > 0) {
    // Multiplying as double avoids a 64-bit overflow of the counter times 1000. At 10,000,000
    // counts a second, 30,000,000 counts give 3000 ms.
    return static_cast<int64_t>(static_cast<double>(p->Counter()) * 1000.0 /
                                static_cast<double>(gMessageQueue.counterFrequency));
  }
  return p->TickCountMs();
}

// Packs a repeat count of 1, the scan code from bit 16, Alt in bit 29, "was down before" in bit 30
// and "released" in bit 31. Releasing scan code 0x1E without Alt gives 0xC01E0001.
intptr_t KeyLParam(const plat::Event& e, bool up) {
  uint32_t l = 1u | (static_cast<uint32_t>(e.scanCode) << 16);
  if (e.alt) l |= 1u << 29;
  if (e.repeat || up) l |= 1u << 30;
  if (up) l |= 1u << 31;
  return static_cast<intptr_t>(l);
}

}  // namespace

// Turns one platform event into the message the window procedure expects.
bool TranslateEvent(const plat::Event& e, Message* m) {
  // Filled in before the event type is looked at, so *m has changed even when the result is false.
  m->window = gMessageQueue.inputWindow;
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
      m->wParam = gMessageQueue.buttons;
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
        // Leaves before the button mask is touched, so other buttons never show up in it.
        return false;
      }
      uintptr_t& buttons = gMessageQueue.buttons;
      // Updated before it is copied to wParam, so a press includes its own flag and a release does
      // not: with left held, pressing right gives 3, and releasing left then gives 2.
      buttons = down ? (buttons | flag) : (buttons & ~flag);
      m->wParam = buttons;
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
      // The message carries no size; wParam and lParam stay 0.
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

namespace {

// Without an input window the event is dropped untranslated, and the button mask does not follow
// it.
void QueueEvent(const plat::Event& e) {
  Message m;
  if (gMessageQueue.inputWindow != 0 && TranslateEvent(e, &m)) Push(gMessageQueue.input, m);
}

// Room is tested before PollEvent, so no event is taken out of the platform that the ring could
// not hold.
void PumpPlatform() {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return;
  plat::Event e;
  while (gMessageQueue.input.count < kQueueCapacity && p->PollEvent(&e)) QueueEvent(e);
}

QueueTimer* DueTimer(int64_t now) {
  QueueTimer* best = nullptr;
  for (uint32_t i = 0; i < gMessageQueue.timerCount; ++i) {
    QueueTimer& t = gMessageQueue.timers[i];
    // The longest overdue timer wins; between equal due times the strict comparison keeps the one
    // in the lower slot.
    if (now >= t.dueMs && (best == nullptr || t.dueMs < best->dueMs)) best = &t;
  }
  return best;
}

// Takes the timer that is due first, if any.
bool TakeDueTimer(Message* out) {
  // A 50 ms timer due at 1000 and looked at only at 1230 gives one tick, and is next due at 1280.
  int64_t now = QueueNowMs();
  QueueTimer* t = DueTimer(now);
  if (t == nullptr) return false;
  // However long the stall, one tick is delivered and the next is a full period away.
  t->dueMs = now + t->periodMs;
  *out = Message{t->window, WM_TIMER, t->id, 0};
  return true;
}

}  // namespace

// The first window gets handle 1 for procs[0]. The count only grows, so after 16 registrations
// this returns 0 even if some windows are gone.
Window RegisterWindow(WindowProc proc) {
  if (proc == nullptr || gMessageQueue.windowCount == kMaxWindows) return 0;
  gMessageQueue.procs[gMessageQueue.windowCount++] = proc;
  return static_cast<Window>(gMessageQueue.windowCount);
}

void UnregisterWindow(Window window) {
  if (!IsWindowRegistered(window)) return;
  gMessageQueue.procs[window - 1] = nullptr;
  // Whatever still names the window goes with it. A waiting WM_QUIT survives, because it is
  // addressed to window 0.
  EraseWindow(gMessageQueue.posted, window);
  EraseWindow(gMessageQueue.input, window);
  EraseTimers([window](const QueueTimer& t) { return t.window == window; });
  if (gMessageQueue.inputWindow == window) gMessageQueue.inputWindow = 0;
}

bool IsWindowRegistered(Window window) {
  return window != 0 && window <= gMessageQueue.windowCount &&
         gMessageQueue.procs[window - 1] != nullptr;
}

void SetInputWindow(Window window) { gMessageQueue.inputWindow = window; }
Window InputWindow() { return gMessageQueue.inputWindow; }

intptr_t SendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!IsWindowRegistered(window)) return 0;
  return gMessageQueue.procs[window - 1](window, message, wParam, lParam);
}

bool PostMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!IsWindowRegistered(window)) return false;
  return Push(gMessageQueue.posted, Message{window, message, wParam, lParam}, kQueueCapacity - 1);
}

void PostQuitMessage(int exitCode) {
  // The slot PostMessage leaves free; when a quit already holds it, that one ends the loop.
  Push(gMessageQueue.posted, Message{0, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

bool PeekMessage(Message* out) {
  if (Pop(gMessageQueue.posted, out)) return true;
  // Polls only when the previous batch is used up. A message keeps the input window of the moment
  // it was pumped, even if SetInputWindow is called before it is taken.
  if (gMessageQueue.input.count == 0) PumpPlatform();
  if (Pop(gMessageQueue.input, out)) return true;
  return TakeDueTimer(out);
}

bool PeekMessageExceptInput(Message* out) {
  return Pop(gMessageQueue.posted, out) || TakeDueTimer(out);
}

uint32_t MsToNextTimer(uint32_t longest) {
  int64_t now = QueueNowMs();
  uint32_t wait = longest;
  for (uint32_t i = 0; i < gMessageQueue.timerCount; ++i) {
    int64_t left = gMessageQueue.timers[i].dueMs - now;
    // With timers 30 and 80 ms away and a longest of 100 the result is 30; without timers it is
    // 100.
    if (left <= 0) return 0;
    if (left < wait) wait = static_cast<uint32_t>(left);
  }
  return wait;
}

void WaitMessage() {
  // A message that is already queued must not wait for the platform's next event.
  if (gMessageQueue.posted.count > 0 || gMessageQueue.input.count > 0) return;
  plat::Platform* p = plat::Current();
  if (p == nullptr) return;
  uint32_t timeout = MsToNextTimer(100);
  if (timeout == 0) return;
  plat::Event e;
  // The event has left the platform, so it is queued here for the next PeekMessage; the input ring
  // was found empty above, so there is room.
  if (p->WaitEvent(&e, timeout)) QueueEvent(e);
}

intptr_t DispatchMessage(const Message& message) {
  return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

// Does nothing for an unregistered window, or for a new timer when all slots are taken. The first
// tick comes a full period from now, and a restart reuses the timer's slot.
void SetTimer(Window window, uint32_t id, uint32_t periodMs) {
  if (!IsWindowRegistered(window)) return;
  int64_t due = QueueNowMs() + periodMs;
  for (uint32_t i = 0; i < gMessageQueue.timerCount; ++i) {
    QueueTimer& t = gMessageQueue.timers[i];
    if (t.window == window && t.id == id) {
      t.periodMs = periodMs;
      t.dueMs = due;
      return;
    }
  }
  if (gMessageQueue.timerCount < kMaxTimers)
    gMessageQueue.timers[gMessageQueue.timerCount++] = QueueTimer{window, id, periodMs, due};
}

// Window and id must both match. As ticks are never queued, none is left waiting afterwards.
void KillTimer(Window window, uint32_t id) {
  EraseTimers([&](const QueueTimer& t) { return t.window == window && t.id == id; });
}

}  // namespace tc
