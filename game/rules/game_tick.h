// The rules' share of the per-frame game step: the turn steps (with the bonus phase of
// bonus_phase.h), the hammer in hand, the arcade timer and its gauge, and the end-of-turn check
// that hands a finished game over. The screen side of the tick (board animation, HUD, sprite
// placement, scenes) calls these in order: RunTurnSteps, its placement of the board sprites,
// then RunHammer, RunArcadeTimer and RunEndOfTurnCheck.
#pragma once

#include <cstdint>

namespace tc {

constexpr int32_t kGaugeObject = 849;  // the time gauge's water
constexpr int32_t kHammerObject = 879, kHammerSprite = 457, kHammerLayer = 50001;
constexpr int32_t kHammerDY = -24, kHammerBlowDY = -25;
constexpr int32_t kHammerStepMs = 70;     // a strike step lasts longer than this
constexpr int32_t kHammerLandsFrame = 8;  // the strike lands when its frame reaches this
constexpr int32_t kSoundHammer = 15;

struct GameTickState {
  uint32_t hammerStrikeTimer = 0;  // milliseconds into the current strike step
};
extern GameTickState gGameTick;

// Steps 6-8 of the tick: new pieces appearing, the bonus phase, the walk. 1 when a level was
// completed this frame.
int32_t RunTurnSteps();
// The hammer in hand: shown at the pointer while Hammers > 0; a strike (HammerStrikeFrame > 0,
// started by a click on a stone) steps its frame every 70 ms and, when it lands, removes the
// whole stone it was aimed at.
void RunHammer();
// The timed game's clock (it stands while a piece walks, before the first pick of a game or
// life, and under a menu) and the gauge following it at 50 percent per second.
void RunArcadeTimer();
// The end of the frame: the game over is handed to the host once, else EndOfTurn runs when
// no removal is pending and no piece is appearing.
void RunEndOfTurnCheck();

}  // namespace tc
