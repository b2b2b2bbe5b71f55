// The bonus phase that follows every removal: the five bonuses acting on their targets through
// sprite effects, the goal test at its end and the change to the next level.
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
constexpr int32_t kSoundNewLevel = 5, kSoundFlash = 16;
constexpr int32_t kTipHammerInHand = 10;
constexpr int32_t kLastLevelSlot = 511;  // a goal met here does not advance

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

}  // namespace tc
