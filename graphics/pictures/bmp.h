// 8-bit BMP files (14-byte file header, 40-byte or longer information header, colour table of
// B, G, R, 0, rows bottom to top padded to 4 bytes) and the 8-bit bitmap that is drawn behind a
// dialog while the dialog holds the screen.
#pragma once

#include <cstdint>

#include "graphics/pictures/screen_picture.h"
#include "platform/surface.h"

namespace tc {

// Everything the BMP module changes while it runs.
struct BmpState {
  // The colour table of the last successful LoadBmp8, as R, G, B per entry (entries beyond the
  // file's colour count are 0).
  uint8_t bmp8Palette[768] = {};
};
extern BmpState gBmp;

// Writes the picture with a palette of 6-bit values (each stored x 4) through the file layer's
// atomic writer: 1078 header bytes, then rows of the width rounded up to 4. 1 only when written.
int SaveBmp8(const ScreenImage* image, const uint8_t* palette6, const char* path);

// The pixels of an uncompressed 8-bit BMP, width x height bytes top to bottom (MemAlloc, owned
// by the caller), taken at the header's pixel offset. The outputs are 0, or the header's size
// once the headers were read. nullptr for a missing file, a magic other than "BM", a bit count
// other than 8, compression, a width or height below 1, or a file shorter than its pixels.
uint8_t* LoadBmp8(const char* path, int32_t* width, int32_t* height);

// The inverse colour table's byte for five-bit channels (0 when there is no table).
uint8_t Rgb555ToIndex(int r5, int g5, int b5);

// An 8-bit picture with its own colours: the surface's bits are owned (MemAlloc), rows top to
// bottom, pitch the width rounded up to 4; palette is R, G, B, flags per entry.
struct Bitmap8 {
  plat::Surface surface;
  uint8_t palette[256 * 4];
};

// A bitmap of width x height from an 8-bit BMP file: the file's colour table with entries 0..9
// and 246..255 replaced by the platform's reserved colours, the pixels bilinearly resampled
// through the inverse colour table when the size differs. nullptr when there is no inverse colour
// table, the file is refused as by LoadBmp8, a size is below 1, or an allocation fails.
Bitmap8* CreateDibFromBmp(const char* path, int32_t width, int32_t height);
void FreeBitmap8(Bitmap8* bitmap);  // nullptr is ignored

// Copies the whole bitmap to (x, y) of target, clipped to it: indices onto an 8-bit target, the
// bitmap's colours in the target's pixel format otherwise. 0 for a null bitmap or target.
int BlitBitmap(const plat::Surface& target, const Bitmap8* bitmap, int32_t x, int32_t y);

}  // namespace tc
