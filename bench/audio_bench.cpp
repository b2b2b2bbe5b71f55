// The mixer's work per device callback: 1,024 output frames with 1, 8 and 18 voices playing,
// mono and stereo, at the device rate and resampled, panned and softened, looping.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/mixer.h"

namespace {

constexpr int kFrames = 1024;

struct Source {
  int channels;
  int rate;
};
constexpr Source kSources[] = {{1, 22050}, {2, 44100}, {1, 11025}, {2, 22050}, {1, 32000}};

// The second channel runs seven frames ahead of the first, so stereo sources do not carry two
// equal channels. The peak of 12000 stays well inside 16 bits.
std::vector<int16_t> Tone(int frames, int channels, double hz, int rate) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(12000 * std::sin(6.283185307179586 * hz * (i + c * 7) / rate));
  return pcm;
}

void BM_Mix(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<std::vector<int16_t>> sounds;
  tc::Mixer mixer;
  for (int v = 0; v < voices; ++v) {
    const Source& s = kSources[v % std::size(kSources)];
    // When the outer vector grows it moves the inner ones, which keep their storage, so sample
    // pointers already given to the mixer stay valid.
    sounds.push_back(Tone(s.rate, s.channels, 220.0 + 55 * v, s.rate));  // one second each
    mixer.SetSound(v, sounds.back().data(), static_cast<uint32_t>(s.rate), s.channels, s.rate);
    mixer.SetVolume(v, -200 * (v % 5));
    // Pan cycles through -1800, 0 and 1800 by voice, while volume steps from 0 down to -800 and
    // starts again at the sixth voice.
    mixer.SetPan(v, (v % 3 - 1) * 1800);
    mixer.Play(v, true);
  }
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Items are output frames whatever the voice count, so the rate falls as voices are added.
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(8)->Arg(18);

}  // namespace

BENCHMARK_MAIN();
