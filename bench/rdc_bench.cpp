// RDC packing and unpacking speed on the kinds of data the game stores: a sprite frame (large
// flat areas with edges, transparent 0 around the shapes), noise and a flat fill. Sprite loading
// unpacks and repacks every frame at start-up, so both directions count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/rdc.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 320, kHeight = 200;

// Overlapping discs of flat colour with a dark outline and some shading on a transparent ground.
Bytes SpriteFrame() {
  Bytes frame(kWidth * kHeight, 0);
  std::mt19937 rng(7);
  for (int s = 0; s < 12; ++s) {
    const int cx = static_cast<int>(rng() % kWidth), cy = static_cast<int>(rng() % kHeight);
    const int r = 8 + static_cast<int>(rng() % 40);
    const uint8_t colour = static_cast<uint8_t>(16 + rng() % 200);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d > r * r) continue;
        uint8_t v = d > (r - 2) * (r - 2) ? 1 : colour;
        if (v != 1 && (x + y) % 17 == 0) v = static_cast<uint8_t>(colour + 1);
        frame[y * kWidth + x] = v;
      }
  }
  return frame;
}

Bytes Noise() {
  Bytes b(kWidth * kHeight);
  std::mt19937 rng(11);
  for (uint8_t& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

Bytes Flat() { return Bytes(kWidth * kHeight, 42); }

// A block of literals only: what noise would cost a decoder if the encoder kept it (it stores
// noise raw, so no real block decodes slower).
Bytes LiteralBlock(const Bytes& data) {
  Bytes block;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 16 == 0) block.insert(block.end(), {0, 0});
    block.push_back(data[i]);
  }
  return block;
}

Bytes Input(int kind) { return kind == 0 ? SpriteFrame() : kind == 1 ? Noise() : Flat(); }
const char* Label(int kind) { return kind == 0 ? "sprite" : kind == 1 ? "noise" : "flat"; }

void BM_Encode(benchmark::State& state) {
  const Bytes input = Input(static_cast<int>(state.range(0)));
  Bytes out(input.size());
  int32_t packed = 0;
  for (auto _ : state) {
    packed = tc::RdcCompress(input.data(), static_cast<int32_t>(input.size()), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
  state.SetLabel(Label(static_cast<int>(state.range(0))));
  state.counters["ratio"] = static_cast<double>(std::abs(packed)) / input.size();
}

template <int32_t (*Decode)(const void*, int32_t, void*, int32_t)>
void BM_Decode(benchmark::State& state) {
  const Bytes input = Input(static_cast<int>(state.range(0)));
  Bytes block(input.size());
  int32_t packed = tc::RdcCompress(input.data(), static_cast<int32_t>(input.size()), block.data());
  if (packed < 0) {
    block = LiteralBlock(input);
    packed = static_cast<int32_t>(block.size());
  }
  Bytes out(input.size());
  for (auto _ : state) {
    const int32_t n = Decode(block.data(), packed, out.data(), static_cast<int32_t>(out.size()));
    if (n != static_cast<int32_t>(input.size())) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
  state.SetLabel(Label(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Encode)->DenseRange(0, 2);
BENCHMARK_TEMPLATE(BM_Decode, tc::RdcDecompress)->DenseRange(0, 2);
BENCHMARK_TEMPLATE(BM_Decode, tc::RdcDecompressMove)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
