#include "core/fixed_point.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tc {

int32_t FixMul(int32_t a, int32_t b) {
  // >> on a negative int64_t is an arithmetic shift (defined since C++20), so negative
  // products round the same way as positive ones.
  const int64_t product = static_cast<int64_t>(a) * b + 32768;
  return static_cast<int32_t>(product >> 16);
}

int32_t FixDiv(int32_t a, int32_t b) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  if (b == 0) {
    if (a == 0) return 0;
    return static_cast<int32_t>(a > 0 ? kMax : kMin);
  }
  // |a << 16| stays below 2^47, so neither the shift nor the division can overflow.
  const int64_t quotient = static_cast<int64_t>(a) * 65536 / b;
  if (quotient > kMax) return static_cast<int32_t>(kMax);
  if (quotient < kMin) return static_cast<int32_t>(kMin);
  return static_cast<int32_t>(quotient);
}

const std::array<int32_t, 901>& CosTable() {
  // Built in double: float rounding moves some entries by one.
  static const std::array<int32_t, 901> table = [] {
    std::array<int32_t, 901> t{};
    for (int i = 0; i <= 900; ++i) {
      t[i] = static_cast<int32_t>(std::llround(65536.0 * std::cos(i * std::numbers::pi / 1800.0)));
    }
    return t;
  }();
  return table;
}

void FixSinCos(int32_t angle, int32_t* cos, int32_t* sin) {
  const std::array<int32_t, 901>& table = CosTable();
  // Into 0..3600, as adding 3600 while negative and subtracting it while above 3600 would:
  // 3600 itself stays, and 7200 becomes 3600 rather than 0.
  if (angle < 0) {
    angle %= 3600;
    if (angle < 0) angle += 3600;
  } else if (angle > 3600) {
    angle = (angle - 1) % 3600 + 1;
  }
  if (angle <= 1800) {
    const int32_t i = angle <= 900 ? angle : 1800 - angle;
    *sin = table[900 - i];
    *cos = angle > 900 ? -table[i] : table[i];
  } else {
    const int32_t j = 3600 - angle;
    if (j <= 900) {
      *cos = table[j];
      *sin = -table[900 - j];
    } else {
      *cos = -table[1800 - j];
      *sin = -table[j - 900];
    }
  }
}

int32_t FixCos(int32_t angle) {
  int32_t cos = 0, sin = 0;
  FixSinCos(angle, &cos, &sin);
  return cos;
}

int32_t FixSin(int32_t angle) {
  int32_t cos = 0, sin = 0;
  FixSinCos(angle, &cos, &sin);
  return sin;
}

}  // namespace tc
