// A headless player for the data set's levels: every level, started as the road map starts it,
// is played at the first difficulty through the game's own rules and its per-frame steps, with
// a simple strategy (complete a line when a move can, the goal's line first; else build the
// longest runs), and must be won within a few seeded tries. A level it cannot win is a data bug.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/score_file.h"
#include "data_set_fixture.h"
#include "game/rules/bonus_phase.h"
#include "game/rules/level_start.h"
#include "tuning_fixture.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/game_tick.h"
#include "game/rules/geometry.h"
#include "game/rules/levels.h"
#include "game/rules/lines.h"
#include "game/rules/paths.h"
#include "game/rules/pieces.h"
#include "game/rules/saved_game.h"
#include "game/rules/turn.h"

namespace tc {
namespace {

constexpr int32_t kLevels = 117;
constexpr int32_t kTries = 12;
constexpr int32_t kFrameMs = 30;
constexpr int32_t kThinkMs = 1500;         // a player's pause before each move
constexpr int32_t kMaxMoves = 2000;        // a try that runs longer counts as lost
constexpr int32_t kMaxSettleFrames = 5000; // a turn that never ends is a rules fault

// Silent, except that it remembers the road map being asked for (a life lost or a level won)
// and the game being handed over. It runs no effects, so the bonuses convert their targets as
// their removal ends.
class BotHost final : public SilentGameHost {
 public:
  int32_t roadMaps = 0, gameOver = 0;
  void StartRoadMapTransition(uint32_t) override { ++roadMaps; }
  int32_t MenuShown() override { return gameOver; }
  void FinishGame() override { gameOver = 1; }
};

// ---- the strategy ----

struct Move {
  int32_t fr = -1, fc = -1, tr = -1, tc = -1;
  double value = -1e18;
};

// What a cell of a line or a run is worth to the level's goal.
double GoalWorth(const Cell& cell, int32_t colour) {
  const GameState& g = gGameState;
  const bool wanted = g.GoalParam < 0 || colour == g.GoalParam;
  switch (g.GoalType) {
    case kGoalLines:
      return wanted ? 3.0 : 0.5;
    case kGoalFruits:
      return cell.Kind == kCellFruit && (g.GoalParam < 0 || cell.Value == g.GoalParam) ? 2.0
                                                                                        : 0.5;
    case kGoalCoins:
      if (!IsCoinCell(cell)) return 0.3;
      return g.GoalParam < 0 || cell.Value == g.GoalParam ? 6.0 : 1.0;
    case kGoalMoney:
      return IsCoinCell(cell) ? 1.0 + cell.Value : 0.3;
    default:
      return 1.0;
  }
}

// Every MinComboLength (at most five) cells in a row on one axis: the places a line can still
// be made. A window holding
// pieces of one colour only (Jokers and coins join any) and otherwise empty cells is worth more
// the fuller it is; a window with two colours, a stone or a hole is worth nothing.
struct Window {
  int8_t r[5], c[5];
};

class Windows {
 public:
  Windows() {
    constexpr int32_t kForward[3] = {kStepDown, kStepDownRight, kStepUpRight};
    const int32_t length = gGameState.MinComboLength;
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
        for (int32_t i = length; i < 5; ++i) w.r[i] = w.r[0], w.c[i] = w.c[0];
        const int32_t index = static_cast<int32_t>(all_.size());
        all_.push_back(w);
        for (int32_t i = 0; i < length; ++i) byCell_[w.r[i]][w.c[i]].push_back(index);
      }
    });
  }

  // The worth of every window through (r1, c1) or (r2, c2), each counted once.
  double Around(int32_t r1, int32_t c1, int32_t r2, int32_t c2) const {
    double sum = 0.0;
    for (int32_t index : byCell_[r1][c1]) sum += Value(all_[index]);
    for (int32_t index : byCell_[r2][c2]) {
      const Window& w = all_[index];
      bool shared = false;
      for (int32_t i = 0; i < 5; ++i) shared = shared || (w.r[i] == r1 && w.c[i] == c1);
      if (!shared) sum += Value(w);
    }
    return sum;
  }

 private:
  static double Value(const Window& w) {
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
    return kFill[filled] * (1.0 + worth / (filled > 0 ? filled : 1));
  }

  std::vector<Window> all_;
  std::vector<int32_t> byCell_[kGridSize][kGridSize];
};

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
    value = 1000.0 + 10.0 * GoalWorth(cell, colour);
    ForEachValidCell([&](int32_t mr, int32_t mc) {
      Cell& m = g.Board[mr][mc];
      if (!m.Marked) return;
      m.Marked = 0;
      value += 10.0 * GoalWorth(m, colour);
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
      seen[nr][nc] = true;
      queue[tail][0] = nr, queue[tail][1] = nc, ++tail;
    }
  }
}

Move ChooseMove(const Windows& windows) {
  GameState& g = gGameState;
  Move best;
  ForEachValidCell([&](int32_t fr, int32_t fc) {
    const Cell fruit = g.Board[fr][fc];
    if (fruit.Kind != kCellFruit || fruit.Static) return;
    bool seen[kGridSize][kGridSize];
    Reachable(fr, fc, seen);
    ForEachValidCell([&](int32_t tr, int32_t tc) {
      if (!seen[tr][tc]) return;
      Cell& target = g.Board[tr][tc];
      const Cell empty = target;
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
      if (value > best.value) best = {fr, fc, tr, tc, value};
    });
  });
  return best;
}

// ---- the frames ----

enum class Outcome { kPlaying, kWon, kGameOver };

// How far the level's goal is reached, 0..1 (coins against those at the start of the life).
double GoalProgress(int32_t coinsAtStart) {
  const GameState& g = gGameState;
  const double target = g.GoalTarget > 0 ? g.GoalTarget : 1;
  switch (g.GoalType) {
    case kGoalLines: return g.GoalComboCount / target;
    case kGoalFruits: return g.GoalPieceCount / target;
    case kGoalCoins:
      if (coinsAtStart < 1) return 1;
      return 1.0 - CountCoinsOfValue(g.GoalParam) / static_cast<double>(coinsAtStart);
    case kGoalMoney: return g.Money / target;
    default: return 0;
  }
}

struct Bot {
  BotHost host;
  int32_t moves = 0, livesLost = 0, hammerBlows = 0;
  int32_t coinsAtStart = CountCoinsOfValue(gGameState.GoalParam);
  double bestProgress = 0;

  Bot() { SetGameHost(&host); }
  ~Bot() { SetGameHost(nullptr); }

  // One frame of play, as the game tick runs it for the rules.
  Outcome Frame() {
    GameState& g = gGameState;
    g.FrameDeltaMs = kFrameMs;
    g.FrameDeltaExact = kFrameMs;
    if (g.TurnState == kTurnWindUp) g.TurnState = kTurnWalk;  // the wind-up has played
    const int32_t roadMaps = host.roadMaps;
    if (RunTurnSteps()) return Outcome::kWon;
    RunHammer();
    RunArcadeTimer();
    RunEndOfTurnCheck();
    if (host.gameOver) return Outcome::kGameOver;
    if (host.roadMaps != roadMaps) {  // a life lost: the road map restarts the level
      ++livesLost;
      StartCurrentLevel();
      coinsAtStart = CountCoinsOfValue(g.GoalParam);
    }
    return Outcome::kPlaying;
  }

  bool Settled() const {
    const GameState& g = gGameState;
    return g.TurnState == kTurnIdle && !g.RemovalPending && g.HammerStrikeFrame == 0;
  }

  // A hammer in hand strikes the first stone head, as a click on it would start the strike.
  void SwingHammer() {
    GameState& g = gGameState;
    if (g.Hammers <= 0 || g.HammerStrikeFrame != 0) return;
    bool aimed = false;
    ForEachValidCell([&](int32_t r, int32_t c) {
      if (aimed || g.Board[r][c].Kind != kCellStoneHead) return;
      g.HammerStoneRow = g.ClickedRow = r;
      g.HammerStoneCol = g.ClickedCol = c;
      g.HammerStrikeFrame = 1;
      aimed = true;
    });
    if (aimed) ++hammerBlows;
  }

  Outcome Settle() {
    for (int32_t i = 0; i < kMaxSettleFrames; ++i) {
      if (Settled()) return Outcome::kPlaying;
      const Outcome o = Frame();
      if (o != Outcome::kPlaying) return o;
    }
    ADD_FAILURE() << "a turn never ended";
    return Outcome::kGameOver;
  }

  Outcome Play() {
    const Windows windows;
    Outcome o = Settle();
    while (o == Outcome::kPlaying && moves < kMaxMoves) {
      for (int32_t t = 0; t < kThinkMs && o == Outcome::kPlaying; t += kFrameMs) o = Frame();
      if (o != Outcome::kPlaying) break;
      SwingHammer();
      o = Settle();
      if (o != Outcome::kPlaying) break;
      const Move m = ChooseMove(windows);
      if (m.fr >= 0) {
        GameState& g = gGameState;
        g.SelRow = m.fr, g.SelCol = m.fc, g.TargetRow = m.tr, g.TargetCol = m.tc;
        gPieces.moveMade = 1;
        EXPECT_EQ(StartMove(), 1) << "a move the bot found walkable was refused";
        ++moves;
      }
      o = Settle();
      EXPECT_TRUE(IsGameStateSound(gGameState)) << "after move " << moves;
      const double progress = GoalProgress(coinsAtStart);
      if (progress > bestProgress) bestProgress = progress;
    }
    return o;
  }
};

// The game as the road map leaves it at level `level` of a game at the first difficulty: a new
// game, the per-level growth of the chances and the clock up to the level, then the level.
void StartAtLevel(const GameState& tuned, int32_t level, uint32_t seed) {
  GameState& g = gGameState;
  g = tuned;
  g.GameMode = kGameTimed;
  gScoreFile.settings[kSettingDifficulty] = 0;
  SeedRandom(seed);
  NewGame();
  for (int32_t i = 1; i <= level; ++i) {
    g.LevelIndex = i;
    RaisePieceChances();
    g.ArcadeTimeK += g.ArcadeTimeKPerLevel;
  }
  g.LevelIndex = level;
  StartCurrentLevel();
}

class BotTest : public test::DataSetTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(test::LoadTuningWithLevels());
    ASSERT_EQ(gLevels.count, kLevels);
    tuned_ = gGameState;
  }
  void TearDown() override {
    gScoreFile.settings[kSettingDifficulty] = 0;
    gScoreFile.settings[kSettingBestLevel0] = 0;
    InitGameStateRecord(&gGameState);
    DataSetTest::TearDown();
  }
  GameState tuned_{};
};

TEST_P(BotTest, WinsTheLevel) {
  const int32_t level = GetParam();
  std::string log;
  int32_t wins = 0;
  for (int32_t t = 0; t < kTries && wins == 0 && !HasFailure(); ++t) {
    const uint32_t seed = 1000u * static_cast<uint32_t>(level) + static_cast<uint32_t>(t) + 1u;
    StartAtLevel(tuned_, level, seed);
    Bot bot;
    const Outcome o = bot.Play();
    wins += o == Outcome::kWon;
    char line[200];
    std::snprintf(line, sizeof line,
                  "seed %u: %s after %d moves and %d hammer blows, %d lives lost, best %.0f %% of "
                  "the goal\n",
                  seed, o == Outcome::kWon ? "won" : o == Outcome::kGameOver ? "lost" : "stuck",
                  bot.moves, bot.hammerBlows, bot.livesLost, 100 * bot.bestProgress);
    log += line;
    if (o == Outcome::kWon) {
      EXPECT_EQ(gGameState.LevelIndex, level + 1);
    }
  }
  EXPECT_GT(wins, 0) << "level " << level << " (" << gLevels.table[level].LevelName
                     << ") was never won:\n"
                     << log;
  std::printf("level %d: %s", level, log.c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, BotTest, ::testing::Range(0, kLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace tc
