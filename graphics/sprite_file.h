// The SPRITE file reader: parses a whole file image in memory into a Sprite record, checking
// every size and count against the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

// Empties the sprite first (its objects are detached whatever the outcome), then builds it from
// data; 1 or 0, and the sprite stays empty on 0. While gSprites.colourCubeOnLoad is set the file's
// colour cube (or one built from its palette) replaces the inverse colour table; the caller
// puts the game's table back.
int ParseSprite(Sprite* sprite, const uint8_t* data, size_t size);

}  // namespace tc
