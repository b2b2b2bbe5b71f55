// Any bytes as a SCREEN file, loaded with and without a palette: the load must succeed or refuse
// without reading or writing out of bounds or leaking, a refusal must leave the caller's palette
// as it was, and a loaded picture must hold Size = width x height readable bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/pictures/screen_picture.h"

#include "fuzz/fuzz_file.h"

namespace {

using tc::fuzz::Check;
using tc::fuzz::WriteInputFile;

void Inspect(const tc::ScreenImage& img) {
  Check(img.Width >= 1 && img.Height >= 1 && img.Size == img.Width * img.Height);
  unsigned sum = 0;
  for (int32_t i = 0; i < img.Size; ++i) sum += img.Pixels[i];
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tc::fuzz::TempFilePath("P.SCR");
  WriteInputFile(path, data, size);

  uint8_t palette[768];
  std::memset(palette, 0xA5, sizeof palette);
  tc::ScreenImage img{};
  if (tc::LoadScreenImage(path.c_str(), palette, &img)) {
    Inspect(img);
    tc::FreeScreenImage(&img);
  } else {
    for (uint8_t v : palette) Check(v == 0xA5);
    Check(img.Pixels == nullptr && img.Size == 0);
  }
  if (tc::LoadScreenImage(path.c_str(), nullptr, &img)) {
    Inspect(img);
    tc::FreeScreenImage(&img);
  }
  return 0;
}
