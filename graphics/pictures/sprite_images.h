// A sprite built from a set of 8-bit BMP files, one frame each, adapted to the display by the
// load passes a SPRITE file goes through.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

// Frames from paths[0 .. count - 1] in order, the list ending early at a null or empty path:
// each file's pixels with hot spot (0, 0) and key 0, the first file's colours as the palette.
// Then the common-palette remap (when switched on), the rescale and, on 8-bit displays, the
// static-colour remap. 1; 0 with the sprite untouched when count is below 1; 0 with the sprite
// empty when no path is given, a file is not an 8-bit BMP, or a pass or an allocation fails.
int BuildSpriteFromImages(Sprite* sprite, int32_t count, const char* const* paths);

}  // namespace tc
