/*
 * Checks how scores enter, leave and are verified in the high score tables held in gScoreFile. The
 * table-driven test fills a table through InsertScore, asks FindScoreRank where a new score
 * belongs, inserts it and compares the whole table. The other tests work on a single entry's
 * checksums and on clearing a table that was already saved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/format_constants.h"
#include "core/score_file.h"
#include "tests/core/settings/score_fixture.h"

namespace tc::test {
namespace {

std::vector<int32_t> Scores(int table) {
  std::vector<int32_t> s;
  // A score of 0 marks an empty row and ends the list, so a gap in a table would hide the rows
  // below it and fail the comparison.
  for (int r = 0; r < kScoreRows && gScoreFile.highScoreTables[table][r].score != 0; ++r)
    s.push_back(gScoreFile.highScoreTables[table][r].score);
  return s;
}

struct InsertCase {
  const char* name;
  std::vector<int32_t> before;  // table's scores, best first
  int table;
  int32_t score;
  int result;
  int row;  // where the score lands; 10 when it is not placed
  std::vector<int32_t> after;
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertScoreTest : public TempFolderTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertScoreTest, ScoreTakesItsRow) {
  const InsertCase& c = GetParam();
  // Table numbers outside the range still go to the functions under test, but setup and reading
  // use table 0, which must then stay empty.
  int table = c.table >= 0 && c.table < kScoreTables ? c.table : 0;
  SetName(gScoreFile.currentPlayerName, "Old");
  for (int32_t s : c.before) ASSERT_NE(InsertScore(table, s), 0);
  SetName(gScoreFile.currentPlayerName, "Eve");

  // Starts at a value no case expects, so the 10 for an unplaced score must have been written by
  // FindScoreRank.
  int row = -1;
  EXPECT_EQ(FindScoreRank(c.table, c.score, &row), c.row < kScoreRows ? 1 : 0);
  EXPECT_EQ(row, c.row);
  EXPECT_EQ(InsertScore(c.table, c.score), c.result);
  EXPECT_EQ(Scores(table), c.after);
  if (c.row >= kScoreRows) return;
  const HighScoreEntry& e = gScoreFile.highScoreTables[table][c.row];
  EXPECT_STREQ(e.name, "Eve");
  EXPECT_EQ(e.guardA, formats::kScoreGuardA);
  EXPECT_EQ(e.guardB, formats::kScoreGuardB);
  EXPECT_EQ(IsScoreEntryValid(&e), 1);
  for (uint8_t z : e.zero) ASSERT_EQ(z, 0);
  for (int r = 0; r < kScoreRows; ++r) {
    if (r == c.row || gScoreFile.highScoreTables[table][r].score == 0) continue;
    EXPECT_STREQ(gScoreFile.highScoreTables[table][r].name, "Old") << "row " << r;
  }
}

const std::vector<int32_t> kFull = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};

// In these cases the result is 2 for a new best score, 4 for a lower row and 0 when not placed. A
// tie does not beat the row it equals: 300 against 500, 300 passes both and lands in row 2. In a
// full table 100 is refused by the 100 in row 9, while 101 replaces it.
INSTANTIATE_TEST_SUITE_P(
    Rows, InsertScoreTest,
    ::testing::Values(
        InsertCase{"EmptyTable", {}, 0, 50, 2, 0, {50}},
        InsertCase{"TieGoesBelow", {500, 300}, 0, 300, 4, 2, {500, 300, 300}},
        InsertCase{"BetweenRows", {500, 300, 100}, 0, 400, 4, 1, {500, 400, 300, 100}},
        InsertCase{"NotAboveRow9", kFull, 0, 100, 0, 10, kFull},
        InsertCase{"JustAboveRow9", kFull, 0, 101, 4, 9,
                   {1000, 900, 800, 700, 600, 500, 400, 300, 200, 101}},
        InsertCase{"TopDropsRow9", kFull, 0, 5000, 2, 0,
                   {5000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}},
        InsertCase{"ZeroIsNotPlaced", {}, 0, 0, 0, 10, {}},
        InsertCase{"OtherTables", {70}, 3, 80, 2, 0, {80, 70}},
        InsertCase{"TableBelowRange", {}, -1, 10, 0, 10, {}},
        InsertCase{"TableAboveRange", {}, 4, 10, 0, 10, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempFolderTest, EntryValidity) {
  HighScoreEntry e{};
  EXPECT_EQ(IsScoreEntryValid(&e), 1) << "an empty row";
  e.score = -1;
  EXPECT_EQ(IsScoreEntryValid(&e), 0);
  std::strcpy(e.name, "Ann");
  e.score = 10;
  e.checksumA = ScoreEntryChecksumA(&e);
  e.checksumB = ScoreEntryChecksumB(&e);
  EXPECT_EQ(IsScoreEntryValid(&e), 1);
  EXPECT_NE(e.checksumA, e.checksumB) << "the two sums use different keys and texts";
  e.guardB ^= 1;
  EXPECT_EQ(IsScoreEntryValid(&e), 0) << "sum B covers the guard words";
  // Flipping the same bit again makes the entry valid once more, so the next failure is due to the
  // changed name alone.
  e.guardB ^= 1;
  e.name[1] = 'm';
  EXPECT_EQ(IsScoreEntryValid(&e), 0);
}

TEST_F(TempFolderTest, ClearScoreTableEmptiesOneTableInTheFileToo) {
  InsertScore(0, 10);
  InsertScore(1, 20);
  SaveScoreFile();
  ClearScoreTable(0);
  ClearScoreTable(4);  // outside 0..3: nothing
  ClearScoreTable(-1);
  EXPECT_TRUE(Scores(0).empty());
  EXPECT_EQ(Scores(1), std::vector<int32_t>{20});
  SaveScoreFile();
  Bytes b = ReadBytes(Path("TUMBCROP.SCO"));
  // The score is the word 40 bytes into an entry.
  EXPECT_EQ(GetWord(b, EntryAt(0, 0) + 40), 0u);
  EXPECT_EQ(GetWord(b, EntryAt(1, 0) + 40), 20u);
}

}  // namespace
}  // namespace tc::test
