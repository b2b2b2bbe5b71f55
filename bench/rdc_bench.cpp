// RDC packing and unpacking speed on the kinds of data the game stores: a sprite frame (large
// flat areas with edges, transparent 0 around the shapes), noise, a flat fill and a 64 x 64
// frame of a game piece. Sprite loading unpacks and repacks every frame at start-up, and the
// frame storage unpacks a frame whenever it is drawn, so both directions count.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/rdc.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 320, kHeight = 200;

// Overlapping discs of flat colour with a dark outline and some shading on a transparent ground.
Bytes SpriteFrame(int width, int height, int discs, int maxRadius) {
  Bytes frame(static_cast<size_t>(width) * height, 0);
  std::mt19937 rng(7);
  for (int s = 0; s < discs; ++s) {
    const int cx = static_cast<int>(rng() % width), cy = static_cast<int>(rng() % height);
    const int r = 8 + static_cast<int>(rng() % (maxRadius - 8));
    const uint8_t colour = static_cast<uint8_t>(16 + rng() % 200);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d > r * r) continue;
        uint8_t v = d > (r - 2) * (r - 2) ? 1 : colour;
        if (v != 1 && (x + y) % 17 == 0) v = static_cast<uint8_t>(colour + 1);
        frame[y * width + x] = v;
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

Bytes Input(int kind) {
  switch (kind) {
    case 0: return SpriteFrame(kWidth, kHeight, 12, 48);
    case 1: return Noise();
    case 2: return Flat();
    default: return SpriteFrame(64, 64, 3, 32);
  }
}
const char* Label(int kind) {
  const char* const labels[] = {"sprite", "noise", "flat", "piece 64x64"};
  return labels[kind];
}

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
  // Each decode is timed beside a memcpy of its output, from a source a whole number of pages
  // away (a copy a few bytes above its source modulo 4 KB runs slow on some processors).
  using Clock = std::chrono::steady_clock;
  const size_t gap = (input.size() + 4095) & ~size_t{4095};
  Bytes out(gap + input.size());
  double decodeTime = 0, copyTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int32_t n = Decode(block.data(), packed, out.data(), static_cast<int32_t>(input.size()));
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(out.data() + gap, out.data(), input.size());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    if (n != static_cast<int32_t>(input.size())) state.SkipWithError("decode failed");
    decodeTime += std::chrono::duration<double>(t1 - t0).count();
    copyTime += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
  state.SetLabel(Label(static_cast<int>(state.range(0))));
  state.counters["vs_memcpy"] = copyTime > 0 ? decodeTime / copyTime : 0;
}

BENCHMARK(BM_Encode)->DenseRange(0, 2);
BENCHMARK_TEMPLATE(BM_Decode, tc::RdcDecompress)->DenseRange(0, 3)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Decode, tc::RdcDecompressMove)->DenseRange(0, 3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
