/*
 * Checks 16.16 fixed-point arithmetic, where 65536 stands for 1.0, and its sine and cosine, whose
 * angles count tenths of a degree. The trigonometry is compared with rounded double results over
 * whole turns, then at extreme angles. Multiplication and division are checked against tables of
 * rounding, sign and overflow cases.
 */
#include "core/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tc {
namespace {

// 1800 units make half a turn, so angle * pi / 1800 is in radians. For 600, which is 60 degrees,
// the cosine 0.5 gives 32768.
int32_t Reference(double (*f)(double), int64_t angle) {
  return static_cast<int32_t>(std::llround(65536.0 * f(angle * std::numbers::pi / 1800.0)));
}

// Plain functions to point at, because C++20 does not guarantee that the address of std::cos may
// be taken.
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }

// The table covers the first quarter turn, 0 to 900.
TEST(CosTableTest, EndsAndShape) {
  const auto& table = CosTable();
  EXPECT_EQ(table[0], 65536);
  EXPECT_EQ(table[600], 32768);
  EXPECT_EQ(table[900], 0);
  EXPECT_EQ(table[541], 38428);  // 38428.4988: a float computation can round it up
  for (int i = 1; i <= 900; ++i) ASSERT_LE(table[i], table[i - 1]) << i;  // falling
  EXPECT_EQ(&CosTable(), &table);  // built once
}

TEST(FixSinCosTest, EveryAngleMatchesRoundedDouble) {
  // Two full turns each way, so negative angles and wrapping are covered in every quadrant.
  for (int32_t angle = -7200; angle <= 7200; ++angle) {
    int32_t c = 0, s = 0;
    FixSinCos(angle, &c, &s);
    ASSERT_EQ(c, Reference(Cos, angle)) << angle;
    ASSERT_EQ(s, Reference(Sin, angle)) << angle;
    ASSERT_EQ(FixCos(angle), c) << angle;
    ASSERT_EQ(FixSin(angle), s) << angle;
  }
}

TEST(FixSinCosTest, QuarterTurnsAndFarAngles) {
  struct Case { int32_t angle, cos, sin; };
  const Case cases[] = {
      {0, 65536, 0},      {900, 0, 65536},   {1800, -65536, 0}, {2700, 0, -65536},
      {3600, 65536, 0},   {-900, 0, -65536}, {4500, 0, 65536},  {-3600, 65536, 0},
  };
  for (const Case& c : cases) {
    // Starts at 1, which no case expects, so an output left unwritten fails.
    int32_t cos = 1, sin = 1;
    FixSinCos(c.angle, &cos, &sin);
    EXPECT_EQ(cos, c.cos) << c.angle;
    EXPECT_EQ(sin, c.sin) << c.angle;
  }
  // Far angles come back into range without overflow.
  for (int32_t angle : {INT32_MAX, INT32_MIN, INT32_MIN + 1, 1000000007, -999999999}) {
    // % keeps the sign of the dividend, so 3600 is added before the second %. For -999999999 the
    // first remainder is -2799, which becomes 801.
    const int64_t reduced = ((static_cast<int64_t>(angle) % 3600) + 3600) % 3600;
    EXPECT_EQ(FixCos(angle), Reference(Cos, reduced)) << angle;
    EXPECT_EQ(FixSin(angle), Reference(Sin, reduced)) << angle;
  }
}

struct BinaryCase {
  int32_t a, b, want;
};

// Half a unit is added before the shift: -3 * 32768 = -98304, plus 32768 is -65536, and shifting
// by 16 gives -1. The product needs 64 bits, as the INT32_MIN cases show.
TEST(FixMulTest, RoundsToNearestHalvesUp) {
  const BinaryCase cases[] = {
      {65536, 65536, 65536},
      {1, 32768, 1},              // +0.5 ulp rounds up
      {1, 32767, 0},
      {-1, 32768, 0},             // -0.5 ulp rounds up too
      {-1, 32769, -1},            // needs an arithmetic shift
      {-3, 32768, -1},            // -1.5 -> -1
      {-1, 1, 0},
      {-65536, 65536, -65536},
      {3 << 16, -(2 << 16), -(6 << 16)},
      {98304, 98304, 147456},     // 1.5 * 1.5 = 2.25
      {INT32_MIN, 65536, INT32_MIN},
      {INT32_MAX, 65536, INT32_MAX},
      {INT32_MIN, 1, -32768},
  };
  for (const BinaryCase& c : cases) EXPECT_EQ(FixMul(c.a, c.b), c.want) << c.a << " * " << c.b;
}

// The quotient is a * 65536 / b: for 7 and 131072 that is 3.5, cut to 3, and -7 gives -3.
TEST(FixDivTest, TruncatesTowardsZero) {
  const BinaryCase cases[] = {
      {65536, 65536, 65536},
      {65536, 2 << 16, 32768},
      {65536, 3 << 16, 21845},
      {-65536, 3 << 16, -21845},  // not -21846
      {65536, -(3 << 16), -21845},
      {-65536, -(3 << 16), 21845},
      {7, 65536 * 2, 3},
      {-7, 65536 * 2, -3},
      {32767, 1, 32767 << 16},
      {-32768, 1, INT32_MIN},     // exactly fits
  };
  for (const BinaryCase& c : cases) EXPECT_EQ(FixDiv(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// A quotient outside 32 bits takes the limit on its side. Division by zero goes by the sign of the
// dividend, and 0 / 0 is 0.
TEST(FixDivTest, SaturatesBySignOfTrueQuotient) {
  const BinaryCase cases[] = {
      {0, 0, 0},
      {5, 0, INT32_MAX},
      {-5, 0, INT32_MIN},
      {INT32_MAX, 0, INT32_MAX},
      {INT32_MIN, 0, INT32_MIN},
      {32768, 1, INT32_MAX},      // 2^31, one past the top
      {-32769, 1, INT32_MIN},
      {INT32_MAX, 1, INT32_MAX},
      {INT32_MIN, 1, INT32_MIN},
      {INT32_MIN, -1, INT32_MAX},
      {INT32_MAX, -1, INT32_MIN},
      {-65536, 1, INT32_MIN},
  };
  for (const BinaryCase& c : cases) EXPECT_EQ(FixDiv(c.a, c.b), c.want) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tc
