// A drawing target: memory, size, row pitch and pixel format travel together, so no blitter
// needs a global pitch that callers set and restore.
#pragma once

#include <cstdint>

namespace tc::plat {

// The numbers are the game's colour-mode numbers (also the settings' depth index).
enum class PixelFormat : uint8_t {
  Indexed8 = 0,  // palette index
  Rgb555 = 1,    // 16-bit word, x-r5-g5-b5
  Rgb565 = 2,    // 16-bit word, r5-g6-b5
  Bgr24 = 3,     // 3 bytes a pixel: B, G, R
  Bgrx32 = 4,    // 4 bytes a pixel: B, G, R, X
};

constexpr int BytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::Indexed8: return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 2;
    case PixelFormat::Bgr24: return 3;
    case PixelFormat::Bgrx32: return 4;
  }
  return 0;
}

struct Surface {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next; may exceed width * bytes per pixel
  PixelFormat format = PixelFormat::Indexed8;

  uint8_t* Row(int y) const { return bits + static_cast<intptr_t>(y) * pitch; }
};

}  // namespace tc::plat
