// 16.16 fixed point (value * 65536 in an int32) and its sine and cosine in tenths of a degree
// (a full turn is 3600).
#pragma once

#include <array>
#include <cstdint>

namespace tc {

// (a * b + 32768) >> 16 on the 64-bit product: rounded to nearest, halves towards +infinity.
// A result beyond 32 bits keeps its low 32 bits.
int32_t FixMul(int32_t a, int32_t b);

// (a << 16) / b in 64 bits, truncated towards zero. A quotient beyond 32 bits, or a division
// by 0, saturates to INT32_MAX or INT32_MIN by the sign of the true quotient; 0 / 0 gives 0.
int32_t FixDiv(int32_t a, int32_t b);

// Cosine and sine in 16.16 of any angle in tenths of a degree, from CosTable by symmetry.
void FixSinCos(int32_t angle, int32_t* cos, int32_t* sin);
int32_t FixCos(int32_t angle);
int32_t FixSin(int32_t angle);

// Entry i = round(65536 * cos(i tenths of a degree)), i = 0..900; built on first use.
const std::array<int32_t, 901>& CosTable();

}  // namespace tc
