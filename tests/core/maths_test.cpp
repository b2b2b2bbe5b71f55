/*
 * Checks scalar wrappers, angle helpers, 4x4 matrices, vector normalising and zero-size allocation
 * against constants, hand-worked results or the standard library's sine and cosine. Matrices are
 * flat arrays of 16 floats, row after row, and act on row vectors, so the left factor of a product
 * applies first and a translation sits in elements 12 to 14. Two helpers carry the repeated work:
 * one turns the in-place angle call into an expression, the other compares matrices element by
 * element. The tests share only constants and can run in any order.
 */
#include "core/maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/memory.h"

namespace tc {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(MathsTest, FloatWrappersComputeTheirFunction) {
  struct Case { const char* name; float got, want; };
  const Case cases[] = {
      {"SinF", SinF(kPi / 2), 1.0f},        {"CosF", CosF(0.0f), 1.0f},
      {"TanF", TanF(kPi / 4), 1.0f},        {"AtanF", AtanF(1.0f), kPi / 4},
      {"Atan2F", Atan2F(1.0f, -1.0f), 3 * kPi / 4},  // y first
      {"AcosF", AcosF(0.0f), kPi / 2},      {"AsinF", AsinF(1.0f), kPi / 2},
      {"LogF", LogF(std::numbers::e_v<float>), 1.0f},
      {"AbsF", AbsF(-2.5f), 2.5f},          {"SqrtF", SqrtF(9.0f), 3.0f},
      {"SquareF", SquareF(-3.0f), 9.0f},    {"PowF", PowF(2.0f, 10.0f), 1024.0f},  // x^y
  };
  // Neighbouring floats just below 1024 are about 6e-5 apart, so for PowF this tolerance accepts
  // 1024 alone.
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-6f) << c.name;
}

TEST(MathsTest, DoubleWrappersComputeTheirFunction) {
  constexpr double pi = std::numbers::pi;
  struct Case { const char* name; double got, want; };
  const Case cases[] = {
      {"SinD", SinD(pi / 2), 1.0},          {"CosD", CosD(0.0), 1.0},
      {"TanD", TanD(pi / 4), 1.0},          {"AtanD", AtanD(1.0), pi / 4},
      {"Atan2D", Atan2D(1.0, -1.0), 3 * pi / 4},
      {"AcosD", AcosD(0.0), pi / 2},        {"AsinD", AsinD(1.0), pi / 2},
      {"LogD", LogD(std::numbers::e), 1.0},
      {"AbsD", AbsD(-2.5), 2.5},            {"SqrtD", SqrtD(2.0), std::numbers::sqrt2},
      {"SquareD", SquareD(-3.0), 9.0},      {"PowD", PowD(2.0, 10.0), 1024.0},
  };
  // Tight enough to expose a detour through float: sqrt(2) rounded to float is already off by
  // about 2.4e-8.
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-14) << c.name;
}

TEST(MathsTest, AbsIntSaturatesMostNegative) {
  EXPECT_EQ(AbsInt(5), 5);
  EXPECT_EQ(AbsInt(-5), 5);
  EXPECT_EQ(AbsInt(0), 0);
  EXPECT_EQ(AbsInt(INT_MAX), INT_MAX);
  EXPECT_EQ(AbsInt(-INT_MAX), INT_MAX);
  // INT_MIN has no positive counterpart in int and negating it overflows, so it shares the result
  // of -INT_MAX.
  EXPECT_EQ(AbsInt(INT_MIN), INT_MAX);
}

// NormalizeAngle rewrites its argument through a pointer; the by-value parameter gives it a local
// copy, so callers can pass constants and the sweep's loop variable stays untouched.
float Normalized(float angle) {
  NormalizeAngle(&angle);
  return angle;
}

TEST(AngleTest, NormalizeIntoZeroToTwoPi) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_FLOAT_EQ(Normalized(-kPi / 2), 3 * kPi / 2);
  EXPECT_EQ(Normalized(0.0f), 0.0f);
  // The range is half open: a full turn comes back as 0, not 2pi.
  EXPECT_EQ(Normalized(kTwoPiF), 0.0f);
  EXPECT_FLOAT_EQ(Normalized(7.0f), 7.0f - kTwoPiF);
  // Needs two turns added, since one leaves -7 + 6.283 = -0.717; the result is about 5.566.
  EXPECT_FLOAT_EQ(Normalized(-7.0f), 2 * kTwoPiF - 7.0f);
  // Infinities and NaN have no meaningful remainder, so they are pinned to 0 instead of spreading
  // NaN to later arithmetic.
  EXPECT_EQ(Normalized(inf), 0.0f);
  EXPECT_EQ(Normalized(-inf), 0.0f);
  EXPECT_EQ(Normalized(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  // The remainder of a tiny negative angle plus 2pi rounds to 2pi itself.
  EXPECT_EQ(Normalized(-1e-8f), 0.0f);
  // Covers nearly eight turns on each side of zero, at a step that does not divide a turn, so the
  // samples fall at varied places in the range.
  for (float a = -50.0f; a < 50.0f; a += 0.37f) {
    const float n = Normalized(a);
    ASSERT_GE(n, 0.0f) << a;
    ASSERT_LT(n, kTwoPiF) << a;
  }
}

// The result is the sign of the turn from a to b. From 0.1 to 6.0 the direct difference is 5.9,
// more than half a turn, so the short way is backwards: -1. Equal angles give 1, never 0.
TEST(AngleTest, TurnDirectionTakesShorterWay) {
  struct Case { float a, b, want; };
  const Case cases[] = {
      {0.0f, 1.0f, 1.0f},  {1.0f, 0.0f, -1.0f},
      {0.1f, 6.0f, -1.0f}, {6.0f, 0.1f, 1.0f},  // across 0
      {2.0f, 2.0f, 1.0f},  {0.0f, kPiF, 1.0f},   // exactly half a turn is not "more"
  };
  for (const Case& c : cases) EXPECT_EQ(AngleTurnDirection(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST(AngleTest, DistanceAndWithin) {
  EXPECT_NEAR(AngleDistance(0.1f, 6.2f), 0.1f + (kTwoPiF - 6.2f), 1e-6f);
  EXPECT_NEAR(AngleDistance(6.2f, 0.1f), 0.1f + (kTwoPiF - 6.2f), 1e-6f);
  EXPECT_NEAR(AngleDistance(-kPi / 2, kPi / 2), kPi, 1e-6f);
  // Looser than its neighbours because floats near 1 + 6pi = 19.85 are about 2e-6 apart.
  EXPECT_NEAR(AngleDistance(1.0f, 1.0f + 3 * kTwoPiF), 0.0f, 1e-5f);
  EXPECT_NEAR(AngleDistance(-0.2f, 0.2f), 0.4f, 1e-6f);

  // The angles lie 0.2 apart across zero: inside a limit of 0.3, outside 0.1.
  EXPECT_EQ(AnglesWithin(0.1f, kTwoPiF - 0.1f, 0.3f), 1);
  EXPECT_EQ(AnglesWithin(0.1f, kTwoPiF - 0.1f, 0.1f), 0);
  EXPECT_EQ(AnglesWithin(0.0f, 1.0f, 1.0f), 0);  // strictly below
  // Infinity normalises to 0, so its distance from 0 is 0.
  EXPECT_EQ(AnglesWithin(0.0f, std::numeric_limits<float>::infinity(), 0.5f), 1);
}

// With tolerance 0 the values must compare equal. EXPECT lets the loop go on, so one run reports
// all differing elements.
void ExpectMatrixNear(const float* got, const float* want, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST(MatrixTest, IdentityAndMultiply) {
  float id[16];
  MatrixIdentity(id);
  const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(id, want, 0.0f);

  const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const float b[16] = {-1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1};
  float out[16];
  MatrixMultiply(out, id, a);
  ExpectMatrixNear(out, a, 0.0f);
  MatrixMultiply(out, a, id);
  ExpectMatrixNear(out, a, 0.0f);

  // Row r of a times column c of b, worked out by hand; the order of the factors matters.
  const float ab[16] = {-2, -1, 3, -2, -6, -1, 7, -6, -10, -1, 11, -10, -14, -1, 15, -14};
  const float ba[16] = {-5, -6, -7, -8, -4, -4, -4, -4, 9, 10, 11, 12, -5, -6, -7, -8};
  MatrixMultiply(out, a, b);
  ExpectMatrixNear(out, ab, 0.0f);
  MatrixMultiply(out, b, a);
  ExpectMatrixNear(out, ba, 0.0f);

  float left[16], right[16];
  std::copy(a, a + 16, left);
  std::copy(b, b + 16, right);
  // The product must not overwrite inputs still in use: element 0 changes from 1 to -2, yet
  // element 2 of the same row still needs the 1.
  MatrixMultiply(left, left, b);  // out aliases a
  ExpectMatrixNear(left, ab, 0.0f);
  MatrixMultiply(right, a, right);  // out aliases b
  ExpectMatrixNear(right, ab, 0.0f);
}

TEST(MatrixTest, MultiplyComposesTransforms) {
  // Row vectors: a translation by (5, 6, 7), then a quarter turn about z, turns the offset too.
  const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float out[16];
  MatrixMultiply(out, move, quarter);
  // The offset (5, 6) turns into (-6, 5); in the opposite order below it stays as it was.
  const float moveThenTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -6, 5, 7, 1};
  ExpectMatrixNear(out, moveThenTurn, 0.0f);
  MatrixMultiply(out, quarter, move);
  const float turnThenMove[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  ExpectMatrixNear(out, turnThenMove, 0.0f);

  // Two quarter turns of the rotation builder make a half turn.
  float turn[16];
  MatrixRotateZ(turn, kPi / 2);
  // The cosine of a float pi/2 is not exactly 0, hence the tolerance.
  ExpectMatrixNear(turn, quarter, 1e-6f);
  MatrixMultiply(out, turn, turn);
  const float half[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(out, half, 1e-6f);
}

// Row i is the image of axis i: X turns y towards z, Y turns z towards x, Z turns x towards y.
// That is why Y alone has its minus sign above the diagonal.
TEST(MatrixTest, RotationsPlaceSineAsWritten) {
  const float angle = 0.3f, c = std::cos(angle), s = std::sin(angle);
  float m[16];
  MatrixRotateX(m, angle);
  const float x[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  ExpectMatrixNear(m, x, 0.0f);
  MatrixRotateY(m, angle);
  const float y[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  ExpectMatrixNear(m, y, 0.0f);
  MatrixRotateZ(m, angle);
  const float z[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(m, z, 0.0f);
}

// A rotation's transpose is its inverse, so MatrixRotateAxis turns the opposite way from the plane
// builders for the same angle. Swapping one for the other needs the angle negated.
TEST(MatrixTest, AxisRotationIsTransposeOfPlaneRotation) {
  void (*const plane[3])(float*, float) = {MatrixRotateX, MatrixRotateY, MatrixRotateZ};
  const float angle = 0.8f;
  for (int axis = 0; axis < 3; ++axis) {
    float direction[3] = {0, 0, 0};
    direction[axis] = 5.0f;  // not unit length: the axis is normalised first
    float m[16], p[16], transposed[16];
    EXPECT_EQ(MatrixRotateAxis(m, direction, angle), m);
    plane[axis](p, angle);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) transposed[4 * r + c] = p[4 * c + r];
    ExpectMatrixNear(m, transposed, 1e-6f);
  }
}

TEST(MatrixTest, AxisRotationAboutDiagonalCyclesAxes) {
  const float diagonal[3] = {1, 1, 1};
  float m[16];
  MatrixRotateAxis(m, diagonal, 2 * kPi / 3);
  // A third of a turn sends x to z, y to x and z to y, the same sense as in the test above.
  const float want[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  ExpectMatrixNear(m, want, 1e-6f);
}

TEST(VectorTest, Normalize) {
  float out[3];
  const float v[3] = {3, 0, -4};
  EXPECT_EQ(NormalizeVector(out, v), out);
  EXPECT_FLOAT_EQ(out[0], 0.6f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2], -0.8f);

  for (const float small : {0.0f, 5e-7f}) {  // length not above 0.000001: unchanged
    const float tiny[3] = {small, 0, 0};
    // out still holds the previous result, 0.6 and -0.8, so this also shows that a too short
    // vector is copied and not just skipped.
    NormalizeVector(out, tiny);
    EXPECT_EQ(out[0], small);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
  }

  float inPlace[3] = {0, 2, 0};
  NormalizeVector(inPlace, inPlace);
  EXPECT_EQ(inPlace[1], 1.0f);
}

TEST(MemAllocTest, ZeroBytesIsStillAnAllocation) {
  // Plain malloc(0) may return null, which a caller could mistake for a failed allocation.
  void* p = MemAlloc(0);
  EXPECT_NE(p, nullptr);
  MemFree(p);
  MemFree(nullptr);
}

}  // namespace
}  // namespace tc
