// The rules' share of the per-frame game step: the turn steps, the bonus phase that follows
// every removal (the five bonuses acting on their targets through sprite effects), the goal
// test and the change to the next level, the arcade timer and its gauge, and the end-of-turn
// check that hands a finished game over. The screen side of the tick (board animation, HUD,
// sprite placement, scenes) calls these in order: RunTurnSteps, its placement of the board
// sprites, then RunHammer, RunArcadeTimer and RunEndOfTurnCheck.
#pragma once

#include <cstdint>

namespace tc {

// Effect kinds the bonuses spawn, all at kBonusEffectDepth.
enum BonusEffectKind : int32_t {
  kEffectExplosion = 0 /* and 1: the hammer */, kEffectFlash = 2 /* and 3 */,
  kEffectSplash = 4 /* and 5: the Magic Stick */, kEffectStar = 6,
};
constexpr int32_t kBonusEffectDepth = 50000;
constexpr int32_t kStarTurnsCoinFrame = 15;  // a Star's coin becomes a 10 at this frame
constexpr int32_t kGaugeObject = 849;        // the time gauge's water
constexpr int32_t kSoundNewLevel = 5, kSoundFlash = 16;
constexpr int32_t kTipHammerInHand = 10;
constexpr int32_t kLastLevelSlot = 511;  // a goal met here does not advance
constexpr int32_t kHammerObject = 879, kHammerSprite = 457, kHammerLayer = 50001;
constexpr int32_t kHammerDY = -24, kHammerBlowDY = -25;
constexpr int32_t kHammerStepMs = 70;     // a strike step lasts longer than this
constexpr int32_t kHammerLandsFrame = 8;  // the strike lands when its frame reaches this
constexpr int32_t kSoundHammer = 15;

struct GameTickState {
  uint32_t hammerStrikeTimer = 0;  // milliseconds into the current strike step
};
extern GameTickState gGameTick;

// Each frame while RemovalPending is set, once the removal animations have ended: scores the
// removal and starts the bonuses on the first pass, converts targets whose effect is done,
// and when no bonus effect runs any more ends the phase with the goal test. 1 when the goal
// was met and the next level started (the tick ends there).
int32_t RunBonusPhase();
// A new removal starts while this one's phase is pending: scores it (once) and completes
// every conversion its bonuses still owe, without effects.
void FinishPendingBonusPhase();
// The level's goal, tested at the end of a bonus phase.
int32_t GoalReached();
// The goal was met: the next level, its bonus points, time and chances, the road map.
void CompleteLevel();
// The untimed gauge: the goal's lines as a percentage of CombosPerLevel (0 when that is
// below 1).
float GoalBarPercent();
// The per-level growth of the new-piece chances and colours, for LevelIndex just reached.
void RaisePieceChances();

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
