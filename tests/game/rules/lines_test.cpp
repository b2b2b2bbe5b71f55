/*
 * Builds small boards and removals in the global gGameState, runs the line rules on them and
 * compares the outcome with hand-worked expectations. Text rows become Board cells, FindCombos
 * marks the cells that form lines, MoveCombosToRemoval lifts them into RemovalGrid, and
 * ScoreRemovedPieces turns that grid into score, money, time and goal progress. StartRemoval ties
 * the last two together when a line is made. Because the state is global, each case must rewrite
 * the board and the settings it depends on. FakeHost records sounds, animations and object calls,
 * so side effects are checked as well as state.
 */
#include "game/rules/lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/hero.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeHost;
using Rows = std::vector<std::string>;

// Board fixtures on a 7 x 7 square plane (odd columns have no row 6):
//   .  empty        T C P  Tomato, Cucumber, Pumpkin   J  Joker
//   0..9  coin of that value    F  flash bonus    S  stone    H  hole
//   t j   a bomb Tomato, a bomb Joker
void SetBoard(const Rows& rows) {
  // Only cells that have a character in the rows are written, so a case must pass seven rows of
  // seven characters to wipe what the previous case left.
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      Cell& cell = gGameState.Board[r][c];
      // Resetting the whole cell also drops Marked, Bomb, Countdown and FieldVariant from the case
      // before; a stale mark would otherwise show up in Marks().
      cell = Cell{};
      const char ch = rows[r][c];
      switch (ch) {
        case 'T': case 't': cell.Kind = kCellFruit; cell.Value = kFruitTomato; break;
        case 'C': cell.Kind = kCellFruit; cell.Value = kFruitCucumber; break;
        case 'P': cell.Kind = kCellFruit; cell.Value = kFruitPumpkin; break;
        case 'J': case 'j': cell.Kind = kCellFruit; cell.Value = kFruitJoker; break;
        // A bonus shares the coin kind and differs only by its Value, which is why it can join a
        // line yet must be told apart when money is counted.
        case 'F': cell.Kind = kCellCoin; cell.Value = kBonusFlash; break;
        case 'S': cell.Kind = kCellStoneHead; break;
        case 'H': cell.Kind = kCellHole; break;
        // A '.' leaves the default cell, whose Kind is kCellEmpty. An unknown character does the
        // same without any error.
        default:
          if (ch >= '0' && ch <= '9') {
            cell.Kind = kCellCoin;
            cell.Value = ch - '0';
          }
      }
      cell.Bomb = ch == 't' || ch == 'j';
    }
}

// '#' for a marked valid cell, '.' otherwise.
Rows Marks() {
  // Returning rows in the fixture format lets a failed comparison print as a picture of the board.
  // The places below the odd columns are not visited and stay '.'.
  Rows rows(7, std::string(7, '.'));
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (gGameState.Board[r][c].Marked) rows[r][c] = '#';
  });
  return rows;
}

class LinesTest : public test::PlaneTest {
 protected:
  void SetUp() override {
    // Every board in these tests is drawn for this plane: 7 x 7 places less the three below
    // columns 1, 3 and 5.
    test::UsePlane({.w = 7, .h = 7, .square = 1});
    gGameState.MinComboLength = 5;
    // -1 stands for no selection; the animation test sets a selected cell itself.
    gGameState.SelRow = gGameState.SelCol = -1;
    gGameState.UseBombLevel = 100;  // no colour bombs unless a test asks
    // A second brake on colour bombs besides the level: with a BombTime of 1 they already stay
    // inactive, with 0 they act.
    gGameState.BombTime = 5;
  }
  void TearDown() override {
    PlaneTest::TearDown();
  }
};

TEST_F(LinesTest, FindCombosMarksLinesOnTheThreeAxes) {
  struct Case {
    const char* name;
    int32_t minLength;
    Rows board;
    // Expected count of marked cells, not of lines. Two lines of five that share a cell give 5 + 5
    // - 1 = 9.
    int32_t n;
    Rows marks;
  };
  const Case cases[] = {
      {"four Tomatoes and a Joker upright", 5,
       {"T......", "T......", "J......", "T......", "T......", ".......", "......."}, 5,
       {"#......", "#......", "#......", "#......", "#......", ".......", "......."}},
      {"four Tomatoes alone", 5,
       {"T......", "T......", "T......", "T......", ".......", ".......", "......."}, 0,
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {"a coin and a bonus join a Tomato run", 5,
       {"T......", "0......", "T......", "F......", "T......", "C......", "......."}, 5,
       {"#......", "#......", "#......", "#......", "#......", ".......", "......."}},
      {"a Joker continues a run", 3,
       {"T......", "J......", "T......", ".......", ".......", ".......", "......."}, 3,
       {"#......", "#......", "#......", ".......", ".......", ".......", "......."}},
      {"Jokers never start a line", 3,
       {"J......", "J......", "J......", "J......", ".......", ".......", "......."}, 0,
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {"a coin of value 0 does not start, others do", 3,
       {"0.1....", "0.1....", "0.1....", ".......", ".......", ".......", "......."}, 3,
       {"..#....", "..#....", "..#....", ".......", ".......", ".......", "......."}},
      {"a stone, a hole and another colour end a run", 3,
       {"TT.TT..", "TS.TH..", ".T.C...", ".......", "...T...", ".......", "......."}, 0,
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      // From (1, 0) down-right: (1, 1), then the odd column steps a row down.
      {"the up-left / down-right axis", 5,
       {".......", "TT.....", "..TT...", "....T..", ".......", ".......", "......."}, 5,
       {".......", "##.....", "..##...", "....#..", ".......", ".......", "......."}},
      {"the down-left / up-right axis", 5,
       {"...TT..", ".TT....", "T......", ".......", ".......", ".......", "......."}, 5,
       {"...##..", ".##....", "#......", ".......", ".......", ".......", "......."}},
      {"two lines sharing a cell", 5,
       {"..C....", "CCC....", "..CC...", "..C.C..", "..C....", ".......", "......."}, 9,
       {"..#....", "###....", "..##...", "..#.#..", "..#....", ".......", "......."}},
      // The Tomato at (2, 0) is already marked by the upright line when the scan reaches it,
      // and Jokers cannot start: the diagonal is found only because marked cells start too.
      {"a Tomato and four Jokers crossing an earlier line", 5,
       {"T......", "T......", "TJ.....", "T.JJ...", "T...J..", ".......", "......."}, 9,
       {"#......", "#......", "##.....", "#.##...", "#...#..", ".......", "......."}},
  };
  for (const Case& k : cases) {
    // Set for each case because the table mixes lengths 3 and 5, and the value stays in the global
    // state after a case ends.
    gGameState.MinComboLength = k.minLength;
    SetBoard(k.board);
    // The argument 0 asks for marks and the count without animations or voice, so no host is
    // needed here.
    EXPECT_EQ(FindCombos(0), k.n) << k.name;
    EXPECT_EQ(Marks(), k.marks) << k.name;
  }
}

// The result is not a cell count: a column of five entered at its middle marks the four others and
// returns 1. The caller has to deal with the start cell itself.
TEST_F(LinesTest, MarkLinesThroughLeavesTheStartUnmarked) {
  SetBoard({"C......", "C......", "C......", "C......", "C......", ".......", "......."});
  EXPECT_EQ(MarkLinesThrough(2, 0), 1);
  EXPECT_EQ(Marks(), (Rows{"#......", "#......", ".......", "#......", "#......", ".......",
                           "......."}));
  EXPECT_EQ(MarkLinesThrough(2, 1), 0);   // empty
  EXPECT_EQ(MarkLinesThrough(-1, 0), 0);  // outside
}

TEST_F(LinesTest, ColourBombsMarkEveryFruitOfTheirColourOnlyWithALine) {
  struct Case {
    const char* name;
    int32_t level, bombTime;
    Rows board;
    int32_t n;
    Rows marks;
  };
  // The upright Cucumber line in column 6 touches neither bomb. The bomb Joker at (2, 2) and the
  // bomb Tomato at (6, 2) lie elsewhere, so the cases show that a bomb need not be part of the
  // line to act.
  const Rows lineAndJokers = {"......C", "......C", "J.j...C", "......C", "...J..C", ".......",
                              "T.t...."};
  const Case cases[] = {
      {"bomb Jokers take every Joker, bomb Tomatoes every Tomato", 3, 0, lineAndJokers, 5,
       {"......#", "......#", "#.#...#", "......#", "...#..#", ".......", "#.#...."}},
      {"below the bomb level", 2, 0, lineAndJokers, 5,
       {"......#", "......#", "......#", "......#", "......#", ".......", "......."}},
      {"bombs still counting down", 3, 1, lineAndJokers, 5,
       {"......#", "......#", "......#", "......#", "......#", ".......", "......."}},
      // Without a line the marks are left but nothing counts.
      {"no line", 3, 0,
       {"......C", "......C", "J.j...C", "......C", ".......", ".......", "......."}, 0,
       {".......", ".......", "#.#....", ".......", ".......", ".......", "......."}},
  };
  // The level limit is inclusive: with UseBombLevel 3, level 3 lets bombs act and level 2 does
  // not. In the first case ten cells end up marked but the count is 5, as fruits taken by bombs
  // are not included in it.
  for (const Case& k : cases) {
    gGameState.UseBombLevel = 3;
    gGameState.LevelIndex = k.level;
    gGameState.BombTime = k.bombTime;
    SetBoard(k.board);
    EXPECT_EQ(FindCombos(0), k.n) << k.name;
    EXPECT_EQ(Marks(), k.marks) << k.name;
    // The flags must be back at 0 after each call, even when no line was found, so one search
    // cannot pass its bomb colours on to the next.
    for (int32_t flag : gGameState.ColourBombFlags) EXPECT_EQ(flag, 0) << k.name;
  }
}

TEST_F(LinesTest, FindCombosAnimatesOnlyWhenAsked) {
  FakeHost host;
  // A reference into the host, so clearing it below empties the host's own record.
  std::vector<std::string>& animations = host.animations;
  SetBoard({"3......", "P......", "P......", "P......", "P......", ".......", "......."});
  gGameState.SelRow = 2;
  gGameState.SelCol = 0;

  EXPECT_EQ(FindCombos(0), 5);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(animations.empty());

  // The board still carries the marks of the silent call, and the count is 5 again: searching
  // twice does not change the result.
  EXPECT_EQ(FindCombos(1), 5);
  // Fruits only (not the coin); the selected one plays its own animation.
  EXPECT_EQ(animations, (std::vector<std::string>{"1,0:30", "2,0:33", "3,0:30", "4,0:30"}));
  // The combo voice of the first marked fruit: Pumpkin's line voice.
  ASSERT_EQ(host.sounds.size(), 1u);
  // The first marked cell is the coin at (0, 0), which has no voice, so the first fruit after it
  // decides. Offset 2 within a fruit's group of slots is its line voice; the move voice tested
  // below uses offset 1.
  EXPECT_EQ(host.sounds[0].slot, 100 + 10 * kFruitPumpkin + 2);

  animations.clear();
  host.sounds.clear();
  // Three Pumpkins are below the length of 5, so asking for animation must still produce neither
  // animation nor sound.
  SetBoard({"PPP....", ".......", ".......", ".......", ".......", ".......", "......."});
  EXPECT_EQ(FindCombos(1), 0);
  EXPECT_TRUE(animations.empty());
  EXPECT_TRUE(host.sounds.empty());
}

// The move voice plays only for a move that makes no line, and the trial leaves the Board as it
// was, marks included.
TEST_F(LinesTest, MoveVoiceOnlyForAMoveWithoutALine) {
  FakeHost host;
  SetBoard({"P......", "P......", "P......", "P......", ".......", ".......", "P......"});
  Cell before[kGridSize][kGridSize];
  // A byte copy of the whole grid catches a change in any field, including cells outside the
  // plane. PlayMoveVoice has to try the move on the real Board and then undo it completely.
  std::memcpy(before, gGameState.Board, sizeof before);
  const int32_t voice = 100 + 10 * kFruitPumpkin + 1;

  // Rows 0 to 3 hold Pumpkins, so landing on row 4 makes five in a column.
  PlayMoveVoice(6, 0, 4, 0);  // completes the column: the line voice will speak instead
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_EQ(std::memcmp(before, gGameState.Board, sizeof before), 0);

  // Landing on row 5 leaves row 4 empty, so the run stays at four and the move voice is heard.
  PlayMoveVoice(6, 0, 5, 0);  // one short of the line
  ASSERT_EQ(host.sounds.size(), 1u);
  EXPECT_EQ(host.sounds[0].slot, voice);
  EXPECT_EQ(std::memcmp(before, gGameState.Board, sizeof before), 0);

  host.sounds.clear();
  host.playingSlots.insert(100);  // another fruit is speaking
  PlayMoveVoice(6, 0, 5, 0);
  PlayMoveVoice(6, 0, -1, 0);  // not a cell
  EXPECT_TRUE(host.sounds.empty());
}

TEST_F(LinesTest, MoveCombosToRemovalMovesWholeCellsAndEmptiesTheRest) {
  SetBoard({"T......", "T......", "T......", "T......", "T......", "C......", "......."});
  // Values that differ from the defaults show which fields travel with the piece and which stay
  // behind.
  gGameState.Board[1][0].Countdown = 7;
  gGameState.Board[1][0].AnimId = 30;
  gGameState.Board[1][0].FieldVariant = 2;
  gGameState.RemovalGrid[6][6].Kind = kCellFruit;  // left over from an earlier removal
  gGameState.RemovalGrid[6][6].Marked = 1;
  ASSERT_EQ(FindCombos(0), 5);
  // Taken after FindCombos so that it includes the mark; the copy in RemovalGrid must match it
  // byte for byte, Marked included.
  Cell moved = gGameState.Board[1][0];

  MoveCombosToRemoval();
  EXPECT_EQ(std::memcmp(&gGameState.RemovalGrid[1][0], &moved, sizeof moved), 0);
  EXPECT_EQ(gGameState.RemovalGrid[6][6].Kind, kCellEmpty);
  EXPECT_EQ(gGameState.RemovalGrid[6][6].Marked, 0);
  EXPECT_EQ(gGameState.RemovalGrid[5][0].Kind, kCellEmpty);  // unmarked: stays on the board
  EXPECT_EQ(gGameState.Board[5][0].Value, kFruitCucumber);
  // Apart from the field variant the emptied cell must equal a default one, so the countdown of 7,
  // the animation 30 and the mark may not linger.
  Cell emptied{};
  emptied.FieldVariant = 2;  // the field under the cell stays
  EXPECT_EQ(std::memcmp(&gGameState.Board[1][0], &emptied, sizeof emptied), 0);
  for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(gGameState.Board[r][0].Kind, kCellEmpty) << r;
}

TEST_F(LinesTest, ClearPlacedFlagsClearsEveryValidCell) {
  ForEachValidCell([](int32_t r, int32_t c) { gGameState.Board[r][c].Placed = 1; });
  ClearPlacedFlags();
  ForEachValidCell([](int32_t r, int32_t c) { EXPECT_EQ(gGameState.Board[r][c].Placed, 0); });
}

// Scoring: a removal of `fruits` fruits and the given coins, the first `statics` and `bombs`
// of them static / bombs.
struct Removal {
  int32_t fruits = 5;
  std::vector<int32_t> coins;
  int32_t statics = 0, bombs = 0;
};

Cell PieceCell(int32_t kind, int32_t value) {
  Cell cell{};
  cell.Kind = kind;
  cell.Value = value;
  return cell;
}

// Writes RemovalGrid directly, without a board or a search. The pieces fill valid cells in
// visiting order and need not form a line on any axis, because scoring goes by their number. Cells
// past the last piece are left as they are, which relies on the grid being empty beforehand.
void SetRemoval(const Removal& removal) {
  std::vector<Cell> cells;
  for (int32_t i = 0; i < removal.fruits; ++i)
    cells.push_back(PieceCell(kCellFruit, kFruitTomato));
  for (int32_t v : removal.coins) cells.push_back(PieceCell(kCellCoin, v));
  for (int32_t i = 0; i < removal.statics; ++i) cells[i].Static = 1;
  // Bombs are counted from the back and statics from the front. With five fruits, two statics and
  // one bomb they fall on pieces 0, 1 and 4, so no piece is both. Neither number may exceed the
  // number of pieces, as the index is not checked.
  for (int32_t i = 0; i < removal.bombs; ++i) cells[cells.size() - 1 - i].Bomb = 1;
  size_t next = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (next >= cells.size()) return;
    gGameState.RemovalGrid[r][c] = cells[next++];
    // Pieces that MoveCombosToRemoval puts here keep their mark, so the fixture sets it too.
    gGameState.RemovalGrid[r][c].Marked = 1;
  });
}

class ScoringTest : public LinesTest {
 protected:
  // The table-driven tests call this again before each case, so it must restore every value a case
  // can change and empty the host's records too.
  void SetUp() override {
    LinesTest::SetUp();
    GameState& g = gGameState;
    // The gaps are deliberate test points: a zero entry falls back to the last positive one before
    // it, and counts past the end use the last entry.
    const int32_t table[10] = {10, 20, 0, 40, 0, 0, 0, 0, 0, 90};
    for (int32_t i = 0; i < 10; ++i) g.ScoreTable[i] = table[i];
    // The multipliers are distinct primes, so a popup number shows by its factors which of them
    // were applied.
    g.ScoreMult = 2;
    g.StaticScoreMult = 3;
    g.BombScoreMult = 5;
    g.ArcadeScoreMult = 7;
    g.ArcadeTimePerScore = 0.5f;
    g.ArcadeTimeMax = 1000.0f;
    g.ArcadeTime = 100.0f;
    g.Score = g.ShownScore = 1000;
    g.Money = 3;
    g.GoalParam = -1;
    // With this goal the line and fruit counters stay at 0, which keeps goals out of the scoring
    // cases.
    g.GoalType = kGoalCoins;
    host.soundX = 512;
    host.soundY = 384;
    host.calls.clear();
    host.sounds.clear();
    host.objects.clear();
  }
  FakeHost host;
};

// Score and popup are computed separately. Without coins the score gains 10 x (extra pieces + 1),
// so seven fruits give 10 x 3 = 30. The popup starts from ScoreTable at the number of extra
// pieces: two extra hit the 0 at index 2 and fall back to 20, and 20 x 2 = 40. Two statics and a
// bomb make it 20 x 3 x 3 x 5 = 900 while the score still gains only 10.
TEST_F(ScoringTest, ScoreMoneyTimeAndPopupOfARemoval) {
  struct Case {
    const char* name;
    Removal removal;
    // chainBefore is the chain length before this removal. A line raises it by one, and from the
    // second line on the popup shows it as a suffix, such as "*2".
    int32_t chainBefore, mode;
    // A coin is worth its value plus one in money, so coins 0 and 3 give 1 + 4 = 5. They pay even
    // when the removal is too short to score.
    int32_t score, money;  // gained
    // The resulting ArcadeTime, not the gain. In mode 0 the plain line adds 10 x 0.5 to the
    // starting 100, giving 105. With five statics the score gain is the same 10, yet the time runs
    // into the cap of 1000, so the time follows more than the score.
    float time;
    const char* popup;
  };
  const Case cases[] = {
      {"five fruits", {5, {}, 0, 0}, 0, 1, 10, 0, 100.0f, "+20"},
      {"coins 0 and 3 among five", {3, {0, 3}, 0, 0}, 0, 1, 500, 5, 100.0f, "+20"},
      {"a bonus is no coin", {4, {kBonusStar}, 0, 0}, 0, 1, 10, 0, 100.0f, "+20"},
      {"one short of a line", {4, {}, 0, 0}, 0, 1, 0, 0, 100.0f, ""},
      {"too short, its coins still count", {2, {1}, 0, 0}, 0, 1, 0, 2, 100.0f, ""},
      {"two extra: last positive entry", {7, {}, 0, 0}, 0, 1, 30, 0, 100.0f, "+40"},
      {"twelve extra: Score10", {17, {}, 0, 0}, 0, 1, 130, 0, 100.0f, "+180"},
      {"statics and bombs multiply", {5, {}, 2, 1}, 0, 1, 10, 0, 100.0f, "+900"},
      {"second of a chain", {5, {}, 0, 0}, 1, 1, 10, 0, 100.0f, "+20*2"},
      {"timed game", {5, {}, 0, 0}, 0, 0, 10, 0, 105.0f, "+140"},
      {"timed game: time capped", {5, {}, 5, 0}, 4, 0, 10, 0, 1000.0f, "+34020*5"},
  };
  for (const Case& k : cases) {
    SetUp();
    SetRemoval(k.removal);
    gGameState.ComboChain = k.chainBefore;
    gGameState.GameMode = k.mode;
    ScoreRemovedPieces();
    // An empty popup stands for a removal that is too short. Such a removal plays no sound and
    // leaves the chain as it was, neither raised nor reset.
    const bool line = k.popup[0] != '\0';
    EXPECT_EQ(gGameState.Score, 1000 + k.score) << k.name;
    EXPECT_EQ(gGameState.ShownScore, gGameState.Score) << k.name;
    EXPECT_EQ(gGameState.Money, 3 + k.money) << k.name;
    // Exact comparison works because 0.5 and the expected times are exactly representable as
    // floats.
    EXPECT_EQ(gGameState.ArcadeTime, k.time) << k.name;
    EXPECT_STREQ(gGameState.PopupText, k.popup) << k.name;
    EXPECT_EQ(gGameState.ComboChain, k.chainBefore + (line ? 1 : 0)) << k.name;
    const std::vector<test::PlayedSound> addScore = {{1, 512, 384, 0, 0, 0}};
    EXPECT_EQ(host.sounds, line ? addScore : std::vector<test::PlayedSound>{}) << k.name;
    // The grid must be emptied even after a removal that was too short, or its pieces would be
    // counted again with the next one.
    ForEachValidCell([&](int32_t r, int32_t c) {
      EXPECT_EQ(gGameState.RemovalGrid[r][c].Kind, kCellEmpty) << k.name;
    });
  }
}

TEST_F(ScoringTest, BaseIsOneWhenNoEntryIsPositive) {
  // With nothing positive to fall back to, the popup is 1 x ScoreMult = 2. The score does not use
  // the table: six pieces still give 10 x 2 = 20.
  for (int32_t& entry : gGameState.ScoreTable) entry = 0;
  SetRemoval({6, {}, 0, 0});
  ScoreRemovedPieces();
  EXPECT_STREQ(gGameState.PopupText, "+2");
  EXPECT_EQ(gGameState.Score, 1020);
}

TEST_F(ScoringTest, HugeMultipliersSaturateInsteadOfWrapping) {
  gGameState.StaticScoreMult = 1000;
  gGameState.GameMode = kGameTimed;
  // Ten statics multiply by 1000 ten times, far beyond 64 bits, so the popup must stop at the
  // largest signed 64-bit value. The score sees only ten pieces, 10 x (5 + 1) = 60.
  SetRemoval({10, {}, 10, 0});
  ScoreRemovedPieces();
  EXPECT_STREQ(gGameState.PopupText, "+9223372036854775807");
  EXPECT_EQ(gGameState.ArcadeTime, 1000.0f);
  EXPECT_EQ(gGameState.Score, 1000 + 60);

  // Adding 1000 would pass the 32-bit maximum of 2147483647, so both the real and the shown score
  // must stop there.
  gGameState.Score = 2147483600;
  AddScore(1000);
  EXPECT_EQ(gGameState.Score, 2147483647);
  EXPECT_EQ(gGameState.ShownScore, 2147483647);
}

TEST_F(ScoringTest, HidesTheRemovedPiecesThenEveryCellsObjects) {
  SetRemoval({5, {}, 0, 0});
  ScoreRemovedPieces();
  const std::vector<std::string> first = {"HideObject(392)", "HideObject(588)",
                                          "HideObject(393)", "HideObject(589)"};
  // Must be an ASSERT: the next line reads four entries from the start of the list and would run
  // past its end if there were fewer.
  ASSERT_GE(host.calls.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.begin() + 4), first);
  // 5 removed pieces, then all 46 valid cells, two objects each.
  EXPECT_EQ(host.CountCalls("HideObject"), 2u * (5 + 46));
  // Object numbers advance by 14 per row and 1 per column from a base of 392 or 588; this is the
  // second object of cell (5, 6).
  EXPECT_EQ(host.objects.count(588 + 14 * 5 + 6), 1u);
  EXPECT_EQ(host.objects.count(588 + 14 * 6 + 1), 0u);  // not a valid cell
}

TEST_F(ScoringTest, GoalCounters) {
  struct Case {
    // A goalParam of -1 accepts any fruit. For a line goal one matching fruit in the removal is
    // enough, so Cucumber counts although Tomatoes are the majority; a fruit goal counts just the
    // matching pieces.
    int32_t goalType, goalParam;
    int32_t combos, pieces;
  };
  // Five fruits: three Tomatoes and two Cucumbers.
  const Case cases[] = {
      {kGoalLines, -1, 1, 0}, {kGoalLines, kFruitCucumber, 1, 0}, {kGoalLines, kFruitPumpkin, 0, 0},
      {kGoalFruits, -1, 0, 5}, {kGoalFruits, kFruitCucumber, 0, 2}, {kGoalCoins, -1, 0, 0},
  };
  for (const Case& k : cases) {
    SetUp();
    SetRemoval({5, {}, 0, 0});
    // Relies on SetRemoval having placed the five fruits at (0, 0) to (0, 4); the last two become
    // Cucumbers.
    gGameState.RemovalGrid[0][3].Value = gGameState.RemovalGrid[0][4].Value = kFruitCucumber;
    gGameState.GoalType = k.goalType;
    gGameState.GoalParam = k.goalParam;
    ScoreRemovedPieces();
    EXPECT_EQ(gGameState.GoalComboCount, k.combos) << k.goalType << "," << k.goalParam;
    EXPECT_EQ(gGameState.GoalPieceCount, k.pieces) << k.goalType << "," << k.goalParam;
  }
}

// Runs search, move and scoring in sequence. The goal counts removals rather than lines, so two
// lines taken in one removal advance it by 1.
TEST_F(ScoringTest, TwoCrossingLinesCountOnceForTheGoal) {
  gGameState.GoalType = kGoalLines;
  SetBoard({"..C....", "CCC....", "..CC...", "..C.C..", "..C....", ".......", "......."});
  ASSERT_EQ(FindCombos(0), 9);
  MoveCombosToRemoval();
  ScoreRemovedPieces();
  EXPECT_EQ(gGameState.GoalComboCount, 1);
  EXPECT_EQ(gGameState.Score, 1000 + 50);  // 9 pieces: 10 x (4 + 1)
}

TEST_F(ScoringTest, StartRemovalBeginsAPendingUnscoredRemoval) {
  SetBoard({"T......", "T......", "T......", "T......", "T......", ".......", "......."});
  // The turn state and hero action start at values other than the expected ones, so the checks
  // below prove that they were changed.
  gGameState.TurnState = kTurnWalk;
  gGameState.HeroAction = kHeroIdle;
  ASSERT_EQ(FindCombos(1), 5);
  StartRemoval();
  EXPECT_EQ(gGameState.HeroAction, kHeroLine);  // the hero reacts to the line
  EXPECT_EQ(gGameState.TurnState, kTurnIdle);
  EXPECT_EQ(gGameState.RemovalPending, 1);
  EXPECT_EQ(gGameState.RemovalScored, 0);
  EXPECT_EQ(gGameState.RemovalGrid[4][0].Kind, kCellFruit);
  EXPECT_EQ(gGameState.Board[4][0].Kind, kCellEmpty);
  EXPECT_EQ(gGameState.Score, 1000);  // scored later, in the bonus phase
}

// RemovalGrid holds one removal at a time. StartRemoval therefore has to score a pending, unscored
// one before the new pieces replace it, or its points would be lost.
TEST_F(ScoringTest, ALineDuringAPendingBonusPhaseScoresEachRemovalOnce) {
  SetRemoval({6, {}, 0, 0});  // the previous removal, not scored yet
  gGameState.RemovalPending = 1;
  gGameState.RemovalScored = 0;
  SetBoard({"......C", "......C", "......C", "......C", "......C", ".......", "......."});
  ASSERT_EQ(FindCombos(0), 5);
  StartRemoval();
  // Six pieces give 10 x (1 + 1) = 20. The new line adds nothing yet.
  EXPECT_EQ(gGameState.Score, 1020);   // the previous removal, once
  EXPECT_EQ(gGameState.RemovalScored, 0);
  EXPECT_EQ(gGameState.RemovalGrid[0][6].Kind, kCellFruit);  // the new one waits for its pass
  // The previous removal had a piece at (0, 0), so a cleared mark here shows that its pieces do
  // not mix with the new ones.
  EXPECT_EQ(gGameState.RemovalGrid[0][0].Marked, 0);

  // Already scored: the previous removal is not scored again.
  gGameState.RemovalScored = 1;
  SetBoard({"......C", "......C", "......C", "......C", "......C", ".......", "......."});
  ASSERT_EQ(FindCombos(0), 5);
  StartRemoval();
  EXPECT_EQ(gGameState.Score, 1020);
}

}  // namespace
}  // namespace tc
