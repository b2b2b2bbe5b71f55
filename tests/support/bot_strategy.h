// The headless player's strategy, shared by the data set's bot and the end-to-end games: on the
// board in play, complete a line when a move can (the goal's line first), else build the longest
// runs of one colour.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/game_state.h"

namespace tc::test {

struct BotMove {
  int32_t fr = -1, fc = -1, tr = -1, tc = -1;  // from and to; fr < 0: no move
  double value = -1e18;
};

// Every MinComboLength (at most five) cells in a row on one axis of the level's field: the places
// a line can still be made. Built once per level.
class BotWindows {
 public:
  BotWindows();
  // The worth of every window through (r1, c1) or (r2, c2), each counted once.
  double Around(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const;

  struct Window {
    int8_t r[5], c[5];
  };

 private:
  static double Value(const Window& w);

  std::vector<Window> all_;
  std::vector<int32_t> byCell_[kGridSize][kGridSize];
};

// The best move on the board now; fr < 0 when no fruit can move.
BotMove ChooseBotMove(const BotWindows& windows);

}  // namespace tc::test
