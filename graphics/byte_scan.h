// Searches of a byte row for a value or for anything else, sixteen bytes a step where SSE2 is
// there: the scans of the load passes and of the frame preparation over transparent keys.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tc {

// Bit i set where p[i] equals v, for the sixteen bytes from p.
#if defined(__SSE2__)
inline unsigned EqualMask16(const uint8_t* p, uint8_t v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(static_cast<char>(v)))));
}
#endif

// The first of n bytes that is not v (n when there is none).
inline int64_t FirstOther(const uint8_t* p, int64_t n, uint8_t v) {
  int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const unsigned same = EqualMask16(p + i, v);
    if (same != 0xFFFF) return i + std::countr_zero(~same);
  }
#endif
  while (i < n && p[i] == v) ++i;
  return i;
}

// The first of n bytes that is v (n when there is none).
inline int64_t FirstEqual(const uint8_t* p, int64_t n, uint8_t v) {
  int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const unsigned same = EqualMask16(p + i, v);
    if (same != 0) return i + std::countr_zero(same);
  }
#endif
  while (i < n && p[i] != v) ++i;
  return i;
}

// The last of n bytes that is not v (-1 when there is none).
inline int64_t LastOther(const uint8_t* p, int64_t n, uint8_t v) {
  int64_t i = n;
#if defined(__SSE2__)
  for (; i >= 16; i -= 16) {
    const unsigned same = EqualMask16(p + i - 16, v);
    if (same != 0xFFFF) return i - 16 + std::bit_width(~same & 0xFFFFu) - 1;
  }
#endif
  while (i > 0 && p[i - 1] == v) --i;
  return i - 1;
}

}  // namespace tc
