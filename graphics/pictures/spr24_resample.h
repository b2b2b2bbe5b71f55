// The pixel steps of loading an SPR24 picture: masking, bilinear scaling in absolute
// coordinates and the conversion to the display format, plus the rounding of layout positions
// and sizes to the screen. All of it runs once per frame while a picture loads.
#pragma once

#include <cstdint>

#include "graphics/video/video.h"

namespace tc {

// A rectangle of pixels at an absolute position: layout pixels for a source, screen pixels for
// a destination. The buffer it describes holds width x height RGB pixels, rows packed.
struct Rgb24Area {
  int32_t x, y, width, height;
};

// 0 means transparent, any other value opaque; a picture's frame can be larger than its mask
// (the last row and column then stand for the rest).
struct MaskView {
  int32_t width, height;
  const uint8_t* pixels;
};

// trunc(v x Scale + 0.5) when info is Scaled, else v; saturated to the int32 range.
int32_t ScaleLayoutPosition(int64_t v, const DisplayInfo& info);
// The same for a size, never below 1.
int32_t ScaleLayoutSize(int32_t v, const DisplayInfo& info);

// Pixels whose mask byte is 0 become the key colour (0x00RRGGBB). Nothing without a usable mask.
void MaskRgb24(uint8_t* rgb, int32_t width, int32_t height, const MaskView& mask, uint32_t key);

// Bilinear scaling: destination pixel (dx, dy) of `screen` samples layout point
// (dx x invScale, dy x invScale) of `layout`. The destination's outer ring, samples that fall on
// the source's outer ring and pixels masked out keep the key colour. false (nothing written)
// when a mask is given but unusable.
bool ResampleRgb24(const uint8_t* src, const Rgb24Area& layout, uint8_t* dst,
                   const Rgb24Area& screen, uint32_t key, const MaskView* mask, double invScale);

// Converts width x height RGB pixels into `out` in the display format of gVideo.displayInfo: 1 byte
// a pixel in mode 0, u16 in modes 1 and 2, u32 0x00RRGGBB-style words in modes 3 and 4. Pixels
// equal to `key` become the mode's transparent value; real colours are steered off it. (x, y)
// anchors the 15/16-bit dither pattern. *outKey receives the key the 8-bit blitter uses.
// 0 for null buffers or an empty size; 1 otherwise (another ColourMode writes nothing).
int Spr24ToScreenFormat(const uint8_t* rgb, uint8_t* out, uint32_t key, uint32_t* outKey, int32_t x,
                        int32_t y, int32_t width, int32_t height, bool dither);

}  // namespace tc
