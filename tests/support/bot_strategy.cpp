/*
 * Tries each movable fruit on each cell it can walk to, playing the move on the live board in
 * gGameState and then undoing it. ChooseBotMove floods the empty cells from the fruit, then asks
 * LineValue for a completed line there; when there is none, the score is how much the move changes
 * BotWindows::Around for the two cells. The windows hold only positions, and their contents are
 * read from the board at each call. MinComboLength is read both when they are built and when they
 * are valued, so it must not change in between.
 */
#include "tests/support/bot_strategy.h"

#include <cstring>

#include "game/rules/geometry.h"
#include "game/rules/lines.h"
#include "game/rules/paths.h"
#include "game/rules/pieces.h"

namespace tc::test {
namespace {
// What a cell of a line or a run is worth to the level's goal.
double GoalWorth(const Cell& cell, int32_t colour) {
  const GameState& g = gGameState;
  // A negative GoalParam accepts any colour; the fruit and coin goals below read it the same way
  // for cell values.
  const bool wanted = g.GoalParam < 0 || colour == g.GoalParam;
  switch (g.GoalType) {
    case kGoalLines: return wanted ? 3.0 : 0.5;
    case kGoalFruits:
      return cell.Kind == kCellFruit && (g.GoalParam < 0 || cell.Value == g.GoalParam) ? 2.0 : 0.5;
    case kGoalCoins:
      if (!IsCoinCell(cell)) return 0.3;
      return g.GoalParam < 0 || cell.Value == g.GoalParam ? 6.0 : 1.0;
    case kGoalMoney: return IsCoinCell(cell) ? 1.0 + cell.Value : 0.3;
    default: return 1.0;
  }
}

}  // namespace

BotWindows::BotWindows() {
  constexpr int32_t kForward[3] = {kStepDown, kStepDownRight, kStepUpRight};
  const int32_t length = gGameState.MinComboLength;
  // A Window has room for five cells. Any other length leaves the list empty, so Around gives 0
  // and only completed lines tell moves apart.
  if (length < 1 || length > 5) return;
  ForEachValidCell([&](int32_t r, int32_t c) {
    for (int32_t step : kForward) {
      Window w{};
      int32_t cr = r, cc = c, k = 1;
      w.r[0] = static_cast<int8_t>(r), w.c[0] = static_cast<int8_t>(c);
      for (; k < length; ++k) {
        int32_t nr = 0, nc = 0;
        if (!CellNeighbour(step, cr, cc, &nr, &nc)) break;
        w.r[k] = static_cast<int8_t>(nr), w.c[k] = static_cast<int8_t>(nc);
        cr = nr, cc = nc;
      }
      if (k < length) continue;
      // Spare slots repeat the first cell because Around compares all five; left at zero they
      // would match a move at (0, 0).
      for (int32_t i = length; i < 5; ++i) w.r[i] = w.r[0], w.c[i] = w.c[0];
      const int32_t index = static_cast<int32_t>(all_.size());
      all_.push_back(w);
      for (int32_t i = 0; i < length; ++i) byCell_[w.r[i]][w.c[i]].push_back(index);
    }
  });
}

double BotWindows::Around(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
  double sum = 0.0;
  for (int32_t index : byCell_[r1][c1]) sum += Value(all_[index]);
  for (int32_t index : byCell_[r2][c2]) {
    const Window& w = all_[index];
    bool shared = false;
    for (int32_t i = 0; i < 5; ++i) shared = shared || (w.r[i] == r1 && w.c[i] == c1);
    // A window through both cells was already added by the first loop.
    if (!shared) sum += Value(w);
  }
  return sum;
}

// A window holding pieces of one colour only (Jokers and coins join any) and otherwise empty
// cells is worth more the fuller it is; a window with two colours, a stone or a hole is worth
// nothing.
double BotWindows::Value(const Window& w) {
  static constexpr double kFill[6] = {0, 1, 4, 16, 64, 256};
  const GameState& g = gGameState;
  const int32_t length = g.MinComboLength;
  int32_t colour = -1, filled = 0;
  double worth = 0.0;
  for (int32_t i = 0; i < length; ++i) {
    const Cell& cell = g.Board[w.r[i]][w.c[i]];
    if (cell.Kind == kCellEmpty) continue;
    if (cell.Kind == kCellFruit) {
      if (cell.Value != kFruitJoker) {
        if (colour >= 0 && cell.Value != colour) return 0.0;
        colour = cell.Value;
      }
    } else if (cell.Kind != kCellCoin) {
      return 0.0;
    }
    ++filled;
    worth += GoalWorth(cell, colour);
  }
  // Fill times one plus the average worth: three fruits worth 1.0 each give 16 * (1 + 3/3) = 32.
  // An empty window gives 0, and the test avoids dividing by zero.
  return kFill[filled] * (1.0 + worth / (filled > 0 ? filled : 1));
}

namespace {

// The colours a fruit can stand for at (r, c): its own, or each colour in play for a Joker.
template <class Fn>
void ForEachColourOf(const Cell& fruit, Fn&& fn) {
  if (fruit.Value != kFruitJoker) {
    fn(fruit.Value);
    return;
  }
  for (int32_t colour = 1; colour <= 7; ++colour) fn(colour);
}

// The value of a line through (r, c) with the fruit standing for `colour`, 0 when none.
double LineValue(int32_t r, int32_t c, int32_t colour) {
  GameState& g = gGameState;
  Cell& cell = g.Board[r][c];
  const int32_t own = cell.Value;
  cell.Value = colour;
  double value = 0.0;
  if (MarkLinesThrough(r, c)) {
    // For a lines goal, a wanted colour starts at 1030 and another at 1005, before the marked
    // cells add theirs.
    value = 1000.0 + 10.0 * GoalWorth(cell, colour);
    ForEachValidCell([&](int32_t mr, int32_t mc) {
      Cell& m = g.Board[mr][mc];
      if (!m.Marked) return;
      // Marks live on the real board, so they are cleared while counting, or the next trial would
      // count them again.
      m.Marked = 0;
      value += 10.0 * GoalWorth(m, colour);
      // The shorter the countdown, the larger the bonus: 3 left adds 37.
      if (m.Kind == kCellFruit && m.Bomb) value += 40.0 - m.Countdown;
    });
  }
  cell.Value = own;
  return value;
}

// Every empty cell the fruit at (r, c) can walk to.
void Reachable(int32_t r, int32_t c, bool (&seen)[kGridSize][kGridSize]) {
  std::memset(seen, 0, sizeof seen);
  int32_t queue[kGridSize * kGridSize][2];
  int32_t head = 0, tail = 0;
  queue[tail][0] = r, queue[tail][1] = c, ++tail;
  while (head < tail) {
    const int32_t cr = queue[head][0], cc = queue[head][1];
    ++head;
    for (int32_t step = 0; step < kNeighbourSteps; ++step) {
      int32_t nr = 0, nc = 0;
      if (!CellNeighbour(step, cr, cc, &nr, &nc) || seen[nr][nc]) continue;
      if (gGameState.Board[nr][nc].Kind != kCellEmpty) continue;
      // Marked before queueing, so a cell enters the queue once and the grid-sized array suffices.
      // The start holds the fruit, not an empty cell, so it is never marked.
      seen[nr][nc] = true;
      queue[tail][0] = nr, queue[tail][1] = nc, ++tail;
    }
  }
}

}  // namespace

BotMove ChooseBotMove(const BotWindows& windows) {
  GameState& g = gGameState;
  BotMove best;
  ForEachValidCell([&](int32_t fr, int32_t fc) {
    const Cell fruit = g.Board[fr][fc];
    if (fruit.Kind != kCellFruit || fruit.Static) return;
    bool seen[kGridSize][kGridSize];
    Reachable(fr, fc, seen);
    ForEachValidCell([&](int32_t tr, int32_t tc) {
      if (!seen[tr][tc]) return;
      Cell& target = g.Board[tr][tc];
      const Cell empty = target;
      // Must be taken before the board changes, as the baseline for the difference below.
      const double before = windows.Around(fr, fc, tr, tc);
      g.Board[fr][fc] = Cell{};
      target = fruit;
      double value = 0.0;
      ForEachColourOf(fruit, [&](int32_t colour) {
        const double v = LineValue(tr, tc, colour);
        if (v > value) value = v;
      });
      if (value == 0.0) value = windows.Around(fr, fc, tr, tc) - before;
      target = empty;
      g.Board[fr][fc] = fruit;
      // Strictly greater keeps the first of equal moves. The initial -1e18 lets even a move that
      // breaks up a run win when nothing better exists.
      if (value > best.value) best = {fr, fc, tr, tc, value};
    });
  });
  return best;
}

}  // namespace tc::test
