// Numbers as text for the front end. Every result points into one static buffer of
// kNumberTextSize bytes that the next call overwrites (not thread-safe). The number is never
// cut: the prefix is truncated to what remains after it (at most kNumberTextSize - 1 characters
// in all). A null prefix counts as empty; the prefix may be an earlier result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

inline constexpr size_t kNumberTextSize = 256;

struct NumberTextState {
  char text[kNumberTextSize];  // the last result
};
extern NumberTextState gNumberText;

// prefix + n with a comma before every group of three digits from the right (1,234,567).
// 0 gives the prefix alone (empty high-score rows show no number); a negative n gives "0".
const char* FormatNumberCommas(const char* prefix, int32_t n);

// prefix + the last count digits of n, zero-padded on the left; count < 1 gives all of n's
// digits. A negative n is written as 0; count is capped at kNumberTextSize - 1.
const char* FormatNumberPadded(const char* prefix, int32_t n, int32_t count);

// prefix + n * 10 with thousands commas (1234 gives 12,340); 0 or a negative n gives "0".
const char* FormatNumberTimesTen(const char* prefix, int32_t n);

}  // namespace tc
