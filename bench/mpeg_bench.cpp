// The MPEG audio decoder against libmpg123 on the same in-memory compliance streams, per layer:
// samples (per channel) decoded per second, and the ratio of the times, ours / libmpg123.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "audio/mpeg/decoder.h"
#include "core/memory.h"
#include "tests/audio/mpeg/mpeg_test_support.h"

namespace {

struct Stream {
  const char* label;
  const char* file;
};
const Stream kStreams[] = {{"layer1", "l1-fl1.bit"},
                           {"layer2", "l2-fl10.bit"},
                           {"layer3", "l3-compl.bit"},
                           {"lsf_layer3", "M2L3_compl24.bit"}};

// Per decoder and stream, the best time per decode over the repetitions: the machine is shared,
// and the least disturbed run measures the code.
std::map<std::string, double> gSeconds;

// Both decoders must give the same sample count for the comparison to hold: it is shown.
void RecordTime(benchmark::State& state, int64_t samples) {
  state.SetItemsProcessed(state.iterations() * samples);
  state.counters["samples"] = static_cast<double>(samples);
}

void BM_Ours(benchmark::State& state, const Stream& s) {
  const std::vector<uint8_t> bytes = tc::mpegtest::ReadFixture(s.file);
  int64_t samples = 0;
  for (auto _ : state) {
    tc::MemoryByteSource source(bytes.data(), bytes.size());
    tc::DecodedSoundInfo info{};
    tc::DecodeCounts counts;
    tc::DecodeStreamToPcm(&source, 0, &info, 0, 0.0, &counts);  // rounded, as the peer's
    samples = counts.values / (info.channels > 0 ? info.channels : 1);
    tc::MemFree(info.pcm);
  }
  RecordTime(state, samples);
}

void BM_Mpg123(benchmark::State& state, const Stream& s) {
  const std::vector<uint8_t> bytes = tc::mpegtest::ReadFixture(s.file);
  std::vector<int16_t> pcm(1 << 22);
  int64_t samples = 0;
  for (auto _ : state) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // The same output as ours: signed 16 bits at the stream's own rate and channels.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
      mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(mh);
    size_t total = 0, done = 0;
    int r = mpg123_decode(mh, bytes.data(), bytes.size(), pcm.data(), pcm.size() * 2, &done);
    total += done;
    while (r == MPG123_NEW_FORMAT || r == MPG123_OK) {
      r = mpg123_decode(mh, nullptr, 0, reinterpret_cast<uint8_t*>(pcm.data()) + total,
                        pcm.size() * 2 - total, &done);
      total += done;
      if (done == 0 && r == MPG123_OK) break;
    }
    long rate = 0;
    int channels = 1, encoding = 0;
    mpg123_getformat(mh, &rate, &channels, &encoding);
    samples = static_cast<int64_t>(total / 2) / (channels > 0 ? channels : 1);
    mpg123_delete(mh);
    benchmark::DoNotOptimize(pcm.data());
  }
  RecordTime(state, samples);
}

// Prints the usual table, then ours / libmpg123 of the best time per decode for each stream.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const double t = r.GetAdjustedRealTime();
      const auto [it, fresh] = gSeconds.try_emplace(r.benchmark_name(), t);
      if (!fresh && t < it->second) it->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Stream& s : kStreams) {
      const auto ours = gSeconds.find(std::string("ours/") + s.label);
      const auto peer = gSeconds.find(std::string("mpg123/") + s.label);
      if (ours == gSeconds.end() || peer == gSeconds.end() || peer->second <= 0) continue;
      std::printf("ratio ours/libmpg123 %-10s %.3f\n", s.label, ours->second / peer->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Stream& s : kStreams) {
    benchmark::RegisterBenchmark((std::string("ours/") + s.label).c_str(), BM_Ours, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("mpg123/") + s.label).c_str(), BM_Mpg123, s)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
