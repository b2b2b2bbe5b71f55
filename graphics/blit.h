// Blitters: 8-bit sprite frames and direct-colour pictures drawn into a Surface in its own pixel
// format. A source pixel equal to the transparent value of the call is not written.
//
// Clipping: `clip` is an inclusive rectangle passed by the caller (the renderer passes the
// object's clip, everything else ScreenClip of the target); the blitters keep no clip of their
// own. A source is drawn only where it lies inside both `clip` and the target. A source whose
// part inside `clip` is wider than the target draws nothing at all (only possible with a clip
// wider than the screen).
//
// x, y is the target position of the source's top-left pixel; the source holds width x height
// pixels with nothing between its rows. A width or height below 1, a null source or target, or a
// target format the call has no kernel for draws nothing.
#pragma once

#include <cstdint>

#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc {

struct PaletteLut;  // graphics/sprite.h: a sprite's palette index -> screen pixel table
struct RunFrame;    // graphics/prepared_frames.h: a frame's opaque runs in a display format

inline Rect ScreenClip(const plat::Surface& target) {
  return {0, 0, target.width - 1, target.height - 1};
}

// An 8-bit frame. On an 8-bit target the indices are copied and `key` is transparent. On every
// other target index 0 is transparent whatever `key` is, and the other indices go through
// `lut`, the sprite's palette table: its u16 values on 2-byte targets, its u32 values 0x00RRGGBB
// on 3- and 4-byte targets (24-bit targets take their low three bytes). A null `lut` draws
// nothing there.
void DrawFrame8(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y,
                int32_t width, int32_t height, const uint8_t* pixels, uint8_t key,
                const PaletteLut* lut);

// A prepared frame (graphics/prepared_frames.h): its runs copied as they are, so it must have
// been prepared for the target's format; anything else draws nothing. Clipped like DrawFrame8,
// and drawing the same pixels DrawFrame8 would draw from the frame it was prepared from.
void DrawFrameRuns(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y,
                   const RunFrame& frame, plat::PixelFormat preparedFor);

// Direct-colour pictures, each only on its own target format (else nothing), with the format's
// transparent value from core/format_constants.h:
// u16 pixels on a 5-5-5 or 5-6-5 target;
void DrawDirect16(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y,
                  int32_t width, int32_t height, const uint16_t* pixels);
// u32 0x00RRGGBB pixels on a 24-bit target (stored B, G, R; the top byte is dropped);
void DrawDirect24(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y,
                  int32_t width, int32_t height, const uint32_t* pixels);
// u32 pixels on a 32-bit target, the key compared on all 32 bits.
void DrawDirect32(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y,
                  int32_t width, int32_t height, const uint32_t* pixels);

// The z test: as DrawFrame8, a pixel drawn only where depth >= the z-buffer entry under it.
// The z-buffer holds one signed 16-bit depth per target pixel, in the target's own rows
// (target.width entries apart); the depth is clamped to the 16-bit range. A null z-buffer
// draws nothing.
void DrawFrame8Z(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                 int32_t height, const uint8_t* pixels, uint8_t key, const PaletteLut* lut,
                 const int16_t* zbuffer, int32_t depth);
// Turns the frame's own pixels that would lie behind the z-buffer (depth < z) into the key, in
// place, over the part the same clip would draw; the target gives only the size.
void MaskFrameByZ(const plat::Surface& target, const Rect& clip, int32_t x, int32_t y,
                  int32_t width, int32_t height, uint8_t* pixels, const int16_t* zbuffer,
                  uint8_t key, int32_t depth);
int16_t DepthOf(int32_t depth);  // clamped to the signed 16-bit range of the z test

}  // namespace tc
