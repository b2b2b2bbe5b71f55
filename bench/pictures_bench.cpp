// Picture loading: the JPEG decode of a backdrop and its conversion to each display mode.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdint>
#include <vector>

#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/image.h"
#include "graphics/pictures/jpeg.h"
#include "graphics/pictures/spr24.h"
#include "tools/spr24_writer.h"

namespace {

// The ramps in Backdrop are fitted to this size: 1023 / 4 and 767 / 3 both give 255, so red and
// green each cross the full byte range once. A larger size would make them wrap.
constexpr int kW = 1024, kH = 768;

// A backdrop with some detail in every channel, so the coder has real work.
std::vector<uint8_t> Backdrop() {
  std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The seed starts from a constant and wraps modulo 2^32, so every call returns the same
      // picture and runs stay comparable.
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
      // The top bits of the seed add noise of 0..7 to red, 0..15 to green and 0..3 to blue. The
      // sum wraps in the cast: 255 + 7 = 262 is stored as 6.
      p[0] = static_cast<uint8_t>(x / 4 + (seed >> 29));
      p[1] = static_cast<uint8_t>(y / 3 + (seed >> 28));
      p[2] = static_cast<uint8_t>((x ^ y) + (seed >> 30));
    }
  return rgb;
}

const std::vector<uint8_t>& BackdropJpeg() {
  // Encoded once, on the first call, and kept until exit, so repeated runs of the benchmark share
  // one stream and the returned reference stays valid.
  static const std::vector<uint8_t> stream = [] {
    std::vector<uint8_t> rgb = Backdrop(), out;
    tc::JpegJob job;
    job.Pixels = rgb.data();
    job.Width = kW;
    job.Height = kH;
    job.Quality = 85;
    job.Destination = &out;
    tc::JpegEncodeFromRgb(&job);
    return out;
  }();
  return stream;
}

void BM_JpegDecode1024x768(benchmark::State& state) {
  const std::vector<uint8_t>& stream = BackdropJpeg();
  std::vector<uint8_t> rgb;
  int32_t w = 0, h = 0;
  for (auto _ : state) {
    if (!tc::JpegDecodeBytes(stream.data(), stream.size(), &rgb, &w, &h))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rgb.data());
  }
  // Counts decoded RGB bytes, 1024 * 768 * 3 = 2359296 per iteration, so the rate is that of the
  // output, not of the compressed stream.
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 3);
}
BENCHMARK(BM_JpegDecode1024x768)->Unit(benchmark::kMillisecond);

// Arguments: screen width (640 or 800), colour mode 0..4.
void BM_ConvertImage(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
  // The library may call this function several times for one argument pair; the null test skips
  // the allocation once the table exists.
  if (mode == 0 && tc::gPalette.inverseColourTable == nullptr) tc::AllocInverseColourTables();
  tc::DisplayInfo info{};
  info.Width = width;
  info.Height = width * 3 / 4;
  info.ColourMode = mode;
  tc::InitDisplayInfo(&info);
  tc::ImageBuffer source;
  tc::CreateImageBuffer32(&source, kW, kH);
  const std::vector<uint8_t> rgb = Backdrop();
  // Packs each pixel as 0x00RRGGBB: red 1, green 2, blue 3 become 0x00010203.
  for (int i = 0; i < kW * kH; ++i)
    reinterpret_cast<uint32_t*>(source.Pixels)[i] =
        (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
  for (auto _ : state) {
    // ConvertImage works on the image it is handed, so each iteration gets a fresh copy of the
    // source, made with the clock stopped.
    state.PauseTiming();
    tc::ImageBuffer image;
    tc::CreateImageBuffer32(&image, kW, kH);
    std::copy(source.Pixels, source.Pixels + size_t{kW} * kH * 4, image.Pixels);
    state.ResumeTiming();
    if (tc::ConvertImage(&image, info, true) != 1) state.SkipWithError("convert failed");
    benchmark::DoNotOptimize(image.Pixels);
  }
}
BENCHMARK(BM_ConvertImage)
    ->ArgsProduct({{640, 800}, {0, 1, 2, 3, 4}})
    ->ArgNames({"width", "mode"})
    ->Unit(benchmark::kMillisecond);

// A stone-sized SPR24 picture (3 frames of 256 x 128 with a mask per frame), raw or as a JPEG
// strip, written once to a temporary file. Arguments: 1 for the strip, screen width 640 or 800.
const std::string& Spr24File(bool strip) {
  // One path per variant, raw at 0 and strip at 1; an empty path means not written yet. Being
  // static, the destructor removes the files at normal program exit.
  static struct Files {
    std::string paths[2];
    ~Files() {
      for (const std::string& p : paths)
        if (!p.empty()) std::remove(p.c_str());
    }
  } files;
  std::string& path = files.paths[strip ? 1 : 0];
  if (!path.empty()) return path;
  tc::Spr24Picture p;
  p.width = 256;
  p.height = 128;
  p.jpegStrip = strip;
  const std::vector<uint8_t> rgb = Backdrop();
  for (int f = 0; f < 3; ++f) {
    std::vector<uint8_t> px;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        // Each frame starts 40 rows further down the backdrop, so the frames differ; the last row
        // read is 127 + 80 = 207, well inside the 768.
        const uint8_t* q = &rgb[(static_cast<size_t>(y + 40 * f) * kW + x) * 3];
        const int dx = x - 128, dy = y - 64;
        // An ellipse twice as wide as high that shrinks with the frame: the limit is 14400 for
        // frame 0 (half-axes 120 and 60) and 12480 for frame 2.
        const bool inside = dx * dx + 4 * dy * dy < 120 * (120 - 8 * f);
        px.insert(px.end(), {q[0], q[1], q[2], static_cast<uint8_t>(inside ? 255 : 0)});
      }
    p.frames.push_back(std::move(px));
  }
  std::string error;
  const std::vector<uint8_t> bytes = tc::BuildSpr24File(p, &error);
  // The process id keeps benchmarks running at the same time from sharing a file.
  path = "/tmp/tc_bench_spr24_" + std::to_string(getpid()) + (strip ? "_strip.J24" : "_raw.J24");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

void BM_LoadSpr24Image(benchmark::State& state) {
  const bool strip = state.range(0) != 0;
  const int width = static_cast<int>(state.range(1));
  const std::string& path = Spr24File(strip);
  // LoadSpr24Image takes no display argument, so the mode is set up in the global video state
  // before the first load.
  tc::gVideo.displayInfo = {};
  tc::gVideo.displayInfo.Width = width;
  tc::gVideo.displayInfo.Height = width * 3 / 4;
  tc::gVideo.displayInfo.ColourMode = 2;
  tc::InitDisplayInfo(&tc::gVideo.displayInfo);
  tc::Spr24Image image{};
  for (auto _ : state) {
    if (tc::LoadSpr24Image(&image, path.c_str(), nullptr, 0, 0) != 1)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.Frames[0]);
  }
  tc::FreeSpr24Image(&image);
}
BENCHMARK(BM_LoadSpr24Image)
    ->ArgsProduct({{0, 1}, {640, 800}})
    ->ArgNames({"strip", "width"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
