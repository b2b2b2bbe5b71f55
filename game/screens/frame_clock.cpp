#include "game/screens/frame_clock.h"

#include "core/clock.h"
#include "game/rules/game_state.h"

namespace tc {

FrameClockState gFrameClock;

namespace {

int32_t RoundMs(double ms) { return static_cast<int32_t>(ms + 0.5); }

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
