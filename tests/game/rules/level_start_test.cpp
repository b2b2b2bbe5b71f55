/*
 * Runs StartLevel, StartCurrentLevel and NewGame against a 9 x 9 hexagonal plane and checks what
 * each writes into the global gGameState and what it leaves alone. Level scripts go through the
 * real parser into a LevelRecord, which is then started directly or from a slot of gLevels.
 * FakeHost records the drawing calls, animations and tips that result. The state is global, so the
 * fixture sets the keys the tests read and fixes the random seed before each test, and empties the
 * level table afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/score_file.h"
#include "fake_host.h"
#include "game/rules/game_host.h"
#include "game/rules/game_rules.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/level_start.h"
#include "game/rules/levels.h"
#include "game/rules/lines.h"
#include "game/rules/pieces.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeHost;
using Tips = std::vector<std::pair<int32_t, int32_t>>;


// The parser takes a record's defaults from gGameState at this moment, so a test has to set its
// keys before calling this. The check is an EXPECT because gtest's ASSERT macros can't be used in
// a function that returns a value.
LevelRecord Level(const std::string& script) {
  LevelRecord record;
  EXPECT_EQ(ParseLevelScriptText(&record, script.data(), script.size()), 1);
  return record;
}

int32_t CountFruits() {
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) { n += gGameState.Board[r][c].Kind == kCellFruit; });
  return n;
}

int32_t CountValidCells() {
  int32_t n = 0;
  ForEachValidCell([&](int32_t, int32_t) { ++n; });
  return n;
}

class LevelStartTest : public test::PlaneTest {
 protected:
  void SetUp() override {
    test::UsePlane({.w = 9, .h = 9});
    GameState& g = gGameState;
    g.GameMode = kGameNotChosen;
    // NumColors0 is the count a new game returns to, NumColors the one in force, which a parsed
    // script takes as its default.
    g.NumColors0 = 4, g.NumColors = 4, g.NumAdds = 3, g.NumGems0 = 5, g.NumLives0 = 3;
    g.BombTime = 5, g.BombProb = 0.1f, g.StepsToLowCoin = -1;
    g.ArcadeTime0 = 100.0f, g.ArcadeTimeMax = 200.0f, g.ArcadeTimeK0 = 0.25f;
    gScoreFile.settings[kSettingDifficulty] = 0;
    // Top-up cells, colours and field variants are drawn at random; a fixed seed makes a run
    // repeatable.
    SeedRandom(99);
  }
  void TearDown() override {
    // The slots must be all zeros again, because the test of a slot no script filled relies on
    // finding one that way.
    for (LevelRecord& slot : gLevels.table) std::memset(&slot, 0, sizeof slot);
    gLevels.count = 0;
    PlaneTest::TearDown();
  }
  FakeHost host_;
};

// --- StartLevel -----------------------------------------------------------------------------

TEST_F(LevelStartTest, StartLevelTakesTheRecordsKeysBoardAndGoal) {
  GameState& g = gGameState;
  g.NumGems0 = 1;  // one preview drawn; the grid's two fruits need no top-up
  // The values differ from those SetUp put in force (6 colours against 4, 2 adds against 3, 4
  // steps against -1), so a member that StartLevel failed to copy would show.
  const LevelRecord record = Level(
      "NAME Orchard\nMISSION Pumpkins\nGOAL 1 20 3\nNUMCOLORS 6\nNUMADDS 2\nWILDPROB 0.25\n"
      "STATICPROB 0.125\nBOMBPROB 0.5\nCOINSPROB 0.375\nSTEPSTOLOWCOIN 4\nNEWCOINVALUE 7\n"
      "GEM 2 2 1\nGEM 2 4 2\nSTONE 0 4 0\nNOWAY 5 5 3\n");
  // The turn has to be idle here: during a move StartLevel would drop the selection, and SelRow
  // could not stay 2.
  g.TurnState = kTurnIdle, g.LevelIndex = 4, g.Score = 900, g.Lives = 2, g.ArcadeTime = 33.0f;
  g.SelRow = 2, g.SelCol = 2;
  g.Money = 50, g.CoinStepCounter = 3, g.RemovalPending = g.RemovalScored = 1;
  g.Hammers = 2, g.HammerStrikeFrame = 7;
  g.RemovalGrid[1][1].Kind = kCellFruit;
  g.Board[6][6].Kind = kCellFruit;
  StartLevel(record);

  EXPECT_STREQ(g.LevelName, "ORCHARD");  // script words are upper case
  EXPECT_STREQ(g.Mission, "PUMPKINS");
  EXPECT_EQ(g.GoalType, kGoalFruits);
  EXPECT_EQ(g.GoalTarget, 20);
  EXPECT_EQ(g.GoalParam, kFruitPumpkin);
  EXPECT_EQ(g.NumColors, 6);
  EXPECT_EQ(g.NumAdds, 2);
  EXPECT_FLOAT_EQ(g.WildProb, 0.25f);
  EXPECT_FLOAT_EQ(g.StaticProb, 0.125f);
  EXPECT_FLOAT_EQ(g.CoinsProb, 0.375f);
  EXPECT_FLOAT_EQ(g.BombProb, 0.1f) << "bombs follow the key";
  EXPECT_EQ(g.StepsToLowCoin, 4);
  EXPECT_EQ(g.NewCoinValue, 7);
  EXPECT_EQ(g.Money, 0);
  EXPECT_EQ(g.CoinStepCounter, 0);
  EXPECT_EQ(g.RemovalPending + g.RemovalScored + g.Hammers + g.HammerStrikeFrame, 0);
  EXPECT_EQ(g.RemovalGrid[1][1].Kind, kCellEmpty);

  // The board is the record's grid; its fruits appear.
  EXPECT_EQ(g.Board[6][6].Kind, kCellEmpty);
  EXPECT_EQ(g.Board[2][2].Kind, kCellFruit);
  EXPECT_EQ(g.Board[2][4].Value, kFruitCucumber);
  EXPECT_EQ(g.Board[2][2].Placed + g.Board[2][4].Placed, 2);
  EXPECT_EQ(g.Board[0][4].Kind, kCellStoneHead);
  EXPECT_EQ(g.Board[5][5].Kind, kCellHole);
  EXPECT_EQ(CountFruits(), 2);
  // Row, column and a third number for each animated cell. The stone at (0, 4) and the hole at (5,
  // 5) get no entry.
  EXPECT_EQ(host_.cellAnimations, (std::vector<test::CellAnimation>{{2, 2, 2}, {2, 4, 2}}));
  int32_t variants[3] = {};
  ForEachValidCell([&](int32_t r, int32_t c) {
    const int32_t v = g.Board[r][c].FieldVariant;
    // A failed ASSERT returns from the lambda alone, which is enough to keep a bad variant from
    // indexing past the three counters.
    ASSERT_TRUE(v >= 0 && v <= 2);
    ++variants[v];
  });
  EXPECT_TRUE(variants[0] > 0 && variants[1] > 0 && variants[2] > 0);

  // A fresh preview of the level's colours.
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g.NextPieces[i].Kind, kCellFruit);
    EXPECT_LE(g.NextPieces[i].Value, 6);
  }
  // Left as they were.
  EXPECT_EQ(g.TurnState, kTurnIdle);
  EXPECT_EQ(g.LevelIndex, 4);
  EXPECT_EQ(g.Score, 900);
  EXPECT_EQ(g.Lives, 2);
  EXPECT_EQ(g.ArcadeTime, 33.0f);
  EXPECT_EQ(g.SelRow, 2);
  EXPECT_EQ(host_.CountCalls("DrawFieldBackground"), 1u);
  EXPECT_TRUE(host_.tips.empty());
}

TEST_F(LevelStartTest, TheBoardIsToppedUpToNumGems0Fruits) {
  // The gems member is the NumGems0 asked for, fruits the total expected. In the first case the
  // script gives two and the top-up adds 5 - 2 = 3.
  struct Case {
    const char* script;
    int32_t gems, fruits;
  } cases[] = {
      {"GEM 1 1 1\nGEM 1 2 1\n", 5, 5},
      {"GEM 1 1 1\nGEM 1 2 1\nGEM 1 3 1\n", 2, 3},  // more than enough: nothing added
      {"", 0, 0},
      {"", 100, 61},  // a full 9-high board: the top-up stops
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.gems);
    gGameState.NumGems0 = t.gems;
    StartLevel(Level(t.script));
    EXPECT_EQ(CountFruits(), t.fruits);
  }
  // The nine columns hold 5, 6, 7, 8, 9, 8, 7, 6 and 5 cells, which makes 61.
  EXPECT_EQ(CountValidCells(), 61);
}

// A money goal (type 3) wins over a star on the board. With two bonuses the kind decides, not the
// place: 10 and 12 each win over 14, although the 14 stands on the earlier line and in the earlier
// column.
TEST_F(LevelStartTest, TheLevelOpensWithTheTipOfItsGoalOrFirstBonus) {
  struct Case {
    const char* script;
    Tips tips;
  } cases[] = {
      {"GOAL 3 100 -1\nBONUS 1 1 12\n", {{kTipMoney, 1}}},
      {"BONUS 1 1 14\nBONUS 1 2 10\n", {{kTipFlash, 1}}},
      {"BONUS 1 1 14\nBONUS 1 2 12\n", {{kTipStar, 1}}},
      {"BONUS 1 1 11\n", {{kTipMagicStick, 1}}},
      {"BONUS 1 1 13\n", {{kTipWatch, 1}}},
      {"BONUS 1 1 14\n", {{kTipHammer, 1}}},
      {"BONUS 1 1 9\n", {}},  // a coin is no bonus
  };
  gGameState.NumGems0 = 0;
  for (const Case& t : cases) {
    // The host gathers tips across calls, so the list is emptied before each level.
    host_.tips.clear();
    StartLevel(Level(t.script));
    EXPECT_EQ(host_.tips, t.tips) << t.script;
  }
}

TEST_F(LevelStartTest, ALevelStartedDuringAMoveEndsIt) {
  struct Case {
    int32_t before, after;
    bool moveEnded;
  } cases[] = {{kTurnWindUp, kTurnIdle, true},
               {kTurnWalk, kTurnIdle, true},
               {kTurnNewPieces, kTurnNewPieces, false},
               {kTurnGameOver, kTurnGameOver, false}};
  GameState& g = gGameState;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.before);
    g.TurnState = t.before;
    // None of these values is what an ended move leaves (0 or -1), so both outcomes can be told
    // apart: reset in the wind-up and walk states, untouched in the other two.
    g.Step = 2, g.WalkOffsetX = 5.0f, g.WalkOffsetY = -3.0f, g.WalkT = 0.5f;
    g.SelRow = 3, g.SelCol = 3, g.TargetRow = 4, g.TargetCol = 4;
    StartLevel(Level(""));
    EXPECT_EQ(g.TurnState, t.after);
    EXPECT_EQ(g.Step, t.moveEnded ? 0 : 2);
    EXPECT_EQ(g.WalkOffsetX, t.moveEnded ? 0.0f : 5.0f);
    EXPECT_EQ(g.WalkOffsetY, t.moveEnded ? 0.0f : -3.0f);
    EXPECT_EQ(g.SelRow, t.moveEnded ? -1 : 3);
    EXPECT_EQ(g.TargetCol, t.moveEnded ? -1 : 4);
  }
}

TEST_F(LevelStartTest, TheCurrentLevelComesFromItsSlotWithinTheTable) {
  // gLevels.count stays 0 here. Index 3 still finds its slot, so the index is limited by the size
  // of the table and not by the number of levels read.
  gLevels.table[0] = Level("NAME First\n");
  gLevels.table[3] = Level("NAME Fourth\n");
  gLevels.table[kLevelSlots - 1] = Level("NAME Last\n");
  struct Case {
    int32_t index, used;
    const char* name;
  } cases[] = {{3, 3, "FOURTH"}, {-3, 0, "FIRST"}, {600, kLevelSlots - 1, "LAST"}};
  for (const Case& t : cases) {
    gGameState.LevelIndex = t.index;
    StartCurrentLevel();
    // The limited index is also written back: -3 becomes 0 and 600 becomes the last slot.
    EXPECT_EQ(gGameState.LevelIndex, t.used);
    EXPECT_STREQ(gGameState.LevelName, t.name);
  }
}

TEST_F(LevelStartTest, ASlotNoScriptFilledPlaysWithTheValuesInForce) {
  GameState& g = gGameState;
  g.LevelIndex = 5;  // all zeros: no colours and nothing ever added
  g.NumColors = 4, g.NumAdds = 3, g.NumGems0 = 6;
  std::strcpy(g.LevelName, "Old");
  StartCurrentLevel();
  EXPECT_EQ(g.NumColors, 4);
  EXPECT_EQ(g.NumAdds, 3);
  // The slot itself holds 0; 10 is the target an empty script gets. The name is not kept like the
  // key values: "Old" gives way to the slot's empty text.
  EXPECT_EQ(g.GoalTarget, 10);
  EXPECT_STREQ(g.LevelName, "");
  EXPECT_EQ(CountFruits(), 6);
}

// --- NewGame --------------------------------------------------------------------------------

TEST_F(LevelStartTest, NewGameResetsThePlayAndLeavesModeTextsMoneyAndKeys) {
  GameState& g = gGameState;
  g.GameMode = kGameTimed;
  g.Lives = 0, g.LifeLostTimer = 500, g.GoalComboCount = 4, g.GoalPieceCount = 9;
  g.LevelIndex = 12, g.Score = g.ShownScore = 777, g.TurnState = kTurnGameOver;
  g.SelCol = g.SelRow = g.QueuedClickCol = g.QueuedClickRow = g.TargetCol = g.TargetRow = 3;
  g.WalkOffsetX = g.WalkOffsetY = g.WalkT = 1.0f;
  g.DirIn = g.DirOut = 1, g.ComboChain = 4, g.ShownTip = 6, g.TipTimer = 99;
  std::strcpy(g.PopupText, "+50*2");
  g.ArcadeTime = -1.2f, g.ArcadeTimeK = 9.0f, g.NumColors = 7, g.Money = 42;
  g.RemovalPending = g.RemovalScored = g.Hammers = g.HammerStrikeFrame = 1;
  g.RemovalGrid[2][2].Kind = kCellFruit;
  g.Board[0][4].Kind = kCellStoneHead;
  std::strcpy(g.LevelName, "Kept");
  gPieces.moveMade = gPieces.goalTextSteady = 1;
  // Taken after the last change above, so that a difference found below can only come from
  // NewGame.
  GameState keys = g;
  NewGame();

  EXPECT_EQ(gPieces.moveMade + gPieces.goalTextSteady, 0);
  EXPECT_EQ(g.ReplaceCellSprites, 1);
  EXPECT_EQ(g.NumColors, 4);
  EXPECT_EQ(g.Lives, 3);
  EXPECT_EQ(g.LifeLostTimer, 0);
  EXPECT_EQ(g.GoalComboCount + g.GoalPieceCount, 0);
  EXPECT_EQ(g.LevelIndex + g.Score + g.ShownScore, 0);
  EXPECT_EQ(g.TurnState, kTurnNewPieces);
  for (int32_t v : {g.SelCol, g.SelRow, g.QueuedClickCol, g.QueuedClickRow, g.TargetCol,
                    g.TargetRow})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(g.WalkOffsetX + g.WalkOffsetY + g.WalkT, 0.0f);
  EXPECT_EQ(g.DirIn, kDirDown);
  EXPECT_EQ(g.DirOut, kDirDown);
  EXPECT_EQ(g.ComboChain, 0);
  // Compares the whole buffer, since characters of "+50*2" left behind a terminator would pass a
  // string comparison.
  EXPECT_EQ(std::memcmp(g.PopupText, std::string(sizeof g.PopupText, '\0').data(),
                        sizeof g.PopupText), 0);
  EXPECT_EQ(g.ArcadeTime, 100.0f);
  EXPECT_EQ(g.ArcadeTimeK, 0.25f);
  // The starting time is 100 of at most 200, so the bar stands at 50 percent.
  EXPECT_FLOAT_EQ(g.BarPercent, 50.0f);
  EXPECT_FLOAT_EQ(g.ShownBarPercent, 50.0f);
  EXPECT_EQ(g.ShownTip, -1);
  EXPECT_EQ(g.TipTimer, 0);
  EXPECT_EQ(host_.tips, (Tips{{kTipPickFruit, 0}}));
  EXPECT_EQ(g.RemovalPending + g.RemovalScored + g.Hammers + g.HammerStrikeFrame, 0);
  EXPECT_EQ(g.RemovalGrid[2][2].Kind, kCellEmpty);
  EXPECT_EQ(g.Board[0][4].Kind, kCellEmpty);
  EXPECT_EQ(CountFruits(), 5);
  // Not touched.
  EXPECT_EQ(g.GameMode, kGameTimed);
  EXPECT_EQ(g.Money, 42);
  EXPECT_STREQ(g.LevelName, "Kept");
  // Compares the bytes from PlaneX0 up to, but not including, CoinStepCounter. This leans on the
  // member order of GameState: a member that NewGame changes, such as NumColors (7 to 4 here),
  // must stay outside that range.
  EXPECT_EQ(std::memcmp(&g.PlaneX0, &keys.PlaneX0,
                        offsetof(GameState, CoinStepCounter) - offsetof(GameState, PlaneX0)), 0);
}

TEST_F(LevelStartTest, NewGameClearsTheScreenFirst) {
  NewGame();
  std::vector<std::string> expected = {"ClearEffects()"};
  for (int32_t object = 0; object < 1024; ++object)
    expected.push_back("HideObject(" + std::to_string(object) + ")");
  for (int32_t layer : {kMainTextLayer, kHintTextLayer, kBannerTextLayer, kGoalTextLayer})
    expected.push_back("HideTextLayer(" + std::to_string(layer) + ")");
  // The full list is compared in order: 1 + 1024 + 4 calls and nothing after them. The opening tip
  // is kept in host_.tips, so it does not appear here.
  EXPECT_EQ(host_.calls, expected);
}

TEST_F(LevelStartTest, NewGameBarFollowsTheMode) {
  // 100 of 400 gives 25 percent. A maximum of 0 must give an empty bar instead of a division by
  // zero, and so does a game whose mode is not chosen yet.
  struct Case {
    int32_t mode;
    float max, bar;
  } cases[] = {
      {kGameNotChosen, 200.0f, 0.0f}, {kGameTimed, 400.0f, 25.0f}, {kGameTimed, 0.0f, 0.0f}};
  for (const Case& t : cases) {
    gGameState.GameMode = t.mode;
    gGameState.ArcadeTimeMax = t.max;
    // A leftover value, so that an expected 0 proves the bar was written.
    gGameState.BarPercent = 7.0f;
    NewGame();
    EXPECT_FLOAT_EQ(gGameState.BarPercent, t.bar);
    EXPECT_FLOAT_EQ(gGameState.ShownBarPercent, t.bar);
  }
}

TEST_F(LevelStartTest, NewGameFillsASmallBoardAndStops) {
  // More fruits than the 61 cells can hold: the top-up must end once no cell is free, or NewGame
  // would never return.
  gGameState.NumGems0 = 100;
  NewGame();
  EXPECT_EQ(CountFruits(), CountValidCells());
}

}  // namespace
}  // namespace tc
