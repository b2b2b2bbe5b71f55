// TGA pictures (uncompressed or run-length true colour, 24 or 32 bits). Not used by the game;
// a facility for tools and tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/pictures/image.h"

namespace tc {

// Reads through the file layer into a Format 4 picture, alpha in the top byte (255 at 24 bits).
// 0 (image untouched) for a colour-mapped or other image type, a depth other than 24 or 32,
// a run-length packet that crosses its row, or a file that ends early.
int LoadTgaImage(ImageBuffer* image, const char* path);
// The same from a file's bytes in memory.
int ParseTgaImage(ImageBuffer* image, const uint8_t* bytes, size_t size);
// Format 4 as 32 bits or Format 3 as 24 bits, bottom row first, with the 2.0 footer, written
// atomically. 1 only when the whole file was written.
int SaveTgaImage(const ImageBuffer& image, const char* path);

}  // namespace tc
