// Times a piece of work beside a memcpy of a given number of bytes in the same iterations, so
// that a figure reads as a ratio that holds across machines and loads.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tc::bench {

// Times `work` and a memcpy of `bytes` bytes in turn in every iteration: the benchmark's time is
// the work's own, and the counter vs_memcpy the ratio of the two. `prepare` runs untimed before
// each iteration's work.
template <class Work, class Prepare>
void BesideMemcpy(benchmark::State& state, size_t bytes, Work work, Prepare prepare) {
  using Clock = std::chrono::steady_clock;
  // Source and destination one whole number of pages apart: a destination a few bytes above
  // its source modulo 4 KB makes some processors' block copy many times slower, which would
  // flatter every ratio.
  const size_t gap = (bytes + 4095) & ~size_t{4095};
  std::vector<uint8_t> both(gap + bytes, 1);
  uint8_t* const from = both.data();
  uint8_t* const to = both.data() + gap;
  double workTime = 0, copyTime = 0;
  for (auto _ : state) {
    prepare();
    const auto t0 = Clock::now();
    work();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(to, from, bytes);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    workTime += std::chrono::duration<double>(t1 - t0).count();
    copyTime += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["vs_memcpy"] = copyTime > 0 ? workTime / copyTime : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

template <class Work>
void BesideMemcpy(benchmark::State& state, size_t bytes, Work work) {
  BesideMemcpy(state, bytes, work, [] {});
}

}  // namespace tc::bench
