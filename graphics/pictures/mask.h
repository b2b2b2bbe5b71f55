// 8-bit pictures held as bytes: the masks that SPR24 pictures carry (0 transparent, any other
// value opaque) and the "IMMASK" file that stores one, raw or as one RDC block.
#pragma once

#include <cstdint>

#include "core/file_layer.h"
#include "graphics/video/video.h"

namespace tc {

// Width x Height bytes, rows top to bottom, owned by the record (MemAlloc).
struct Image8 {
  int32_t Width;
  int32_t Height;
  uint8_t* Pixels;
};

// Zero-fills the record, then reads width x height bytes from the file's current position.
// 0 with the record zero-filled when a size is below 1, the file holds fewer bytes than that
// (checked before allocating), or the allocation or the read fails.
int ReadRawImage8(int32_t width, int32_t height, Image8* image, MFileHandle* file);

// An IMMASK file through the file layer; 0 with the record zero-filled and nothing allocated on
// any refusal (header, sizes, a body that is short or unpacks to another size).
int LoadMaskImage(Image8* image, const char* path);

// Writes an IMMASK file (compress 0 raw, 1 RDC, raw again when packing does not pay) through
// the file layer's atomic writer. 1 only when the whole file was written.
int SaveMaskImage(const Image8* image, const char* path, int compress);

// Frees the pixels and zero-fills the record.
void FreeImage8(Image8* image);

// Nearest-neighbour rescale by info.Scale when info.Scaled: trunc(size x Scale + 0.5) per side,
// source (min(trunc(x x InvScale), w - 1), ...). 1 unchanged when not scaled; 0 (unchanged)
// without pixels, with a size below 1, or when the new size or allocation fails.
int RescaleImage8(Image8* image, DisplayInfo info);

}  // namespace tc
