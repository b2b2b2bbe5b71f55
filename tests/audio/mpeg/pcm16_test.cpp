#include "audio/mpeg/pcm16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace tc {
namespace {

// trunc(x + 500000.5) - 500000 in double, clipped to 16 bits; a NaN gives 0.
int16_t Direct(float v, float scale) {
  double x = static_cast<double>(v) * scale;
  if (x != x) return 0;
  x = std::clamp(x, -40000.0, 40000.0);
  return static_cast<int16_t>(std::clamp(std::trunc(x + 500000.5) - 500000.0, -32768.0, 32767.0));
}

// Both paths, of one channel and of two interleaved, against the formula at either scale, on
// the floats next to every half step (where a float sum would round the wrong way), the edges,
// and at random; the odd length leaves a remainder after the vector loop.
TEST(RoundFloatsToPcm16, BothPathsEqualTheDoubleFormula) {
  for (const float scale : {1.0f, 32768.0f}) {
    std::vector<float> in;
    for (int k = -33000; k <= 33000; k += 5) {
      const float half = static_cast<float>(k) + 0.5f;
      for (const float v : {half, std::nextafter(half, -1e9f), std::nextafter(half, 1e9f)})
        in.push_back(v / scale);
    }
    for (const float v : {std::nextafter(0.5f, 0.0f), std::nextafter(-0.5f, -1.0f), -0.0f, 32767.0f,
                          -32768.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()})
      in.push_back(v / scale);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-34000.0f, 34000.0f);
    for (int i = 0; i < 4001; ++i) in.push_back(value(rng) / static_cast<float>(1 << (i % 17)) / scale);
    if (in.size() % 8 == 0) in.push_back(0.25f);
    const int n = static_cast<int>(in.size());
    std::vector<int16_t> fast(in.size()), plain(in.size());
    RoundFloatsToPcm16(fast.data(), in.data(), n, scale);
    RoundFloatsToPcm16Portable(plain.data(), in.data(), n, scale);
    for (int i = 0; i < n; ++i) {
      const int16_t want = Direct(in[i], scale);
      ASSERT_EQ(fast[i], want) << "x = " << in[i] << " scale " << scale;
      ASSERT_EQ(plain[i], want) << "x = " << in[i] << " scale " << scale;
    }
    // The two-channel paths: the same values as the left channel, reversed as the right.
    const std::vector<float> right(in.rbegin(), in.rend());
    std::vector<int16_t> pairs(2 * in.size()), pairsPlain(2 * in.size());
    RoundPairsToPcm16(pairs.data(), in.data(), right.data(), n, scale);
    RoundPairsToPcm16Portable(pairsPlain.data(), in.data(), right.data(), n, scale);
    for (int i = 0; i < n; ++i)
      for (const auto& [got, what] :
           {std::pair{&pairs, "vector"}, std::pair{&pairsPlain, "plain"}}) {
        ASSERT_EQ((*got)[2 * i], Direct(in[i], scale)) << what << " left x = " << in[i];
        ASSERT_EQ((*got)[2 * i + 1], Direct(right[i], scale)) << what << " right x = " << right[i];
      }
  }
}

}  // namespace
}  // namespace tc
