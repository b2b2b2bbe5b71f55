// The millisecond clock behind the game's frame clock.
#pragma once

#include <cstdint>

namespace tc {

// Milliseconds as a double: the platform's counter when it has one (counter * 1000 / frequency),
// else its millisecond tick count. The choice is made on the first call and kept for the run.
// Both count from program start, so the value stays small whatever the machine's uptime.
double GetTimeMs();

struct ClockState {
  bool firstCall = true;
  bool counterUsable = true;
  int64_t frequency = 0;
  uint32_t firstTick = 0;
};
extern ClockState gClock;

}  // namespace tc
