/*
 * Carries a removal through its bonuses to the goal test, a little on each call. While
 * RemovalPending is set and no removal animation plays, RunBonusPhase counts the bonuses in
 * RemovalGrid, scores them and spawns delayed effects, whose records go into BonusEffectGrid.
 * Later passes convert Board targets as their effects finish. Once no bonus effect runs, the
 * remaining targets are converted, the gauge is updated, and the goal test leads to CompleteLevel
 * or to a search for new combos. All of this state lives in gGameState, where RemovalScored keeps
 * a second pass from scoring again. FinishPendingBonusPhase takes a short way through the same
 * steps.
 */
#include "game/rules/bonus_phase.h"

#include <cstdint>
#include <initializer_list>

#include "core/random.h"
#include "core/score_file.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/game_tick.h"
#include "game/rules/geometry.h"
#include "game/rules/level_start.h"
#include "game/rules/levels.h"
#include "game/rules/lines.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"

namespace tc {
namespace {

// Matches the 64 int32 counters of RemovedBonusCount, so the range test in CountRemovedBonuses
// keeps the index inside the array.
constexpr int32_t kBonusCountSlots = 64;
constexpr int32_t kStarTargetBelow = 9;  // coins worth less than 10
constexpr int32_t kStarDY = -35, kStoneEffectDY = -15;
constexpr int32_t kDelayPerBonusMs = 200;
constexpr int32_t kSparkles = 16;
constexpr uint32_t kDifficulties = 3;

int32_t Removed(int32_t bonus) { return gGameState.RemovedBonusCount[bonus]; }

bool AnyStoneOnBoard() {
  bool any = false;
  ForEachValidCell([&](int32_t r, int32_t c) { any = any || IsStoneCell(gGameState.Board[r][c]); });
  return any;
}

bool RemovalAnimationRunning() {
  bool running = false;
  ForEachValidCell([&](int32_t r, int32_t c) {
    for (const Cell* cell : {&gGameState.Board[r][c], &gGameState.RemovalGrid[r][c]})
      running = running || (cell->AnimId >= kAnimRemovalFirst && cell->AnimId <= kAnimRemovalLast);
  });
  return running;
}

bool BonusEffectRunning(GameHost& host) {
  // Kinds 0 to 6 include the hammer's explosions, which StartBonuses does not spawn, so a hammer
  // strike still playing also holds the phase open.
  for (int32_t kind = kEffectExplosion; kind <= kEffectStar; ++kind)
    if (host.IsEffectKindActive(kind)) return true;
  return false;
}

// A delay drawn for one target while `n` bonuses of its kind act; the product stays small
// whatever a restored record says.
uint32_t DrawDelay(int32_t n) {
  const int32_t cells = kGridSize * kGridSize;
  return static_cast<uint32_t>(RandomInt(kDelayPerBonusMs * (n < cells ? n : cells)));
}

void CountRemovedBonuses() {
  GameState& g = gGameState;
  for (int32_t& n : g.RemovedBonusCount) n = 0;
  for (auto& row : g.BonusEffectGrid)
    for (int32_t& index : row) index = -1;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = g.RemovalGrid[r][c];
    // Each removed coin is counted under its value, whether or not that value is a bonus;
    // Removed() then picks out the bonus slots.
    if (cell.Kind == kCellCoin && cell.Value >= 0 && cell.Value < kBonusCountSlots)
      ++g.RemovedBonusCount[cell.Value];
  });
}

// The bonuses that act at once: time refilled, hammers in hand.
void ApplyWatchAndHammer() {
  GameState& g = gGameState;
  // The refill only ever raises the clock: with ArcadeTime0 at 60, 40 becomes 60 and 75 stays 75.
  // Two watches do no more than one.
  if (Removed(kBonusWatch) > 0 && g.ArcadeTime < g.ArcadeTime0) g.ArcadeTime = g.ArcadeTime0;
  if (Removed(kBonusHammer) > 0) {
    const int64_t hammers = int64_t{g.Hammers} + Removed(kBonusHammer);
    g.Hammers = hammers > INT32_MAX ? INT32_MAX : static_cast<int32_t>(hammers);
    CurrentGameHost().SetTip(kTipHammerInHand, 1);
    g.HammerStrikeFrame = 0;
    g.HammerX = g.MouseX;
    g.HammerY = g.MouseY;
    // With no stone to strike the hammers are dropped at once. Flash and Magic Stick convert
    // later, so stones they are about to take still count here.
    if (g.Hammers > 0 && !AnyStoneOnBoard()) g.Hammers = 0;
  }
}

// An effect of one of the two kinds from firstKind on every stone cell, its delay drawn first;
// a later bonus's record replaces an earlier one's.
void SpawnStoneEffects(int32_t n, int32_t firstKind) {
  GameState& g = gGameState;
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (!IsStoneCell(g.Board[r][c])) return;
    const uint32_t delay = DrawDelay(n);
    const int32_t kind = firstKind + RandomInt(2);
    g.BonusEffectGrid[r][c] = CurrentGameHost().SpawnEffect(
        kind, CellScreenX(r, c), CellScreenY(r, c) + kStoneEffectDY, kBonusEffectDepth, delay);
  });
}

// The first pass: the removal is scored and the bonuses start on their targets.
void StartBonuses() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  g.RemovalScored = 1;
  CountRemovedBonuses();
  ScoreRemovedPieces();
  if (const int32_t n = Removed(kBonusStar); n > 0) {
    ForEachValidCell([&](int32_t r, int32_t c) {
      const Cell& cell = g.Board[r][c];
      if (cell.Kind != kCellCoin || cell.Value >= kStarTargetBelow) return;
      const uint32_t delay = DrawDelay(n);
      g.BonusEffectGrid[r][c] = host.SpawnEffect(kEffectStar, CellScreenX(r, c),
                                                 CellScreenY(r, c) + kStarDY, kBonusEffectDepth,
                                                 delay);
    });
  }
  ApplyWatchAndHammer();
  if (const int32_t n = Removed(kBonusFlash); n > 0) {
    int32_t sx = 0, sy = 0;
    host.DefaultSoundPosition(&sx, &sy);
    host.PlaySoundAt(kSoundFlash, sx, 0, 0, 0, 0);
    SpawnStoneEffects(n, kEffectFlash);
  }
  if (const int32_t n = Removed(kBonusMagicStick); n > 0) SpawnStoneEffects(n, kEffectSplash);
}

void MakeStarCoin(Cell* cell) { cell->Value = kMaxCoinValue; }
void ClearStone(Cell* cell) {
  cell->Kind = kCellEmpty;
  cell->Value = 0;
}
void MakeStoneCoin(Cell* cell) {
  cell->Kind = kCellCoin;
  cell->Value = 0;
  cell->Sparkle = RandomInt(kSparkles);
}

// Targets whose effect is done are converted; `all` converts every target still waiting.
// true when a stone changed (the field picture must be redrawn).
bool ConvertTargets(bool all) {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  bool changed = false;
  auto done = [&](int32_t r, int32_t c) {
    const int32_t index = g.BonusEffectGrid[r][c];
    // A negative index means no effect was recorded, for example because SpawnEffect had none
    // free. Such a stone counts as done and is converted on the next pass instead of waiting for
    // an animation that does not exist.
    return all || index < 0 || !host.IsEffectActive(index);
  };
  if (Removed(kBonusStar) > 0) {
    g.CoinStepCounter = 0;
    ForEachValidCell([&](int32_t r, int32_t c) {
      Cell& cell = g.Board[r][c];
      if (cell.Kind != kCellCoin || cell.Value >= kStarTargetBelow) return;
      const int32_t index = g.BonusEffectGrid[r][c];
      // The frame must match exactly, so a coin whose effect skipped frame 15, or never got a
      // record, keeps its value until the final pass with `all` set.
      if (all || (index >= 0 && host.EffectFrame(index) == kStarTurnsCoinFrame))
        MakeStarCoin(&cell);
    });
  }
  // Flash goes before Magic Stick, which decides the result when both were removed: the stick's
  // effect records have replaced the flash's, but once one ends this block empties the cell, and
  // the block below no longer finds a stone there.
  if (Removed(kBonusFlash) > 0) {
    ForEachValidCell([&](int32_t r, int32_t c) {
      if (!IsStoneCell(g.Board[r][c]) || !done(r, c)) return;
      ClearStone(&g.Board[r][c]);
      changed = true;
    });
  }
  if (Removed(kBonusMagicStick) > 0) {
    ForEachValidCell([&](int32_t r, int32_t c) {
      if (!IsStoneCell(g.Board[r][c]) || !done(r, c)) return;
      MakeStoneCoin(&g.Board[r][c]);
      changed = true;
    });
  }
  return changed;
}

}  // namespace

float GoalBarPercent() {
  const GameState& g = gGameState;
  if (g.CombosPerLevel < 1) return 0.0f;
  // The 64-bit product cannot overflow, and the division drops the fraction: 3 of 8 gives 300 / 8
  // = 37. Nothing caps the result, so 9 of 8 gives 112.
  return static_cast<float>(int64_t{g.GoalComboCount} * 100 / g.CombosPerLevel);
}

// Not a pure query: testing a money goal also resets goalTextSteady. An unknown goal type is never
// met.
int32_t GoalReached() {
  const GameState& g = gGameState;
  switch (g.GoalType) {
    case kGoalLines: return g.GoalComboCount >= g.GoalTarget;
    case kGoalFruits: return g.GoalPieceCount >= g.GoalTarget;
    case kGoalCoins: return CountCoinsOfValue(g.GoalParam) == 0;
    case kGoalMoney: gPieces.goalTextSteady = 0; return g.Money >= g.GoalTarget;
    default: return 0;
  }
}

int32_t RunBonusPhase() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  if (!g.RemovalPending || RemovalAnimationRunning()) return 0;
  if (!g.RemovalScored) StartBonuses();
  bool changed = ConvertTargets(false);
  if (BonusEffectRunning(host)) {
    if (changed) host.DrawFieldBackground();
    return 0;
  }
  // Cleared before the combo search below, because StartRemoval may begin another removal.
  g.RemovalPending = 0;
  // ConvertTargets must stay on the left of ||; on the right it would be skipped whenever
  // `changed` was already true, and the waiting targets would never be converted.
  changed = ConvertTargets(true) || changed;
  if (changed) host.DrawFieldBackground();
  g.BarPercent = GoalBarPercent();
  host.SetObjectFrame(kGaugeObject, 0);
  if (GoalReached()) {
    // The counters restart even in the last level slot, where play goes on in the same level. The
    // gauge above has already been computed from the old count.
    g.GoalComboCount = g.GoalPieceCount = 0;
    if (g.LevelIndex < kLastLevelSlot) {
      CompleteLevel();
      return 1;
    }
  }
  // Converted coins and emptied cells can form new lines, so the board is searched again.
  if (FindCombos(1) > 0) StartRemoval();
  SelectQueuedClick();
  return 0;
}

// RemovalPending is still set on return, and effects already running are not stopped; only their
// conversions are brought forward.
void FinishPendingBonusPhase() {
  GameState& g = gGameState;
  if (!g.RemovalPending) return;
  // Not started yet: no effect was spawned, so the bonuses act at once.
  if (!g.RemovalScored) {
    g.RemovalScored = 1;
    CountRemovedBonuses();
    ScoreRemovedPieces();
    ApplyWatchAndHammer();
  }
  if (ConvertTargets(true)) CurrentGameHost().DrawFieldBackground();
}

void RaisePieceChances() {
  GameState& g = gGameState;
  auto grow = [&](int32_t fromLevel, float step, float* chance) {
    // Growth starts one level after the threshold: with fromLevel 5, level 6 is the first to add a
    // step.
    if (g.LevelIndex <= fromLevel) return;
    *chance += step;
    if (!(*chance >= 0.0f)) *chance = 0.0f;  // NaN from the tuning file counts as 0
    if (*chance > 1.0f) *chance = 1.0f;
  };
  grow(g.UseWildLevel, g.dWildProb, &g.WildProb);
  grow(g.UseStaticLevel, g.dStaticProb, &g.StaticProb);
  grow(g.UseBombLevel, g.dBombProb, &g.BombProb);
  constexpr int32_t kMostColours = 8;
  // Equality adds a colour once, on reaching the level; if both thresholds name the same level,
  // two are added, up to 8.
  if (g.LevelIndex == g.NumColors1Level && g.NumColors < kMostColours) ++g.NumColors;
  if (g.LevelIndex == g.NumColors2Level && g.NumColors < kMostColours) ++g.NumColors;
}

void CompleteLevel() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  ++g.LevelIndex;
  uint32_t& difficulty = gScoreFile.settings[kSettingDifficulty];
  // `difficulty` is a reference, so an out-of-range setting is reset in the score file itself, and
  // the index below stays within three slots.
  if (difficulty >= kDifficulties) difficulty = 0;
  uint32_t& best = gScoreFile.settings[kSettingBestLevel0 + difficulty];
  if (best < static_cast<uint32_t>(g.LevelIndex)) best = static_cast<uint32_t>(g.LevelIndex);
  // Empty cells are counted before StartCurrentLevel, so they belong to the finished board. With
  // 30 empty, difficulty 0 earns 30, difficulty 1 earns 60 and difficulty 2 nothing.
  if (difficulty == 0) AddScore(CountEmptyCells());
  if (difficulty == 1) AddScore(2 * int64_t{CountEmptyCells()});
  gPieces.goalTextSteady = 0;
  StartCurrentLevel();
  host.StartRoadMapTransition(2);
  if (g.GameMode == kGameTimed) {
    g.ArcadeTime += g.ArcadeTimePerLevel;
    if (g.ArcadeTime > g.ArcadeTimeMax) g.ArcadeTime = g.ArcadeTimeMax;
    g.ArcadeTimeK += g.ArcadeTimeKPerLevel;
  }
  int32_t sx = 0, sy = 0;
  host.DefaultSoundPosition(&sx, &sy);
  host.PlaySoundAt(kSoundNewLevel, sx, sy, 0, 0, 0);
  g.BarPercent = 100.0f;
  // Reads LevelIndex, so it relies on the increment at the top.
  RaisePieceChances();
}

}  // namespace tc
