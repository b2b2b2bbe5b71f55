// Float samples to 16-bit PCM without dither: round half up, clip, NaN to 0.
#pragma once

#include <cstdint>

namespace tc {

// dst[i] = trunc(x + 500000.5) - 500000 clipped to [-32768, 32767], x = src[i] x scale; scale is
// a power of two (1 or 32768), so the product is exact. A NaN gives 0.
void RoundFloatsToPcm16(int16_t* dst, const float* src, int count, float scale);
// The same in plain C++: the path where no vector unit is known, and the tests' second opinion.
void RoundFloatsToPcm16Portable(int16_t* dst, const float* src, int count, float scale);
// frames values of each channel, rounded alike, interleaved into dst (left, right).
void RoundPairsToPcm16(int16_t* dst, const float* left, const float* right, int frames,
                       float scale);
void RoundPairsToPcm16Portable(int16_t* dst, const float* left, const float* right, int frames,
                               float scale);

}  // namespace tc
