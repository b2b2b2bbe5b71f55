// The tuning file of the data set: every key named once and in range (a value out of range would
// be clamped silently, a misspelt name would fall through to the level hook), and the whole file
// read through the game's registry fills the level table in road-map order.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>

#include "core/tuning.h"
#include "data_set_fixture.h"
#include "tuning_fixture.h"
#include "game/rules/game_state.h"
#include "game/rules/levels.h"

namespace tc {
namespace {

// Level numbers run from 0 to 116; the first test counts the LEVEL lines against this, the second
// the filled table.
constexpr int kLevels = 117;

// Both the file's names and the registry's pass through this, so case never matters in the match.
// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

class TuningFileTest : public test::DataSetTest {};

TEST_F(TuningFileTest, NamesEveryKeyOnceWithinItsRangeAndNothingElse) {
  const std::string text = ContainerText("TUMBCROP.DAC");
  ASSERT_FALSE(text.empty());
  std::map<std::string, int> seen;
  std::map<std::string, double> values;
  int levelLines = 0, readLevels = 0;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    // A run of CR and LF characters counts as one break, so CRLF gives no empty line between two
    // others, and lineNo counts the pieces cut this way.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    ++lineNo;
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
    SCOPED_TRACE("line " + std::to_string(lineNo) + ": " + line);
    // A blank line would repeat the line before it; an over-long one stops the reader.
    ASSERT_NE(line.find_first_not_of(" \t"), std::string::npos);
    ASSERT_LE(line.size(), 250u);
    const size_t nameStart = line.find_first_not_of(" \t");
    const size_t nameEnd = line.find_first_of(" \t", nameStart);
    const std::string name = Upper(line.substr(nameStart, nameEnd - nameStart));
    if (name[0] == '/') continue;
    if (name == "READLEVELS") {
      EXPECT_EQ(levelLines, 0) << "the level list starts once";
      ++readLevels;
      continue;
    }
    // A name that ends its line gives an empty range, which from_chars rejects below; a name
    // followed only by blanks gives npos and stops at the next check.
    const size_t valueStart =
        nameEnd == std::string::npos ? line.size() : line.find_first_not_of(" \t", nameEnd);
    ASSERT_NE(valueStart, std::string::npos) << "a key line needs a value";
    double value = 0;
    const char* first = line.data() + valueStart;
    // Parsing ends at the first character that cannot belong to the number, and ptr is not
    // checked, so text after the value is accepted.
    const auto [ptr, ec] = std::from_chars(first, line.data() + line.size(), value);
    ASSERT_EQ(ec, std::errc()) << "not a number";
    if (name == "LEVEL") {
      EXPECT_EQ(readLevels, 1) << "levels follow READLEVELS";
      // The count so far is the number expected: the first LEVEL line must carry 0, the next 1.
      EXPECT_EQ(value, levelLines) << "level scripts in road-map order";
      ++levelLines;
      continue;
    }
    ++seen[name];
    values[name] = value;
  }
  EXPECT_EQ(levelLines, kLevels);

  size_t count = 0;
  const GameTuningKey* keys = GameTuningKeys(&count);
  ASSERT_EQ(count, 80u);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = Upper(keys[i].name);
    SCOPED_TRACE(name);
    // Indexing a missing name inserts a zero, so an absent key fails here just as a repeated one
    // does.
    ASSERT_EQ(seen[name], 1) << "every key is set exactly once";
    EXPECT_GE(values[name], keys[i].min);
    EXPECT_LE(values[name], keys[i].max);
    if (keys[i].type == kTuningKeyBool) {
      EXPECT_TRUE(values[name] == 0 || values[name] == 1);
    }
    // Erasing each matched key leaves only names the registry does not know for the last loop.
    seen.erase(name);
  }
  for (const auto& [name, n] : seen) ADD_FAILURE() << "not a tuning key: " << name;
}

TEST_F(TuningFileTest, LoadsThroughTheRegistryAndFillsEveryLevel) {
  // A fatal assertion inside the helper returns only from the helper; this wrapper ends the test
  // too.
  ASSERT_NO_FATAL_FAILURE(test::LoadTuningWithLevels());

  size_t count = 0;
  GameTuningKeys(&count);
  const TuningKey* table = TuningRegistryTable();
  int registered = 0;
  while (registered < kTuningSlots && table[registered].type != 0) ++registered;
  EXPECT_EQ(registered, static_cast<int>(count));

  ASSERT_EQ(gLevels.count, kLevels);
  for (int n = 0; n < kLevels; ++n) {
    char path[32];
    // Zero padding to three digits makes 7 into LEVEL007.SCC.
    std::snprintf(path, sizeof path, "RES\\LEVELS\\LEVEL%03d.SCC", n);
    EXPECT_EQ(gLevels.table[n].Loaded, 1) << path;
    EXPECT_STREQ(gLevels.table[n].LevelFile, path);
  }
}

}  // namespace
}  // namespace tc
