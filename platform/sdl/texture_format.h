// The streaming-texture format each page format is presented through. Direct-colour pages are
// copied byte for byte, so the texture must lay its pixels out in memory exactly like the page;
// 8-bit pages are expanded through the palette into 32-bit pixels.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/surface.h"

namespace tc::plat {

// The packed 32-bit formats are named by word value; the pages are laid out by bytes.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "pages are presented as little-endian words");

inline constexpr uint32_t kTextureFormats[] = {
    SDL_PIXELFORMAT_XRGB8888,  // Indexed8: palette entries as 0xFFRRGGBB words
    SDL_PIXELFORMAT_RGB555,    // Rgb555: the same 16-bit word, x-r5-g5-b5
    SDL_PIXELFORMAT_RGB565,    // Rgb565: the same 16-bit word, r5-g6-b5
    SDL_PIXELFORMAT_BGR24,     // Bgr24: an array format, bytes B, G, R in memory
    SDL_PIXELFORMAT_XRGB8888,  // Bgrx32: a packed 0x00RRGGBB word, bytes B, G, R, X little-endian
};

inline constexpr uint32_t TextureFormatOf(PixelFormat format) {
  return kTextureFormats[static_cast<int>(format)];
}

}  // namespace tc::plat
