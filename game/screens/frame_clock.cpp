/*
 * Measures each frame from the start of the previous one, so ResetFrameClock must follow
 * UpdateFrameClock in every frame; otherwise the delta keeps growing up to the cap.
 */
#include "game/screens/frame_clock.h"

#include "core/clock.h"

namespace tc {

FrameClock gFrameClock;
uint32_t gUiFrameMs = 0;

namespace {

int32_t RoundMs(double ms) { return static_cast<int32_t>(ms + 0.5); }

}  // namespace

void UpdateFrameClock() {
  FrameClock& c = gFrameClock;
  // A clock restored from a saved game can lie ahead of this run's clock.
  if (c.frameStartExact < c.prevFrameStartExact) {
    c.prevFrameStartExact = 0;
    c.prevFrameMs = 0;
  }
  c.frameStartExact = GetTimeMs();
  c.nowMs = RoundMs(c.frameStartExact);
  double delta = c.frameStartExact - c.prevFrameStartExact;
  if (delta < 0.001) delta = 0.001;
  if (delta > kMaxFrameDeltaMs) {
    // The previous start moves too, so after a 400 ms stall prevFrameMs lies 50 ms behind nowMs.
    c.prevFrameStartExact = c.frameStartExact - kMaxFrameDeltaMs;
    delta = kMaxFrameDeltaMs;
  }
  c.frameDeltaExact = delta;
  uint32_t ms = static_cast<uint32_t>(delta + 0.5);
  // A 0.3 ms frame rounds to 0 and counts as 1.
  c.frameDeltaMs = ms == 0 ? 1 : ms;
  gUiFrameMs = c.frameDeltaMs;
  c.prevFrameMs = RoundMs(c.prevFrameStartExact);
}

void ResetFrameClock() { gFrameClock.prevFrameStartExact = gFrameClock.frameStartExact; }

void ResetFrameClockState() {
  gFrameClock = FrameClock{};
  gUiFrameMs = 0;
}

}  // namespace tc
