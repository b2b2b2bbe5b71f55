// Inputs and buffers shared by the codec tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace tc::rdc_test {

using Bytes = std::vector<uint8_t>;

// A heap block of exactly n bytes, so AddressSanitizer reports any write past it.
struct Exact {
  explicit Exact(size_t n) : size(n), data(new uint8_t[n == 0 ? 1 : n]) {
    if (n) std::memset(data.get(), 0xCD, n);
  }
  Bytes bytes() const { return Bytes(data.get(), data.get() + size); }
  size_t size;
  std::unique_ptr<uint8_t[]> data;
};

inline Bytes Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// A frame of a sprite: transparent 0 around a few shapes of flat colour with darker edges and a
// little shading noise, colour 254 among them.
inline Bytes SpriteLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const int width = 16 + static_cast<int>(rng() % 240);
  const int height = static_cast<int>((n + width - 1) / width);
  Bytes b(n, 0);
  const int shapes = 1 + static_cast<int>(rng() % 5);
  for (int s = 0; s < shapes; ++s) {
    const int cx = static_cast<int>(rng() % width), cy = static_cast<int>(rng() % (height + 1));
    const int rx = 2 + static_cast<int>(rng() % 40), ry = 2 + static_cast<int>(rng() % 40);
    const uint8_t colour = (s % 2) ? 254 : static_cast<uint8_t>(1 + rng() % 250);
    for (size_t i = 0; i < n; ++i) {
      const int x = static_cast<int>(i % width) - cx, y = static_cast<int>(i / width) - cy;
      const double d = double(x) * x / (rx * rx) + double(y) * y / (ry * ry);
      if (d > 1.0) continue;
      b[i] = d > 0.8 ? static_cast<uint8_t>(colour / 2) : colour;
      if (rng() % 23 == 0) b[i] = static_cast<uint8_t>(colour + 1);
    }
  }
  return b;
}

// Random bytes from a few symbols with repeats: short matches and runs everywhere.
inline Bytes LowEntropy(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n;) {
    const uint8_t v = static_cast<uint8_t>(250 + rng() % 6);
    for (size_t k = 1 + rng() % 5; k > 0 && i < n; --k) b[i++] = v;
  }
  return b;
}

}  // namespace tc::rdc_test
