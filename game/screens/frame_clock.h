// The game's frame clock: every frame's length in whole milliseconds, bounded to 1..50, so a
// stall (a dialog, a loading pause) counts as one 50 ms frame. The clock itself lives in
// gGameState (FrameStartExact, PrevFrameStartExact, FrameDeltaExact, NowMs, PrevFrameMs,
// FrameDeltaMs), so it is saved and restored with a game.
#pragma once

#include <cstdint>

namespace tc {

constexpr double kMaxFrameDeltaMs = 50.0;

struct FrameClockState {  // what the clock keeps outside the game record
  uint32_t uiFrameMs = 0;  // FrameDeltaMs as the widgets see it
};

extern FrameClockState gFrameClock;

void UpdateFrameClock();  // first step of every frame
void ResetFrameClock();   // last step of every frame

}  // namespace tc
