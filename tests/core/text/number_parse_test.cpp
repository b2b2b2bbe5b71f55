// The strict parsers: the grammar decides first, then a locale-free conversion that saturates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/script_reader.h"

namespace tc {
namespace {

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The value a failing parser must leave alone.
constexpr int kUntouched = 77;

// There are two kinds of failure. A malformed token returns 0 and leaves the variable alone, while
// an empty or null token returns 0 but stores 0. Exceeding the limit is no failure: "12" with a
// limit of 9 returns 1 and stores 9.
TEST(ParseUnsigned, Table) {
  struct Case {
    const char* token;
    uint32_t max;
    int result;
    uint32_t value;
  };
  const Case cases[] = {
      {"12", 9, 1, 9},
      {"9", 9, 1, 9},
      {"007", kU32Max, 1, 7},
      {"4294967295", kU32Max, 1, kU32Max},
      {"4294967296", kU32Max, 1, kU32Max},             // saturates instead of wrapping to 0
      {"99999999999999999999999", 1000, 1, 1000},      // saturates, then the limit
      {"-3", kU32Max, 0, kUntouched},
      {"+3", kU32Max, 0, kUntouched},
      {" 3", kU32Max, 0, kUntouched},
      {"3 ", kU32Max, 0, kUntouched},
      {"1a", kU32Max, 0, kUntouched},
      {"", kU32Max, 0, 0},
      {nullptr, kU32Max, 0, 0},
  };
  for (const Case& c : cases) {
    // Set again for every row, so a value left by the row before cannot pass for an untouched one.
    uint32_t v = kUntouched;
    EXPECT_EQ(ParseUnsigned(c.token, &v, c.max), c.result) << (c.token ? c.token : "(null)");
    EXPECT_EQ(v, c.value) << (c.token ? c.token : "(null)");
  }
  // 3000000000 is above the signed range but below 2^32, so it must come through unchanged.
  uint32_t v = 0;
  EXPECT_EQ(ParseUnsignedAny("3000000000", &v), 1);
  EXPECT_EQ(v, 3000000000u);
}

// One step past the signed maximum is refused and stores 0, unlike ParseUnsigned, which saturates.
// A sign breaks the grammar, so "-5" leaves the 77 in place.
TEST(ParseNonNegative, ValuesBeyondTheSignedRangeGiveZero) {
  struct Case {
    const char* token;
    int result;
    int32_t value;
  };
  const Case cases[] = {
      {"2147483647", 1, kI32Max}, {"2147483648", 0, 0}, {"5", 1, 5},
      {"-5", 0, kUntouched},      {"", 0, 0},
  };
  for (const Case& c : cases) {
    int32_t v = kUntouched;
    EXPECT_EQ(ParseNonNegative(c.token, &v), c.result) << c.token;
    EXPECT_EQ(v, c.value) << c.token;
  }
}

// A single leading minus is the one sign allowed. Values out of range saturate toward their own
// side and still return 1.
TEST(ParseInt, Table) {
  struct Case {
    const char* token;
    int result;
    int32_t value;
  };
  const Case cases[] = {
      {"0", 1, 0},
      {"-12", 1, -12},
      {"-0", 1, 0},
      {"2147483647", 1, kI32Max},
      {"2147483648", 1, kI32Max},  // saturates
      {"-2147483648", 1, kI32Min},
      {"-99999999999999", 1, kI32Min},
      {"-", 0, kUntouched},
      {"--1", 0, kUntouched},
      {"1-2", 0, kUntouched},
      {"+1", 0, kUntouched},
      {"1.0", 0, kUntouched},
      {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t v = kUntouched;
    EXPECT_EQ(ParseInt(c.token, &v), c.result) << (c.token ? c.token : "(null)");
    EXPECT_EQ(v, c.value) << (c.token ? c.token : "(null)");
  }
}

// The clamp runs whatever the parse returned, so a caller's variable can change even on result 0:
// "bad" leaves 77, which is then lowered to 10.
TEST(ParseIntClamped, ClampsParsedAndUntouchedValuesAlike) {
  struct Case {
    const char* token;
    int32_t min, max;
    int result;
    int32_t value;
  };
  const Case cases[] = {
      {"50", 0, 10, 1, 10},
      {"-50", 0, 10, 1, 0},
      {"5", 0, 10, 1, 5},
      {"bad", 0, 10, 0, 10},   // the untouched 77, lowered to max
      {"", 5, 10, 0, 5},       // set to 0, raised to min
      {"99999999999", kI32Min, kI32Max, 1, kI32Max},
  };
  for (const Case& c : cases) {
    int32_t v = kUntouched;
    EXPECT_EQ(ParseIntClamped(c.token, &v, c.min, c.max), c.result) << c.token;
    EXPECT_EQ(v, c.value) << c.token;
  }
}

TEST(ParseFloat, Table) {
  struct Case {
    const char* token;
    int result;
    float value;
  };
  // This is 1e-61, far below the smallest float above zero, so it converts to 0. The string must
  // outlive the table, which keeps a pointer into it.
  const std::string tiny = "0." + std::string(60, '0') + "1";
  const Case cases[] = {
      {"1.5", 1, 1.5f},
      {"-.5", 1, -0.5f},
      {"5.", 1, 5.0f},
      {"0.1", 1, 0.1f},
      {"1e3", 1, 1000.0f},
      {"2E2", 1, 200.0f},
      {"1.e2", 1, 100.0f},
      {"1e", 1, 1.0f},            // a bare mark after digits converts as the digits
      {"007", 1, 7.0f},
      {"1e39", 1, kInf},          // too large: an infinity, as the C library gives it
      {"-1e39", 1, -kInf},
      {"1000000000000000000000000000000000000000000", 1, kInf},
      {tiny.c_str(), 1, 0.0f},    // too small: zero
      {"1e99999999999", 1, kInf}, // the exponent itself overflows
      {"1e-5", 0, kUntouched},    // no sign after the mark
      {"1e+5", 0, kUntouched},
      {"1.2.3", 0, kUntouched},
      {"1e5.0", 0, kUntouched},
      {"1e5e5", 0, kUntouched},
      {"e5", 0, kUntouched},
      {".e5", 0, kUntouched},
      {"-", 0, kUntouched},
      {".", 0, kUntouched},
      {"1-", 0, kUntouched},
      {"nan", 0, kUntouched},
      {"inf", 0, kUntouched},
      {"0x10", 0, kUntouched},
      {"1,5", 0, kUntouched},
      {"", 0, 0.0f},
      {nullptr, 0, 0.0f},
  };
  for (const Case& c : cases) {
    float v = kUntouched;
    // The grammar takes digits with at most one point and an unsigned exponent, so "1e3" passes
    // but "1e-5" does not. The words nan and inf are refused too, which leaves overflow as the way
    // to an infinity.
    EXPECT_EQ(ParseFloat(c.token, &v), c.result) << (c.token ? c.token : "(null)");
    EXPECT_EQ(v, c.value) << (c.token ? c.token : "(null)");
  }
  float v = 1.0f;
  ASSERT_EQ(ParseFloat(("-" + tiny).c_str(), &v), 1);
  // -0.0f equals 0.0f in a comparison, so signbit is needed to show that the minus survived the
  // underflow.
  EXPECT_TRUE(v == 0.0f && std::signbit(v));
}

TEST(ParseFloatClamped, NanAndInfinitiesLandOnTheBounds) {
  struct Case {
    const char* token;
    // The starting value varies by row because a refused token leaves it in place for the clamp to
    // act on.
    float start;
    int result;
    float value;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"5", 0, 1, 5.0f},
      {"1e39", 0, 1, 10.0f},
      {"-1e39", 0, 1, -2.0f},
      {"bad", nan, 0, -2.0f},  // an untouched NaN is not at least min
      {"bad", 3, 0, 3.0f},
      {"", 3, 0, 0.0f},
  };
  for (const Case& c : cases) {
    // An overflowing token becomes an infinity first and then the nearer bound, so "1e39" gives 10
    // and "-1e39" gives -2. An empty token stores 0, which already lies between the bounds.
    float v = c.start;
    EXPECT_EQ(ParseFloatClamped(c.token, &v, -2.0f, 10.0f), c.result) << c.token;
    EXPECT_EQ(v, c.value) << c.token;
  }
}

}  // namespace
}  // namespace tc
