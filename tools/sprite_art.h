// The recipes of the sprite files: each draws one frame of a row of the sprite table with Cairo,
// as transformations of one drawing per sprite (squash, stretch, hop, turn, fade), on a
// transparent canvas of the row's size.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/sprite_table.h"

namespace tc::art {

// Draws frame (0 .. row.frames - 1) of the row on cr, a clear canvas of row.width x row.height.
// "" or the reason (an unknown recipe, a missing or bad argument).
std::string DrawSpriteFrame(const SpriteTableRow& row, int frame, cairo_t* cr);

// The alpha below which a pixel of the frame at (x, y) is left transparent: an ordered 4 x 4
// pattern, so that partly faded drawings become an even screen of pixels in 8-bit frames.
int AlphaThreshold(int x, int y);

}  // namespace tc::art
