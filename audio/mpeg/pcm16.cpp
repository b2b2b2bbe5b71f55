#include "audio/mpeg/pcm16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tc {

namespace {

// With x held to [-32768, 32767] first (which clips alike), t = trunc(x) and the exact remainder
// f = x - t, floor(x + 0.5) is t + (f >= 0.5) - (f < -0.5).
inline int16_t RoundOne(float x) {
  x = x == x ? x : 0.0f;
  x = x < -32768.0f ? -32768.0f : x;
  x = x > 32767.0f ? 32767.0f : x;
  const int32_t t = static_cast<int32_t>(x);
  const float f = x - static_cast<float>(t);
  return static_cast<int16_t>(t + (f >= 0.5f ? 1 : 0) - (f < -0.5f ? 1 : 0));
}

}  // namespace

void RoundFloatsToPcm16Portable(int16_t* dst, const float* src, int count, float scale) {
  for (int i = 0; i < count; ++i) dst[i] = RoundOne(src[i] * scale);
}

void RoundPairsToPcm16Portable(int16_t* dst, const float* left, const float* right, int frames,
                               float scale) {
  for (int i = 0; i < frames; ++i) {
    dst[2 * i] = RoundOne(left[i] * scale);
    dst[2 * i + 1] = RoundOne(right[i] * scale);
  }
}

#if defined(__SSE2__)

namespace {

// Four values: NaN to +0 and held at 32767 from above (the saturating pack and the conversion's
// 0x80000000 for anything below -2^31 hold the low end), then rounded to the nearest integer,
// ties to even, as the conversion does under the default rounding mode; the one case where
// that differs from rounding half up, a remainder of exactly +0.5, is moved up by one (the
// compare mask is -1 where true).
inline __m128i RoundFour(__m128 x) {
  x = _mm_and_ps(x, _mm_cmpord_ps(x, x));
  x = _mm_min_ps(x, _mm_set1_ps(32767.0f));
  const __m128i r = _mm_cvtps_epi32(x);
  const __m128 f = _mm_sub_ps(x, _mm_cvtepi32_ps(r));
  return _mm_sub_epi32(r, _mm_castps_si128(_mm_cmpeq_ps(f, _mm_set1_ps(0.5f))));
}

}  // namespace

// The compilers narrow 32-bit lanes to 16 bits with a chain of shuffles; the values are in
// range already, so the saturating pack does it in one step.
void RoundFloatsToPcm16(int16_t* dst, const float* src, int count, float scale) {
  const __m128 s = _mm_set1_ps(scale);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i lo = RoundFour(_mm_mul_ps(_mm_loadu_ps(src + i), s));
    const __m128i hi = RoundFour(_mm_mul_ps(_mm_loadu_ps(src + i + 4), s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(lo, hi));
  }
  RoundFloatsToPcm16Portable(dst + i, src + i, count - i, scale);
}

// Eight values of each channel packed to 16 bits, then the two sets interleaved word by word.
void RoundPairsToPcm16(int16_t* dst, const float* left, const float* right, int frames,
                       float scale) {
  const __m128 s = _mm_set1_ps(scale);
  int i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m128i l = _mm_packs_epi32(RoundFour(_mm_mul_ps(_mm_loadu_ps(left + i), s)),
                                      RoundFour(_mm_mul_ps(_mm_loadu_ps(left + i + 4), s)));
    const __m128i r = _mm_packs_epi32(RoundFour(_mm_mul_ps(_mm_loadu_ps(right + i), s)),
                                      RoundFour(_mm_mul_ps(_mm_loadu_ps(right + i + 4), s)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
  RoundPairsToPcm16Portable(dst + 2 * i, left + i, right + i, frames - i, scale);
}

#else

void RoundFloatsToPcm16(int16_t* dst, const float* src, int count, float scale) {
  RoundFloatsToPcm16Portable(dst, src, count, scale);
}

void RoundPairsToPcm16(int16_t* dst, const float* left, const float* right, int frames,
                       float scale) {
  RoundPairsToPcm16Portable(dst, left, right, frames, scale);
}

#endif

}  // namespace tc
