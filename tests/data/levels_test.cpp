// The 117 level scripts of the data set, read by the game's own reader on the plane the tuning
// file sets: every cell line lands (none off the field, none cut short, none over another), the
// open cells stay one connected field, the goals can be played, and the set as a whole uses
// every goal and every kind of piece.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data_set_fixture.h"
#include "tuning_fixture.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/levels.h"
#include "game/rules/paths.h"

namespace tc {
namespace {

constexpr int kLevels = 117;
constexpr int kPartsOfShape[] = {0, 2, 2, 3, 3, 3};  // cells below a stone's head, shapes 0..5

class LevelScriptsTest : public test::DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(test::LoadTuningWithLevels());
    ASSERT_EQ(gLevels.count, kLevels);
  }

  static std::string ScriptPath(int n) {
    char path[32];
    std::snprintf(path, sizeof path, "RES\\LEVELS\\LEVEL%03d.SCC", n);
    return path;
  }

  // Cells the script's cell lines should fill: one a fruit, hole or coin line, a stone's head
  // and all its parts.
  static int CellsNamed(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int cells = 0;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string word;
      int r = 0, c = 0, v = 0;
      if (!(words >> word >> r >> c >> v)) continue;
      if (word == "GEM" || word == "NOWAY" || word == "BONUS") ++cells;
      if (word == "STONE") cells += 1 + (v >= 0 && v <= 5 ? kPartsOfShape[v] : 0);
    }
    return cells;
  }

  static bool Blocks(const Cell& cell) {
    return cell.Kind == kCellStoneHead || cell.Kind == kCellStonePart || cell.Kind == kCellHole;
  }

  // Open cells (anything a fruit can walk through once it is cleared) reachable from the first.
  static bool OpenCellsConnected(const LevelRecord& level) {
    std::vector<std::pair<int32_t, int32_t>> open;
    ForEachValidCell([&](int32_t r, int32_t c) {
      if (!Blocks(level.Grid[r][c])) open.emplace_back(r, c);
    });
    if (open.empty()) return false;
    std::set<std::pair<int32_t, int32_t>> seen{open[0]};
    std::vector<std::pair<int32_t, int32_t>> stack{open[0]};
    while (!stack.empty()) {
      const auto [r, c] = stack.back();
      stack.pop_back();
      for (int32_t step = 0; step < kNeighbourSteps; ++step) {
        int32_t r2 = 0, c2 = 0;
        if (CellNeighbour(step, r, c, &r2, &c2) && !Blocks(level.Grid[r2][c2]) &&
            seen.insert({r2, c2}).second)
          stack.emplace_back(r2, c2);
      }
    }
    return seen.size() == open.size();
  }
};

TEST_F(LevelScriptsTest, EveryScriptFitsThePlaneAndHasAPlayableGoal) {
  for (int n = 0; n < kLevels; ++n) {
    const LevelRecord& level = gLevels.table[n];
    SCOPED_TRACE(level.LevelFile);
    const std::string text = ContainerText(ScriptPath(n).c_str());
    EXPECT_GT(level.LevelName[0], 0);
    EXPECT_GT(level.Mission[0], 0);
    EXPECT_GE(level.NumColors, 3);
    EXPECT_LE(level.NumColors, 7);
    EXPECT_GE(level.NumAdds, 1);

    int filled = 0, coins = 0, fruits = 0;
    for (int32_t r = 0; r < kGridSize; ++r)
      for (int32_t c = 0; c < kGridSize; ++c) {
        const Cell& cell = level.Grid[r][c];
        if (cell.Kind == kCellEmpty) continue;
        ++filled;
        EXPECT_TRUE(IsValidCell(r, c)) << r << "," << c;
        if (cell.Kind == kCellFruit) {
          ++fruits;
          EXPECT_LE(cell.Value, level.NumColors) << "a colour the level never deals";
        }
        if (IsCoinCell(cell)) ++coins;
        if (cell.Kind == kCellCoin) {
          EXPECT_LE(cell.Value, kBonusHammer);
        }
        if (cell.Kind == kCellStoneHead) {
          EXPECT_LE(cell.Value, kStone4R);
        }
      }
    EXPECT_EQ(filled, CellsNamed(text)) << "a cell line fell off the field or over another";
    EXPECT_GT(fruits, 0);
    EXPECT_TRUE(OpenCellsConnected(level)) << "stones or holes cut the field apart";

    switch (level.GoalType) {
      case kGoalLines:
      case kGoalFruits:
        EXPECT_GE(level.GoalTarget, 1);
        EXPECT_TRUE(level.GoalParam == -1 ||
                    (level.GoalParam >= kFruitTomato && level.GoalParam <= level.NumColors))
            << "goal colour " << level.GoalParam;
        break;
      case kGoalCoins:
        EXPECT_GT(coins, 0) << "a coin goal with no coin is won before the first move";
        EXPECT_EQ(level.GoalParam, -1);
        break;
      case kGoalMoney:
        EXPECT_GE(level.GoalTarget, 1);
        EXPECT_GT(level.CoinsProb, 0.0f) << "money needs new coins";
        break;
      default:
        ADD_FAILURE() << "goal type " << level.GoalType;
    }
  }
}

TEST_F(LevelScriptsTest, TheSetUsesEveryGoalAndPieceKindAndGrowsHarder) {
  std::set<int32_t> goals, shapes, coinValues, bonuses;
  bool joker = false, hole = false, statics = false, bombs = false;
  int32_t colours = 0;
  for (int n = 0; n < kLevels; ++n) {
    const LevelRecord& level = gLevels.table[n];
    goals.insert(level.GoalType);
    statics |= level.StaticProb > 0.0f;
    bombs |= level.BombProb > 0.0f;
    EXPECT_GE(level.NumColors, colours) << "level " << n << " deals fewer colours than before";
    colours = level.NumColors;
    for (const auto& row : level.Grid)
      for (const Cell& cell : row) {
        if (cell.Kind == kCellFruit && cell.Value == kFruitJoker) joker = true;
        if (cell.Kind == kCellStoneHead) shapes.insert(cell.Value);
        if (cell.Kind == kCellHole) hole = true;
        if (cell.Kind == kCellCoin)
          (cell.Value <= kMaxCoinValue ? coinValues : bonuses).insert(cell.Value);
      }
  }
  EXPECT_EQ(goals, (std::set<int32_t>{kGoalLines, kGoalFruits, kGoalCoins, kGoalMoney}));
  EXPECT_EQ(shapes, (std::set<int32_t>{kStoneSingle, kStone3L, kStone3R, kStone4, kStone4L,
                                       kStone4R}));
  EXPECT_EQ(bonuses, (std::set<int32_t>{kBonusFlash, kBonusMagicStick, kBonusStar, kBonusWatch,
                                        kBonusHammer}));
  EXPECT_GE(coinValues.size(), 4u);
  EXPECT_TRUE(joker);
  EXPECT_TRUE(hole);
  EXPECT_TRUE(statics);
  EXPECT_TRUE(bombs);
  EXPECT_GT(gLevels.table[kLevels - 1].NumColors, gLevels.table[0].NumColors);
}

// Level 0 is the end-to-end test's level: one walk of a Tomato to the gap completes a line of
// the shortest length and wins the level.
TEST_F(LevelScriptsTest, FirstLevelIsWonByOneWalkIntoTheGap) {
  const LevelRecord& level = gLevels.table[0];
  EXPECT_EQ(level.GoalType, kGoalLines);
  EXPECT_EQ(level.GoalTarget, 1);
  EXPECT_EQ(level.GoalParam, kFruitTomato);
  const int32_t need = gGameState.MinComboLength;
  auto tomato = [&](int32_t r, int32_t c) {
    return IsValidCell(r, c) && level.Grid[r][c].Kind == kCellFruit &&
           level.Grid[r][c].Value == kFruitTomato && !level.Grid[r][c].Static;
  };
  // The three axes as pairs of opposite steps.
  constexpr int32_t kAxes[3][2] = {
      {kStepUp, kStepDown}, {kStepUpLeft, kStepDownRight}, {kStepUpRight, kStepDownLeft}};

  int wins = 0;
  ForEachValidCell([&](int32_t gr, int32_t gc) {
    if (level.Grid[gr][gc].Kind != kCellEmpty) return;
    for (const auto& axis : kAxes) {
      std::set<std::pair<int32_t, int32_t>> line;
      for (int32_t step : axis) {
        int32_t r = gr, c = gc, r2 = 0, c2 = 0;
        while (CellNeighbour(step, r, c, &r2, &c2) && tomato(r2, c2)) {
          line.insert({r2, c2});
          r = r2;
          c = c2;
        }
      }
      if (static_cast<int32_t>(line.size()) + 1 < need) continue;
      // A Tomato outside the line that walks into the gap.
      ForEachValidCell([&](int32_t r, int32_t c) {
        if (!tomato(r, c) || line.count({r, c})) return;
        for (int32_t br = 0; br < kGridSize; ++br)
          for (int32_t bc = 0; bc < kGridSize; ++bc) gGameState.Board[br][bc] = level.Grid[br][bc];
        if (FindPath(r, c, gr, gc) > 1) ++wins;
      });
    }
  });
  EXPECT_GE(wins, 1);
}

}  // namespace
}  // namespace tc
