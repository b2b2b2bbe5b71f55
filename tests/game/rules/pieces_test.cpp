/*
 * Checks how preview pieces are drawn, how pieces land on the board and how a turn ends. Tests
 * fill the global game record, call one rule function, then compare the record, the fake host's
 * notes and, where order matters, the exact sequence of random draws. Those draws are caught by
 * link-time wrappers that append to whichever vectors two global pointers name, so recording is on
 * only while a helper runs its function. Because the state is global, the fixture builds a small
 * plane with a fixed seed before a test and clears the pointers, the forced answer and the flags
 * after it.
 */
#include "game/rules/pieces.h"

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
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/lines.h"
#include "plane_fixture.h"

// Every draw of the game's generator made by the rules is recorded here: the link wraps
// tc::RandomInt and tc::RandomFloat (see this folder's CMakeLists.txt).
namespace {
// Null means that nothing is recorded. While set, both pointers name vectors owned by the caller,
// so they must be cleared before those vectors die.
std::vector<std::string>* gDraws = nullptr;
std::vector<int32_t>* gIntResults = nullptr;
int32_t gForcedInt = -1;  // >= 0: RandomInt answers min(this, n - 1) without a step
}  // namespace

extern "C" int32_t __real__ZN2tc9RandomIntEi(int32_t n);
extern "C" float __real__ZN2tc11RandomFloatEf(float max);
// The linker sends calls of tc::RandomInt here and keeps the real function reachable under the
// __real_ name. The names contain the mangled signature, so a changed parameter type needs new
// names here, and extern "C" keeps them from being mangled a second time.
extern "C" int32_t __wrap__ZN2tc9RandomIntEi(int32_t n) {
  // The bound is part of the entry, so a list such as I5, I7 shows both the order of the draws and
  // the range each was taken from.
  if (gDraws != nullptr) gDraws->push_back("I" + std::to_string(n));
  int32_t v = 0;
  // With a forced 7 and n = 5 the answer is 4, and with n = 0 it is 0, so a forced value stays
  // inside the range asked for.
  if (gForcedInt >= 0)
    v = gForcedInt < n ? gForcedInt : (n > 0 ? n - 1 : 0);
  else
    v = __real__ZN2tc9RandomIntEi(n);
  if (gIntResults != nullptr) gIntResults->push_back(v);
  return v;
}
// Float draws are noted as a bare F, without their maximum, and their results are not kept:
// gIntResults holds integer results only, so its indices match the draw list only when no float
// was drawn.
extern "C" float __wrap__ZN2tc11RandomFloatEf(float max) {
  if (gDraws != nullptr) gDraws->push_back("F");
  return __real__ZN2tc11RandomFloatEf(max);
}

namespace tc {
namespace {

using test::FakeHost;
using Rows = std::vector<std::string>;
using Draws = std::vector<std::string>;

constexpr float kAlways = 2.0f;  // RandomFloat(1.0) is at most 1: every draw succeeds
constexpr int32_t kRows = 5, kCols = 5;  // square plane; odd columns have no row 4

// Board fixtures:  .  empty   T C P  fruits 1..3   J  Joker   X  fixed Tomato
//   b  Tomato bomb, Countdown 0    B  Tomato bomb, Countdown 2    0..9 coin   *  Star
//   S  stone head   #  a cell outside the plane (ignored)
void SetBoard(const Rows& rows) {
  // The whole board is cleared first, beyond the given rows too, so a fixture may be shorter or
  // narrower than the plane and nothing is left from the case before.
  for (auto& row : gGameState.Board)
    for (Cell& cell : row) cell = Cell{};
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      Cell& cell = gGameState.Board[r][c];
      const char ch = rows[r][c];
      switch (ch) {
        // These four are the same Tomato here; what sets them apart is the flags written after the
        // switch.
        case 'T': case 'X': case 'b': case 'B':
          cell.Kind = kCellFruit;
          cell.Value = kFruitTomato;
          break;
        case 'C': cell.Kind = kCellFruit; cell.Value = kFruitCucumber; break;
        case 'P': cell.Kind = kCellFruit; cell.Value = kFruitPumpkin; break;
        case 'J': cell.Kind = kCellFruit; cell.Value = kFruitJoker; break;
        case '*': cell.Kind = kCellCoin; cell.Value = kBonusStar; break;
        case 'S': cell.Kind = kCellStoneHead; break;
        // A dot and a # both end here and change nothing, so the cell stays as cleared. The # only
        // keeps the drawing of the plane readable.
        default:
          if (ch >= '0' && ch <= '9') {
            cell.Kind = kCellCoin;
            cell.Value = ch - '0';
          }
      }
      // The flags are written for each character, so a plain fruit gets zeros. A lower-case b has
      // Countdown 0 and thus counts as expired at the end of a turn, while B still has 2 moves.
      cell.Static = ch == 'X';
      cell.Bomb = ch == 'b' || ch == 'B';
      cell.Countdown = ch == 'B' ? 2 : 0;
    }
}

// Looks at valid cells only, so a piece wrongly written outside the plane would be missing from
// the count. The comparison yields 0 or 1, which is what gets added.
int32_t CountKind(int32_t kind) {
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) { n += gGameState.Board[r][c].Kind == kind; });
  return n;
}

Cell Fruit(int32_t value) {
  Cell cell{};
  cell.Kind = kCellFruit;
  cell.Value = value;
  return cell;
}

// Compares every byte, animation and flag members included, so a copy that forgets one member
// fails. Cells to be compared should start from Cell{} and not from uninitialised memory.
bool SameCells(const Cell& a, const Cell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class PiecesTest : public test::PlaneTest {
 protected:
  // Replaces the base SetUp instead of calling it, as UsePlane already resets the record. The 5 by
  // 5 plane has 5 + 4 + 5 + 4 + 5 = 23 valid cells. StepsToLowCoin of -1 switches the loss of coin
  // value off, and chances not set here keep their initial values.
  void SetUp() override {
    test::UsePlane({.w = kCols, .h = kRows, .square = 1});
    GameState& g = gGameState;
    g.GameMode = kGameNotChosen;
    g.TurnState = kTurnIdle;
    g.NumColors = 3;
    g.NumAdds = 3;
    g.GoalType = kGoalLines;
    g.BombTime = 5;
    g.NewCoinValue = 6;
    g.StepsToLowCoin = -1;
    g.Lives = 2;
    g.ArcadeTime0 = 100.0f;
    g.ArcadeTimeMax = 200.0f;
    g.SelRow = g.SelCol = -1;
    // The difficulty lives in the score file and not in the game record, so resetting the record
    // does not touch it. It would otherwise shift the number of colours in the next test.
    gScoreFile.settings[kSettingDifficulty] = 0;
    SeedRandom(4321);
  }
  // Tests set gForcedInt, the difficulty and the gPieces flags without putting them back, so this
  // is the one place that undoes them. The base TearDown then resets the record.
  void TearDown() override {
    gDraws = nullptr;
    gIntResults = nullptr;
    gForcedInt = -1;
    gScoreFile.settings[kSettingDifficulty] = 0;
    gPieces.moveMade = gPieces.goalTextSteady = 0;
    PlaneTest::TearDown();
  }
  // Records the draws of fn.
  template <class Fn>
  Draws Recording(Fn&& fn, std::vector<int32_t>* results = nullptr) {
    // The vector is local and is handed out only after the pointer to it is cleared. A failed
    // ASSERT inside fn leaves only the lambda, so the clearing below still runs.
    Draws draws;
    gDraws = &draws;
    gIntResults = results;
    fn();
    gDraws = nullptr;
    gIntResults = nullptr;
    return draws;
  }
  FakeHost host_;
};

// --- GenerateNextPieces ---------------------------------------------------------------------

struct DrawCase {
  const char* name;
  // Chances in the order in which the draws test them. At 0 the draw is still made and recorded,
  // it just fails.
  float wild, stat, bomb, coins;
  int32_t goal, bombTime, piecesToBomb;
  Draws draws;  // of the one preview piece
  int32_t kind, value /* -1: a colour 1..3 */, isStatic, isBomb, countdown;
};

// The first draw picks the colour, then come the chances for Joker, fixed fruit and bomb, and on
// money levels the coin. A success ends the series: a Joker stops after I3, F even though the
// later chances are certain too. A bomb refused for lack of fruits still keeps its Countdown of 5.
// In the last case the coin chance fails, so I1 picks the one preview slot that is turned into a
// coin.
TEST_F(PiecesTest, EachChanceIsADrawTakenOnlyAfterTheEarlierOnesFailed) {
  const Draws plain = {"I3", "F", "F", "F"};
  const DrawCase cases[] = {
      {"Fruit", 0, 0, 0, 0, kGoalLines, 5, 0, plain, kCellFruit, -1, 0, 0, 0},
      {"Joker", kAlways, kAlways, kAlways, 0, kGoalLines, 5, 0, {"I3", "F"}, kCellFruit, 0, 0, 0,
       0},
      {"Fixed", 0, kAlways, kAlways, 0, kGoalLines, 5, 0, {"I3", "F", "F"}, kCellFruit, -1, 1, 0,
       0},
      {"Bomb", 0, 0, kAlways, kAlways, kGoalLines, 5, 0, plain, kCellFruit, -1, 0, 1, 5},
      {"ColourBombIsAJoker", 0, 0, kAlways, 0, kGoalLines, 0, 0, plain, kCellFruit, 0, 0, 1, 0},
      {"BombWithoutFruitsOfItsColour", 0, 0, kAlways, 0, kGoalLines, 5, 1, plain, kCellFruit, -1,
       0, 0, 5},
      {"NoCoinOutsideMoneyLevels", 0, 0, 0, kAlways, kGoalCoins, 5, 0, plain, kCellFruit, -1, 0,
       0, 0},
      {"Coin", 0, 0, 0, kAlways, kGoalMoney, 5, 0, {"I3", "F", "F", "F", "F", "I16"}, kCellCoin, 6,
       0, 0, 0},
      {"CoinForcedWhenFewOnTheBoard", 0, 0, 0, 0, kGoalMoney, 5, 0,
       {"I3", "F", "F", "F", "F", "I1", "I16"}, kCellCoin, 6, 0, 0, 0},
  };
  for (const DrawCase& t : cases) {
    SCOPED_TRACE(t.name);
    GameState& g = gGameState;
    g.NumAdds = 1;
    g.WildProb = t.wild, g.StaticProb = t.stat, g.BombProb = t.bomb, g.CoinsProb = t.coins;
    g.GoalType = t.goal, g.BombTime = t.bombTime, g.NumPiecesToBomb = t.piecesToBomb;
    // The nines are junk that no case expects, so a flag that is not rewritten shows up. The copy
    // taken below is also what must arrive in PreviousNextPieces, which fails if the slot is
    // overwritten before it is moved.
    g.NextPieces[0] = Fruit(kFruitCarrot);
    g.NextPieces[0].Static = g.NextPieces[0].Bomb = g.NextPieces[0].Countdown = 9;
    const Cell before = g.NextPieces[0];
    EXPECT_EQ(Recording([] { GenerateNextPieces(); }), t.draws);
    const Cell& p = g.NextPieces[0];
    EXPECT_TRUE(SameCells(g.PreviousNextPieces[0], before));
    EXPECT_EQ(p.Kind, t.kind);
    if (t.value < 0) {
      EXPECT_GE(p.Value, 1);
      EXPECT_LE(p.Value, 3);
    } else {
      EXPECT_EQ(p.Value, t.value);
    }
    EXPECT_EQ(p.Static, t.isStatic);
    EXPECT_EQ(p.Bomb, t.isBomb);
    EXPECT_EQ(p.Countdown, t.countdown);
  }
}

// For each slot the list holds the new piece, its predecessor, then the new piece again because it
// is a Joker. With NumAdds at 2 the slots from 2 up must not appear.
TEST_F(PiecesTest, PreviewPiecesAndTheirPredecessorsStartTheAppearAnimation) {
  gGameState.NumAdds = 2;
  gGameState.WildProb = kAlways;  // a Joker starts it once more
  GenerateNextPieces();
  EXPECT_EQ(host_.animations, (std::vector<std::string>{"next0:2", "prev0:2", "next0:2", "next1:2",
                                                   "prev1:2", "next1:2"}));
}

struct ColourCase {
  int32_t numColors;
  uint32_t difficulty;
  int32_t highest;
};

// The highest colour is the number of colours plus the difficulty, capped at 7: 4 + 1 gives 5, 7 +
// 2 stays 7, and a setting of 9 is taken as 2, so 5 becomes 7.
TEST_F(PiecesTest, ColoursGrowWithTheDifficultyUpToSeven) {
  const ColourCase cases[] = {{5, 0, 5}, {5, 2, 7}, {4, 1, 5}, {7, 0, 7}, {7, 2, 7},
                              {5, 9, 7} /* a setting out of range counts as 2 */};
  for (const ColourCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.numColors << " colours, difficulty " << t.difficulty);
    gGameState.NumColors = t.numColors;
    gGameState.NumAdds = kPreviewPieces;
    gScoreFile.settings[kSettingDifficulty] = t.difficulty;
    int32_t low = 99, high = -1;
    // With 200 full previews and at most 7 colours, missing the lowest or highest one is
    // practically impossible, and the fixed seed makes the outcome repeatable. A lowest value of 1
    // also shows that no Joker, value 0, slipped in.
    for (int i = 0; i < 200; ++i) {
      GenerateNextPieces();
      for (const Cell& p : gGameState.NextPieces) {
        low = std::min(low, p.Value);
        high = std::max(high, p.Value);
      }
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, t.highest);
  }
}

// NumAdds may exceed the preview's 8 slots. The two marker values must survive, so the surplus
// pieces are not written over other members of the record.
TEST_F(PiecesTest, MoreAddsThanThePreviewHoldsStayInsideIt) {
  GameState& g = gGameState;
  g.NumAdds = 10;
  g.GoalType = kGoalMoney;  // the forced coin picks a preview slot too
  g.PreviewFlyIn = 77;
  g.ColourBombFlags[0] = 55;
  const Draws draws = Recording([] { GenerateNextPieces(); });
  EXPECT_EQ(std::count(draws.begin(), draws.end(), "I3"), kPreviewPieces);
  // A forced coin ends the list with two draws, the slot and then one for the coin itself. The
  // slot is therefore next to last, and its bound must be 8 and not 10.
  EXPECT_EQ(draws[draws.size() - 2], "I8");
  EXPECT_EQ(g.PreviewFlyIn, 77);
  EXPECT_EQ(g.ColourBombFlags[0], 55);
  EXPECT_EQ(PreviewCount(), kPreviewPieces);
}

// The threshold is 3 fruits of the colour. TTX offers two movable ones and gives no bomb; TTB
// offers two plus the bomb, which makes three and is enough.
TEST_F(PiecesTest, ABombNeedsEnoughMovableFruitsOfItsColour) {
  struct Case {
    Rows board;
    int32_t bomb;
  } cases[] = {
      {{"TTX", "CCC"}, 0},  // two movable Tomatoes: the fixed one does not count
      {{"TTB", "CCC"}, 1},  // a bomb on the board counts as a Tomato
  };
  GameState& g = gGameState;
  g.NumColors = 1;  // every piece is a Tomato
  g.NumAdds = 1;
  g.BombProb = kAlways;
  g.NumPiecesToBomb = 3;
  for (const Case& t : cases) {
    SetBoard(t.board);
    GenerateNextPieces();
    EXPECT_EQ(g.NextPieces[0].Bomb, t.bomb) << t.board[0];
  }
}

// Stars are not counted as coins: 12 with two stars has two coins and a board of stars has none,
// so both force a coin. With three coins nothing is forced, and as the coin chance is left alone
// no coin appears at all.
TEST_F(PiecesTest, MoneyLevelsKeepCoinsComingWhileAtMostTwoAreLeft) {
  struct Case {
    Rows board;
    bool coinEveryTime;
  } cases[] = {{{"12", "**"}, true}, {{"***", "***"}, true}, {{"123"}, false}};
  GameState& g = gGameState;
  g.GoalType = kGoalMoney;
  for (const Case& t : cases) {
    SetBoard(t.board);
    int32_t previewsWithCoin = 0;
    // The preview is only regenerated, never dropped, so the number of coins on the board is the
    // same in all 50 rounds.
    for (int i = 0; i < 50; ++i) {
      GenerateNextPieces();
      bool coin = false;
      for (int32_t k = 0; k < g.NumAdds; ++k) coin = coin || g.NextPieces[k].Kind == kCellCoin;
      previewsWithCoin += coin;
    }
    EXPECT_EQ(previewsWithCoin, t.coinEveryTime ? 50 : 0) << t.board[0];
  }
}

// --- PlacePieceRandomly ---------------------------------------------------------------------

TEST_F(PiecesTest, PlacingDrawsTheRowBeforeTheColumnAndCopiesThePiece) {
  test::UsePlane({.w = 7, .h = 5, .square = 1});  // rows and columns differ
  ForEachValidCell([](int32_t r, int32_t c) { gGameState.Board[r][c].FieldVariant = 2; });
  Cell piece = Fruit(kFruitPumpkin);
  // Members are given values other than zero so that one lost in the copy is noticed.
  piece.Bomb = 1, piece.Countdown = 4, piece.Sparkle = 3, piece.QueuedAnim = 10;
  std::vector<int32_t> results;
  const Draws draws = Recording([&] { EXPECT_EQ(PlacePieceRandomly(piece), 1); }, &results);
  // Each try costs one draw for the row and one for the column, so the list must be made of whole
  // pairs.
  ASSERT_EQ(draws.size() % 2, 0u);
  for (size_t i = 0; i < draws.size(); i += 2) {
    EXPECT_EQ(draws[i], "I5");
    EXPECT_EQ(draws[i + 1], "I7");
  }
  // The last pair is where the piece went; the ones before fell outside the plane.
  const int32_t r = results[results.size() - 2], c = results.back();
  // The board was empty, so an occupied cell cannot explain a repeated try; an invalid position is
  // the only accepted reason.
  for (size_t i = 0; i + 2 < results.size(); i += 2)
    EXPECT_FALSE(IsValidCell(results[i], results[i + 1]));
  Cell expected = piece;
  expected.Placed = 1;
  expected.FieldVariant = 2;  // the field element stays with the cell
  EXPECT_TRUE(SameCells(gGameState.Board[r][c], expected));
  EXPECT_EQ(CountKind(kCellFruit), 1);
  EXPECT_EQ(host_.animations,
            (std::vector<std::string>{std::to_string(r) + "," + std::to_string(c) + ":2"}));
}

// Each try on the full board uses two draws, which gives exactly twice kPlaceTries. The search for
// a free cell that follows the tries must not draw, and a failed placing must leave neither a
// changed cell nor an animation.
TEST_F(PiecesTest, AFullBoardTakesNothingAfterItsTries) {
  ForEachValidCell([](int32_t r, int32_t c) { gGameState.Board[r][c] = Fruit(kFruitTomato); });
  GameState before = gGameState;
  const Draws draws = Recording([] { EXPECT_EQ(PlacePieceRandomly(Fruit(kFruitCucumber)), 0); });
  EXPECT_EQ(draws.size(), 2u * kPlaceTries);
  EXPECT_EQ(std::memcmp(&before.Board, &gGameState.Board, sizeof before.Board), 0);
  EXPECT_TRUE(host_.animations.empty());
}

TEST_F(PiecesTest, AfterTheTriesTheFirstFreeCellInRowOrderTakesThePiece) {
  // The free cells are (2, 3), (3, 2) and (4, 2). Going row by row finds (2, 3) first, whereas
  // going column by column would find (3, 2), so the result tells the two orders apart.
  SetBoard({"TTTTT", "TTTTT", "TTT.T", "TT.TT", "T#.#T"});
  gForcedInt = 0;  // every try lands on the occupied (0, 0)
  EXPECT_EQ(PlacePieceRandomly(Fruit(kFruitPumpkin)), 1);
  EXPECT_EQ(gGameState.Board[2][3].Kind, kCellFruit);
  EXPECT_EQ(gGameState.Board[2][3].Value, kFruitPumpkin);
  EXPECT_EQ(gGameState.Board[2][3].Placed, 1);
  EXPECT_EQ(gGameState.Board[3][2].Kind, kCellEmpty);
}

// --- DropNewPieces --------------------------------------------------------------------------

TEST_F(PiecesTest, AMoveWithoutALineDropsTheWholePreview) {
  // Covers nothing, a partial preview, a full one and more than fits. With 3 fruits on 23 cells
  // there are 20 free, so even 8 pieces have room.
  for (int32_t adds : {0, 3, 8, 10}) {
    SCOPED_TRACE(adds);
    GameState& g = gGameState;
    SetBoard({"TC.", "P"});
    g.NumAdds = adds;
    // ComboChain and TurnState start at values the drop must change, otherwise the checks at the
    // end would prove nothing.
    g.ComboChain = 3;
    g.TurnState = kTurnWalk;
    GenerateNextPieces();
    GameState before = g;
    DropNewPieces();
    const int32_t dropped = std::min(adds, kPreviewPieces);
    EXPECT_EQ(CountKind(kCellFruit), 3 + dropped);
    // The new cells hold the old preview, in some order.
    std::vector<int32_t> landed, preview;
    // A cell that was empty before and is filled now must come from the preview.
    ForEachValidCell([&](int32_t r, int32_t c) {
      if (before.Board[r][c].Kind == kCellEmpty && g.Board[r][c].Kind != kCellEmpty) {
        landed.push_back(g.Board[r][c].Value);
        EXPECT_EQ(g.Board[r][c].Placed, 1);
      }
    });
    for (int32_t i = 0; i < dropped; ++i) preview.push_back(before.NextPieces[i].Value);
    // The places are random, so both lists are sorted; equal colours still have to match in
    // number.
    std::sort(landed.begin(), landed.end());
    std::sort(preview.begin(), preview.end());
    EXPECT_EQ(landed, preview);
    EXPECT_TRUE(SameCells(g.PreviousNextPieces[0], before.NextPieces[0]));
    EXPECT_EQ(g.TurnState, kTurnNewPieces);
    EXPECT_EQ(g.ComboChain, 0);
  }
}

// Countdowns go 2 to 1, 1 to 0, and 0 stays 0. The new bomb must still show 5: if it landed before
// the countdown it would already be at 4.
TEST_F(PiecesTest, BombsCountDownBeforeTheNewPiecesLand) {
  GameState& g = gGameState;
  SetBoard({"Bb", "XX"});
  g.Board[1][0].Bomb = 1;  // a fixed fruit can be a bomb too
  g.Board[1][0].Countdown = 1;
  g.Board[0][2] = Cell{};
  g.Board[0][2].Kind = kCellCoin;  // only fruits count down
  g.Board[0][2].Bomb = 1;
  g.Board[0][2].Countdown = 3;
  g.NumAdds = 1;
  g.NextPieces[0] = Fruit(kFruitCucumber);
  g.NextPieces[0].Bomb = 1;
  g.NextPieces[0].Countdown = 5;
  DropNewPieces();
  EXPECT_EQ(g.Board[0][0].Countdown, 1);
  EXPECT_EQ(g.Board[0][1].Countdown, 0);  // never below 0
  EXPECT_EQ(g.Board[1][0].Countdown, 0);
  EXPECT_EQ(g.Board[0][2].Countdown, 3);
  int32_t newBombs = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = g.Board[r][c];
    if (cell.Value == kFruitCucumber) newBombs += cell.Bomb && cell.Countdown == 5;
  });
  EXPECT_EQ(newBombs, 1);
}

// One tip request is expected for the one Joker among three pieces, with 0 as the restart
// argument.
TEST_F(PiecesTest, ADroppedJokerAsksForItsTipWithoutRestart) {
  GameState& g = gGameState;
  g.NumAdds = 3;
  g.NextPieces[0] = Fruit(kFruitTomato);
  g.NextPieces[1] = Fruit(kFruitJoker);
  g.NextPieces[2] = Cell{};
  g.NextPieces[2].Kind = kCellCoin;  // a coin of value 0 is no Joker
  DropNewPieces();
  EXPECT_EQ(host_.tips, (std::vector<std::pair<int32_t, int32_t>>{{kTipJoker, 0}}));
}

// With 3 steps and a counter of 2 this move is the third, so the coin falls from 5 to 4 and the
// counter returns to 0. With a counter of 0 it only rises to 1. Steps of 0 and 1 both lower the
// coin on each move.
TEST_F(PiecesTest, CoinsLoseAValueEveryStepsToLowCoinMovesWithoutALine) {
  struct Case {
    int32_t steps, counter;  // StepsToLowCoin, CoinStepCounter before
    int32_t coin5, counterAfter;
  } cases[] = {
      {-1, 0, 5, 0},  // off
      {0, 0, 4, 0}, {1, 0, 4, 0},  // every move
      {3, 0, 5, 1}, {3, 2, 4, 0},
  };
  GameState& g = gGameState;
  g.NumAdds = 0;
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.steps << "/" << t.counter);
    // Rebuilt for each case, since the drop before may have lowered the coins. The 0 must not go
    // negative, and the star's value is a bonus code that must not be counted down.
    SetBoard({"50*9"});
    g.StepsToLowCoin = t.steps;
    g.CoinStepCounter = t.counter;
    DropNewPieces();
    EXPECT_EQ(g.Board[0][0].Value, t.coin5);
    EXPECT_EQ(g.Board[0][1].Value, 0);
    EXPECT_EQ(g.Board[0][2].Value, kBonusStar);
    EXPECT_EQ(g.CoinStepCounter, t.counterAfter);
  }
}

TEST_F(PiecesTest, AFullBoardDropsNothingAndSpendsTheTriesOnce) {
  GameState& g = gGameState;
  ForEachValidCell([](int32_t r, int32_t c) { gGameState.Board[r][c] = Fruit(kFruitTomato); });
  const GameState before = g;
  const Draws draws = Recording([] { DropNewPieces(); });
  // The first piece that finds no room must end the drop. Three pieces trying in turn would need 6
  // times kPlaceTries draws; the 20 extra leave room for a new preview of 3 pieces at 4 draws
  // each.
  EXPECT_LT(draws.size(), 2u * kPlaceTries + 20u);
  EXPECT_EQ(std::memcmp(&before.Board, &g.Board, sizeof g.Board), 0);
  EXPECT_EQ(g.TurnState, kTurnNewPieces);
}

// --- EndOfTurn ------------------------------------------------------------------------------

struct TurnCase {
  // The first members describe the situation before the call, those from turnState on the expected
  // outcome. transitions is 0 or 1 and also stands for the number of sounds.
  const char* name;
  Rows board;
  int32_t mode, lives, bombTime, bombToStatic;
  float time, timeMax;
  // Expected.
  int32_t turnState, livesAfter, lifeLostTimer, transitions;
  // One value serves for both BarPercent and ShownBarPercent, which have to agree after the call.
  float timeAfter, barAfter;
};

// Expired bombs come first: in ExpiredBombComesFirst there is no move either, yet Lives stays 0
// instead of dropping to -1. Bombs turned into fixed fruits are converted before moves are looked
// for, which is why a lone one costs a life. A timeout needs a time below -1; it then refills the
// clock to 100, and 100 of 200 gives a bar of 50, or 0 without a maximum.
TEST_F(PiecesTest, EndOfTurnChecks) {
  const Rows open = {"T....", "....."};
  const Rows fixedOnly = {"X.X..", "....."};
  const Rows full = {"TCPTC", "CPTCP", "PTCPT", "TCPTC", "P#T#C"};
  const int32_t untimed = kGameNotChosen, timed = kGameTimed;
  const TurnCase cases[] = {
      {"MovesLeft", open, untimed, 2, 5, 0, 0, 200, kTurnIdle, 2, 0, 0, 0, 0},
      {"ExpiredBombEndsTheGame", {"bT..."}, untimed, 2, 5, 0, 0, 200, kTurnGameOver, 2, 0, 0, 0,
       0},
      {"ExpiredBombComesFirst", {"bX", "XX"}, untimed, 0, 5, 0, 0, 200, kTurnGameOver, 0, 0, 0,
       0, 0},
      {"ExpiredBombBecomesFixed", {"bT..."}, untimed, 2, 5, 1, 0, 200, kTurnIdle, 2, 0, 0, 0, 0},
      {"TheOnlyFruitFixedCostsALife", {"b...."}, untimed, 2, 5, 1, 0, 200, kTurnIdle, 1, 1000, 1,
       0, 0},
      {"ColourBombsNeverExpire", {"b...."}, untimed, 2, 0, 0, 0, 200, kTurnIdle, 2, 0, 0, 0, 0},
      {"BombStillCounting", {"B...."}, untimed, 2, 5, 0, 0, 200, kTurnIdle, 2, 0, 0, 0, 0},
      {"FixedFruitsAreNoMove", fixedOnly, untimed, 2, 5, 0, 0, 200, kTurnIdle, 1, 1000, 1, 0, 0},
      {"FullBoardIsNoMove", full, untimed, 2, 5, 0, 0, 200, kTurnIdle, 1, 1000, 1, 0, 0},
      {"LastLifeEndsTheGame", fixedOnly, untimed, 0, 5, 0, 0, 200, kTurnGameOver, -1, 1000, 0, 0,
       0},
      {"UntimedIgnoresTheClock", open, untimed, 2, 5, 0, -5, 200, kTurnIdle, 2, 0, 0, -5, 0},
      {"TimedAtMinusOneGoesOn", open, timed, 2, 5, 0, -1, 200, kTurnIdle, 2, 0, 0, -1, 0},
      {"TimeOutCostsALife", open, timed, 2, 5, 0, -1.2f, 200, kTurnIdle, 1, 1000, 1, 100, 50},
      {"TimeOutWithoutAMaximum", open, timed, 2, 5, 0, -1.2f, 0, kTurnIdle, 1, 1000, 1, 100, 0},
      {"TimeOutOnTheLastLife", open, timed, 0, 5, 0, -1.2f, 200, kTurnGameOver, -1, 1000, 0,
       -1.2f, 0},
  };
  for (const TurnCase& t : cases) {
    SCOPED_TRACE(t.name);
    GameState& g = gGameState;
    SetBoard(t.board);
    g.GameMode = t.mode, g.Lives = t.lives, g.BombTime = t.bombTime;
    g.BombToStatic = t.bombToStatic, g.ArcadeTime = t.time, g.ArcadeTimeMax = t.timeMax;
    // All cases share one record, so the results of the case before are wiped, as are the host's
    // lists below.
    g.TurnState = kTurnIdle, g.LifeLostTimer = 0, g.BarPercent = g.ShownBarPercent = 0;
    host_.calls.clear();
    host_.sounds.clear();
    EndOfTurn();
    EXPECT_EQ(g.TurnState, t.turnState);
    EXPECT_EQ(g.Lives, t.livesAfter);
    EXPECT_EQ(g.LifeLostTimer, t.lifeLostTimer);
    EXPECT_EQ(host_.CountExactCalls("StartRoadMapTransition(1)"), static_cast<size_t>(t.transitions));
    EXPECT_EQ(host_.sounds.size(), static_cast<size_t>(t.transitions));
    EXPECT_FLOAT_EQ(g.ArcadeTime, t.timeAfter);
    EXPECT_FLOAT_EQ(g.BarPercent, t.barAfter);
    EXPECT_FLOAT_EQ(g.ShownBarPercent, t.barAfter);
    if (t.bombToStatic) {
      EXPECT_EQ(g.Board[0][0].Bomb, 0);
      EXPECT_EQ(g.Board[0][0].Static, 1);
    }
  }
}

// Lives starts at 2, so this is the path that restarts the level and not the one that ends the
// game. The deselect animation has to be queued on the old cell before SelRow and SelCol become
// -1, since the position is lost afterwards.
TEST_F(PiecesTest, ALostLifePlaysTheSoundRestartsTheLevelAndDropsTheSelection) {
  GameState& g = gGameState;
  SetBoard({"X.X"});
  g.SelRow = 0, g.SelCol = 2;
  gPieces.moveMade = gPieces.goalTextSteady = 1;
  host_.soundX = 12, host_.soundY = -7;
  EndOfTurn();
  EXPECT_EQ(host_.sounds, (std::vector<test::PlayedSound>{{kSoundGameOver, 12, -7, 0, 0, 0}}));
  EXPECT_EQ(g.Board[0][2].QueuedAnim, kAnimDeselect);
  EXPECT_EQ(g.SelRow, -1);
  EXPECT_EQ(g.SelCol, -1);
  EXPECT_EQ(gPieces.moveMade, 0);
  EXPECT_EQ(gPieces.goalTextSteady, 0);
}

// A board counts as emptied when no fruit is left, even if a stone head and a coin remain. The
// three preview pieces land, and the old first piece in PreviousNextPieces shows that a new
// preview was made in the same call.
TEST_F(PiecesTest, AnEmptiedBoardGetsThePreviewAndANewOneAtOnce) {
  GameState& g = gGameState;
  SetBoard({"S.1"});
  g.NumAdds = 3;
  GenerateNextPieces();
  const Cell first = g.NextPieces[0];
  EndOfTurn();
  EXPECT_EQ(CountKind(kCellFruit), 3);
  EXPECT_TRUE(SameCells(g.PreviousNextPieces[0], first));
  EXPECT_EQ(g.Lives, 2);
  EXPECT_TRUE(host_.tips.empty());

  SetBoard({"S"});
  g.NumAdds = 0;  // nothing to refill with: no move left
  EndOfTurn();
  EXPECT_EQ(g.Lives, 1);
}

// --- AnyMoveLeft ----------------------------------------------------------------------------

// Each valid cell in turn is the only empty one: a move is left exactly when a movable fruit
// stands on one of its neighbours, whatever the other fruits are, on hexagons and squares and
// at the plane's edges.
TEST(AnyMoveLeftTest, OnlyAMovableFruitBesideTheEmptyCellCounts) {
  const test::Plane planes[] = {
      {.w = 13, .h = 13}, {.w = 11, .h = 9}, {.w = 14, .h = 14, .square = 1}, {.w = 2, .h = 2}};
  for (const test::Plane& p : planes) {
    test::UsePlane(p);
    GameState& g = gGameState;
    // Fills each valid cell with a fruit; the argument is the opposite of the Static flag it sets.
    const auto fruits = [&](int32_t movable) {
      ForEachValidCell([&](int32_t r, int32_t c) {
        g.Board[r][c] = Fruit(1);
        g.Board[r][c].Static = movable ? 0 : 1;
      });
    };
    fruits(1);
    EXPECT_EQ(AnyMoveLeft(), 0) << p.w << "x" << p.h << ": a full board";
    ForEachValidCell([&](int32_t r, int32_t c) {
      const std::string at = std::to_string(p.w) + "x" + std::to_string(p.h) + " at " +
                             std::to_string(r) + "," + std::to_string(c);
      // All fruits can move except those beside the hole, so a search that ignores distance would
      // wrongly report a move. CellNeighbour returns 0 for a step that leaves the plane.
      fruits(1);
      g.Board[r][c] = Cell{};
      for (int32_t step = 0; step < kNeighbourSteps; ++step) {
        int32_t nr = 0, nc = 0;
        if (CellNeighbour(step, r, c, &nr, &nc)) g.Board[nr][nc].Static = 1;
      }
      EXPECT_EQ(AnyMoveLeft(), 0) << at << ": only fruits away from the empty cell move";
      // The reverse case: all fruits are fixed and one neighbour at a time is released. It is
      // fixed again afterwards so that each step has to be found by itself. The hole must be cut
      // anew because filling the board closed it.
      fruits(0);
      g.Board[r][c] = Cell{};
      for (int32_t step = 0; step < kNeighbourSteps; ++step) {
        int32_t nr = 0, nc = 0;
        if (!CellNeighbour(step, r, c, &nr, &nc)) continue;
        g.Board[nr][nc].Static = 0;
        EXPECT_EQ(AnyMoveLeft(), 1) << at << ", step " << step;
        g.Board[nr][nc].Static = 1;
      }
    });
  }
  // This test has no fixture, so it puts the shared record back itself.
  InitGameStateRecord(&gGameState);
}

}  // namespace
}  // namespace tc
