#include "core/clock.h"

#include "platform/platform.h"

namespace tc {

ClockState gClock;

double GetTimeMs() {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return 0.0;
  if (gClock.firstCall) {
    gClock.firstCall = false;
    if (!p->CounterFrequency(&gClock.frequency) || gClock.frequency == 0)
      gClock.counterUsable = false;
    gClock.firstTick = p->TickCountMs();
  }
  if (gClock.counterUsable) {
    return static_cast<double>(p->Counter()) * 1000.0 / static_cast<double>(gClock.frequency);
  }
  // The tick count runs from boot; taken from the first call so that rounding it into a signed
  // 32-bit millisecond count cannot overflow after weeks of uptime.
  return static_cast<double>(static_cast<uint32_t>(p->TickCountMs() - gClock.firstTick));
}

}  // namespace tc
