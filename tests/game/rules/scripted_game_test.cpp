// Whole games played headless through the public rules with a fixed seed: moves are walked with
// the turn steps, removals scored, the end of turn checked, lost lives restart the level and a
// reached goal starts the next one, as the game tick and the road-map transition would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/program.h"
#include "core/random.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/level_start.h"
#include "game/rules/levels.h"
#include "game/rules/lines.h"
#include "game/rules/paths.h"
#include "game/rules/pieces.h"
#include "game/rules/saved_game.h"
#include "game/rules/turn.h"
#include "plane_fixture.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

// Level 1 is won with three lines; level 2 is a money level that cannot be won, so play goes on
// until the game is over.
constexpr const char* kLevelScripts[] = {
    "NAME FIRST\nGOAL 0 3 -1\nNUMCOLORS 4\nNUMADDS 3\n",
    "NAME SECOND\nGOAL 3 1000 -1\nNUMCOLORS 5\nNUMADDS 4\nCOINSPROB 0.2\nNEWCOINVALUE 4\n"
    "STEPSTOLOWCOIN 2\nBONUS 4 4 6\nSTONE 1 4 3\n",
};
constexpr int32_t kMaxTurns = 3000;

void Tune(int32_t h = 9, float pieceW = 48.0f) {
  test::UsePlane({.w = h, .h = h, .pieceW = pieceW, .x0 = 300, .y0 = 40, .ky = 0.866f});
  GameState& g = gGameState;
  g.GameMode = kGameNotChosen;
  g.NumLives0 = 1, g.NumColors0 = 4, g.NumGems0 = 8, g.NumAdds = 3;
  g.BombProb = 0.04f, g.BombTime = 8, g.NumPiecesToBomb = -1, g.UseBombLevel = 0;
  g.MinComboLength = 4, g.ScoreMult = 1, g.StaticScoreMult = 2, g.BombScoreMult = 3;
  for (int i = 0; i < 10; ++i) g.ScoreTable[i] = 10 * (i + 1);
  g.MaxMoveAnimTime = 60, g.FrameDeltaMs = 30, g.CucumberMoveTerm = 1;
  g.ArcadeTime0 = 100.0f, g.ArcadeTimeMax = 200.0f, g.ArcadeScoreMult = 1;
  for (float& k : g.ArcadeSubTimeK) k = 1.0f;
  for (size_t i = 0; i < std::size(kLevelScripts); ++i)
    ParseLevelScriptText(&gLevels.table[i], kLevelScripts[i], std::strlen(kLevelScripts[i]));
  gLevels.count = static_cast<int32_t>(std::size(kLevelScripts));
}

int32_t CountPieces(int32_t* empty) {
  int32_t pieces = 0;
  *empty = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const int32_t kind = gGameState.Board[r][c].Kind;
    pieces += kind == kCellFruit || kind == kCellCoin;
    *empty += kind == kCellEmpty;
  });
  return pieces;
}

// True when moving the fruit at `from` to the empty `to` makes a line there.
bool MakesLine(int32_t fr, int32_t fc, int32_t tr, int32_t tc) {
  Cell (&b)[kGridSize][kGridSize] = gGameState.Board;
  const Cell from = b[fr][fc], to = b[tr][tc];
  b[tr][tc] = from;
  b[fr][fc] = Cell{};
  const bool line = MarkLinesThrough(tr, tc) != 0;
  b[fr][fc] = from;
  b[tr][tc] = to;
  ForEachValidCell([&](int32_t r, int32_t c) { b[r][c].Marked = 0; });
  return line;
}

// The player: in a lines level the first move that makes a line, else (and in every other
// level) a reachable move picked by the turn number.
bool ChooseMove(int32_t turn) {
  GameState& g = gGameState;
  struct Pair {
    int32_t fr, fc, tr, tc;
  };
  static Pair pairs[kGridSize * kGridSize * kGridSize * kGridSize];
  int32_t n = 0;
  ForEachValidCell([&](int32_t fr, int32_t fc) {
    const Cell& f = g.Board[fr][fc];
    if (f.Kind != kCellFruit || f.Static) return;
    ForEachValidCell([&](int32_t tr, int32_t tc) {
      if (g.Board[tr][tc].Kind == kCellEmpty) pairs[n++] = {fr, fc, tr, tc};
    });
  });
  auto take = [&](const Pair& p) {
    if (FindPath(p.fr, p.fc, p.tr, p.tc) < 1) return false;
    g.SelRow = p.fr, g.SelCol = p.fc, g.TargetRow = p.tr, g.TargetCol = p.tc;
    return true;
  };
  if (g.GoalType == kGoalLines)
    for (int32_t i = 0; i < n; ++i)
      if (MakesLine(pairs[i].fr, pairs[i].fc, pairs[i].tr, pairs[i].tc) && take(pairs[i]))
        return true;
  for (int32_t i = 0; i < n; ++i)
    if (take(pairs[(i + turn * 37) % n])) return true;
  return false;
}

// Ends running removals and appearing pieces as the game tick would.
void Settle() {
  GameState& g = gGameState;
  for (int guard = 0; guard < 100; ++guard) {
    if (g.RemovalPending) {
      if (!g.RemovalScored) ScoreRemovedPieces();
      g.RemovalScored = 1;
      g.RemovalPending = 0;
    } else if (g.TurnState == kTurnNewPieces) {
      FinishAppearing();
    } else {
      return;
    }
  }
  FAIL() << "the turn never settled";
}

struct GameLog {
  int32_t turns = 0, levelsWon = 0, livesLost = 0;
  bool gameOver = false;
};

// One turn: a move, the frames of its walk, what follows, the end-of-turn check, and the
// level restart or change. Checks the record is sound and the rules' promises hold.
void PlayTurn(GameLog* log) {
  GameState& g = gGameState;
  const int32_t scoreBefore = g.Score, livesBefore = g.Lives;
  if (ChooseMove(log->turns)) {
    int32_t empty = 0;
    const int32_t pieces = CountPieces(&empty);
    ASSERT_EQ(StartMove(), 1);
    for (int frame = 0; frame < 1000; ++frame) {
      if (g.TurnState == kTurnWindUp) g.TurnState = kTurnWalk;  // the wind-up has played
      if (g.TurnState != kTurnWalk) break;
      AdvanceWalk();
      ASSERT_TRUE(IsGameStateSound(g)) << "turn " << log->turns << ", walk frame " << frame;
    }
    if (!g.RemovalPending) {
      // A move without a line drops the preview, as far as the board has room.
      ASSERT_EQ(g.TurnState, kTurnNewPieces);
      int32_t emptyAfter = 0;
      EXPECT_EQ(CountPieces(&emptyAfter), pieces + std::min(PreviewCount(), empty));
    }
    Settle();
  }
  EndOfTurn();
  ++log->turns;
  ASSERT_TRUE(IsGameStateSound(g)) << "turn " << log->turns;
  EXPECT_GE(g.Score, scoreBefore);
  EXPECT_LE(g.Lives, livesBefore);
  if (g.TurnState == kTurnGameOver) {
    log->gameOver = true;
    return;
  }
  if (g.Lives < livesBefore) {
    ++log->livesLost;
    StartCurrentLevel();  // the road-map transition restarts the level
    Settle();
  } else if (g.GoalType == kGoalLines && g.GoalComboCount >= g.GoalTarget) {
    ++log->levelsWon;
    ++g.LevelIndex;
    g.GoalComboCount = 0;
    StartCurrentLevel();
    Settle();
  }
}

void StartGame(uint32_t seed) {
  SeedRandom(seed);
  NewGame();
  StartCurrentLevel();
  Settle();
}

GameLog PlayGame(uint32_t seed, int32_t maxTurns = kMaxTurns) {
  StartGame(seed);
  GameLog log;
  while (!log.gameOver && log.turns < maxTurns && !testing::Test::HasFatalFailure())
    PlayTurn(&log);
  return log;
}

class ScriptedGameTest : public ::testing::Test {
 protected:
  void SetUp() override { Tune(); }
  void TearDown() override {
    for (LevelRecord& slot : gLevels.table) std::memset(&slot, 0, sizeof slot);
    gLevels.count = 0;
    InitGameStateRecord(&gGameState);
  }
};

TEST_F(ScriptedGameTest, ASeededGameWinsALevelAndEndsInGameOver) {
  const GameLog log = PlayGame(2024);
  EXPECT_GE(log.levelsWon, 1);
  EXPECT_EQ(gGameState.LevelIndex, 1);
  EXPECT_TRUE(log.gameOver) << log.turns << " turns";
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
  EXPECT_GT(gGameState.Score, 0);
  // Either the last life went (Lives -1, the heart breaking) or a bomb expired.
  if (gGameState.Lives == -1)
    EXPECT_EQ(gGameState.LifeLostTimer, kLifeLostAnimMs);
  else
    EXPECT_EQ(gGameState.Lives, gGameState.NumLives0 - log.livesLost);
}

TEST_F(ScriptedGameTest, TheSameSeedPlaysTheSameGame) {
  const GameLog first = PlayGame(77);
  const GameState end = gGameState;
  Tune();
  const GameLog second = PlayGame(77);
  EXPECT_EQ(first.turns, second.turns);
  EXPECT_EQ(std::memcmp(&end, &gGameState, sizeof end), 0);
}

// Soak: many seeded games on each plane height, the record checked after every walk frame and
// every turn (PlayTurn), each game ending in game over or the turn limit without a hang.
struct SoakPlane {
  int32_t h;
  float pieceW;
};
void PrintTo(const SoakPlane& p, std::ostream* os) { *os << "height " << p.h; }
class SoakTest : public ScriptedGameTest, public ::testing::WithParamInterface<SoakPlane> {};

TEST_P(SoakTest, SeededGamesStaySoundEveryFrame) {
  const SoakPlane plane = GetParam();
  for (uint32_t seed = 1; seed <= 30 && !HasFatalFailure(); ++seed) {
    Tune(plane.h, plane.pieceW);
    const GameLog log = PlayGame(seed * 7919u, 400);
    SCOPED_TRACE(testing::Message() << "plane " << plane.h << ", seed " << seed);
    EXPECT_GT(log.turns, 0);
    EXPECT_TRUE(IsGameStateSound(gGameState));
    EXPECT_TRUE(log.gameOver || log.turns == 400);
  }
}

INSTANTIATE_TEST_SUITE_P(Planes, SoakTest,
                         ::testing::Values(SoakPlane{9, 48.0f}, SoakPlane{11, 44.0f},
                                           SoakPlane{13, 40.0f}),
                         [](const auto& info) { return "H" + std::to_string(info.param.h); });

class ScriptedSaveTest : public ScriptedGameTest {
 protected:
  void SetUp() override {
    ResetProgram();  // before the game's set-up, which it would undo
    ScriptedGameTest::SetUp();
    folder_.Enter("tc-scripted-save");
    InitGameDefaults(1234);
  }
  void TearDown() override {
    ResetProgram();
    InitGameStateRecord(&gSavedGame.state);
    folder_.Leave();
    ScriptedGameTest::TearDown();
  }
  test::CurrentTempFolder folder_;
};

TEST_F(ScriptedSaveTest, AGameSavedAfterAFewTurnsComesBackAndPlaysOnTheSame) {
  StartGame(31337);
  GameLog log;
  for (int i = 0; i < 6; ++i) PlayTurn(&log);
  ASSERT_FALSE(log.gameOver);
  SaveScoreFile();
  const GameState saved = gGameState;
  const uint32_t random = GetRandomState();
  const GameLog atSave = log;
  for (int i = 0; i < 6 && !log.gameOver; ++i) PlayTurn(&log);
  const GameState playedOn = gGameState;

  // A fresh start of the program: nothing but the file.
  ResetProgram();
  InitGameStateRecord(&gGameState);
  InitGameDefaults(5678);
  ASSERT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(std::memcmp(&gSavedGame.state, &saved, sizeof saved), 0);

  gGameState = gSavedGame.state;
  SetRandomState(random);
  GameLog again = atSave;
  for (int i = 0; i < 6 && !again.gameOver; ++i) PlayTurn(&again);
  EXPECT_EQ(std::memcmp(&gGameState, &playedOn, sizeof playedOn), 0);
}

}  // namespace
}  // namespace tc
