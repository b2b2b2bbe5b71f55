// Numeric helpers: wrappers over the C library in float and double, angles in radians and
// 4x4 float matrices stored row after row (element (r, c) at index 4r + c).
#pragma once

namespace tc {

inline constexpr float kPiF = 3.14159265f;
inline constexpr float kTwoPiF = 6.28318531f;  // the float 6.2831855

float SinF(float x);
float CosF(float x);
float TanF(float x);
float AtanF(float x);
float Atan2F(float y, float x);
float AcosF(float x);
float AsinF(float x);
float LogF(float x);
float AbsF(float x);
float SqrtF(float x);
float SquareF(float x);
float PowF(float x, float y);

double SinD(double x);
double CosD(double x);
double TanD(double x);
double AtanD(double x);
double Atan2D(double y, double x);
double AcosD(double x);
double AsinD(double x);
double LogD(double x);
double AbsD(double x);
double SqrtD(double x);
double SquareD(double x);
double PowD(double x, double y);

int AbsInt(int x);  // INT_MIN, which has no positive counterpart, gives INT_MAX

// A finite angle into [0, 2pi); a non-finite one becomes 0.
void NormalizeAngle(float* angle);
// +1 or -1: the way a turns towards b along the shorter arc (a and b taken as given).
float AngleTurnDirection(float a, float b);
// 1 when the distance of the normalised angles is below tolerance, else 0.
int AnglesWithin(float a, float b, float tolerance);
float AngleDistance(float a, float b);  // of the normalised angles, 0..pi

void MatrixIdentity(float m[16]);
void MatrixMultiply(float out[16], const float a[16], const float b[16]);  // out = a * b; may alias
// Rotations with m(1,2) = sin for X, m(2,0) = sin for Y, m(0,1) = sin for Z; each is the
// transpose of MatrixRotateAxis about the same axis.
void MatrixRotateX(float m[16], float angle);
void MatrixRotateY(float m[16], float angle);
void MatrixRotateZ(float m[16], float angle);
float* MatrixRotateAxis(float m[16], const float axis[3], float angle);
// v over its length when that is above 0.000001, else v unchanged; may alias.
float* NormalizeVector(float out[3], const float v[3]);

}  // namespace tc
