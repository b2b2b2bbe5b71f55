// Any bytes as an IMMASK file: the load must succeed or refuse without reading or writing out of
// bounds or leaking, a loaded mask must hold width x height readable bytes, and the rescale of a
// loaded mask must stay inside both pictures.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/pictures/mask.h"

#include "fuzz/fuzz_file.h"

namespace {

using tc::fuzz::Check;
using tc::fuzz::WriteInputFile;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tc::fuzz::TempFilePath("M.MSK");
  WriteInputFile(path, data, size);

  tc::Image8 mask{};
  if (tc::LoadMaskImage(&mask, path.c_str())) {
    Check(mask.Width >= 1 && mask.Height >= 1 && mask.Pixels != nullptr);
    const int64_t n = int64_t{mask.Width} * mask.Height;
    unsigned sum = 0;
    for (int64_t i = 0; i < n; ++i) sum += mask.Pixels[i];
    (void)sum;
    tc::DisplayInfo info{};
    info.Scaled = 1;
    info.Scale = 640.0 / 1024.0;
    info.InvScale = 1024.0 / 640.0;
    if (n <= (1 << 22)) Check(tc::RescaleImage8(&mask, info) == 1);
    tc::FreeImage8(&mask);
  } else {
    Check(mask.Width == 0 && mask.Height == 0 && mask.Pixels == nullptr);
  }
  return 0;
}
