// The game's frame clock: every frame's length in whole milliseconds, bounded to 1..50, so a
// stall (a dialog, a loading pause) counts as one 50 ms frame.
#pragma once

#include <cstdint>

namespace tc {

struct FrameClock {
  double frameStartExact = 0;      // now, ms
  double prevFrameStartExact = 0;  // start of the previous frame, ms
  double frameDeltaExact = 0;
  int32_t nowMs = 0;
  int32_t prevFrameMs = 0;
  uint32_t frameDeltaMs = 0;  // 1..50
};

constexpr double kMaxFrameDeltaMs = 50.0;

extern FrameClock gFrameClock;
extern uint32_t gUiFrameMs;  // the frame length as the widgets see it

void UpdateFrameClock();  // first step of every frame
void ResetFrameClock();   // last step of every frame
void ResetFrameClockState();

}  // namespace tc
