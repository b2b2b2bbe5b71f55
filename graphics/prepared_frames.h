// Sprite frames made ready for drawing once, after loading, instead of on every draw: each
// frame's opaque pixels as runs (the transparent gap before a run and its length decided
// here), their values already in the display's pixel format (palette indices on 8-bit
// displays), and packed or delta frames decoded on the way. Drawing a prepared frame is then
// a copy per run, with no decode, no palette lookup and no transparency test.
//
// A sprite owns its prepared frames (Sprite::prepared) and they stay valid while its frames,
// their sizes and keys, its palette table and the display format stay as they were when they
// were made: the renderer draws through them only then, else from the frames themselves.
// Whatever rewrites a prepared sprite's pixels or its palette table must forget them first
// (every pass over the frames does; a change of storage mode keeps the pixels, and them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/sprite.h"
#include "platform/surface.h"

namespace tc {

// A transparent gap and the opaque pixels after it, in pixels.
struct FrameRun {
  uint16_t skip, count;
};

// On 8-bit displays a frame is kept whole instead (its palette indices decoded, no runs): a
// keyed select over whole vectors draws one-byte pixels faster than runs of them.
struct RunFrame {
  int32_t width, height;
  uint8_t key;                // the transparent index the runs were cut by
  const uint32_t* rowRuns;    // height + 1 entries: each row's first run
  const uint32_t* rowPixels;  // height + 1 entries: each row's first opaque pixel
  const FrameRun* runs;
  const uint8_t* pixels;  // the opaque pixels in the display's format, row after row (8-bit:
                          // every pixel)
};

struct PreparedFrames {
  const SpriteFrame* frames;  // the frames they were made from
  int32_t frameCount;
  plat::PixelFormat format;
  const PaletteLut* lut;  // the table the values came through (null on 8-bit displays)
  size_t bytes;           // the whole block
  RunFrame* frame;        // frameCount entries
};

// Prepares every frame of the sprite for targets of `format` (the display's when not given),
// through its palette table on direct-colour targets; 1, or 0 when the sprite has no frames, a
// frame cannot be decoded, a direct-colour target has no palette table for it or memory is
// short (the sprite then draws from its frames as before).
int PrepareSpriteFrames(Sprite& sprite, plat::PixelFormat format);
int PrepareSpriteFrames(Sprite& sprite);
void ForgetPreparedFrames(Sprite& sprite);

// The prepared frame f of the sprite when it is still valid for a target of this format drawn
// through this palette table, else null.
const RunFrame* PreparedFrame(const Sprite& sprite, int32_t f, plat::PixelFormat format,
                              const PaletteLut* lut);

// Bytes held by the sprite's prepared frames.
size_t PreparedBytes(const Sprite& sprite);

}  // namespace tc
