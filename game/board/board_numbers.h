// Conversions of the board's placement arithmetic: toward zero, saturating at the 32-bit range
// (a restored record or a tuning file may hold values far outside the layout).
#pragma once

#include <cmath>
#include <cstdint>

namespace tc {

inline int32_t SaturatedInt(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

inline int32_t TruncatedInt(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace tc
