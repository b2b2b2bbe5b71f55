// Any bytes as an 8-bit BMP: LoadBmp8, and the dialog bitmap at the file's own size and resampled
// to another, drawn onto a small 32-bit page. Each must succeed or refuse without reading or
// writing out of bounds or leaking.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/bmp.h"

#include "fuzz/fuzz_file.h"

namespace {

using tc::fuzz::Check;
using tc::fuzz::WriteInputFile;

std::string Setup() {
  Check(tc::AllocInverseColourTables() == 1);
  for (int i = 0; i < tc::kInverseTableBytes; ++i)
    tc::gPalette.inverseColourTable[i] = static_cast<uint8_t>(10 + i % 236);
  return tc::fuzz::TempFilePath("B.BMP");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  WriteInputFile(path, data, size);

  int32_t w = 0, h = 0;
  uint8_t* px = tc::LoadBmp8(path.c_str(), &w, &h);
  if (px == nullptr) return 0;
  Check(w >= 1 && h >= 1);
  unsigned sum = 0;
  for (int64_t i = 0; i < int64_t{w} * h; ++i) sum += px[i];
  (void)sum;
  tc::MemFree(px);

  std::vector<uint8_t> page(24 * 16 * 4);
  const tc::plat::Surface target{page.data(), 24, 16, 24 * 4, tc::plat::PixelFormat::Bgrx32};
  if (int64_t{w} * h <= (1 << 20)) {
    tc::Bitmap8* same = tc::CreateDibFromBmp(path.c_str(), w, h);
    Check(same != nullptr);
    Check(tc::BlitBitmap(target, same, -w / 2, 3) == 1);
    tc::FreeBitmap8(same);
  }
  tc::Bitmap8* resized = tc::CreateDibFromBmp(path.c_str(), 13, 7);
  Check(resized != nullptr);
  Check(tc::BlitBitmap(target, resized, 20, -2) == 1);
  tc::FreeBitmap8(resized);
  return 0;
}
