// Any bytes as a TGA file: refused, or a Format 4 picture of the announced size; a refusal
// leaves the earlier picture as it was.
#include <cstdint>
#include <cstdlib>

#include "graphics/pictures/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tc::ImageBuffer image;
  if (tc::CreateImageBuffer32(&image, 1, 1) != 1) return 0;
  tc::SetImagePixel(&image, 0, 0, 0x123456);
  if (tc::ParseTgaImage(&image, data, size) == 1) {
    if (size < 18 || image.Format != 4 || image.Width != (data[12] | (data[13] << 8)) ||
        image.Height != (data[14] | (data[15] << 8)))
      std::abort();
  } else if (image.Width != 1 || tc::GetImagePixel(&image, 0, 0) != 0x123456) {
    std::abort();
  }
  return 0;
}
