/*
 * Connects the tuning file's named settings to fields of gGameState and turns level scripts into
 * LevelRecords in gLevels. RegisterTuningKeys hands each table entry to the tuning code as a
 * pointer into gGameState. A level line enters through OnTuningLevelLine, which builds a path and
 * calls ReadLevelScript; that resets the record, opens the script and lets RunScript pass each
 * uncommented line to RunLine, which looks its keyword up in small tables. The reset copies values
 * from gGameState and cell lines are checked against the current playfield, so settings meant for
 * a level must be in force before its script is read. PlaceStone works on whatever grid it is
 * given, a record's included.
 */
#include "game/rules/levels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/format_constants.h"
#include "core/memory.h"
#include "core/random.h"
#include "core/script_reader.h"
#include "core/tuning.h"
#include "game/rules/geometry.h"

namespace tc {

// The three texts alone take 768 bytes per record, about 393 KB over the 512 slots, so a
// LevelsState belongs in static storage and not on a stack.
LevelsState gLevels;

namespace {

// --- tuning keys ----------------------------------------------------------------------------

#define AT(member) offsetof(GameState, member)
// Element sizes for keys that address one entry of an array member: Score3 is ScoreTable plus 2 *
// 4 = 8 bytes.
constexpr size_t kI32 = sizeof(int32_t), kF32 = sizeof(float);

// In registration order; the names are those of the tuning file.
constexpr GameTuningKey kKeys[] = {
    {"PlaneX0", kTuningKeyInt, AT(PlaneX0), 0, 1024},
    {"PlaneY0", kTuningKeyInt, AT(PlaneY0), -100, 768},
    {"SpriteDX", kTuningKeyInt, AT(SpriteDX), -200, 200},
    {"SpriteDY", kTuningKeyInt, AT(SpriteDY), -200, 200},
    {"CoinSpriteDX", kTuningKeyInt, AT(CoinSpriteDX), -200, 200},
    {"CoinSpriteDY", kTuningKeyInt, AT(CoinSpriteDY), -200, 200},
    {"PathSpriteDX", kTuningKeyInt, AT(PathSpriteDX), -200, 200},
    {"PathSpriteDY", kTuningKeyInt, AT(PathSpriteDY), -200, 200},
    {"FieldElDX", kTuningKeyFloat, AT(FieldElDX), -200, 200},
    {"FieldElDY", kTuningKeyFloat, AT(FieldElDY), -200, 200},
    {"StoneDX", kTuningKeyFloat, AT(StoneDX), -200, 200},
    {"StoneDY", kTuningKeyFloat, AT(StoneDY), -200, 200},
    {"NextX0", kTuningKeyInt, AT(NextX0), 0, 1024},
    {"NextY0", kTuningKeyInt, AT(NextY0), 0, 768},
    {"NextDX", kTuningKeyInt, AT(NextDX), -100, 100},
    {"NextDY", kTuningKeyInt, AT(NextDY), -100, 100},
    {"PieceW0", kTuningKeyFloat, AT(PieceW0), 1, 200},
    {"PlaneKY", kTuningKeyFloat, AT(PlaneKY), 0.2, 5},
    {"PlaneH", kTuningKeyInt, AT(PlaneH), 2, 13},
    {"PlaneW", kTuningKeyInt, AT(PlaneW), 2, 13},
    {"NumLives0", kTuningKeyInt, AT(NumLives0), 0, 4},
    {"NumColors0", kTuningKeyInt, AT(NumColors0), 2, 9},
    {"NumColors1Level", kTuningKeyInt, AT(NumColors1Level), 0, 1000},
    {"NumColors2Level", kTuningKeyInt, AT(NumColors2Level), 0, 1000},
    {"NumGems0", kTuningKeyInt, AT(NumGems0), 0, 100},
    {"NeedDrawUnderStone", kTuningKeyBool, AT(NeedDrawUnderStone), 0, 1},
    {"CombosPerLevel", kTuningKeyInt, AT(CombosPerLevel), 1, 1000000000},
    {"UseWildLevel", kTuningKeyInt, AT(UseWildLevel), 0, 1000},
    {"WildProb", kTuningKeyFloat, AT(WildProb), 0, 0.2},
    {"dWildProb", kTuningKeyFloat, AT(dWildProb), -0.5, 0.5},
    {"UseStaticLevel", kTuningKeyInt, AT(UseStaticLevel), 0, 1000},
    {"StaticProb", kTuningKeyFloat, AT(StaticProb), 0, 1.1},
    {"dStaticProb", kTuningKeyFloat, AT(dStaticProb), -0.5, 0.5},
    {"UseBombLevel", kTuningKeyInt, AT(UseBombLevel), 0, 1000},
    {"BombProb", kTuningKeyFloat, AT(BombProb), 0, 1.1},
    {"dBombProb", kTuningKeyFloat, AT(dBombProb), -0.5, 0.5},
    {"BombTime", kTuningKeyInt, AT(BombTime), -1, 1000},
    {"BombToStatic", kTuningKeyBool, AT(BombToStatic), 0, 1},
    {"NumPiecesToBomb", kTuningKeyInt, AT(NumPiecesToBomb), -1, 100},
    {"CoinsProb", kTuningKeyFloat, AT(CoinsProb), 0, 1.1},
    {"NewCoinValue", kTuningKeyInt, AT(NewCoinValue), 0, 9},
    {"StepsToLowCoin", kTuningKeyInt, AT(StepsToLowCoin), 1, 1000000},
    {"NumAdds", kTuningKeyInt, AT(NumAdds), 0, 10},
    {"Score1", kTuningKeyInt, AT(ScoreTable) + 0 * kI32, 1, 1000000},
    {"Score2", kTuningKeyInt, AT(ScoreTable) + 1 * kI32, 1, 1000000},
    {"Score3", kTuningKeyInt, AT(ScoreTable) + 2 * kI32, 1, 1000000},
    {"Score4", kTuningKeyInt, AT(ScoreTable) + 3 * kI32, 1, 1000000},
    {"Score5", kTuningKeyInt, AT(ScoreTable) + 4 * kI32, 1, 1000000},
    {"Score6", kTuningKeyInt, AT(ScoreTable) + 5 * kI32, 1, 1000000},
    {"Score7", kTuningKeyInt, AT(ScoreTable) + 6 * kI32, 1, 1000000},
    {"Score8", kTuningKeyInt, AT(ScoreTable) + 7 * kI32, 1, 1000000},
    {"Score9", kTuningKeyInt, AT(ScoreTable) + 8 * kI32, 1, 1000000},
    {"Score10", kTuningKeyInt, AT(ScoreTable) + 9 * kI32, 1, 1000000},
    {"DEBUGDrawPoints", kTuningKeyBool, AT(DEBUGDrawPoints), 0, 1},
    {"PlaneSquare", kTuningKeyBool, AT(PlaneSquare), 0, 1},
    {"MinComboLength", kTuningKeyInt, AT(MinComboLength), 2, 10},
    {"ScoreMult", kTuningKeyInt, AT(ScoreMult), 1, 1000},
    {"StaticScoreMult", kTuningKeyInt, AT(StaticScoreMult), 1, 10},
    {"BombScoreMult", kTuningKeyInt, AT(BombScoreMult), 1, 10},
    {"MaxMoveAnimTime", kTuningKeyInt, AT(MaxMoveAnimTime), 1, 2000},
    {"MaxTMouseDelay", kTuningKeyInt, AT(MaxTMouseDelay), 0, 1000000000},
    {"MoveDestX", kTuningKeyFloat, AT(MoveDestX), -2000, 2000},
    {"MoveDestY", kTuningKeyFloat, AT(MoveDestY), -2000, 2000},
    {"CucumberMoveTerm", kTuningKeyBool, AT(CucumberMoveTerm), 0, 1},
    {"ArcadeScoreMult", kTuningKeyInt, AT(ArcadeScoreMult), 1, 100},
    {"ArcadeTime0", kTuningKeyFloat, AT(ArcadeTime0), 1, 10000},
    {"ArcadeTimeMax", kTuningKeyFloat, AT(ArcadeTimeMax), 10, 10000},
    {"ArcadeTimePerScore", kTuningKeyFloat, AT(ArcadeTimePerScore), 0, 10000},
    {"ArcadeTimeK0", kTuningKeyFloat, AT(ArcadeTimeK0), 0.001, 100},
    {"ArcadeTimeKPerLevel", kTuningKeyFloat, AT(ArcadeTimeKPerLevel), 0, 10},
    {"ArcadeTimePerLevel", kTuningKeyFloat, AT(ArcadeTimePerLevel), 0, 10000},
    {"ArcadeSubTimeK0", kTuningKeyFloat, AT(ArcadeSubTimeK) + 0 * kF32, 0.01, 100},
    {"ArcadeSubTimeK1", kTuningKeyFloat, AT(ArcadeSubTimeK) + 1 * kF32, 0.01, 100},
    {"ArcadeSubTimeK2", kTuningKeyFloat, AT(ArcadeSubTimeK) + 2 * kF32, 0.01, 100},
    {"ArcadeSubTimeK3", kTuningKeyFloat, AT(ArcadeSubTimeK) + 3 * kF32, 0.01, 100},
    {"MaxQTipDelay", kTuningKeyInt, AT(MaxQTipDelay), 0, 30000},
    {"MaxPathDrawTime000", kTuningKeyInt, AT(MaxPathDrawTime000), 0, 30000},
    {"PathDrawAfterTime000", kTuningKeyInt, AT(PathDrawAfterTime000), 0, 30000},
    {"PathDrawTimeStep000", kTuningKeyInt, AT(PathDrawTimeStep000), 0, 30000},
    {"MinDrawPathDelay000", kTuningKeyInt, AT(MinDrawPathDelay000), 0, 30000},
};
#undef AT
// The array length is deduced from its entries, so a key added or dropped by accident stops the
// build here. A deliberate change has to update this number as well.
static_assert(std::size(kKeys) == 80);

// Turns a table offset into a typed pointer into gGameState. Nothing checks T against the member,
// so an entry's type must match the field: int32_t for bool and int keys, float for float keys.
template <class T>
T* MemberAt(size_t offset) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(&gGameState) + offset);
}

// --- level scripts --------------------------------------------------------------------------

// Numbers a script may set; a malformed value leaves the member as it was. The caps keep every
// value inside what its readers index with (the preview, coin values, the coin countdown).
struct CountKey {
  const char* keyword;
  int32_t LevelRecord::*member;
  uint32_t max;
};
// NumAdds and StepsToLowCoin have the same upper limits here as their tuning keys, but scripts
// have no lower limit other than 0.
constexpr CountKey kCountKeys[] = {
    {formats::kLevelNumColors, &LevelRecord::NumColors, 9},
    {formats::kLevelNumAdds, &LevelRecord::NumAdds, 10},
    {formats::kLevelStepsToLowCoin, &LevelRecord::StepsToLowCoin, 1000000},
    {formats::kLevelNewCoinValue, &LevelRecord::NewCoinValue, kMaxCoinValue},
};

struct ProbKey {
  const char* keyword;
  float LevelRecord::*member;
};
constexpr ProbKey kProbKeys[] = {
    {formats::kLevelWildProb, &LevelRecord::WildProb},
    {formats::kLevelStaticProb, &LevelRecord::StaticProb},
    {formats::kLevelBombProb, &LevelRecord::BombProb},
    {formats::kLevelCoinsProb, &LevelRecord::CoinsProb},
};
// Upper bound for each probability a script sets. Defaults copied from gGameState do not pass
// through it, so a StaticProb taken from the tuning key may be higher.
constexpr float kMaxScriptProb = 0.5f;

struct TextKey {
  const char* keyword;
  // Pointer to a whole array member; its type fixes the size at kLevelTextSize, which lets RunLine
  // clear the target without a size per entry.
  char (LevelRecord::*member)[kLevelTextSize];
};
constexpr TextKey kTextKeys[] = {
    {formats::kLevelName, &LevelRecord::LevelName},
    {formats::kLevelMission, &LevelRecord::Mission},
};

// Lines that write one cell: the kind they make and the largest value they accept.
struct CellKey {
  const char* keyword;
  int32_t kind;
  uint32_t max;
};
// The value limit differs by kind: a bonus line may go up to 15, and SetCell treats values above
// kMaxCoinValue differently from plain coins.
constexpr CellKey kCellKeys[] = {
    {formats::kLevelGem, kCellFruit, 9},
    {formats::kLevelStone, kCellStoneHead, 9},
    {formats::kLevelNoWay, kCellHole, 9},
    {formats::kLevelBonus, kCellCoin, 15},
};

// Keeps the nesting counter in RunScript far from int32_t overflow, however many comment openings
// a script holds.
constexpr int32_t kMaxCommentDepth = 1 << 30;

// Linear search with an exact, case-sensitive match; the first entry wins. A null result lets
// RunLine move on to the next table.
template <class Entry, size_t N>
const Entry* FindKeyword(const Entry (&table)[N], const char* keyword) {
  for (const Entry& entry : table)
    if (std::strcmp(entry.keyword, keyword) == 0) return &entry;
  return nullptr;
}

// Argument i of the line: a missing (or empty) one gives 0; false when it is present but not
// a number. Values above max are lowered to it.
bool UnsignedArg(const ScriptReader& reader, uint32_t i, uint32_t max, uint32_t* value) {
  *value = 0;
  // The index is tested first, because tokens at or beyond tokenCount do not belong to this line.
  if (i >= reader.tokenCount || reader.tokens[i][0] == '\0') return true;
  return ParseUnsigned(reader.tokens[i], value, max) != 0;
}

// A goal argument: signed, clamped; missing or malformed ones count 0.
int32_t GoalArg(const ScriptReader& reader, uint32_t i, int32_t min, int32_t max) {
  int32_t v = 0;
  // The value is set back to 0 after a failed parse, so the result does not depend on what
  // ParseInt left in it. With the target's range of -1 to 1000, 5000 gives 1000 and -7 gives -1.
  if (i >= reader.tokenCount || !ParseInt(reader.tokens[i], &v)) v = 0;
  return v < min ? min : (v > max ? max : v);
}

// Writes one cell of the record's grid. Lines run in script order, so a later line overwrites an
// earlier one on the same cell, including a cell that a stone's lower part had taken.
void SetCell(LevelRecord* record, const CellKey& key, int32_t r, int32_t c, int32_t value) {
  if (key.kind == kCellStoneHead) {
    // A stone can cover up to four cells, so PlaceStone writes it, using the value as the shape.
    PlaceStone(record->Grid, r, c, value, 0);
    return;
  }
  Cell& cell = record->Grid[r][c];
  cell.Kind = key.kind;
  cell.Value = value;
  cell.Placed = 1;
  cell.Static = cell.Bomb = cell.Countdown = 0;
  // Coins start with a random Sparkle below 16; values above kMaxCoinValue start at 0. Loading the
  // same script twice can therefore give different Sparkle values.
  if (key.kind == kCellCoin) cell.Sparkle = value <= kMaxCoinValue ? RandomInt(16) : 0;
}

// A cell line: r, c and a value. A row or column that is not a number drops the line (as does a
// cell off the playfield in force); a malformed value counts 0, like a missing one.
void RunCellLine(LevelRecord* record, const ScriptReader& reader, const CellKey& key) {
  uint32_t r = 0, c = 0, v = 0;
  // The limit is UINT32_MAX so that an oversized coordinate reaches the range test and drops the
  // line; a limit of kGridSize - 1 would move the cell to the edge instead. Missing coordinates
  // count as 0, so a bare keyword addresses row 0, column 0.
  if (!UnsignedArg(reader, 1, UINT32_MAX, &r) || !UnsignedArg(reader, 2, UINT32_MAX, &c)) return;
  // Checked while unsigned: a huge row must not wrap to a small or negative one.
  if (r >= static_cast<uint32_t>(kGridSize) || c >= static_cast<uint32_t>(kGridSize)) return;
  // The test above covers the array bounds and makes the casts harmless; this one applies the
  // playfield, which can be smaller than the grid.
  if (!IsValidCell(static_cast<int32_t>(r), static_cast<int32_t>(c))) return;
  if (!UnsignedArg(reader, 3, key.max, &v)) v = 0;
  SetCell(record, key, static_cast<int32_t>(r), static_cast<int32_t>(c), static_cast<int32_t>(v));
}

// Applies one line to the record. Keywords are tried against the text, count, probability, goal
// and cell tables in turn, and an unknown keyword is ignored, so it does not make the script fail.
void RunLine(LevelRecord* record, const ScriptReader& reader) {
  const char* keyword = reader.tokens[0];
  if (const TextKey* key = FindKeyword(kTextKeys, keyword)) {
    char* text = record->*(key->member);
    // Clearing all 256 bytes first removes an earlier, longer text and leaves a terminator behind
    // the 79 characters copied at most. A keyword without an argument therefore empties the text.
    std::memset(text, 0, kLevelTextSize);
    if (reader.tokenCount > 1)
      std::memcpy(text, reader.tokens[1], strnlen(reader.tokens[1], kLevelTextLength));
  } else if (const CountKey* key = FindKeyword(kCountKeys, keyword)) {
    uint32_t v = 0;
    // A missing or malformed number leaves the value set by ResetLevelRecord or by an earlier
    // line, unlike the goal and cell lines, where it counts as 0.
    if (reader.tokenCount > 1 && ParseUnsigned(reader.tokens[1], &v, key->max))
      record->*(key->member) = static_cast<int32_t>(v);
  } else if (const ProbKey* key = FindKeyword(kProbKeys, keyword)) {
    float v = 0;
    if (reader.tokenCount > 1 && ParseFloatClamped(reader.tokens[1], &v, 0.0f, kMaxScriptProb))
      record->*(key->member) = v;
  } else if (std::strcmp(keyword, formats::kLevelGoal) == 0) {
    uint32_t type = 0;
    // kGoalMoney serves as the largest accepted goal type, so higher numbers are lowered to it.
    if (!UnsignedArg(reader, 1, kGoalMoney, &type)) type = 0;
    record->GoalType = static_cast<int32_t>(type);
    // A goal line replaces all three goal fields. With the type alone, target and parameter both
    // become 0, not the defaults 10 and -1.
    record->GoalTarget = GoalArg(reader, 2, -1, 1000);
    record->GoalParam = GoalArg(reader, 3, -1, 9);
  } else if (const CellKey* key = FindKeyword(kCellKeys, keyword)) {
    RunCellLine(record, reader, *key);
  }
}

// Zero-filled, then the goal defaults and the values in force now.
void ResetLevelRecord(LevelRecord* record) {
  // Also clears Loaded and LevelFile, so a record reused after an earlier level does not pass for
  // a loaded one if the new script cannot be opened. BombProb is not copied below and stays 0.
  std::memset(record, 0, sizeof *record);
  const GameState& g = gGameState;
  record->GoalType = kGoalLines;
  record->GoalTarget = 10;
  record->GoalParam = -1;
  record->NumColors = g.NumColors;
  record->NumAdds = g.NumAdds;
  record->WildProb = g.WildProb;
  record->StaticProb = g.StaticProb;
  record->CoinsProb = g.CoinsProb;
  record->StepsToLowCoin = g.StepsToLowCoin;
  record->NewCoinValue = g.NewCoinValue;
}

// Runs every line of an opened script and closes it.
void RunScript(LevelRecord* record, ScriptReader* reader) {
  // Comment blocks nest: after two openings, one closing still leaves depth 1 and lines stay
  // skipped until the second. A closing without an opening is ignored, and an unclosed block hides
  // the rest of the script.
  int32_t depth = 0;
  while (ReadScriptLine(reader, 1)) {
    SplitTokens(reader);
    if (reader->tokenCount == 0) continue;
    const char* keyword = reader->tokens[0];
    if (std::strcmp(keyword, formats::kLevelCommentBegin) == 0) {
      if (depth < kMaxCommentDepth) ++depth;
    } else if (std::strcmp(keyword, formats::kLevelCommentEnd) == 0) {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      RunLine(record, *reader);
    }
  }
  CloseScript(reader);
  record->Loaded = 1;
}

// Parts of each shape below the head: the step to take and the part it is taken from (-1: the
// head). A part taken from a missing part is missing too.
struct StonePart {
  // from is an index into the same parts array and must name an earlier entry, since PlaceStone
  // resolves the parts in order.
  int32_t step, from;
};
struct StoneShapeParts {
  int32_t count;
  StonePart parts[3];
};
// Indexed by the stone's shape value, so the order of the rows is part of the script format. In
// row 4 (4L), part 2 is one step down from part 1, which is itself down-left of the head.
constexpr StoneShapeParts kStoneParts[] = {
    {0, {}},                                                          // single
    {2, {{kStepDown, -1}, {kStepDownLeft, -1}}},                      // 3L
    {2, {{kStepDown, -1}, {kStepDownRight, -1}}},                     // 3R
    {3, {{kStepDown, -1}, {kStepDownLeft, -1}, {kStepDownRight, -1}}},  // 4
    {3, {{kStepDown, -1}, {kStepDownLeft, -1}, {kStepDown, 1}}},      // 4L
    {3, {{kStepDown, -1}, {kStepDownRight, -1}, {kStepDown, 1}}},     // 4R
};

}  // namespace

// The returned table is constant and lives as long as the program. count is written
// unconditionally and must not be null.
const GameTuningKey* GameTuningKeys(size_t* count) {
  *count = std::size(kKeys);
  return kKeys;
}

// A failed registration does not stop the loop: the remaining keys are still registered and the
// result becomes 0. Bool keys are registered without their min and max.
int RegisterTuningKeys() {
  int all = 1;
  for (const GameTuningKey& k : kKeys) {
    int ok = 0;
    switch (k.type) {
      case kTuningKeyBool:
        ok = RegisterTuningBool(k.name, MemberAt<int32_t>(k.offset));
        break;
      case kTuningKeyInt:
        ok = RegisterTuningInt(k.name, MemberAt<int32_t>(k.offset), static_cast<int32_t>(k.min),
                               static_cast<int32_t>(k.max));
        break;
      case kTuningKeyFloat:
        ok = RegisterTuningFloat(k.name, MemberAt<float>(k.offset), static_cast<float>(k.min),
                                 static_cast<float>(k.max));
        break;
    }
    if (!ok) all = 0;
  }
  return all;
}

int ReadLevelScript(LevelRecord* record, const char* path) {
  if (record == nullptr) return 0;
  ResetLevelRecord(record);
  // Opened only after the reset, so a script that cannot be opened still leaves a usable default
  // record.
  ScriptReader reader{};
  if (!OpenScript(&reader, path)) return 0;
  RunScript(record, &reader);
  return 1;
}

int ParseLevelScriptText(LevelRecord* record, const char* text, size_t size) {
  if (record == nullptr) return 0;
  ResetLevelRecord(record);
  // The reader takes a 32-bit length; without this clamp the cast below would wrap a larger size
  // to a small one.
  if (size > UINT32_MAX) size = UINT32_MAX;
  // An empty text still asks for one byte, so the null test below does not depend on how a
  // zero-size request is answered.
  char* copy = static_cast<char*>(MemAlloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size > 0) std::memcpy(copy, text, size);
  ScriptReader reader{};
  if (!OpenScriptText(&reader, copy, static_cast<uint32_t>(size))) return 0;
  RunScript(record, &reader);
  return 1;
}

int OnTuningLevelLine(const char* name, int32_t /*levelNumber*/, float value) {
  if (name == nullptr) return 0;
  if (std::strcmp(name, formats::kTuningReadLevels) == 0) {
    // Only the count restarts; the records stay in place until later level lines overwrite their
    // slots.
    gLevels.count = 0;
    return 1;
  }
  if (std::strcmp(name, formats::kTuningLevel) != 0) return 0;
  // Rounded and clamped while still a float, so that NaN, infinities and huge values never
  // reach the integer conversion.
  double v = std::trunc(static_cast<double>(value) + 0.5);
  // Written as a negated comparison because NaN fails every comparison and so becomes 0 as well.
  // In the rounding above, 2.5 gives 3 and -0.7 gives zero.
  if (!(v >= 0.0)) v = 0.0;
  if (v > 2147483647.0) v = 2147483647.0;
  char path[64];
  std::snprintf(path, sizeof path, formats::kLevelScriptPath, static_cast<int32_t>(v));
  if (gLevels.count < 0) gLevels.count = 0;
  if (gLevels.count < kLevelSlots) {
    LevelRecord& record = gLevels.table[gLevels.count];
    // The slot is filled in place and counted only on success. After a failure the next level line
    // reuses the same slot, so later levels move up by one index. Once all 512 slots are full,
    // further lines are accepted without effect.
    if (ReadLevelScript(&record, path)) {
      // Must follow the read, since the reset inside it zeroes LevelFile.
      std::snprintf(record.LevelFile, sizeof record.LevelFile, "%s", path);
      ++gLevels.count;
    }
  }
  return 1;
}

// Drops the result, so the caller of the hook cannot tell a handled name from an unknown one.
void TuningLevelLineHook(const char* name, int32_t levelNumber, float value) {
  OnTuningLevelLine(name, levelNumber, value);
}

void PlaceStone(Cell (*grid)[kGridSize], int32_t r, int32_t c, int32_t shape, int32_t erase) {
  if (grid == nullptr || !IsValidCell(r, c)) return;
  Cell& head = grid[r][c];
  head.Kind = kCellStoneHead;
  head.Placed = 1;
  head.Static = head.Bomb = head.Countdown = 0;
  head.Value = shape;
  head.HeadRow = r;
  head.HeadCol = c;
  if (erase) head = Cell{};
  // Shapes outside the table consist of the head alone. Scripts accept values up to 9 while the
  // table ends at 5, so 6 to 9 take this exit.
  if (shape < 0 || shape >= static_cast<int32_t>(std::size(kStoneParts))) return;

  const StoneShapeParts& s = kStoneParts[shape];
  int32_t partRow[3], partCol[3];
  bool present[3] = {};
  for (int32_t i = 0; i < s.count; ++i) {
    const StonePart& p = s.parts[i];
    // Skips a part whose base is missing; its partRow and partCol were never set. For shape 4, if
    // the down-left step fails, part 2 is dropped as well.
    if (p.from >= 0 && !present[p.from]) continue;
    const int32_t fromRow = p.from < 0 ? r : partRow[p.from];
    const int32_t fromCol = p.from < 0 ? c : partCol[p.from];
    if (!CellNeighbour(p.step, fromRow, fromCol, &partRow[i], &partCol[i])) continue;
    present[i] = true;
    Cell& part = grid[partRow[i]][partCol[i]];
    // Copies the head first so the part carries the same shape value and flags, then changes what
    // marks it as a part. HeadRow and HeadCol lead from any part back to its head.
    part = head;
    part.Kind = kCellStonePart;
    part.HeadRow = r;
    part.HeadCol = c;
    if (erase) part = Cell{};
  }
}

}  // namespace tc
