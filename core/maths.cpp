/*
 * Wraps the C library's maths functions and builds angle, vector and 4x4 matrix helpers on them.
 * AngleDistance normalises its own copies of both angles and AnglesWithin compares the result,
 * while AngleTurnDirection works on the angles as they come. The single-axis rotations share
 * PlaneRotation, whereas MatrixRotateAxis fills all sixteen elements from a normalised axis.
 * Nothing here keeps state between calls.
 */
#include "core/maths.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace tc {

float SinF(float x) { return std::sin(x); }
float CosF(float x) { return std::cos(x); }
float TanF(float x) { return std::tan(x); }
float AtanF(float x) { return std::atan(x); }
float Atan2F(float y, float x) { return std::atan2(y, x); }
float AcosF(float x) { return std::acos(x); }
float AsinF(float x) { return std::asin(x); }
float LogF(float x) { return std::log(x); }
float AbsF(float x) { return std::fabs(x); }
float SqrtF(float x) { return std::sqrt(x); }
float SquareF(float x) { return x * x; }
float PowF(float x, float y) { return std::pow(x, y); }

double SinD(double x) { return std::sin(x); }
double CosD(double x) { return std::cos(x); }
double TanD(double x) { return std::tan(x); }
double AtanD(double x) { return std::atan(x); }
double Atan2D(double y, double x) { return std::atan2(y, x); }
double AcosD(double x) { return std::acos(x); }
double AsinD(double x) { return std::asin(x); }
double LogD(double x) { return std::log(x); }
double AbsD(double x) { return std::fabs(x); }
double SqrtD(double x) { return std::sqrt(x); }
double SquareD(double x) { return x * x; }
double PowD(double x, double y) { return std::pow(x, y); }

int AbsInt(int x) {
  // Negating INT_MIN would overflow, which is undefined for a signed int.
  if (x == INT_MIN) return INT_MAX;
  return x < 0 ? -x : x;
}

void NormalizeAngle(float* angle) {
  // fmod of an infinity is NaN, and NaN would slip through both range comparisons below.
  if (!std::isfinite(*angle)) {
    *angle = 0.0f;
    return;
  }
  float r = std::fmod(*angle, kTwoPiF);
  // fmod keeps the sign of its first argument: -1 stays -1 and becomes about 5.283 here.
  if (r < 0.0f) r += kTwoPiF;
  // A tiny negative remainder rounds up to 2pi itself, which is the same direction as 0.
  if (r >= kTwoPiF) r = 0.0f;
  *angle = r;
}

float AngleTurnDirection(float a, float b) {
  // The angle that lies behind across the wrap is lifted by one turn before comparing. For a = 6
  // and b = 0.5, b becomes about 6.783 and the result is +1. Equal angles also give +1.
  if (b - a > kPiF) {
    a += kTwoPiF;
  } else if (a - b > kPiF) {
    b += kTwoPiF;
  }
  return a <= b ? 1.0f : -1.0f;
}

float AngleDistance(float a, float b) {
  NormalizeAngle(&a);
  NormalizeAngle(&b);
  const float d = std::max(a, b) - std::min(a, b);
  // For 0.1 and 6.2 the direct gap is 6.1, so the arc across 0, about 0.183, is returned.
  return d > kPiF ? kTwoPiF - d : d;
}

int AnglesWithin(float a, float b, float tolerance) {
  // The comparison is strict, so a tolerance of 0 rejects even equal angles.
  return AngleDistance(a, b) < tolerance ? 1 : 0;
}

namespace {

float& At(float m[16], int r, int c) { return m[4 * r + c]; }

// The identity with the 2x2 block of rows/columns i and j set to (cos, sin; -sin, cos).
void PlaneRotation(float m[16], int i, int j, float angle) {
  const float c = CosF(angle);
  const float s = SinF(angle);
  MatrixIdentity(m);
  At(m, i, i) = c;
  At(m, i, j) = s;
  At(m, j, i) = -s;
  At(m, j, j) = c;
}

}  // namespace

void MatrixIdentity(float m[16]) {
  // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MatrixMultiply(float out[16], const float a[16], const float b[16]) {
  // Built apart from out, since writing there directly would overwrite elements of an aliased
  // input that later sums still read.
  float product[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
      product[4 * r + c] = sum;
    }
  }
  std::memcpy(out, product, sizeof product);
}

void MatrixRotateX(float m[16], float angle) { PlaneRotation(m, 1, 2, angle); }
// The pair is given as (2, 0), not (0, 2), which puts +sin at m[8] and -sin at m[2]; swapping it
// would reverse the turn.
void MatrixRotateY(float m[16], float angle) { PlaneRotation(m, 2, 0, angle); }
void MatrixRotateZ(float m[16], float angle) { PlaneRotation(m, 0, 1, angle); }

float* MatrixRotateAxis(float m[16], const float axis[3], float angle) {
  float n[3];
  // A zero axis stays zero, which leaves cos on the first three diagonal places and so gives a
  // scaling, not a rotation.
  NormalizeVector(n, axis);
  const float x = n[0], y = n[1], z = n[2];
  const float c = CosF(angle);
  const float s = SinF(angle);
  const float t = 1.0f - c;
  const float rows[16] = {
      x * x * t + c,     x * y * t - z * s, x * z * t + y * s, 0.0f,
      y * x * t + z * s, y * y * t + c,     y * z * t - x * s, 0.0f,
      z * x * t - y * s, z * y * t + x * s, z * z * t + c,     0.0f,
      0.0f,              0.0f,              0.0f,              1.0f,
  };
  std::memcpy(m, rows, sizeof rows);
  return m;
}

float* NormalizeVector(float out[3], const float v[3]) {
  const float x = v[0], y = v[1], z = v[2];
  const float length = SqrtF(x * x + y * y + z * z);
  // Keeps the division away from zero; a NaN length also fails the test and takes the copying
  // branch.
  if (length > 0.000001f) {
    out[0] = x / length;
    out[1] = y / length;
    out[2] = z / length;
  } else {
    out[0] = x;
    out[1] = y;
    out[2] = z;
  }
  return out;
}

}  // namespace tc
