/*
 * Follows level data from text to memory: tuning keys registered on members of gGameState and
 * clamped on loading, scripts parsed into a LevelRecord, stones laid on a grid, and LEVEL lines
 * filling the slots of gLevels. The steps are linked through gGameState. A record takes its
 * defaults and its valid cells from the values in force when it is read, so the order of keys and
 * LEVEL lines matters. Keys must be registered before tuning text is loaded. Scripts are found by
 * relative path, which is why each test works in its own temporary folder.
 */
#include "game/rules/levels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "core/cdata.h"
#include "core/format_constants.h"
#include "core/random.h"
#include "core/tuning.h"
#include "tests/support/current_temp_folder.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::Plane;
using test::UsePlane;
using test::CurrentTempFolder;

// A fresh current folder for script files, an empty registry and level table, and a 13 x 13
// hexagonal plane.
class LevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Enter("tc-levels");
    dir_ = folder_.Path();
    ResetProgram();
    UsePlane(Plane{});
    std::memset(gLevels.table, 0, sizeof gLevels.table);
    gLevels.count = 0;
  }
  void TearDown() override {
    ResetProgram();
    // Loaded keys write straight into gGameState, so it is put back for the tests that follow.
    InitGameStateRecord(&gGameState);
    folder_.Leave();
  }
  // Writes the script of level n as plain text.
  void WriteLevel(int n, const std::string& text) {
    std::filesystem::create_directories("RES/LEVELS");
    char name[64];
    // Three digits with leading zeros: level 6 becomes LEVEL006.SCC. The path is relative to the
    // temporary folder entered in SetUp.
    std::snprintf(name, sizeof name, "RES/LEVELS/LEVEL%03d.SCC", n);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test reads it.
    std::ofstream(name, std::ios::binary) << text;
  }
  CurrentTempFolder folder_;
  std::string dir_;
};

// The result is expected to be 1 for malformed scripts too: a bad line is dropped or read as zeros
// and does not fail the script.
LevelRecord Parse(const std::string& text) {
  LevelRecord r;
  EXPECT_EQ(ParseLevelScriptText(&r, text.data(), text.size()), 1);
  return r;
}

// --- tuning keys

TEST_F(LevelsTest, RegistersEveryKeyInOrderOnItsMember) {
  ASSERT_EQ(RegisterTuningKeys(), 1);
  const TuningKey* t = TuningRegistryTable();
  int n = 0;
  while (n < kTuningSlots && t[n].type != 0) ++n;
  // An ASSERT, because the loop below indexes kNames by n and would run past its end if more keys
  // were registered.
  ASSERT_EQ(n, 80);
  const char* kNames[] = {"PLANEX0", "PLANEY0", "SPRITEDX", "SPRITEDY", "COINSPRITEDX",
      "COINSPRITEDY", "PATHSPRITEDX", "PATHSPRITEDY", "FIELDELDX", "FIELDELDY", "STONEDX",
      "STONEDY", "NEXTX0", "NEXTY0", "NEXTDX", "NEXTDY", "PIECEW0", "PLANEKY", "PLANEH", "PLANEW",
      "NUMLIVES0", "NUMCOLORS0", "NUMCOLORS1LEVEL", "NUMCOLORS2LEVEL", "NUMGEMS0",
      "NEEDDRAWUNDERSTONE", "COMBOSPERLEVEL", "USEWILDLEVEL", "WILDPROB", "DWILDPROB",
      "USESTATICLEVEL", "STATICPROB", "DSTATICPROB", "USEBOMBLEVEL", "BOMBPROB", "DBOMBPROB",
      "BOMBTIME", "BOMBTOSTATIC", "NUMPIECESTOBOMB", "COINSPROB", "NEWCOINVALUE",
      "STEPSTOLOWCOIN", "NUMADDS", "SCORE1", "SCORE2", "SCORE3", "SCORE4", "SCORE5", "SCORE6",
      "SCORE7", "SCORE8", "SCORE9", "SCORE10", "DEBUGDRAWPOINTS", "PLANESQUARE",
      "MINCOMBOLENGTH", "SCOREMULT", "STATICSCOREMULT", "BOMBSCOREMULT", "MAXMOVEANIMTIME",
      "MAXTMOUSEDELAY", "MOVEDESTX", "MOVEDESTY", "CUCUMBERMOVETERM", "ARCADESCOREMULT",
      "ARCADETIME0", "ARCADETIMEMAX", "ARCADETIMEPERSCORE", "ARCADETIMEK0",
      "ARCADETIMEKPERLEVEL", "ARCADETIMEPERLEVEL", "ARCADESUBTIMEK0", "ARCADESUBTIMEK1",
      "ARCADESUBTIMEK2", "ARCADESUBTIMEK3", "MAXQTIPDELAY", "MAXPATHDRAWTIME000",
      "PATHDRAWAFTERTIME000", "PATHDRAWTIMESTEP000", "MINDRAWPATHDELAY000"};
  // Keeps the list of names in step with the count of 80 checked above when a key is added.
  static_assert(std::size(kNames) == 80);
  std::set<const void*> variables;
  const char* begin = reinterpret_cast<const char*>(&gGameState);
  for (int i = 0; i < n; ++i) {
    EXPECT_STREQ(t[i].name, kNames[i]);
    const char* v = static_cast<const char*>(t[i].variable);
    // Each variable is treated as four bytes wide and must lie wholly inside gGameState.
    EXPECT_TRUE(v >= begin && v + 4 <= begin + sizeof gGameState) << kNames[i];
    variables.insert(v);
  }
  EXPECT_EQ(variables.size(), 80u);  // no two keys share a member
  // Members that are easy to get wrong: arrays, and the rows and columns.
  EXPECT_EQ(t[18].variable, &gGameState.PlaneH);
  EXPECT_EQ(t[19].variable, &gGameState.PlaneW);
  // The SCORE keys count from 1 and the array from 0, so SCORE10 writes ScoreTable[9]. The
  // ARCADESUBTIMEK keys already count from 0, so K3 writes element 3.
  EXPECT_EQ(t[43].variable, &gGameState.ScoreTable[0]);
  EXPECT_EQ(t[52].variable, &gGameState.ScoreTable[9]);
  EXPECT_EQ(t[74].variable, &gGameState.ArcadeSubTimeK[3]);
  EXPECT_EQ(t[79].variable, &gGameState.MinDrawPathDelay000);
}

TEST_F(LevelsTest, KeysClampToTheirRanges) {
  ASSERT_EQ(RegisterTuningKeys(), 1);
  const std::string text =
      "PlaneW 40\nPlaneH 1\nPlaneY0 -500\nNumAdds 99\nStepsToLowCoin 0\nStaticProb 7\n"
      "WildProb 1\nPlaneKY 0\nBombTime -9\nScore10 2000000\nArcadeSubTimeK2 0\n"
      "CucumberMoveTerm 1\nMaxTMouseDelay 3e9\nArcadeTimeK0 -1\n";
  // Values out of range are clamped and the load still returns 1. The keys are found although the
  // text writes them in mixed case and the registry holds upper case.
  ASSERT_EQ(LoadTuningText(text.data(), text.size()), 1);
  const GameState& g = gGameState;
  EXPECT_EQ(g.PlaneW, 13);
  EXPECT_EQ(g.PlaneH, 2);
  EXPECT_EQ(g.PlaneY0, -100);
  EXPECT_EQ(g.NumAdds, 10);
  EXPECT_EQ(g.StepsToLowCoin, 1);
  // The upper limit lies above 1, so 7 becomes 1.1 and not 1.
  EXPECT_FLOAT_EQ(g.StaticProb, 1.1f);
  EXPECT_FLOAT_EQ(g.WildProb, 0.2f);
  EXPECT_FLOAT_EQ(g.PlaneKY, 0.2f);
  EXPECT_EQ(g.BombTime, -1);
  EXPECT_EQ(g.ScoreTable[9], 1000000);
  EXPECT_FLOAT_EQ(g.ArcadeSubTimeK[2], 0.01f);
  // Already inside its range, so it is stored unchanged.
  EXPECT_EQ(g.CucumberMoveTerm, 1);
  // 3e9 does not fit in an int32_t, whose largest value is 2147483647, so the limit has to be
  // applied before the conversion.
  EXPECT_EQ(g.MaxTMouseDelay, 1000000000);
  EXPECT_FLOAT_EQ(g.ArcadeTimeK0, 0.001f);
}

// A registry that runs out of slots part-way is reported, not only when one key's fails.
TEST_F(LevelsTest, RegistrationReportsAFullRegistry) {
  // Static, because the registry keeps pointers to these variables and is emptied only in
  // TearDown, after the test body has returned.
  static int32_t filler[200];
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(RegisterTuningInt(("FILL" + std::to_string(i)).c_str(), &filler[i], 0, 1), 1);
  // Each of the 200 fillers must fit, and adding the 80 keys must not, so this test needs a
  // registry of at least 200 and fewer than 280 slots.
  EXPECT_EQ(RegisterTuningKeys(), 0);
}

// --- level scripts

struct ScriptCase {
  // Becomes part of the test's name, so gtest needs it unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* text;
  std::function<void(const LevelRecord&)> check;
};
// Without this gtest would print a failing parameter as raw bytes. It is found through the
// argument's type, so it must stay in the same namespace as ScriptCase.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class LevelScript : public LevelsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(LevelScript, Reads) {
  // Values in force that the record takes as defaults.
  gGameState.NumColors = 5;
  gGameState.NumAdds = 3;
  // These fractions are exact in binary, so the cases can compare them with EXPECT_EQ.
  gGameState.WildProb = 0.125f;
  gGameState.StaticProb = 0.25f;
  gGameState.CoinsProb = 0.375f;
  // Set only to show that the record does not take it: the Defaults case expects 0.
  gGameState.BombProb = 0.75f;
  gGameState.StepsToLowCoin = 7;
  gGameState.NewCoinValue = 4;
  // The same seed as in FirstSparkle, which lets a case predict the parser's first random draw.
  SetRandomState(1234);
  const LevelRecord r = Parse(GetParam().text);
  EXPECT_EQ(r.Loaded, 1);
  GetParam().check(r);
}

const Cell& At(const LevelRecord& r, int row, int col) { return r.Grid[row][col]; }

// Counts over the whole array and not just the valid cells, so a write off the playfield is seen
// as well. Row 4294967296 in one of the cases is 2^32: cut to 32 bits it would become 0 and mark
// the valid cell (0, 6).
int CountCells(const LevelRecord& r) {
  int n = 0;
  for (const auto& row : r.Grid)
    for (const Cell& c : row) n += c.Kind != kCellEmpty;
  return n;
}

// Restarts the generator and repeats its first draw. It matches a coin's sparkle only while the
// parser draws nothing before that coin, so a new random draw earlier in parsing would break these
// cases.
int32_t FirstSparkle() {
  SetRandomState(1234);
  return RandomInt(16);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelScript,
    ::testing::Values(
        ScriptCase{"Defaults", "",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(r.GoalType, 0);
                     EXPECT_EQ(r.GoalTarget, 10);
                     EXPECT_EQ(r.GoalParam, -1);
                     EXPECT_EQ(r.NumColors, 5);
                     EXPECT_EQ(r.NumAdds, 3);
                     EXPECT_EQ(r.WildProb, 0.125f);
                     EXPECT_EQ(r.StaticProb, 0.25f);
                     EXPECT_EQ(r.CoinsProb, 0.375f);
                     EXPECT_EQ(r.BombProb, 0.0f);  // never the key's
                     EXPECT_EQ(r.StepsToLowCoin, 7);
                     EXPECT_EQ(r.NewCoinValue, 4);
                     EXPECT_STREQ(r.LevelName, "");
                     EXPECT_EQ(CountCells(r), 0);
                   }},
        ScriptCase{"CountsAreCapped",
                   "NUMCOLORS 12\nNUMADDS 99\nSTEPSTOLOWCOIN 99999999999\nNEWCOINVALUE "
                   "4294967295\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(r.NumColors, 9);
                     EXPECT_EQ(r.NumAdds, 10);
                     // 99999999999 is too large for 32 bits and must end at the cap. 4294967295 on
                     // the next line would turn into -1 if it wrapped, but gives 9.
                     EXPECT_EQ(r.StepsToLowCoin, 1000000);
                     EXPECT_EQ(r.NewCoinValue, 9);
                   }},
        ScriptCase{"MalformedCountsChangeNothing",
                   "NUMCOLORS -1\nNUMADDS x\nSTEPSTOLOWCOIN\nNEWCOINVALUE 1.5\nWILDPROB abc\n"
                   "COINSPROB\n",
                   [](const LevelRecord& r) {
                     // A minus sign makes a count malformed, so -1 leaves the 5 in force. A
                     // probability of -1 is read as a number and clamped to 0 instead.
                     EXPECT_EQ(r.NumColors, 5);
                     EXPECT_EQ(r.NumAdds, 3);
                     EXPECT_EQ(r.StepsToLowCoin, 7);
                     EXPECT_EQ(r.NewCoinValue, 4);
                     EXPECT_EQ(r.WildProb, 0.125f);
                     EXPECT_EQ(r.CoinsProb, 0.375f);
                   }},
        ScriptCase{"Probabilities",
                   "BOMBPROB 0.3\nWILDPROB 2\nSTATICPROB -1\nCOINSPROB 1e99\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(r.BombProb, 0.3f);
                     EXPECT_EQ(r.WildProb, 0.5f);
                     EXPECT_EQ(r.StaticProb, 0.0f);
                     // 1e99 is beyond the range of a float and still ends at the upper limit of
                     // 0.5.
                     EXPECT_EQ(r.CoinsProb, 0.5f);
                   }},
        ScriptCase{"GoalIsClamped", "GOAL 7, 2000, -5\n",
                   [](const LevelRecord& r) {
                     // Commas separate arguments just as spaces do. Type 7 becomes 3, target 2000
                     // becomes 1000, and parameter -5 becomes -1.
                     EXPECT_EQ(r.GoalType, 3);
                     EXPECT_EQ(r.GoalTarget, 1000);
                     EXPECT_EQ(r.GoalParam, -1);
                   }},
        ScriptCase{"GoalMissingArgumentsCountZero", "GOAL 2\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(r.GoalType, 2);
                     // Once a GOAL line is present, an argument it lacks counts as 0; the defaults
                     // of 10 and -1 hold only without such a line.
                     EXPECT_EQ(r.GoalTarget, 0);
                     EXPECT_EQ(r.GoalParam, 0);
                   }},
        ScriptCase{"GoalMalformedArgumentsCountZero", "GOAL 1 50 3\nGOAL x 25 y\n",
                   [](const LevelRecord& r) {
                     // The second line replaces the whole goal: x and y count as 0, and the 3 of
                     // the first line does not survive.
                     EXPECT_EQ(r.GoalType, 0);
                     EXPECT_EQ(r.GoalTarget, 25);
                     EXPECT_EQ(r.GoalParam, 0);
                   }},
        ScriptCase{"QuotedNameKeepsCase", "NAME \"Orchard Row, one\"\nMISSION collect all\n",
                   [](const LevelRecord& r) {
                     EXPECT_STREQ(r.LevelName, "Orchard Row, one");
                     EXPECT_STREQ(r.Mission, "COLLECT");  // the first token only
                   }},
        ScriptCase{"NameWithoutTextEmptiesIt", "NAME first\nNAME\n",
                   [](const LevelRecord& r) { EXPECT_STREQ(r.LevelName, ""); }},
        ScriptCase{"CommentBlocksNest",
                   "COMMENTEND\nNUMADDS 1\nCOMMENTBEGIN\nNUMADDS 2\nCOMMENTBEGIN\nNUMADDS 4\n"
                   "COMMENTEND\nNUMADDS 5\nCOMMENTEND\nNUMCOLORS 6 # NUMCOLORS 7\n",
                   [](const LevelRecord& r) {
                     // The first COMMENTEND has no block to close and is ignored. The depth then
                     // goes 1, 2, 1, 0, so NUMADDS 5 is still inside the outer block; without
                     // nesting it would be taken.
                     EXPECT_EQ(r.NumAdds, 1);
                     EXPECT_EQ(r.NumColors, 6);
                   }},
        ScriptCase{"UnknownKeywordsAreIgnored", "SPEED 9\n\n   \nNUMADDS 2\n",
                   [](const LevelRecord& r) { EXPECT_EQ(r.NumAdds, 2); }},
        ScriptCase{"Fruit", "GEM 6 6 2\nGEM 5 6 12\n",
                   [](const LevelRecord& r) {
                     const Cell& c = At(r, 6, 6);
                     EXPECT_EQ(c.Kind, kCellFruit);
                     EXPECT_EQ(c.Value, 2);
                     EXPECT_EQ(c.Placed, 1);
                     // A fruit value of 12 is capped at 9.
                     EXPECT_EQ(At(r, 5, 6).Value, 9);
                     EXPECT_EQ(CountCells(r), 2);
                   }},
        ScriptCase{"CoinAndBonus", "BONUS 6 6 5\nBONUS 6 7 12\nBONUS 5 6 99\n",
                   [](const LevelRecord& r) {
                     // One keyword makes both sorts: value 5 gives a coin, 12 a star. Here the
                     // coin gets a random sparkle and the star keeps 0.
                     EXPECT_EQ(At(r, 6, 6).Kind, kCellCoin);
                     EXPECT_EQ(At(r, 6, 6).Value, 5);
                     EXPECT_EQ(At(r, 6, 6).Sparkle, FirstSparkle());
                     EXPECT_EQ(At(r, 6, 7).Value, kBonusStar);
                     EXPECT_EQ(At(r, 6, 7).Sparkle, 0);
                     EXPECT_EQ(At(r, 5, 6).Value, 15);
                   }},
        ScriptCase{"CellLineKeepsOtherMembers", "BONUS 6 6 5\nGEM 6 6 3\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(At(r, 6, 6).Kind, kCellFruit);
                     EXPECT_EQ(At(r, 6, 6).Value, 3);
                     // The GEM line changes the kind and value of the cell and leaves the sparkle
                     // the coin drew.
                     EXPECT_EQ(At(r, 6, 6).Sparkle, FirstSparkle());
                   }},
        ScriptCase{"Hole", "NOWAY 6 6 3\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(At(r, 6, 6).Kind, kCellHole);
                     EXPECT_EQ(At(r, 6, 6).Value, 3);
                   }},
        ScriptCase{"CellsOffThePlayfieldAreIgnored",
                   "GEM 0 0 1\nGEM 13 6 1\nGEM 4294967296 6 1\nGEM 6 4294967302 1\n"
                   "NOWAY 99 99 1\nBONUS 12 1 5\n",
                   [](const LevelRecord& r) { EXPECT_EQ(CountCells(r), 0); }},
        ScriptCase{"MalformedRowOrColumnDropsTheLine",
                   "GEM x 6 1\nGEM 6 -1 1\nGEM 6 6.0 1\nNOWAY -6 6 1\n",
                   [](const LevelRecord& r) { EXPECT_EQ(CountCells(r), 0); }},
        ScriptCase{"MissingArgumentsCountZero", "GEM 6\nNOWAY 6 2 x\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(At(r, 6, 0).Kind, kCellFruit);  // (6, 0) is a valid cell
                     EXPECT_EQ(At(r, 6, 0).Value, 0);
                     // A malformed value counts as 0 and the hole is still placed, whereas a
                     // malformed row or column drops the line.
                     EXPECT_EQ(At(r, 6, 2).Kind, kCellHole);
                     EXPECT_EQ(At(r, 6, 2).Value, 0);
                   }},
        ScriptCase{"StoneLine", "STONE 6 6 3\nGEM 7 6 1\n",
                   [](const LevelRecord& r) {
                     EXPECT_EQ(At(r, 6, 6).Kind, kCellStoneHead);
                     EXPECT_EQ(At(r, 6, 5).Kind, kCellStonePart);
                     EXPECT_EQ(At(r, 6, 7).Kind, kCellStonePart);
                     EXPECT_EQ(At(r, 7, 6).Kind, kCellFruit);  // later lines overwrite
                     // The head and its three parts; the fruit takes over the part at (7, 6), so
                     // the total stays 4.
                     EXPECT_EQ(CountCells(r), 4);
                   }}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(LevelsTest, LongNameKeepsItsFirst79) {
  const std::string name(100, 'a');
  // The quotes matter: an unquoted name would be turned to upper case and the comparison would
  // fail.
  const LevelRecord r = Parse("NAME \"" + name + "\"\n");
  EXPECT_EQ(std::string(r.LevelName), name.substr(0, 79));
}

TEST_F(LevelsTest, CellsFollowThePlaneInForce) {
  UsePlane({.w = 9, .h = 9, .square = 1});
  // Row 10 still fits the 13 x 13 array, so it is the plane that rules it out, not the size of the
  // grid.
  const LevelRecord r = Parse("GEM 8 0 1\nGEM 8 1 1\nGEM 10 2 1\n");
  EXPECT_EQ(r.Grid[8][0].Kind, kCellFruit);  // even column: the last row exists
  EXPECT_EQ(CountCells(r), 1);               // odd columns are one shorter; row 10 is out
}

// --- stones

struct StoneCase {
  const char* name;
  // Position of the head, then the shape. Shape 1 adds the cells below and down-left, 2 below and
  // down-right, 3 all three. Shape 4 adds below, down-left and the cell under down-left, and 5
  // mirrors 4. Shape 0 is the head alone.
  int32_t r, c, shape;
  std::vector<std::pair<int32_t, int32_t>> parts;  // (row, column) of each part
};
void PrintTo(const StoneCase& c, std::ostream* os) { *os << c.name; }

class Stone : public LevelsTest, public ::testing::WithParamInterface<StoneCase> {};

TEST_P(Stone, PlacesHeadAndParts) {
  const StoneCase& s = GetParam();
  static Cell grid[kGridSize][kGridSize];
  // The grid is static and outlives a case, so it has to be emptied each time.
  std::memset(grid, 0, sizeof grid);
  grid[s.r][s.c].FieldVariant = 2;  // copied into every part
  grid[s.r][s.c].Bomb = 1;
  // The last argument chooses the action: 0 places the stone, 1 erases it.
  PlaceStone(grid, s.r, s.c, s.shape, 0);
  const Cell& head = grid[s.r][s.c];
  EXPECT_EQ(head.Kind, kCellStoneHead);
  EXPECT_EQ(head.Value, s.shape);
  EXPECT_EQ(head.Placed, 1);
  EXPECT_EQ(head.Bomb, 0);
  // The head refers to itself, so the stone can be found from any of its cells in the same way.
  EXPECT_EQ(head.HeadRow, s.r);
  EXPECT_EQ(head.HeadCol, s.c);
  int cells = 0;
  for (const auto& row : grid)
    for (const Cell& c : row) cells += c.Kind != kCellEmpty;
  // Counting the whole grid shows that nothing beyond the listed cells was written.
  EXPECT_EQ(cells, 1 + static_cast<int>(s.parts.size()));
  // Parts that fall off the playfield are left out while the rest of the stone stays. For shape 3
  // at (9, 1), the cells (10, 1) and (10, 0) do not exist, so (10, 2) is the only part.
  for (auto [pr, pc] : s.parts) {
    const Cell& p = grid[pr][pc];
    EXPECT_EQ(p.Kind, kCellStonePart) << pr << "," << pc;
    EXPECT_EQ(p.Value, s.shape);
    EXPECT_EQ(p.HeadRow, s.r);
    EXPECT_EQ(p.HeadCol, s.c);
    EXPECT_EQ(p.FieldVariant, 2);
    EXPECT_EQ(p.Placed, 1);
  }
  // Erasing the same stone leaves the grid empty.
  PlaceStone(grid, s.r, s.c, s.shape, 1);
  for (const auto& row : grid)
    for (const Cell& c : row) EXPECT_EQ(c.Kind, kCellEmpty);
}

// On the 13 x 13 hexagon: an even column's down-left and down-right neighbours share its row,
// an odd column's lie one row lower. Column 0 keeps rows 3..9, column 1 rows 2..9.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Stone,
    ::testing::Values(
        StoneCase{"Single", 6, 6, 0, {}},
        StoneCase{"ThreeLeft", 6, 6, 1, {{7, 6}, {6, 5}}},
        StoneCase{"ThreeRight", 6, 6, 2, {{7, 6}, {6, 7}}},
        StoneCase{"Four", 6, 6, 3, {{7, 6}, {6, 5}, {6, 7}}},
        StoneCase{"FourLeft", 6, 6, 4, {{7, 6}, {6, 5}, {7, 5}}},
        StoneCase{"FourRightOddColumn", 5, 5, 5, {{6, 5}, {6, 6}, {7, 6}}},
        StoneCase{"FourLeftAtTheLeftEdge", 5, 0, 4, {{6, 0}}},  // no down-left, none below it
        StoneCase{"FourRightAtTheBottom", 9, 0, 5, {{9, 1}}},  // (10, 0) and (10, 1) are off
        StoneCase{"FourAtTheBottomOfAnOddColumn", 9, 1, 3, {{10, 2}}},
        StoneCase{"ShapesAboveFiveHaveNoParts", 6, 6, 9, {}}),
    [](const ::testing::TestParamInfo<StoneCase>& info) { return std::string(info.param.name); });

TEST_F(LevelsTest, StoneOffThePlayfieldChangesNothing) {
  static Cell grid[kGridSize][kGridSize];
  // The three heads below differ: (0, 0) is inside the array but off the hexagon, while row -1 and
  // column 13 lie outside the array and must be refused before they are used as an index.
  std::memset(grid, 0, sizeof grid);
  PlaceStone(grid, 0, 0, 3, 0);
  PlaceStone(grid, -1, 6, 3, 0);
  PlaceStone(grid, 6, 13, 3, 0);
  for (const auto& row : grid)
    for (const Cell& c : row) EXPECT_EQ(c.Kind, kCellEmpty);
}

// --- the level table

TEST_F(LevelsTest, SlotsFollowTheReadableLevelLines) {
  WriteLevel(6, "NAME six\n");
  WriteLevel(12, "NAME twelve\n");
  EXPECT_EQ(OnTuningLevelLine("READLEVELS", 0, 0.0f), 1);
  EXPECT_EQ(OnTuningLevelLine("LEVEL", 0, 12.0f), 1);
  EXPECT_EQ(OnTuningLevelLine("LEVEL", 0, 5.0f), 1);  // no file: fills no slot
  EXPECT_EQ(OnTuningLevelLine("LEVEL", 0, 6.0f), 1);
  EXPECT_EQ(gLevels.count, 2);
  // Slots fill in the order of the lines, not by level number: level 12 came first and takes slot
  // 0. Level 5 had no file, so level 6 moves up to slot 1.
  EXPECT_STREQ(gLevels.table[0].LevelName, "TWELVE");
  EXPECT_STREQ(gLevels.table[0].LevelFile, "RES\\LEVELS\\LEVEL012.SCC");
  EXPECT_STREQ(gLevels.table[1].LevelName, "SIX");
  EXPECT_EQ(gLevels.table[1].Loaded, 1);
  // 0 means the line was not a level line; a null key gets the same answer.
  EXPECT_EQ(OnTuningLevelLine("NUMADDS", 0, 6.0f), 0);
  EXPECT_EQ(OnTuningLevelLine(nullptr, 0, 6.0f), 0);
}

TEST_F(LevelsTest, TuningTextFillsTheTableWithTheValuesInForce) {
  WriteLevel(1, "GEM 6 6 1\n");
  WriteLevel(2, "NUMADDS 2\n");
  ASSERT_EQ(RegisterTuningKeys(), 1);
  // READLEVELS and LEVEL are not registered keys, so the loader reaches them only through this
  // hook. It must be set before the text is loaded.
  gTuning.unknownKeyHook = TuningLevelLineHook;
  const std::string text =
      "PlaneW 9\nPlaneH 9\nPlaneSquare 1\nREADLEVELS\nLEVEL 1\nNumAdds 4\nLEVEL 1\nLEVEL 2\n";
  ASSERT_EQ(LoadTuningText(text.data(), text.size()), 1);
  // A level named twice takes two slots, each with the values in force at its own line.
  ASSERT_EQ(gLevels.count, 3);
  EXPECT_EQ(gLevels.table[0].NumAdds, 0);  // read before the key was set
  EXPECT_EQ(gLevels.table[1].NumAdds, 4);
  EXPECT_EQ(gLevels.table[2].NumAdds, 2);
  EXPECT_EQ(gLevels.table[0].Grid[6][6].Kind, kCellFruit);

  // A second reading with fewer levels: the slots after it keep the old contents.
  const std::string again = "READLEVELS\nLEVEL 2\n";
  ASSERT_EQ(LoadTuningText(again.data(), again.size()), 1);
  // READLEVELS starts the count again at 0 without clearing the table.
  EXPECT_EQ(gLevels.count, 1);
  EXPECT_EQ(gLevels.table[0].NumAdds, 2);
  EXPECT_EQ(gLevels.table[2].NumAdds, 2);
  EXPECT_EQ(gLevels.table[1].NumAdds, 4);
}

// The level number is rounded while still a float; NaN, negatives and huge values stay defined.
TEST_F(LevelsTest, LevelNumberIsRoundedAndClamped) {
  // Converting NaN or a float too large for an int is undefined in C++, so the limits must be
  // applied while the number is still a float. 6.5 rounds up to 7; NaN and negatives read level 0.
  struct Case {
    float value;
    const char* file;  // nullptr: no slot
  } cases[] = {
      {6.4f, "RES\\LEVELS\\LEVEL006.SCC"},
      {6.5f, "RES\\LEVELS\\LEVEL007.SCC"},
      {-3.0f, "RES\\LEVELS\\LEVEL000.SCC"},
      {std::numeric_limits<float>::quiet_NaN(), "RES\\LEVELS\\LEVEL000.SCC"},
      {-std::numeric_limits<float>::infinity(), "RES\\LEVELS\\LEVEL000.SCC"},
      {1e30f, nullptr},
      {std::numeric_limits<float>::infinity(), nullptr},
  };
  // An empty script is enough, since the file only has to exist to fill a slot.
  WriteLevel(0, "");
  WriteLevel(6, "");
  WriteLevel(7, "");
  for (const Case& c : cases) {
    // Starting from slot 0 again keeps each case independent of how many slots the earlier ones
    // filled.
    gLevels.count = 0;
    std::memset(&gLevels.table[0], 0, sizeof gLevels.table[0]);
    EXPECT_EQ(OnTuningLevelLine("LEVEL", 0, c.value), 1) << c.value;
    // A huge number names a level without a file: the line is still accepted with 1, but no slot
    // is filled.
    EXPECT_EQ(gLevels.count, c.file ? 1 : 0) << c.value;
    if (c.file) {
      EXPECT_STREQ(gLevels.table[0].LevelFile, c.file) << c.value;
    }
  }
}

TEST_F(LevelsTest, SurplusLevelLinesAreReadPast) {
  WriteLevel(6, "NAME six\n");
  // Set by hand so that one slot is left. The first line takes it; the second is accepted with 1
  // but stores nothing, and the count stops at kLevelSlots.
  gLevels.count = kLevelSlots - 1;
  EXPECT_EQ(OnTuningLevelLine("LEVEL", 0, 6.0f), 1);
  EXPECT_EQ(OnTuningLevelLine("LEVEL", 0, 6.0f), 1);
  EXPECT_EQ(gLevels.count, kLevelSlots);
  EXPECT_STREQ(gLevels.table[kLevelSlots - 1].LevelName, "SIX");
}

TEST_F(LevelsTest, ContainerScriptsAndDamagedOnes) {
  std::filesystem::create_directories("RES/LEVELS");
  std::ofstream("plain.txt", std::ios::binary) << "NUMADDS 7\nNAME boxed\n";
  // Packs the plain text into a container under the level's usual name. The reader accepts this as
  // well as the plain files WriteLevel makes.
  ASSERT_EQ(SaveCDataFile("plain.txt", "RES/LEVELS/LEVEL003.SCC", formats::kCDataDefaultKey, 0),
            1);
  LevelRecord r;
  ASSERT_EQ(ReadLevelScript(&r, "RES\\LEVELS\\LEVEL003.SCC"), 1);
  EXPECT_EQ(r.NumAdds, 7);
  EXPECT_STREQ(r.LevelName, "BOXED");

  // A damaged container is refused whole, and the record is left with the defaults.
  std::fstream f("RES/LEVELS/LEVEL003.SCC", std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(22);
  // Flips a single bit, the smallest damage a file can have.
  const char byte = static_cast<char>(f.get() ^ 0x01);
  // A file stream has one position for reading and writing, and get moved it on to 23. Without
  // this seek the changed byte would not go back to its own place.
  f.seekp(22);
  f.put(byte);
  // Closing writes the byte out, so the next read sees the damaged file.
  f.close();
  // Marks the record so that the check below shows a failed read also resets the grid, just as the
  // 7 adds of the first read must go.
  r.Grid[3][3].Kind = kCellFruit;
  EXPECT_EQ(ReadLevelScript(&r, "RES\\LEVELS\\LEVEL003.SCC"), 0);
  EXPECT_EQ(r.NumAdds, 0);
  EXPECT_EQ(r.GoalTarget, 10);
  EXPECT_EQ(r.Grid[3][3].Kind, kCellEmpty);
  EXPECT_EQ(r.Loaded, 0);
}

}  // namespace
}  // namespace tc
