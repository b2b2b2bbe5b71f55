// Image buffers: full-screen pictures decoded to 32-bit pixels and converted once, in place, to
// the display's size and pixel format, then copied to the screen with the format's keyed blit.
#pragma once

#include <cstdint>

#include "graphics/screen_copy.h"
#include "graphics/video/video.h"
#include "platform/surface.h"

namespace tc {

// Pixel layout by Format (a ColourMode): 4 = u32 0x00RRGGBB (as decoded), 3 = bytes B, G, R,
// 1 and 2 = u16 in the display's 5-5-5 / 5-6-5 layout, 0 = palette index. Rows are packed.
// The record owns Pixels (MemAlloc); it frees them when it goes away, and moves but never copies.
struct ImageBuffer {
  int32_t Width = 0, Height = 0, Format = 0;
  uint8_t* Pixels = nullptr;

  ImageBuffer() = default;
  ImageBuffer(ImageBuffer&& other) noexcept;
  ImageBuffer& operator=(ImageBuffer&& other) noexcept;
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;
  ~ImageBuffer();
};

// Noise of a pixel position for the 15/16-bit dither; callers use only its low bits.
// Wrapping 32-bit arithmetic read as signed, C remainder (-32767 .. 32767).
constexpr int32_t DitherNoise(int32_t x, int32_t y) {
  const uint32_t n = ((static_cast<uint32_t>(x) ^ static_cast<uint32_t>(y)) + 1u) * 134775813u + 1u;
  return static_cast<int32_t>(n) % 32768;
}

int CreateImageBuffer32(ImageBuffer* image, int32_t width, int32_t height);  // zero-filled
void FreeImageBuffer(ImageBuffer* image);  // frees the pixels and zero-fills the record
// Format 4 only; x and y outside (negative included) -> 0. The RGB form stores 0x00RRGGBB.
int SetImagePixelRgb(ImageBuffer* image, int32_t x, int32_t y, int r, int g, int b);
int SetImagePixel(ImageBuffer* image, int32_t x, int32_t y, uint32_t value);
uint32_t GetImagePixel(const ImageBuffer* image, int32_t x, int32_t y);

// A JPEG file through the file layer into a Format 4 picture; 0 (image untouched) on any failure.
int LoadJpegImage(ImageBuffer* image, const char* path);

// Converts a Format 4 picture in place to info.Width x info.Height in info.ColourMode: bilinear
// from the layout size when Scaled (edge pixels repeat), else a straight copy; `dither` adds the
// position noise to 15/16-bit reductions. 0 with the picture unchanged when the source is not
// Format 4, is smaller than what the conversion reads, mode 0 has no inverse colour table, or the
// allocation fails. Unscaled mode 4 is a no-op (1).
int ConvertImage(ImageBuffer* image, DisplayInfo info, bool dither);

// Source's pixels into destination: copied into its buffer when that has the same width, height
// and format, else into a new one that replaces it (the old one is freed). 0 when the source has
// no pixels or an unknown format, or memory is short.
int CopyImageBuffer(ImageBuffer* destination, const ImageBuffer* source);
// Swaps the channel order of every pixel: Format 3 exchanges bytes 0 and 2, Format 4 bytes 1
// and 3; 0 for other formats or without pixels.
int SwapPixelBytes(ImageBuffer* image);

// Converts part of a Format 4 source into an existing picture of info's size and format: the
// rectangle (x1, y1 exclusive; null for the whole source), cut to both pictures, bilinear from
// the source when Scaled, else the source pixel at the same position. 0 when a picture does not
// fit the description, mode 0 has no inverse colour table, or a scaled source is smaller than
// what the rectangle reads; an empty rectangle draws nothing and gives 1.
int ConvertImageInto(ImageBuffer* destination, const ImageBuffer& source, const DisplayInfo& info,
                     const Rect* rect, bool dither);
// Destination pixels (x, y) of the rectangle x0..x1-1, y0..y1-1 (cut to the destination) take the
// source pixel (sx + x - x0, sy + y - y0) in the destination's format, with the current display's
// masks. 0 when the source does not hold the whole rectangle from (sx, sy), sx or sy lie outside
// the destination, or a picture is unfit; an empty rectangle draws nothing and gives 1.
int BlitImageRect(ImageBuffer* destination, const ImageBuffer& source, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, int32_t sx, int32_t sy, bool dither);

// Draws a converted picture of exactly the target's size at (0, 0) with the blitter of the
// target's format, keyed with that format's transparent value (index 0 on 8-bit targets; on
// 24-bit targets the picture holds 3 bytes a pixel). 0 without pixels or target bits, or when
// the picture's size differs from the target's.
int BlitImageFullScreen(const ImageBuffer& image, const plat::Surface& target);

}  // namespace tc
