#include "game/rules/lines.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "game/rules/bonus_phase.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/hero.h"

namespace tc {

namespace {

constexpr int32_t kScoreTableEntries = 16;
constexpr int32_t kColourBombColours = 16;
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The three axes, each as its two directions.
constexpr int32_t kAxes[3][2] = {
    {kStepUp, kStepDown}, {kStepUpLeft, kStepDownRight}, {kStepDownLeft, kStepUpRight}};

// Multipliers come from tuning text and can be large: products saturate instead of wrapping.
int64_t SaturatingMul(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
  return out;
}

int64_t SaturatingPow(int64_t base, int64_t times, int64_t factor) {
  for (int64_t i = 0; i < times; ++i) base = SaturatingMul(base, factor);
  return base;
}

int32_t SaturateToInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool ContinuesRun(const Cell& cell, int32_t colour) {
  if (cell.Kind == kCellCoin) return true;  // coins and bonuses join a run of any colour
  return cell.Kind == kCellFruit && (cell.Value == colour || cell.Value == kFruitJoker);
}

// Calls fn(r, c) for each cell after (r, c) in the direction `step` that continues the run.
template <class Fn>
void WalkRun(int32_t r, int32_t c, int32_t step, int32_t colour, Fn&& fn) {
  int32_t nr = 0, nc = 0;
  while (CellNeighbour(step, r, c, &nr, &nc) && ContinuesRun(gGameState.Board[nr][nc], colour)) {
    fn(nr, nc);
    r = nr;
    c = nc;
  }
}

void HideCellObjects(GameHost& host, int32_t r, int32_t c) {
  host.HideObject(kPieceObjectBase + kGridSize * r + c);
  host.HideObject(kOverlayObjectBase + kGridSize * r + c);
}

// The base points of a removal with `extra` pieces beyond the minimum: the last positive entry
// of the score table up to that index, 1 when none is positive.
int32_t BasePoints(int32_t extra) {
  int32_t base = 1;
  const int32_t last = extra < kScoreTableEntries - 1 ? extra : kScoreTableEntries - 1;
  for (int32_t i = 0; i <= last; ++i)
    if (gGameState.ScoreTable[i] > 0) base = gGameState.ScoreTable[i];
  return base;
}

}  // namespace

int32_t MarkLinesThrough(int32_t r, int32_t c) {
  if (!IsValidCell(r, c)) return 0;
  const Cell& start = gGameState.Board[r][c];
  if ((start.Kind != kCellFruit && start.Kind != kCellCoin) || start.Value == 0) return 0;
  const int32_t colour = start.Value;
  int32_t result = 0;
  for (const auto& axis : kAxes) {
    int64_t count = 1;
    for (int32_t step : axis) WalkRun(r, c, step, colour, [&](int32_t, int32_t) { ++count; });
    if (count < gGameState.MinComboLength) continue;
    result = 1;
    for (int32_t step : axis)
      WalkRun(r, c, step, colour,
              [](int32_t mr, int32_t mc) { gGameState.Board[mr][mc].Marked = 1; });
  }
  return result;
}

int32_t FindCombos(int32_t animate) {
  GameState& g = gGameState;
  ForEachValidCell([&](int32_t r, int32_t c) { g.Board[r][c].Marked = 0; });
  // Every non-empty cell is tried as a start, marked or not: a line whose only possible start
  // lies on an earlier line (one fruit and Jokers crossing it) is found all the same.
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (g.Board[r][c].Kind != kCellEmpty && MarkLinesThrough(r, c)) g.Board[r][c].Marked = 1;
  });
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) { n += g.Board[r][c].Marked ? 1 : 0; });

  // Colour bombs: a bomb fruit takes every fruit of its colour with it. These marks are not
  // counted, so they never make a removal on their own.
  if (g.LevelIndex >= g.UseBombLevel && g.BombTime < 1) {
    ForEachValidCell([&](int32_t r, int32_t c) {
      const Cell& cell = g.Board[r][c];
      if (cell.Kind == kCellFruit && cell.Bomb && cell.Value >= 0 &&
          cell.Value < kColourBombColours)
        g.ColourBombFlags[cell.Value] = 1;
    });
    for (int32_t v = 0; v < kColourBombColours; ++v) {
      if (!g.ColourBombFlags[v]) continue;
      ForEachValidCell([&](int32_t r, int32_t c) {
        if (g.Board[r][c].Kind == kCellFruit && g.Board[r][c].Value == v) g.Board[r][c].Marked = 1;
      });
      g.ColourBombFlags[v] = 0;
    }
  }
  if (n < 1 || !animate) return n;

  int32_t firstR = -1, firstC = -1;
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (g.Board[r][c].Kind != kCellFruit || !g.Board[r][c].Marked) return;
    if (firstR < 0) {
      firstR = r;
      firstC = c;
    }
    const bool selected = r == g.SelRow && c == g.SelCol;
    CurrentGameHost().StartCellAnimation(r, c, selected ? kAnimLineSelected : kAnimLineFruit);
  });
  if (firstR >= 0) PlayComboVoice(firstR, firstC);
  return n;
}

void ClearPlacedFlags() {
  ForEachValidCell([](int32_t r, int32_t c) { gGameState.Board[r][c].Placed = 0; });
}

void MoveCombosToRemoval() {
  GameState& g = gGameState;
  for (auto& row : g.RemovalGrid)
    for (Cell& cell : row) cell = Cell{};
  ForEachValidCell([&](int32_t r, int32_t c) {
    Cell& cell = g.Board[r][c];
    if (!cell.Marked) return;
    g.RemovalGrid[r][c] = cell;
    // The field element under the cell belongs to the board position, not to the piece.
    const int32_t fieldVariant = cell.FieldVariant;
    cell = Cell{};
    cell.FieldVariant = fieldVariant;
  });
}

void StartRemoval() {
  GameState& g = gGameState;
  // A line formed while the previous removal's bonus phase is still pending: finish that
  // phase's conversions and score it now, before its grid is overwritten, so that each
  // removal is scored exactly once and keeps its bonuses.
  if (g.RemovalPending) {
    FinishPendingBonusPhase();
    if (!g.RemovalScored) ScoreRemovedPieces();
  }
  SetHeroAction(kHeroActionRemoval);
  g.TurnState = kTurnIdle;
  MoveCombosToRemoval();
  g.RemovalPending = 1;
  g.RemovalScored = 0;
}

void ScoreRemovedPieces() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  bool countsForGoal = false;
  int64_t pieces = 0, statics = 0, bombs = 0, coinSum = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    Cell& cell = g.RemovalGrid[r][c];
    if (!cell.Marked) return;
    if (cell.Kind == kCellFruit) {
      const bool wanted = g.GoalParam < 0 || cell.Value == g.GoalParam;
      if (g.GoalType == kGoalLines && wanted) countsForGoal = true;
      if (g.GoalType == kGoalFruits && wanted)
        g.GoalPieceCount = SaturateToInt(int64_t{g.GoalPieceCount} + 1);
    }
    if (IsCoinCell(cell)) {
      g.Money = SaturateToInt(int64_t{g.Money} + cell.Value + 1);
      coinSum += cell.Value + 1;
    }
    statics += cell.Static ? 1 : 0;
    bombs += cell.Bomb ? 1 : 0;
    cell.Kind = kCellEmpty;
    cell.Value = 0;
    ++pieces;
    HideCellObjects(host, r, c);
  });
  if (countsForGoal) g.GoalComboCount = SaturateToInt(int64_t{g.GoalComboCount} + 1);

  const int64_t extra = pieces - g.MinComboLength;
  if (extra < 0) return;
  const int64_t base = BasePoints(SaturateToInt(extra));
  g.ComboChain = SaturateToInt(int64_t{g.ComboChain} + 1);
  const int64_t points =
      SaturatingPow(SaturatingPow(base, statics, g.StaticScoreMult), bombs, g.BombScoreMult);
  const bool timed = g.GameMode == kGameTimed;
  int64_t shown = SaturatingMul(points, g.ScoreMult);
  if (timed) shown = SaturatingMul(shown, g.ArcadeScoreMult);
  if (g.ComboChain >= 2)
    std::snprintf(g.PopupText, sizeof g.PopupText, "+%lld*%d", static_cast<long long>(shown),
                  g.ComboChain);
  else
    std::snprintf(g.PopupText, sizeof g.PopupText, "+%lld", static_cast<long long>(shown));

  AddScore(coinSum >= 1 ? 100 * coinSum : 10 * (extra + 1));
  int32_t sx = 0, sy = 0;
  host.DefaultSoundPosition(&sx, &sy);
  host.PlaySoundAt(kSoundAddScore, sx, sy, 0, 0, 0);
  if (timed) {
    g.ArcadeTime += static_cast<float>(points) * g.ArcadeTimePerScore;
    if (g.ArcadeTime > g.ArcadeTimeMax) g.ArcadeTime = g.ArcadeTimeMax;
  }
  ForEachValidCell([&](int32_t r, int32_t c) { HideCellObjects(host, r, c); });
}

void AddScore(int64_t points) {
  GameState& g = gGameState;
  int64_t sum = 0;
  if (__builtin_add_overflow(int64_t{g.Score}, points, &sum))
    sum = points < 0 ? kInt64Min : kInt64Max;
  g.Score = SaturateToInt(sum);
  g.ShownScore = g.Score;
}

void PlayMoveVoice(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  constexpr int32_t kMoveVoiceBase = 101;  // colour k's move voice: 101 + 10k
  if (!IsValidCell(r1, c1) || !IsValidCell(r2, c2)) return;
  GameState& g = gGameState;
  const int32_t value = g.Board[r1][c1].Value;
  if (value < 0 || value >= 8 || FruitVoicePlaying()) return;
  // Try the move on the Board itself (FindCombos reads it) and put everything back after.
  static Cell saved[kGridSize][kGridSize];
  std::memcpy(saved, g.Board, sizeof saved);
  g.Board[r2][c2] = g.Board[r1][c1];
  g.Board[r1][c1] = Cell{};
  const int32_t marked = FindCombos(0);
  std::memcpy(g.Board, saved, sizeof saved);
  if (marked == 0) PlayCellSound(kMoveVoiceBase + 10 * value, r1, c1);
}

}  // namespace tc
