/*
 * Checks the per-frame rules that follow a move: scoring a removal and playing out its bonuses,
 * testing the goal and changing level, the arcade clock and gauge, the end of the turn, the hammer
 * and the board counters. A test lays out the global gGameState from short text boards, calls a
 * rule function once per simulated frame and then compares the state with the calls the fake host
 * recorded. Time moves only through the frame deltas, and effects only when a test edits their
 * records. Random outcomes are predicted by drawing from the same generator state first. Because
 * the state is global, table-driven tests call Reset before each case.
 */
#include "game/rules/game_tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/score_file.h"
#include "fake_host.h"
#include "game/rules/bonus_phase.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/levels.h"
#include "game/rules/lines.h"
#include "game/rules/pieces.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeEffect;
using test::FakeHost;
using test::PlayedSound;
using Rows = std::vector<std::string>;
using Tips = std::vector<std::pair<int32_t, int32_t>>;


// Pieces by letter, on a 7 x 7 square plane (46 valid cells; odd columns have no row 6):
//   .  empty      T C  Tomato, Cucumber      0..9  coin of that value
//   S s  stone head, stone part      F M X W H  Flash, Magic Stick, Star, Watch, Hammer
Cell Piece(char ch) {
  Cell cell{};
  auto set = [&](int32_t kind, int32_t value) {
    cell.Kind = kind;
    cell.Value = value;
  };
  switch (ch) {
    case 'T': set(kCellFruit, kFruitTomato); break;
    case 'C': set(kCellFruit, kFruitCucumber); break;
    case 'S': set(kCellStoneHead, kStoneSingle); break;
    case 's': set(kCellStonePart, kStone4); break;
    // A bonus has the same Kind as a coin and differs only in Value, so rules that look for coins
    // have to examine Value too.
    case 'F': set(kCellCoin, kBonusFlash); break;
    case 'M': set(kCellCoin, kBonusMagicStick); break;
    case 'X': set(kCellCoin, kBonusStar); break;
    case 'W': set(kCellCoin, kBonusWatch); break;
    case 'H': set(kCellCoin, kBonusHammer); break;
    default:
      // Any other character, '.' included, leaves the zero-initialised empty cell.
      if (ch >= '0' && ch <= '9') set(kCellCoin, ch - '0');
  }
  return cell;
}

// Overwrites the whole grid, not just the text's part: cells beyond the given rows or columns
// become empty. Nothing of an earlier case stays behind, including head positions and animations.
void SetBoard(const Rows& rows) {
  for (size_t r = 0; r < kGridSize; ++r)
    for (size_t c = 0; c < kGridSize; ++c)
      gGameState.Board[r][c] = r < rows.size() && c < rows[r].size() ? Piece(rows[r][c]) : Cell{};
}

// A removal as StartRemoval leaves it: the line's pieces marked on the RemovalGrid (row-major
// from the first valid cell), pending and not yet scored.
void SetRemoval(const std::string& pieces) {
  GameState& g = gGameState;
  for (auto& row : g.RemovalGrid)
    for (Cell& cell : row) cell = Cell{};
  size_t next = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    // Once the text is used up the remaining cells are passed over. "TTTTX" fills (0,0) to (0,4),
    // which puts the Star at (0,4).
    if (next >= pieces.size()) return;
    g.RemovalGrid[r][c] = Piece(pieces[next++]);
    g.RemovalGrid[r][c].Marked = 1;
  });
  // This pair of flags is the starting point of the phase: RunBonusPhase scores the removal once,
  // sets RemovalScored, and clears RemovalPending when the bonuses are done.
  g.RemovalPending = 1;
  g.RemovalScored = 0;
}

LevelRecord Level(const std::string& script) {
  LevelRecord record;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a record.
  EXPECT_EQ(ParseLevelScriptText(&record, script.data(), script.size()), 1);
  return record;
}

// Leaves out frame and active, so an effect still matches its expected text after a test has moved
// it on or ended it.
std::string Describe(const FakeEffect& e) {
  return std::to_string(e.kind) + " at " + std::to_string(e.x) + "," + std::to_string(e.y) +
         " depth " + std::to_string(e.depth) + " after " + std::to_string(e.delayMs) + " ms";
}

// Effects on stones sit 15 pixels above the cell's screen position; the Stars over coins sit 35
// above.
std::string StoneEffect(int32_t kind, int32_t r, int32_t c, uint32_t delay) {
  return Describe({kind, CellScreenX(r, c), CellScreenY(r, c) - 15, kBonusEffectDepth, delay});
}

// The position 512,384 is the default sound position that Reset gives the host, so this sound
// shows that the default was asked for.
constexpr PlayedSound kAddScoreSound = {kSoundAddScore, 512, 384, 0, 0, 0};
constexpr PlayedSound kFlashSound = {kSoundFlash, 512, 0, 0, 0, 0};  // centred, at height 0

// Keeps the tests apart although they share global state. The constructor saves the score file
// settings the rules write to, Reset builds a known game, and TearDown puts the settings back and
// empties the level table.
class GameTickTest : public test::PlaneTest {
 protected:
  GameTickTest() {
    std::memcpy(savedSettings_, &gScoreFile.settings[kSettingDifficulty], sizeof savedSettings_);
  }
  void SetUp() override { Reset(); }
  void TearDown() override {
    gPieces.moveMade = gPieces.goalTextSteady = 0;
    std::memcpy(&gScoreFile.settings[kSettingDifficulty], savedSettings_, sizeof savedSettings_);
    // Reset does not clear the level table, so a script stored by a test lasts through all of its
    // cases. Emptying it here is what lets other tests rely on a next level without a script.
    for (LevelRecord& slot : gLevels.table) std::memset(&slot, 0, sizeof slot);
    gLevels.count = 0;
    PlaneTest::TearDown();
  }

  // A fresh untimed game in an idle turn (scoring then leaves the time alone): a removal of
  // five plain pieces scores 10, nothing grows from level to level, and level starts draw no
  // pieces.
  void Reset() {
    test::UsePlane({.w = 7, .h = 7, .square = 1});
    GameState& g = gGameState;
    g.GameMode = kGameNotChosen;
    g.TurnState = kTurnIdle;
    g.MinComboLength = 5;
    g.ScoreTable[0] = 10;
    g.ScoreMult = g.StaticScoreMult = g.BombScoreMult = g.ArcadeScoreMult = 1;
    // Expected scores are written against this start: one plain five-piece removal makes 1010.
    g.Score = g.ShownScore = 1000;
    // A target of 99 lines keeps a single removal from finishing the level, and four lines per
    // level make each line worth 25 percent of the gauge.
    g.GoalType = kGoalLines, g.GoalTarget = 99, g.GoalParam = -1, g.CombosPerLevel = 4;
    g.SelRow = g.SelCol = g.QueuedClickRow = g.QueuedClickCol = g.TargetRow = g.TargetCol = -1;
    g.StepsToLowCoin = -1, g.BombTime = 5;
    // Levels far above those used in the tests keep the chances and colours still unless a case
    // lowers them.
    g.UseWildLevel = g.UseStaticLevel = g.UseBombLevel = 1000;
    g.NumColors1Level = g.NumColors2Level = 1000;
    g.NumColors = 4, g.Lives = 2;
    g.MouseX = 300, g.MouseY = 200;
    // ArcadeTime0 is the amount a Watch refills to and ArcadeTimeMax the cap on time gained, so 50
    // lies below both.
    g.ArcadeTime0 = 100.0f, g.ArcadeTimeMax = 200.0f, g.ArcadeTime = 50.0f, g.ArcadeTimeK = 2.0f;
    g.ArcadeSubTimeK[0] = 1.5f;
    g.FrameDeltaExact = 100.0;  // 0.1 s
    gScoreFile.settings[kSettingDifficulty] = 0;
    for (int32_t i = 0; i < 3; ++i) gScoreFile.settings[kSettingBestLevel0 + i] = 0;
    gPieces.moveMade = gPieces.goalTextSteady = 0;
    host_.tips.clear();
    SeedRandom(5);
    host_.calls.clear();
    host_.sounds.clear();
    // Restarts the record numbers at 0, which the expected BonusEffectGrid values count on.
    host_.effects.clear();
    host_.objectFrames.clear();
    host_.menuShown = 0;
    host_.effectRecords = 50;
    host_.soundX = 512, host_.soundY = 384;
  }

  std::vector<std::string> Effects() const {
    std::vector<std::string> out;
    for (const FakeEffect& e : host_.effects) out.push_back(Describe(e));
    return out;
  }
  // Counts since the last Reset, which empties the call log.
  size_t Redraws() const { return host_.CountCalls("DrawFieldBackground"); }

  FakeHost host_;
  // Copied as one block of four settings, so the three best levels must directly follow the
  // difficulty in the settings array.
  uint32_t savedSettings_[4];  // the difficulty and the best levels
};

// --- The bonus phase ------------------------------------------------------------------------

TEST_F(GameTickTest, AnyRemovalAnimationHoldsThePhaseAndItsEndScoresAndEndsItAtOnce) {
  // The member pointer lets one table place the animation on either grid. The values 29, 30, 35
  // and 36 mark both edges of the removal range, and cell (6,1) shows that a cell outside the
  // plane cannot hold the phase up.
  struct Case {
    const char* name;
    Grid GameState::*grid;
    int32_t r, c, anim;
    bool holds;
  } cases[] = {
      {"a line fruit on the removal grid", &GameState::RemovalGrid, 0, 0, 30, true},
      {"the last removal animation", &GameState::RemovalGrid, 0, 0, 35, true},
      {"on the board", &GameState::Board, 3, 3, 33, true},
      {"not a removal animation", &GameState::RemovalGrid, 0, 0, 36, false},
      {"below the removal animations", &GameState::Board, 3, 3, 29, false},
      {"outside the playfield", &GameState::RemovalGrid, 6, 1, 30, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;
    SetRemoval("TTTTT");
    Cell& animated = (g.*k.grid)[k.r][k.c];
    animated.AnimId = k.anim;
    if (k.holds) {
      EXPECT_EQ(RunBonusPhase(), 0);
      EXPECT_EQ(g.RemovalPending, 1);
      EXPECT_EQ(g.RemovalScored, 0);
      EXPECT_EQ(g.Score, 1000);
      // A held frame must not even start scoring: no sound, no effect and no gauge change may
      // reach the host.
      EXPECT_TRUE(host_.calls.empty());
      animated.AnimId = 0;  // the animation has ended
    }
    EXPECT_EQ(RunBonusPhase(), 0);
    // No bonus: scored, goal tested and over in the same frame.
    EXPECT_EQ(g.RemovalPending, 0);
    EXPECT_EQ(g.RemovalScored, 1);
    EXPECT_EQ(g.Score, 1010);
    EXPECT_EQ(g.GoalComboCount, 1);
    EXPECT_FLOAT_EQ(g.BarPercent, 25.0f);  // 1 of 4 lines
    EXPECT_EQ(host_.objectFrames.at(kGaugeObject), 0);
    EXPECT_TRUE(host_.effects.empty());
    EXPECT_EQ(Redraws(), 0u);
  }
}

TEST_F(GameTickTest, AStarTurnsEachSmallerCoinIntoANineAtItsEffectsFrame15) {
  GameState& g = gGameState;
  SetBoard({".......", ".3.....", "..9....", "...X...", "....5..", ".......", "......."});
  SetRemoval("TTTTX");
  g.CoinStepCounter = 3;
  // Draws the two delays in advance from state 11 and then restores that state, so the phase draws
  // the same numbers. The first belongs to (1,1) and the second to (4,4), the row-major order of
  // the coins.
  SetRandomState(11);
  const uint32_t delays[2] = {static_cast<uint32_t>(RandomInt(200)),
                              static_cast<uint32_t>(RandomInt(200))};
  SetRandomState(11);
  auto values = [&] {
    return std::vector<int32_t>{g.Board[1][1].Value, g.Board[2][2].Value, g.Board[3][3].Value,
                                g.Board[4][4].Value};
  };

  EXPECT_EQ(RunBonusPhase(), 0);
  ASSERT_EQ(host_.effects.size(), 2u);
  // Stars over the coins below 9 only: not over the 9, not over the Star bonus itself.
  const std::vector<std::string> stars = {
      Describe({kEffectStar, CellScreenX(1, 1), CellScreenY(1, 1) - 35, 50000, delays[0]}),
      Describe({kEffectStar, CellScreenX(4, 4), CellScreenY(4, 4) - 35, 50000, delays[1]})};
  EXPECT_EQ(Effects(), stars);
  // The grid stores the index of the effect record for each cell and -1 where there is none; 0 is
  // therefore a valid record.
  EXPECT_EQ(g.BonusEffectGrid[1][1], 0);
  EXPECT_EQ(g.BonusEffectGrid[4][4], 1);
  EXPECT_EQ(g.BonusEffectGrid[2][2], -1);
  EXPECT_EQ(g.BonusEffectGrid[3][3], -1);
  EXPECT_EQ(g.CoinStepCounter, 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{3, 9, kBonusStar, 5}));

  // Frame 14 is one short of the frame that turns the coin.
  host_.effects[0].frame = 14;
  EXPECT_EQ(RunBonusPhase(), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{3, 9, kBonusStar, 5}));

  host_.effects[0].frame = 15;
  g.CoinStepCounter = 2;  // held at 0 while the Stars act
  EXPECT_EQ(RunBonusPhase(), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{9, 9, kBonusStar, 5}));
  EXPECT_EQ(g.CoinStepCounter, 0);

  // The other Star ends without showing frame 15: its coin waits for the end of the phase.
  host_.effects[1].frame = 10;
  host_.effects[1].active = false;
  EXPECT_EQ(RunBonusPhase(), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{9, 9, kBonusStar, 5}));
  // The first Star is still active, and that alone keeps the phase open.
  EXPECT_EQ(g.RemovalPending, 1);

  host_.EndEffects();
  EXPECT_EQ(RunBonusPhase(), 0);
  // The end of the phase converts whatever is left, so a coin whose frame 15 was never seen still
  // becomes a 9.
  EXPECT_EQ(values(), (std::vector<int32_t>{9, 9, kBonusStar, 9}));
  EXPECT_EQ(g.RemovalPending, 0);
  EXPECT_EQ(Redraws(), 0u);  // coins change their sprites, not the field
}

// Runs each case through three moments: effects just started, the first stone's effect ended, and
// then the rest ended. The stones differ in kind, a head and a part, to show that each cell is
// handled separately.
TEST_F(GameTickTest, FlashAndMagicStickTakeEachStoneWhenItsEffectEnds) {
  struct Case {
    const char* name;
    const char* removal;
    int32_t kindAfter;
  } cases[] = {
      {"Flash", "TTTTF", kCellEmpty},
      {"two Flashes", "TTTFF", kCellEmpty},
      {"Magic Stick", "TTTTM", kCellCoin},
      {"both: the Flash clears the stones first", "TTTFM", kCellEmpty},
  };
  const int32_t stones[2][2] = {{1, 1}, {3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;
    SetBoard({".......", ".S.....", ".......", "...s...", "....T..", ".....3.", "......."});
    SetRemoval(k.removal);
    const std::string removal = k.removal;
    const bool flash = removal.find('F') != std::string::npos;

    // Each stone draws its delay, then which of the two effects it gets; the Flash first.
    SetRandomState(77);
    // Rebuilds the expected effects by making the same draws in the same order. Two Flashes widen
    // the delay range from 200 to 400 but still give one effect per stone, while a Flash with a
    // Magic Stick gives two per stone.
    std::vector<std::string> expected;
    for (auto [bonus, firstKind] : {std::pair{'F', kEffectFlash}, std::pair{'M', kEffectSplash}}) {
      const int32_t n = static_cast<int32_t>(std::count(removal.begin(), removal.end(), bonus));
      if (n == 0) continue;
      for (const auto& s : stones) {
        // The delay is drawn in its own statement because the order in which C++ evaluates
        // function arguments is not fixed. With both draws inside the call, delay and kind could
        // swap their random numbers.
        const uint32_t delay = static_cast<uint32_t>(RandomInt(200 * n));
        expected.push_back(StoneEffect(firstKind + RandomInt(2), s[0], s[1], delay));
      }
    }
    // A stone turned into a coin draws its sparkle when it turns.
    int32_t sparkles[2] = {0, 0};
    // Drawn after all the effect draws, first for (1,1) and then for (3,3), matching the order in
    // which the stones are converted below. Cleared stones draw nothing and keep a sparkle of 0.
    if (k.kindAfter == kCellCoin)
      for (int32_t& sparkle : sparkles) sparkle = RandomInt(16);
    SetRandomState(77);

    EXPECT_EQ(RunBonusPhase(), 0);
    ASSERT_EQ(Effects(), expected);
    // Each stone keeps the record of the last effect started on it.
    const int32_t last = static_cast<int32_t>(expected.size()) - 2;
    EXPECT_EQ(g.BonusEffectGrid[1][1], last);
    EXPECT_EQ(g.BonusEffectGrid[3][3], last + 1);
    EXPECT_EQ(g.BonusEffectGrid[4][4], -1);
    std::vector<PlayedSound> sounds = {kAddScoreSound};
    if (flash) sounds.push_back(kFlashSound);  // once, however many Flashes
    EXPECT_EQ(host_.sounds, sounds);
    EXPECT_EQ(g.Board[1][1].Kind, kCellStoneHead);
    EXPECT_EQ(Redraws(), 0u);

    EXPECT_EQ(RunBonusPhase(), 0);  // nothing ended: nothing changes
    EXPECT_EQ(g.Board[1][1].Kind, kCellStoneHead);
    EXPECT_EQ(Redraws(), 0u);

    // Ends only the record the grid names. In the case with both bonuses this is the splash, and
    // the stone is nevertheless cleared rather than turned into a coin, because the Flash takes
    // precedence.
    host_.effects[g.BonusEffectGrid[1][1]].active = false;
    EXPECT_EQ(RunBonusPhase(), 0);
    EXPECT_EQ(g.Board[1][1].Kind, k.kindAfter);
    EXPECT_EQ(g.Board[3][3].Kind, kCellStonePart);
    EXPECT_EQ(Redraws(), 1u);
    // The other stone's effect is still running, so the phase has to stay open.
    EXPECT_EQ(g.RemovalPending, 1);

    host_.EndEffects();
    EXPECT_EQ(RunBonusPhase(), 0);
    EXPECT_EQ(g.Board[3][3].Kind, k.kindAfter);
    EXPECT_EQ(Redraws(), 2u);
    EXPECT_EQ(g.RemovalPending, 0);
    for (int32_t i = 0; i < 2; ++i) {
      const Cell& cell = g.Board[stones[i][0]][stones[i][1]];
      EXPECT_EQ(cell.Value, 0);
      EXPECT_EQ(cell.Sparkle, sparkles[i]);
    }
    // A fruit and a plain coin beside the stones must come through unchanged.
    EXPECT_EQ(g.Board[4][4].Kind, kCellFruit);
    EXPECT_EQ(g.Board[5][5].Value, 3);
  }
}

TEST_F(GameTickTest, AStoneWhoseEffectFoundNoFreeRecordIsTakenAtOnce) {
  GameState& g = gGameState;
  // Every spawn is refused with -1, which reads as an effect that has already ended. Both stones
  // therefore turn in the first pass, and one redraw serves them both.
  host_.effectRecords = 0;
  SetBoard({".......", ".S.....", ".......", "...s...", ".......", ".......", "......."});
  SetRemoval("TTTTM");
  EXPECT_EQ(RunBonusPhase(), 0);
  EXPECT_EQ(g.Board[1][1].Kind, kCellCoin);
  EXPECT_EQ(g.Board[3][3].Kind, kCellCoin);
  EXPECT_EQ(g.RemovalPending, 0);
  EXPECT_EQ(Redraws(), 1u);
}

// The effect pool reuses a finished record: a stone whose record now belongs to another
// effect still turns when the bonus effects are over, and the field is redrawn for it.
TEST_F(GameTickTest, AStoneWhoseRecordWasReusedTurnsAtTheEndOfThePhase) {
  GameState& g = gGameState;
  SetBoard({".......", ".S.....", ".......", ".......", ".......", ".......", "......."});
  SetRemoval("TTTTF");
  EXPECT_EQ(RunBonusPhase(), 0);
  ASSERT_EQ(host_.effects.size(), 1u);
  // The record is still active, so asking about that index alone would keep the stone waiting. No
  // effect of a bonus kind is active any more, and that ends the phase and converts the stone.
  host_.effects[0].kind = 9;  // finished and taken by an effect that is no bonus's
  EXPECT_EQ(RunBonusPhase(), 0);
  EXPECT_EQ(g.RemovalPending, 0);
  EXPECT_EQ(g.Board[1][1].Kind, kCellEmpty);
  EXPECT_EQ(Redraws(), 1u);
}

TEST_F(GameTickTest, BonusesWithoutEffectsActInTheFirstPass) {
  // One Hammer is in hand beforehand. With a stone on the board two more make 3; with none, the
  // new one and the old one are both dropped, giving 0. Two Hammers in one line still ask for the
  // tip once.
  struct Case {
    const char* name;
    const char* removal;
    bool stoneOnBoard;
    int32_t hammers;  // one in hand before
    bool hammerTaken;
    Tips tips;
    std::vector<PlayedSound> sounds;
  } cases[] = {
      {"a Flash with no stone only sounds", "TTTTF", false, 1, false, {},
       {kAddScoreSound, kFlashSound}},
      {"a Magic Stick with no stone does nothing", "TTTTM", false, 1, false, {},
       {kAddScoreSound}},
      {"a Hammer with no stone is dropped, its tip still asked for", "TTTTH", false, 0, true,
       {{kTipHammerInHand, 1}}, {kAddScoreSound}},
      {"two Hammers with a stone", "TTTHH", true, 3, true, {{kTipHammerInHand, 1}},
       {kAddScoreSound}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;
    SetBoard({".......", ".......", k.stoneOnBoard ? "..S...." : ".......", ".......",
              "....T..", ".......", "......."});
    SetRemoval(k.removal);
    // The strike frame 3 and position 5,5 are marker values. Taking a Hammer resets the frame to 0
    // and moves the position to the mouse at 300,200, so unchanged markers prove that no Hammer
    // was taken.
    g.Hammers = 1, g.HammerStrikeFrame = 3, g.HammerX = g.HammerY = 5;
    // A byte copy of the board catches any change to any cell, not just to those a bonus could aim
    // at.
    Grid board;
    std::memcpy(board, g.Board, sizeof board);

    EXPECT_EQ(RunBonusPhase(), 0);
    EXPECT_EQ(g.RemovalPending, 0);
    EXPECT_EQ(std::memcmp(board, g.Board, sizeof board), 0);
    EXPECT_TRUE(host_.effects.empty());
    EXPECT_EQ(Redraws(), 0u);
    EXPECT_EQ(host_.sounds, k.sounds);
    EXPECT_EQ(host_.tips, k.tips);
    EXPECT_EQ(g.Hammers, k.hammers);
    // Taken into the hand at the pointer, no strike running.
    EXPECT_EQ(g.HammerStrikeFrame, k.hammerTaken ? 0 : 3);
    EXPECT_EQ(g.HammerX, k.hammerTaken ? 300 : 5);
    EXPECT_EQ(g.HammerY, k.hammerTaken ? 200 : 5);
  }
}

TEST_F(GameTickTest, AWatchRefillsTheTimeButNeverLowersIt) {
  // A Watch raises the time to ArcadeTime0, here 100. The time can already be higher through level
  // gains, as with 150, and must then stay as it is.
  struct Case {
    float before, after;
  } cases[] = {{50.0f, 100.0f}, {-1.2f, 100.0f}, {100.0f, 100.0f}, {150.0f, 150.0f}};
  for (const Case& k : cases) {
    Reset();
    gGameState.ArcadeTime = k.before;
    SetRemoval("TTTTW");
    RunBonusPhase();
    EXPECT_EQ(gGameState.ArcadeTime, k.after) << k.before;
  }
}

// --- The goal and the change of level -------------------------------------------------------

TEST_F(GameTickTest, GoalReachedByType) {
  // Each goal type reads its own counter, so the misses set another counter high to show that it
  // is ignored. For coin goals a param of -1 stands for any coin value, while 3 looks for threes
  // alone.
  struct Case {
    const char* name;
    int32_t type, target, param;
    int32_t combos, pieces, money;
    char onBoard;
    int32_t reached;
  } cases[] = {
      {"lines: enough", kGoalLines, 3, -1, 3, 0, 0, '.', 1},
      {"lines: one short, whatever the fruits", kGoalLines, 3, -1, 2, 9, 0, '.', 0},
      {"fruits: enough", kGoalFruits, 4, -1, 0, 4, 0, '.', 1},
      {"fruits: one short, whatever the lines", kGoalFruits, 4, -1, 9, 3, 0, '.', 0},
      {"any coin: none left", kGoalCoins, 0, -1, 0, 0, 0, '.', 1},
      {"any coin: a bonus is no coin", kGoalCoins, 0, -1, 0, 0, 0, 'X', 1},
      {"any coin: a 0 is left", kGoalCoins, 0, -1, 0, 0, 0, '0', 0},
      {"any coin: a 9 is left", kGoalCoins, 0, -1, 0, 0, 0, '9', 0},
      {"coins of 3: a 5 does not count", kGoalCoins, 0, 3, 0, 0, 0, '5', 1},
      {"coins of 3: a 3 is left", kGoalCoins, 0, 3, 0, 0, 0, '3', 0},
      {"money: enough", kGoalMoney, 50, -1, 0, 0, 50, '.', 1},
      {"money: one short", kGoalMoney, 50, -1, 0, 0, 49, '.', 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;
    SetBoard({".......", ".......", std::string("..") + k.onBoard + "....", ".......",
              "....T..", ".......", "......."});
    g.GoalType = k.type, g.GoalTarget = k.target, g.GoalParam = k.param;
    g.GoalComboCount = k.combos, g.GoalPieceCount = k.pieces, g.Money = k.money;
    // Set beforehand so that the money goal's reset to 0 can be told from a flag that was never
    // set.
    gPieces.goalTextSteady = 1;
    EXPECT_EQ(GoalReached(), k.reached);
    // The money goal's line is rewritten after every removal, reached or not.
    EXPECT_EQ(gPieces.goalTextSteady, k.type == kGoalMoney ? 0 : 1);
  }
}

TEST_F(GameTickTest, TheGoalIsTestedWhenThePhaseEnds) {
  // Scoring the removal raises the line count from 0 to 1 before the goal is tested, so target 1
  // is met and target 2 is missed. In the last slot there is no next level: the result is 0 and
  // the level stays, but the counters still return to 0.
  struct Case {
    const char* name;
    int32_t level, target;
    int32_t result, levelAfter, combosAfter, piecesAfter;
    bool playGoesOn;  // the Board's line is removed and the queued click taken up
  } cases[] = {
      {"met: the next level", 3, 1, 1, 4, 0, 0, false},
      {"met in the last slot: counters reset, play goes on", kLastLevelSlot, 1, 0,
       kLastLevelSlot, 0, 0, true},
      {"missed", 3, 2, 0, 3, 1, 5, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;
    gLevels.table[4] = Level("NAME Next\n");
    // The five Cucumbers in column 0 are a line ready to be removed, and the Tomato at (3,3) is
    // the piece the queued click selects. They show whether play resumes in the same call once the
    // phase is over.
    SetBoard({"C......", "C......", "C......", "C..T...", "C......", ".......", "......."});
    SetRemoval("TTTTT");
    g.LevelIndex = k.level, g.GoalTarget = k.target, g.GoalPieceCount = 5;
    g.QueuedClickRow = g.QueuedClickCol = 3;

    EXPECT_EQ(RunBonusPhase(), k.result);
    EXPECT_EQ(g.LevelIndex, k.levelAfter);
    EXPECT_EQ(g.GoalComboCount, k.combosAfter);
    EXPECT_EQ(g.GoalPieceCount, k.piecesAfter);
    EXPECT_EQ(host_.CountExactCalls("StartRoadMapTransition(2)"), k.result ? 1u : 0u);
    if (k.playGoesOn) {
      EXPECT_EQ(g.RemovalPending, 1);
      EXPECT_EQ(g.RemovalScored, 0);
      EXPECT_EQ(g.RemovalGrid[0][0].Value, kFruitCucumber);
      EXPECT_EQ(g.Board[0][0].Kind, kCellEmpty);
      EXPECT_EQ(g.SelRow, 3);
      EXPECT_EQ(g.SelCol, 3);
      EXPECT_EQ(g.QueuedClickRow, -1);
    } else {
      // Level names are stored in capitals, so "Next" in the script reads "NEXT" here.
      EXPECT_STREQ(g.LevelName, "NEXT");
      EXPECT_EQ(g.RemovalPending, 0);
    }
  }
}

TEST_F(GameTickTest, TurnStepsReportACompletedLevel) {
  for (int32_t target : {1, 2}) {
    Reset();
    GameState& g = gGameState;
    // With no piece appearing, a single RunTurnSteps call has to leave this state, reach idle and
    // still run the bonus phase. Its result passes on whether a level was completed.
    g.TurnState = kTurnNewPieces;  // nothing appearing any more
    g.LevelIndex = 3, g.GoalTarget = target;
    SetRemoval("TTTTT");
    EXPECT_EQ(RunTurnSteps(), target == 1 ? 1 : 0) << target;
    EXPECT_EQ(g.LevelIndex, target == 1 ? 4 : 3) << target;
    EXPECT_EQ(g.TurnState, kTurnIdle) << target;
  }
}

TEST_F(GameTickTest, CompletingALevelStartsTheNextAndTheRoadMap) {
  GameState& g = gGameState;
  g.LevelIndex = 4;
  gScoreFile.settings[kSettingDifficulty] = 2;  // no level bonus
  // The script sets 3 colours and a Joker chance of 0.25. Reaching level 5, which equals
  // NumColors1Level, adds a colour to make 4, and the step of 0.125 makes the chance 0.375. If the
  // chances grew before the record was loaded, the record would overwrite the growth.
  gLevels.table[5] = Level("NAME Fifth\nGOAL 2 0 -1\nNUMCOLORS 3\nWILDPROB 0.25\n");
  // The chances grow on what the new level set: the Joker's on its record, the bomb's on
  // the key, which level records do not set.
  g.UseWildLevel = 0, g.dWildProb = 0.125f;
  g.UseBombLevel = 0, g.BombProb = 0.1f, g.dBombProb = 0.05f;
  g.NumColors1Level = 5;
  g.BarPercent = 30.0f;
  g.ArcadeTime = 50.0f;
  // Starting steady shows that the change of level asks for the goal text to be written again.
  gPieces.goalTextSteady = 1;

  CompleteLevel();
  EXPECT_EQ(g.LevelIndex, 5);
  EXPECT_STREQ(g.LevelName, "FIFTH");
  EXPECT_EQ(g.GoalType, kGoalCoins);
  EXPECT_EQ(gPieces.goalTextSteady, 0);
  EXPECT_FLOAT_EQ(g.BarPercent, 100.0f);
  EXPECT_EQ(g.ArcadeTime, 50.0f);  // untimed
  EXPECT_FLOAT_EQ(g.WildProb, 0.375f);
  EXPECT_FLOAT_EQ(g.BombProb, 0.15f);
  EXPECT_EQ(g.NumColors, 4);
  EXPECT_EQ(g.Score, 1000);
  // The exact list fixes the order as well: the field is drawn for the new level before the road
  // map transition starts, and the sound comes last.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"DrawFieldBackground()",
                                                   "StartRoadMapTransition(2)",
                                                   "DefaultSoundPosition()",
                                                   "PlaySoundAt(5,512,384,0,0,0)"}));
}

TEST_F(GameTickTest, TheLevelBonusAndTheBestLevelFollowTheDifficulty) {
  // The bonus is one point per empty cell at difficulty 0, two at difficulty 1 and none at 2.
  // Values above 2 are stored back as 0 and score as such. The best level becomes 5, the level
  // just reached, unless a higher one is recorded.
  struct Case {
    uint32_t difficulty, bestBefore;
    int32_t bonus;
    uint32_t difficultyAfter, bestAfter;
  } cases[] = {
      {0, 2, 40, 0, 5},   {1, 2, 80, 1, 5}, {2, 2, 0, 2, 5},
      {1, 9, 80, 1, 9},   // never lowered
      {1, 5, 80, 1, 5},   {3, 2, 40, 0, 5}, {200, 2, 40, 0, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.difficulty);
    Reset();
    GameState& g = gGameState;
    // 40 empty cells on the finished level; the next one (no script) starts empty.
    SetBoard({"TTTTTT"});
    g.LevelIndex = 4;
    gScoreFile.settings[kSettingDifficulty] = k.difficulty;
    // All three entries start alike, so a write to the wrong difficulty's entry shows up in the
    // loop below.
    for (int32_t i = 0; i < 3; ++i) gScoreFile.settings[kSettingBestLevel0 + i] = k.bestBefore;
    CompleteLevel();
    EXPECT_EQ(g.Score, 1000 + k.bonus);
    EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], k.difficultyAfter);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(gScoreFile.settings[kSettingBestLevel0 + i],
                i == k.difficultyAfter ? k.bestAfter : k.bestBefore) << i;
  }
}

TEST_F(GameTickTest, TheTimedGameGainsTimeAndSpeedPerLevel) {
  // The gain of 30 turns 50 into 80, while 190 would become 220 and is cut to 200. Speed grows
  // from 2 to 2.5 even when the time is capped. Outside the timed game neither changes.
  struct Case {
    int32_t mode;
    float time, timeAfter, kAfter;
  } cases[] = {
      {kGameTimed, 50.0f, 80.0f, 2.5f},
      {kGameTimed, 190.0f, 200.0f, 2.5f},  // up to ArcadeTimeMax
      {kGameNotChosen, 50.0f, 50.0f, 2.0f},
  };
  for (const Case& k : cases) {
    Reset();
    GameState& g = gGameState;
    g.GameMode = k.mode, g.ArcadeTime = k.time;
    g.ArcadeTimePerLevel = 30.0f, g.ArcadeTimeKPerLevel = 0.5f;
    CompleteLevel();
    EXPECT_EQ(g.ArcadeTime, k.timeAfter) << k.time;
    EXPECT_EQ(g.ArcadeTimeK, k.kAfter) << k.time;
  }
}

TEST_F(GameTickTest, ChancesGrowPastTheirLevelWithinZeroAndOne) {
  // The three chances follow one rule, so member pointers let the same cases run on each of them
  // in turn.
  struct Chance {
    const char* name;
    int32_t GameState::*fromLevel;
    float GameState::*chance;
    float GameState::*step;
  } chances[] = {
      {"Joker", &GameState::UseWildLevel, &GameState::WildProb, &GameState::dWildProb},
      {"fixed", &GameState::UseStaticLevel, &GameState::StaticProb, &GameState::dStaticProb},
      {"bomb", &GameState::UseBombLevel, &GameState::BombProb, &GameState::dBombProb},
  };
  // Growth needs a level strictly above the starting one: at level 4 from 4 nothing happens. The
  // last two cases would reach 1.15 and -0.15 and are held at 1 and 0.
  struct Case {
    int32_t level, fromLevel;
    float chance, step, after;
  } cases[] = {
      {5, 4, 0.25f, 0.125f, 0.375f},
      {4, 4, 0.25f, 0.125f, 0.25f},  // not past its level yet
      {9, 0, 0.9f, 0.25f, 1.0f},
      {9, 0, 0.1f, -0.25f, 0.0f},
  };
  for (const Chance& which : chances)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(which.name) + " at level " + std::to_string(k.level));
      Reset();
      GameState& g = gGameState;
      // The two chances not under test get a real step too, but their starting level of 1000 from
      // Reset must hold them at 0.5. A step applied to the wrong chance would move one of them.
      g.WildProb = g.StaticProb = g.BombProb = 0.5f;
      g.dWildProb = g.dStaticProb = g.dBombProb = 0.25f;
      g.LevelIndex = k.level;
      g.*which.fromLevel = k.fromLevel, g.*which.chance = k.chance, g.*which.step = k.step;
      RaisePieceChances();
      for (const Chance& other : chances)
        EXPECT_FLOAT_EQ(g.*other.chance, &other == &which ? k.after : 0.5f) << other.name;
    }
}

TEST_F(GameTickTest, ColoursGrowAtTheirTwoLevelsUpToEight) {
  // A colour is added when the level equals one of the two levels, not when it is past them, as
  // the case at level 4 shows. If both levels are equal two colours come at once, and 7 + 2 is
  // held at 8.
  struct Case {
    int32_t level, level1, level2, before, after;
  } cases[] = {
      {3, 3, 9, 4, 5}, {9, 3, 9, 4, 5}, {4, 3, 9, 4, 4},
      {3, 3, 3, 4, 6},  // both steps at once
      {3, 3, 3, 7, 8}, {3, 3, 9, 8, 8},
  };
  for (const Case& k : cases) {
    Reset();
    GameState& g = gGameState;
    g.LevelIndex = k.level, g.NumColors1Level = k.level1, g.NumColors2Level = k.level2;
    g.NumColors = k.before;
    RaisePieceChances();
    EXPECT_EQ(g.NumColors, k.after) << k.level << "," << k.level1 << "," << k.level2;
  }
}

// A line formed while the last removal still waits for its bonuses: that removal is scored
// once and its targets are converted at once, before the new line takes the removal grid.
TEST_F(GameTickTest, APendingRemovalIsFinishedWhenANewLineStarts) {
  // Runs the same board twice, with the old removal untouched and with its effects already on
  // screen. Both must end alike; in particular the score rises by 10 once, not again for the
  // removal that was already scored.
  for (bool startedFirst : {false, true}) {
    SCOPED_TRACE(startedFirst ? "its bonuses already acting" : "not scored yet");
    Reset();
    GameState& g = gGameState;
    // Column 6 holds the new line of five Cucumbers. The stone at (2,2) is for the Magic Stick and
    // the coin of 3 at (4,4) is for the Star.
    SetBoard({"......C", "......C", "..S...C", "......C", "....3.C", ".......", "......."});
    SetRemoval("TTMXW");
    if (startedFirst) {
      EXPECT_EQ(RunBonusPhase(), 0);
      ASSERT_EQ(host_.effects.size(), 2u);  // a star and a splash, still running
    }
    ASSERT_EQ(FindCombos(1), 5);
    StartRemoval();
    EXPECT_EQ(g.Score, 1010);
    EXPECT_EQ(g.ArcadeTime, 100.0f);    // the Watch
    EXPECT_EQ(g.Board[4][4].Value, 9);  // the Star's coin
    EXPECT_EQ(g.Board[2][2].Kind, kCellCoin);
    // The order of the bonuses matters: had the Magic Stick made this coin of 0 first, the Star
    // would have raised it to 9.
    EXPECT_EQ(g.Board[2][2].Value, 0);  // the stone's coin, after the Star acted
    EXPECT_EQ(host_.effects.size(), startedFirst ? 2u : 0u);
    EXPECT_EQ(Redraws(), 1u);
    EXPECT_EQ(g.RemovalPending, 1);
    EXPECT_EQ(g.RemovalScored, 0);
    EXPECT_EQ(g.RemovalGrid[0][6].Value, kFruitCucumber);

    // The new line has no bonus of its own. Ending the effects between two passes lets the phase
    // finish in both rounds, including the one where the old star and splash are still active.
    RunBonusPhase();
    host_.EndEffects();
    RunBonusPhase();
    EXPECT_EQ(g.RemovalPending, 0);
    EXPECT_EQ(g.Score, 1020);
    EXPECT_EQ(g.Board[2][2].Value, 0);
    EXPECT_EQ(g.Board[4][4].Value, 9);
  }
}

// --- The arcade timer and the gauge ---------------------------------------------------------

TEST_F(GameTickTest, TheClockRunsOnlyAfterAPickOutsideAWalkAndAMenu) {
  struct Case {
    const char* name;
    int32_t turn, moveMade, menu;
    bool runs;
  } cases[] = {
      {"idle after a pick", kTurnIdle, 1, 0, true},
      {"winding up", kTurnWindUp, 1, 0, true},
      {"new pieces appearing", kTurnNewPieces, 1, 0, true},
      {"a piece walks", kTurnWalk, 1, 0, false},
      {"no pick yet", kTurnIdle, 0, 0, false},
      {"under a menu", kTurnIdle, 1, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;
    // The zero makes it visible that the gauge target is recomputed from the time even in frames
    // where the clock stands still.
    g.GameMode = kGameTimed, g.TurnState = k.turn, g.BarPercent = 0.0f;
    gPieces.moveMade = k.moveMade;
    host_.menuShown = k.menu;
    RunArcadeTimer();
    // The drop is the speed for the difficulty times ArcadeTimeK times the seconds passed, 1.5 * 2
    // * 0.1 = 0.3. That leaves 49.7, or 24.85 percent of the maximum of 200.
    const float time = k.runs ? 50.0f - 1.5f * 2.0f * 0.1f : 50.0f;
    EXPECT_FLOAT_EQ(g.ArcadeTime, time);
    EXPECT_FLOAT_EQ(g.BarPercent, time / 200.0f * 100.0f);  // whether it ran or not
  }
}

TEST_F(GameTickTest, TheClockSpeedFollowsTheDifficulty) {
  // Too high a difficulty is held at 3 here and written back, whereas CompleteLevel turns values
  // above 2 into 0. A speed of zero or less counts as 1, which gives a drop of 1 * 2 * 0.1 = 0.2.
  struct Case {
    uint32_t difficulty;
    float k, drop;
    uint32_t difficultyAfter;
  } cases[] = {
      {0, 0.5f, 0.1f, 0}, {2, 2.0f, 0.4f, 2}, {3, 4.0f, 0.8f, 3},
      {6, 4.0f, 0.8f, 3},   // the fastest clock
      {1, 0.0f, 0.2f, 1},   // no speed set: 1
      {1, -2.0f, 0.2f, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.difficulty);
    Reset();
    GameState& g = gGameState;
    g.GameMode = kGameTimed;
    gPieces.moveMade = 1;
    // Filling the other entries with 100 makes a wrong index obvious, since the drop would then be
    // 20.
    for (float& speed : g.ArcadeSubTimeK) speed = 100.0f;
    g.ArcadeSubTimeK[std::min(k.difficulty, 3u)] = k.k;
    gScoreFile.settings[kSettingDifficulty] = k.difficulty;
    RunArcadeTimer();
    EXPECT_FLOAT_EQ(g.ArcadeTime, 50.0f - k.drop);  // k * ArcadeTimeK 2 * 0.1 s
    EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], k.difficultyAfter);
  }
}

TEST_F(GameTickTest, TheClockStopsAtMinus1Point2) {
  // From 0.5 the first case would fall by 15 to -14.5 and is stopped at -1.2. The third falls by
  // 0.075 and stays above the floor. A time already below the floor is lifted to it.
  struct Case {
    float before, timeK, after;
  } cases[] = {
      {0.5f, 100.0f, -1.2f}, {-1.2f, 2.0f, -1.2f}, {-1.0f, 0.5f, -1.075f}, {-5.0f, 2.0f, -1.2f}};
  for (const Case& k : cases) {
    Reset();
    GameState& g = gGameState;
    g.GameMode = kGameTimed, g.ArcadeTime = k.before, g.ArcadeTimeK = k.timeK;
    gPieces.moveMade = 1;
    RunArcadeTimer();
    EXPECT_FLOAT_EQ(g.ArcadeTime, k.after) << k.before;
  }
}

TEST_F(GameTickTest, TheGaugeMovesAtFiftyPercentASecondAndStopsOnItsTarget) {
  // In 100 ms the gauge moves 5 points toward its target in either direction. From 77 it would
  // reach 82 and from 22 it would reach 17, so both stop on the target. A frame of 0 ms moves
  // nothing.
  struct Case {
    float shown, bar;
    double ms;
    float after;
  } cases[] = {
      {50.0f, 80.0f, 100.0, 55.0f},  {60.0f, 20.0f, 100.0, 55.0f},
      {77.0f, 80.0f, 100.0, 80.0f},  {22.0f, 20.0f, 100.0, 20.0f},
      {80.05f, 80.0f, 100.0, 80.05f},  // close enough: left alone
      {50.0f, 80.0f, 0.0, 50.0f},
  };
  for (const Case& k : cases) {
    Reset();
    GameState& g = gGameState;  // untimed: the target stays where it is
    g.ShownBarPercent = k.shown, g.BarPercent = k.bar, g.FrameDeltaExact = k.ms;
    RunArcadeTimer();
    EXPECT_FLOAT_EQ(g.ShownBarPercent, k.after) << k.shown << " to " << k.bar;
    EXPECT_FLOAT_EQ(g.BarPercent, k.bar);
  }

  // Frame by frame it never overshoots and ends exactly on the target.
  Reset();
  GameState& g = gGameState;
  // A 16 ms frame moves the gauge 0.8 points, so 80 points take about 100 frames. The limits below
  // leave room for float rounding.
  g.ShownBarPercent = 0.0f, g.BarPercent = 80.0f, g.FrameDeltaExact = 16.0;
  int32_t frames = 0;
  // The exact comparison of floats is intended, since the gauge must land on its target. The frame
  // limit ends the loop if it never does.
  while (g.ShownBarPercent != g.BarPercent && frames < 1000) {
    const float before = g.ShownBarPercent;
    RunArcadeTimer();
    ++frames;
    ASSERT_LE(g.ShownBarPercent - before, 0.8f + 1e-4f);
    ASSERT_LE(g.ShownBarPercent, 80.0f);
  }
  EXPECT_EQ(g.ShownBarPercent, 80.0f);
  EXPECT_GE(frames, 100);
  EXPECT_LE(frames, 102);
}

TEST_F(GameTickTest, AFullUntimedGaugeFallsBackToTheGoalsLines) {
  // From 99.9 upward the bar counts as full and is replaced by lines made over lines needed: 1 of
  // 4 gives 25, 2 of 4 gives 50. At 99.8 it stays. With no lines set the result is 0 instead of a
  // division by zero.
  struct Case {
    float bar;
    int32_t combos, perLevel;
    float barAfter;
    bool reset;
  } cases[] = {
      {100.0f, 1, 4, 25.0f, true},
      {99.9f, 2, 4, 50.0f, true},
      {99.8f, 2, 4, 99.8f, false},
      {100.0f, 3, 0, 0.0f, true},  // no lines set for the level
  };
  for (const Case& k : cases) {
    Reset();
    GameState& g = gGameState;
    // Starting at 50 reveals the order: moving first heads for the old, higher target and gives
    // 55, while resetting first would have sent the gauge toward 25 in the first case.
    g.BarPercent = k.bar, g.ShownBarPercent = 50.0f;
    g.GoalComboCount = k.combos, g.CombosPerLevel = k.perLevel;
    RunArcadeTimer();
    EXPECT_FLOAT_EQ(g.BarPercent, k.barAfter) << k.bar;
    EXPECT_EQ(host_.objectFrames.count(kGaugeObject), k.reset ? 1u : 0u) << k.bar;
    EXPECT_FLOAT_EQ(g.ShownBarPercent, 55.0f) << "the gauge moved toward the old target first";
  }
}

// --- The end of the turn --------------------------------------------------------------------

TEST_F(GameTickTest, AFinishedGameIsHandedOverExactlyOnce) {
  struct Case {
    const char* name;
    int32_t turn, pending, menu, lives;
    // The lost-life case runs a single frame so that exactly one loss is measured. The others run
    // three, to show that repeated frames neither hand the game over again nor take more lives.
    int32_t frames;
    int32_t turnAfter, livesAfter;
    size_t handedOver;
  } cases[] = {
      {"a finished game", kTurnGameOver, 0, 0, -1, 3, kTurnGameOver, -1, 1},
      {"a finished game under the menu", kTurnGameOver, 0, 1, -1, 3, kTurnGameOver, -1, 0},
      {"the end of turn finds no move and no life", kTurnIdle, 0, 0, 0, 3, kTurnGameOver, -1, 1},
      {"no move: a life lost", kTurnIdle, 0, 0, 2, 1, kTurnIdle, 1, 0},
      {"no end of turn while a removal is pending", kTurnIdle, 1, 0, 0, 3, kTurnIdle, 0, 0},
      {"nor while pieces appear", kTurnNewPieces, 0, 0, 0, 3, kTurnNewPieces, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    GameState& g = gGameState;  // an empty Board: no move left
    g.TurnState = k.turn, g.RemovalPending = k.pending, g.Lives = k.lives;
    host_.menuShown = k.menu;
    RunEndOfTurnCheck();
    // A game that ends in this very call must also be handed over in it, without waiting for the
    // next frame.
    EXPECT_EQ(host_.CountCalls("FinishGame"), k.handedOver) << "in the first frame";
    for (int32_t i = 1; i < k.frames; ++i) RunEndOfTurnCheck();
    EXPECT_EQ(g.TurnState, k.turnAfter);
    EXPECT_EQ(g.Lives, k.livesAfter);
    EXPECT_EQ(host_.CountCalls("FinishGame"), k.handedOver);
  }
}

// --- The hammer -----------------------------------------------------------------------------

// A hammer in hand over a stone of three cells (head (2, 2)) beside a single stone.
void LayStones() {
  GameState& g = gGameState;
  SetBoard({".....S.", ".......", "..S....", "..s....", "..s....", ".......", "......."});
  for (int32_t r = 2; r <= 4; ++r) {
    // All three cells name (2,2) as their head. That shared head is what makes them one stone, and
    // the blow is expected to take the three together.
    g.Board[r][2].HeadRow = 2, g.Board[r][2].HeadCol = 2;
    g.Board[r][2].FieldVariant = 2;
  }
  g.Board[0][5].HeadRow = 0, g.Board[0][5].HeadCol = 5;
  g.HammerX = 300, g.HammerY = 200;
  g.FrameDeltaMs = 30;
}

// Aims at the stone whose head is (r, c) and runs frames until the blow has landed.
int32_t StrikeUntilLanded(int32_t r, int32_t c) {
  GameState& g = gGameState;
  g.ClickedRow = g.HammerStoneRow = r;
  g.ClickedCol = g.HammerStoneCol = c;
  g.HammerStrikeFrame = 1;
  int32_t frames = 0;
  while (g.HammerStrikeFrame > 0 && frames < 100) {
    RunHammer();
    ++frames;
  }
  return frames;
}

TEST_F(GameTickTest, TheHammerFollowsThePointerOnlyWhileInHand) {
  GameState& g = gGameState;
  LayStones();
  g.Hammers = 0;
  RunHammer();
  EXPECT_EQ(host_.CountCalls("ShowObject"), 0u);
  EXPECT_EQ(host_.CountCalls("HideObject"), 1u);

  g.Hammers = 1;
  // Ten frames of 30 ms are well past the 70 ms of a step, so an animation running without a
  // strike would show here.
  for (int32_t i = 0; i < 10; ++i) RunHammer();  // no strike: nothing moves on
  EXPECT_EQ(host_.calls.back(), "SetObjectFrame(879,0)");
  EXPECT_EQ(host_.CountCalls("ShowObject"), 10u);
  const test::FakeObject& hammer = host_.objects[kHammerObject];
  EXPECT_EQ(hammer.x, 300);
  // The hammer is drawn 24 pixels above the pointer's height of 200.
  EXPECT_EQ(hammer.y, 176);
  EXPECT_EQ(hammer.layer, kHammerLayer);
  EXPECT_EQ(g.Hammers, 1);
  EXPECT_EQ(g.HammerStrikeFrame, 0);
}

TEST_F(GameTickTest, AStrikeStepsEvery70MsAndLandsOnTheWholeStone) {
  GameState& g = gGameState;
  LayStones();
  g.Hammers = 2;
  // Seven steps of three 30 ms frames each (a step needs more than 70 ms).
  EXPECT_EQ(StrikeUntilLanded(2, 2), 21);
  for (int32_t r = 2; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g.Board[r][2].Kind, kCellEmpty);
    EXPECT_EQ(g.Board[r][2].HeadRow, 0);
    EXPECT_EQ(g.Board[r][2].FieldVariant, 2);  // the field under the stone stays
  }
  EXPECT_EQ(g.Board[0][5].Kind, kCellStoneHead);
  EXPECT_EQ(g.Hammers, 1);
  EXPECT_EQ(Redraws(), 1u);
  ASSERT_EQ(host_.sounds.size(), 1u);
  EXPECT_EQ(host_.sounds[0].slot, kSoundHammer);
  ASSERT_EQ(host_.effects.size(), 1u);
  // The explosion is one of two neighbouring kinds, so the test bounds the kind instead of naming
  // one.
  EXPECT_LE(host_.effects[0].kind, kEffectExplosion + 1);
  EXPECT_EQ(host_.effects[0].x, 300);
  EXPECT_EQ(host_.effects[0].y, 175);
  EXPECT_EQ(host_.effects[0].depth, kBonusEffectDepth);
  EXPECT_EQ(host_.effects[0].delayMs, 0u);
  EXPECT_EQ(host_.calls.back(), "SetObjectFrame(879,0)");
  // The object is hidden when the blow lands, although one hammer is still in hand.
  EXPECT_EQ(host_.objects[kHammerObject].hidden, true);

  // The frames of the strike, frame by frame, were 1 .. 7 and then 0.
  std::vector<int32_t> frames;
  for (const std::string& call : host_.calls)
    if (call.rfind("SetObjectFrame(879,", 0) == 0)
      frames.push_back(std::stoi(call.substr(sizeof "SetObjectFrame(879," - 1)));
  ASSERT_EQ(frames.size(), 21u);
  // The frame is set after the step is taken, so frame 1 is seen twice and frames 2 to 7 three
  // times each, 20 in all. Index 2 gives 1 + 3/3 = 2 and index 19 gives 1 + 20/3 = 7. The 21st
  // entry, the return to 0, was checked above.
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(frames[i], 1 + static_cast<int32_t>((i + 1) / 3));

  // The last stone goes with the second hammer, and a hammer without a stone is put away.
  g.Hammers = 2;
  EXPECT_EQ(StrikeUntilLanded(0, 5), 21);
  EXPECT_EQ(g.Board[0][5].Kind, kCellEmpty);
  // One hammer is spent on the blow; the second has no stone left to strike and goes as well,
  // hence 0 and not 1.
  EXPECT_EQ(g.Hammers, 0);
}

// --- Board counters -------------------------------------------------------------------------

TEST_F(GameTickTest, CountersTellCoinsFromBonusesAndKeepToThePlayfield) {
  GameState& g = gGameState;
  SetBoard({"09X.TS.", "F......", ".......", ".......", ".......", ".......", "......."});
  // The Marked flag is set even for the empty piece, so a counter that looked at the flag alone
  // would count a piece that has already been scored.
  auto removal = [&](int32_t r, int32_t c, char ch) {
    g.RemovalGrid[r][c] = Piece(ch);
    g.RemovalGrid[r][c].Marked = 1;
  };
  removal(0, 0, '4');  // still flying where the Board already holds a new coin
  removal(1, 1, '2');
  removal(1, 2, 'F');  // a bonus
  removal(1, 3, '.');  // already scored
  // Outside the playfield (odd columns have no row 6).
  g.Board[6][1] = Piece('5');
  removal(6, 1, '5');

  // The Board's 0 and 9 plus the flying 4 and 2. Cell (0,0) counts twice because its old and its
  // new coin are separate pieces.
  EXPECT_EQ(CountCoinsOnBoardAndRemoval(), 4);
  EXPECT_EQ(CountCoinsOnBoard(), 2);
  // Here -1 means a coin of any value and leaves bonuses out, while asking for a bonus value by
  // name, as with the Star, does find it.
  EXPECT_EQ(CountCoinsOfValue(-1), 2);
  EXPECT_EQ(CountCoinsOfValue(9), 1);
  EXPECT_EQ(CountCoinsOfValue(kBonusStar), 1);
  EXPECT_EQ(CountCoinsOfValue(5), 0);
  // The 46 valid cells are 49 less row 6 of columns 1, 3 and 5. The six pieces taken off are 0, 9,
  // Star, Tomato, stone and Flash; the coin at (6,1) lies outside and is not among them.
  EXPECT_EQ(CountEmptyCells(), 46 - 6);
}

}  // namespace
}  // namespace tc
