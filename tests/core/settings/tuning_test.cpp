/*
 * Checks the tuning registry, which ties key names to variables with ranges, and the text reader
 * that sets them. The fixture registers four keys bound to its own members and a hook that logs
 * calls, so a test sees known keys in the variables and unknown ones in gHookLog. Values go in
 * directly through SetTuningValue or as lines through LoadTuningText. Registry and log are global,
 * so SetUp resets both before registering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/tuning.h"

namespace tc::test {
namespace {

using namespace std::string_literals;

// Every hook call as "NAME@level=value;".
std::string gHookLog;

void RecordHook(const char* name, int32_t level, float value) {
  char text[400];
  // %g keeps six significant digits, so the float nearest 4.6 is logged as 4.6 and 1e30 as 1e+30;
  // the expected logs are written in that form.
  std::snprintf(text, sizeof text, "%s@%d=%g;", name, level, static_cast<double>(value));
  gHookLog += text;
}

// The game's side of the registry: a few keys with ranges, their variables and the hook.
class TuningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    gHookLog.clear();
    // The order fixes the slots that the registration test looks up: Count 0, Wide 1, Flag 2,
    // Speed 3.
    ASSERT_EQ(RegisterTuningInt("Count", &count_, 1, 10), 1);
    ASSERT_EQ(RegisterTuningInt("Wide", &wide_, -100, 100), 1);
    ASSERT_EQ(RegisterTuningBool("Flag", &flag_), 1);
    ASSERT_EQ(RegisterTuningFloat("Speed", &speed_, -1.0f, 2.0f), 1);
    gTuning.unknownKeyHook = RecordHook;
  }
  // The registry points at this object's members, so it must be emptied before they go away.
  void TearDown() override { ResetProgram(); }

  int32_t count_ = 5, wide_ = 0, flag_ = 0;
  float speed_ = 0.25f;
};

TEST_F(TuningTest, RegistrationRefusesUnusableKeys) {
  int32_t v = 0;
  float f = 0;
  EXPECT_EQ(RegisterTuningInt(nullptr, &v, 0, 1), 0);
  EXPECT_EQ(RegisterTuningInt("", &v, 0, 1), 0);
  EXPECT_EQ(RegisterTuningBool("NOVAR", nullptr), 0);
  EXPECT_EQ(RegisterTuningFloat("NOVAR", nullptr, 0, 1), 0);
  EXPECT_EQ(RegisterTuningInt(std::string(64, 'K').c_str(), &v, 0, 1), 0) << "64 characters";
  EXPECT_EQ(RegisterTuningFloat(std::string(63, 'k').c_str(), &f, 0, 1), 1) << "63 characters";
  // Slots 0 to 3 hold the fixture's keys, so the one accepted registration above must be in slot 4
  // and slot 5 must still be unused.
  const TuningKey* table = TuningRegistryTable();
  EXPECT_STREQ(table[0].name, "COUNT") << "names are stored upper-cased";
  EXPECT_EQ(table[2].type, 1u);
  EXPECT_EQ(table[2].maxInt, 1);
  EXPECT_EQ(table[4].name, std::string(63, 'K'));
  EXPECT_EQ(table[5].type, 0u) << "refused registrations take no slot";
}

TEST_F(TuningTest, RegistryHoldsTwoHundredFiftySixKeys) {
  static int32_t vars[kTuningSlots];
  // Starts at the fixture's four keys. K0 to K251 take the other 252 slots, 4 + 252 = 256, and the
  // last four calls add 0.
  int taken = 4;
  for (int i = 0; i < kTuningSlots; ++i) {
    taken += RegisterTuningInt(("K" + std::to_string(i)).c_str(), &vars[i], 0, 9);
  }
  EXPECT_EQ(taken, kTuningSlots);
  EXPECT_EQ(SetTuningValue("K251", 3), 1);
  EXPECT_EQ(vars[251], 3);
  EXPECT_EQ(SetTuningValue("K252", 3), 0) << "that registration found the registry full";
}

TEST_F(TuningTest, SecondRegistrationOfANameIsNeverSet) {
  int32_t second = 0;
  ASSERT_EQ(RegisterTuningInt("COUNT", &second, 0, 100), 1);
  // The lookup stops at the first COUNT, whose range 1 to 10 turns 50 into 10; the wider range of
  // the second registration plays no part.
  EXPECT_EQ(SetTuningValue("COUNT", 50), 1);
  EXPECT_EQ(count_, 10);
  EXPECT_EQ(second, 0);
}

TEST_F(TuningTest, SetTuningValueWantsAnUpperCasedKnownName) {
  EXPECT_EQ(SetTuningValue(nullptr, 1), 0);
  EXPECT_EQ(SetTuningValue("", 1), 0);
  EXPECT_EQ(SetTuningValue("count", 3), 0) << "the caller upper-cases";
  EXPECT_EQ(SetTuningValue("NOSUCHKEY", 3), 0);
  EXPECT_EQ(count_, 5);
}

// How each type takes a value: rounding, clamping, and the values no range holds.
struct ValueCase {
  const char* key;
  float value;
  double expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.key << " " << c.value; }

class TuningValueTest : public TuningTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TuningValueTest, ValueIsRoundedAndClamped) {
  const ValueCase& c = GetParam();
  ASSERT_EQ(SetTuningValue(c.key, c.value), 1);
  // Both int32_t and float convert to double exactly, so the comparison needs no tolerance.
  double got = std::string(c.key) == "SPEED" ? speed_
               : std::string(c.key) == "FLAG" ? flag_
               : std::string(c.key) == "COUNT" ? count_
                                               : wide_;
  EXPECT_EQ(got, c.expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Integers round halves away from zero, 3.5 to 4 and -2.5 to -3, and are then clamped, so COUNT
// 0.4 rounds to 0 and ends at 1. A flag is set only above one half: 0.5 gives 0. NaN takes the
// lower bound, which is -100 for WIDE and -1 for SPEED. Values such as 3e9 do not fit an int32_t,
// so they have to be limited before the conversion, which would otherwise be undefined.
INSTANTIATE_TEST_SUITE_P(
    Types, TuningValueTest,
    ::testing::Values(ValueCase{"COUNT", 0.4f, 1}, ValueCase{"COUNT", 12.7f, 10},
                      ValueCase{"COUNT", 3.5f, 4}, ValueCase{"COUNT", 3.49f, 3},
                      ValueCase{"WIDE", -2.5f, -3}, ValueCase{"WIDE", -2.49f, -2},
                      ValueCase{"WIDE", kNaN, -100}, ValueCase{"WIDE", kInf, 100},
                      ValueCase{"WIDE", -kInf, -100}, ValueCase{"WIDE", 3e9f, 100},
                      ValueCase{"WIDE", -3e38f, -100}, ValueCase{"FLAG", 0.5f, 0},
                      ValueCase{"FLAG", 0.51f, 1}, ValueCase{"FLAG", -7, 0},
                      ValueCase{"FLAG", kNaN, 0}, ValueCase{"SPEED", 1.5f, 1.5},
                      ValueCase{"SPEED", 2.5f, 2}, ValueCase{"SPEED", -1.5f, -1},
                      ValueCase{"SPEED", kNaN, -1}, ValueCase{"SPEED", kInf, 2}));

// The tuning text, one row per rule of its reader. Every row starts from COUNT 5, WIDE 0,
// FLAG 0, SPEED 0.25 and an empty hook log.
struct TextCase {
  const char* name;
  std::string text;
  int result;
  int32_t count, wide, flag;
  float speed;
  const char* hookLog;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TuningTextTest : public TuningTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TuningTextTest, TextSetsKeysAndFeedsTheHook) {
  const TextCase& c = GetParam();
  // Passes pointer and length, so text with NUL bytes inside reaches the reader whole.
  EXPECT_EQ(LoadTuningText(c.text.data(), c.text.size()), c.result);
  EXPECT_EQ(count_, c.count);
  EXPECT_EQ(wide_, c.wide);
  EXPECT_EQ(flag_, c.flag);
  EXPECT_EQ(speed_, c.speed);
  EXPECT_EQ(gHookLog, c.hookLog);
}

// A line of exactly n characters that sets WIDE to 7.
std::string LineOf(size_t n) {
  std::string line = "WIDE 7";
  line.resize(n, ' ');
  return line;
}

// A line without a number takes the last value read: after WIDE 42, a bare COUNT gets 42 and
// clamps to 10. A line of only blanks repeats the one before, so a blank after COMMENTBEGIN opens
// a second level, one COMMENTEND leaves the block open and COUNT 7 is skipped. LEVEL goes to the
// hook with its own new number; 4.6 becomes 5 but -2.7 becomes -2, as adding one half and cutting
// the fraction gives. A line of 251 characters ends the read with result 0, yet the lines before
// it keep their effect.
std::vector<TextCase> TextCases() {
  return {
      {"EmptyText", "", 1, 5, 0, 0, 0.25f, ""},
      {"AnyCaseAndClamps", "count 0.4\nWide -2.5\nfLaG 0.51\nSPEED 9\n", 1, 1, -3, 1, 2.0f, ""},
      {"BoolHalfIsFalse", "FLAG 1\nFLAG 0.5", 1, 5, 0, 0, 0.25f, ""},
      {"SlashLineIsComment", "/COUNT 7\n//WIDE 3\n/ FLAG 1", 1, 5, 0, 0, 0.25f, ""},
      {"BlocksNest",
       "COMMENTBEGIN\nCOMMENTBEGIN\nCOMMENTEND\nCOUNT 7\nCOMMENTEND\nWIDE 3\nZZ 1", 1, 5, 3, 0,
       0.25f, "ZZ@0=1;"},
      {"StrayCommentEndChangesNothing", "COMMENTEND\nCOMMENTEND\nCOUNT 7", 1, 7, 0, 0, 0.25f,
       ""},
      {"BlankLineRepeatsTheLineBefore", "COMMENTBEGIN\n  \t \nCOMMENTEND\nCOUNT 7", 1, 5, 0, 0,
       0.25f, ""},
      {"BlankLineRepeatsAHookLine", "TILE 4\n   \nTILE 6", 1, 5, 0, 0, 0.25f,
       "TILE@0=4;TILE@0=4;TILE@0=6;"},
      {"ValueCarriesToALineWithout", "WIDE 42\nCOUNT\nSPEED junk", 1, 10, 42, 0, 2.0f, ""},
      {"LevelNumberReachesTheHook",
       "READLEVELS 1\nLEVEL 3\nTILE 7\nLEVEL 4.6\nTILE 2\nLEVEL -2.7\nX 0", 1, 5, 0, 0, 0.25f,
       "READLEVELS@0=1;LEVEL@3=3;TILE@3=7;LEVEL@5=4.6;TILE@5=2;LEVEL@-2=-2.7;X@-2=0;"},
      {"LevelNaNAndHugeAreClamped", "LEVEL nan\nA 1\nLEVEL 1e30\nB 1\nLEVEL -inf\nC 1", 1, 5, 0,
       0, 0.25f,
       "LEVEL@0=nan;A@0=1;LEVEL@2147483647=1e+30;B@2147483647=1;LEVEL@-2147483648=-inf;"
       "C@-2147483648=1;"},
      {"RegisteredNamesNeverReachTheHook", "COUNT 99\nFLAG 3\nSPEED -9\nWIDE 1", 1, 10, 1, 1,
       -1.0f, ""},
      {"NumberForms", "WIDE +12abc\nSPEED 0x1.8p0\nCOUNT 1e999", 1, 10, 12, 0, 1.5f, ""},
      {"InfinityAndNaNWords", "WIDE -Infinity\nSPEED NAN\nCOUNT inf", 1, 10, -100, 0, -1.0f,
       ""},
      {"SignTwiceIsNoNumber", "WIDE 9\nWIDE --5\nSPEED +-1", 1, 5, 9, 0, 2.0f, ""},
      {"TinyValuesBecomeZero", "SPEED 1e-999\nWIDE 0.0000001", 1, 5, 0, 0, 0.0f, ""},
      {"LineBreaksOfEveryKind", "\r\n\r\nCOUNT 6\r\rWIDE 2\n\n\nFLAG 1\r\n", 1, 6, 2, 1, 0.25f,
       ""},
      {"NulEndsALine", "COUNT 3\0WIDE 4\0\0\r\nFLAG 1"s, 1, 3, 4, 1, 0.25f, ""},
      {"LongNamesGoToTheHook", std::string(70, 'N') + " 2", 1, 5, 0, 0, 0.25f,
       "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN@0=2;"},
      {"LineOf250IsRead", "COUNT 2\n" + LineOf(250) + "\nFLAG 1", 1, 2, 7, 1, 0.25f, ""},
      {"LineOf251Stops", "COUNT 2\n" + LineOf(251) + "\nFLAG 1", 0, 2, 0, 0, 0.25f, ""},
      {"LastLine251Stops", "COUNT 2\n" + LineOf(251), 0, 2, 0, 0, 0.25f, ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Quirks, TuningTextTest, ::testing::ValuesIn(TextCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TuningTest, WithoutAHookUnknownLinesAreSkipped) {
  // Takes away the hook that SetUp installed. LEVEL and TILE then have nowhere to go, but the load
  // must still return 1 and reach COUNT.
  gTuning.unknownKeyHook = nullptr;
  const std::string text = "LEVEL 2\nTILE 3\nCOUNT 4";
  EXPECT_EQ(LoadTuningText(text.data(), text.size()), 1);
  EXPECT_EQ(count_, 4);
}

}  // namespace
}  // namespace tc::test
