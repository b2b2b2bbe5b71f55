// Further passes over a sprite's raw frames, beside the ones every load runs: a crop to the
// opaque content, a tint through the game palette, measures of how far a frame reaches from a
// point along its row (into the load passes' edge and radius tables), a trim to the lens disc
// and the nearest opaque pixel of a frame. The passes unpack and repack a packed sprite as the
// load passes do.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

// Each frame with an opaque pixel cut to the box of its opaque pixels (of any layer, for layered
// frames, whose planes are cut alike); the hot spot follows, so the frame keeps its place on
// screen. 1, or 0 when memory is short.
int CropFramesToContent(Sprite* sprite);
// Each non-key pixel takes the game colour (10..245) nearest to its game colour shifted by
// (dr, dg, db), each channel kept in 0..255; the lut follows the game palette.
int TintSprite(Sprite* sprite, int dr, int dg, int db);
// Per frame (below 256, hot spot at 0, 0): the distance along row y from column x to the nearer
// key pixel on either side, plus 2 (0 when none), with x and y clamped to frame 0.
void MeasureFrameEdges(Sprite* sprite, int x, int y);
// Per frame (below 256, hot spot at 0, 0): the distance along the lens point's row to the first
// key pixel right of the lens point, less 2 (0 when none or the point lies outside the frame).
void MeasureFrameRadius(Sprite* sprite);
// Pixels farther from the lens centre than the frame's measured radius (scaled) become the key.
void TrimFramesToCircle(Sprite* sprite);
// The non-key pixel nearest to (x, y) by |dx| + |dy|, the first in row order on ties; key when
// there is none.
uint8_t NearestOpaqueColour(const uint8_t* pixels, int32_t width, int32_t height, int32_t x,
                            int32_t y, uint8_t key);

}  // namespace tc
