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
#include "tests/support/bot_strategy.h"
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
    const test::BotWindows windows;
    Outcome o = Settle();
    while (o == Outcome::kPlaying && moves < kMaxMoves) {
      for (int32_t t = 0; t < kThinkMs && o == Outcome::kPlaying; t += kFrameMs) o = Frame();
      if (o != Outcome::kPlaying) break;
      SwingHammer();
      o = Settle();
      if (o != Outcome::kPlaying) break;
      const test::BotMove m = test::ChooseBotMove(windows);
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
