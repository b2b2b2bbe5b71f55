#include "game/screens/frame_clock.h"

#include <cmath>

#include "core/clock.h"
#include "game/rules/game_state.h"

namespace tc {

FrameClockState gFrameClock;

namespace {

// Rounded to whole milliseconds, modulo 2^32 (a run of 50 days wraps instead of leaving the
// range of the 32-bit members); the clock counts from program start, so ms is not negative.
int32_t RoundMs(double ms) {
  const double rounded = std::fmod(std::trunc(ms + 0.5), 4294967296.0);
  return static_cast<int32_t>(static_cast<uint32_t>(rounded >= 0.0 ? rounded : 0.0));
}

}  // namespace

void UpdateFrameClock() {
  GameState& g = gGameState;
  // A clock restored from a saved game can lie ahead of this run's clock; counting from 0 then
  // bounds the first frame to the 50 ms of a stall.
  if (g.FrameStartExact < g.PrevFrameStartExact) {
    g.PrevFrameStartExact = 0;
    g.PrevFrameMs = 0;
  }
  g.FrameStartExact = GetTimeMs();
  g.NowMs = RoundMs(g.FrameStartExact);
  double delta = g.FrameStartExact - g.PrevFrameStartExact;
  if (delta < 0.001) delta = 0.001;
  if (delta > kMaxFrameDeltaMs) {
    g.PrevFrameStartExact = g.FrameStartExact - kMaxFrameDeltaMs;
    delta = kMaxFrameDeltaMs;
  }
  g.FrameDeltaExact = delta;
  const int32_t ms = RoundMs(delta);
  g.FrameDeltaMs = ms == 0 ? 1 : ms;
  gFrameClock.uiFrameMs = static_cast<uint32_t>(g.FrameDeltaMs);
  g.PrevFrameMs = RoundMs(g.PrevFrameStartExact);
}

void ResetFrameClock() { gGameState.PrevFrameStartExact = gGameState.FrameStartExact; }

}  // namespace tc
