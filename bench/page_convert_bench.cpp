// Converting a display page into texture memory, beside a plain memcpy of the same number of
// texture bytes: the direct formats should run at memcpy speed, the 8-bit one close to it.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/page_convert.h"

namespace {

using tc::plat::PixelFormat;

struct Format {
  const char* name;
  PixelFormat format;
};
constexpr Format kFormats[] = {
    {"Indexed8", PixelFormat::Indexed8}, {"Rgb555", PixelFormat::Rgb555},
    {"Rgb565", PixelFormat::Rgb565},     {"Bgr24", PixelFormat::Bgr24},
    {"Bgrx32", PixelFormat::Bgrx32},
};

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1024, 768}};

// A page with varied contents, and the texture it is converted into.
struct Buffers {
  std::vector<uint8_t> page, texture, palette;
  tc::plat::Surface surface;
  int texturePitch;

  Buffers(PixelFormat format, Size size) {
    int pitch = (size.width * tc::plat::BytesPerPixel(format) + 3) & ~3;
    texturePitch = size.width * tc::plat::TextureBytesPerPixel(format);
    page.resize(static_cast<size_t>(pitch) * size.height);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    texture.resize(static_cast<size_t>(texturePitch) * size.height);
    palette.resize(256 * 3);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
    surface = {page.data(), size.width, size.height, pitch, format};
  }
};

void ConvertPageBench(benchmark::State& state, Format format, Size size) {
  Buffers b(format.format, size);
  for (auto _ : state) {
    tc::plat::ConvertPage(b.surface, b.palette.data(), b.texture.data(), b.texturePitch);
    benchmark::DoNotOptimize(b.texture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b.texture.size());
}

void MemcpyBench(benchmark::State& state, Format format, Size size) {
  Buffers b(format.format, size);
  std::vector<uint8_t> source(b.texture.size(), 0x5A);
  for (auto _ : state) {
    std::memcpy(b.texture.data(), source.data(), b.texture.size());
    benchmark::DoNotOptimize(b.texture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b.texture.size());
}

// Each conversion is registered next to its memcpy so the report reads them in pairs.
void RegisterAll() {
  for (const Size& size : kSizes) {
    for (const Format& format : kFormats) {
      std::string suffix = std::string("/") + format.name + "/" + std::to_string(size.width) +
                           "x" + std::to_string(size.height);
      benchmark::RegisterBenchmark(("ConvertPage" + suffix).c_str(), ConvertPageBench, format,
                                   size);
      benchmark::RegisterBenchmark(("Memcpy" + suffix).c_str(), MemcpyBench, format, size);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
