// SCREEN pictures: an 8-bit picture with a 768-byte palette, as the lens slots hold them.
#pragma once

#include <cstdint>

namespace tc {

// Width x Height bytes (Size of them), rows top to bottom, owned by the record (MemAlloc).
struct ScreenImage {
  int32_t Width;
  int32_t Height;
  int32_t Size;
  uint8_t* Pixels;
};

// A zero-filled picture of width x height; 0 with the record zero-filled when a size is below 1,
// the product leaves int32 or the allocation fails.
int AllocScreenImage(ScreenImage* image, int32_t width, int32_t height);
// Frees the pixels (whatever Size says) and zero-fills the record.
void FreeScreenImage(ScreenImage* image);

// A SCREEN file through the file layer; palette (768 bytes) receives the file's palette when it
// is given. The palette bytes are passed on as stored (their channel depth is the writer's).
// On any failure: 0, the record zero-filled, the palette untouched, nothing allocated. A size of
// 0, a count other than width x height, or a palette or pixel block beyond the file's end is
// refused before anything is allocated.
int LoadScreenImage(const char* path, uint8_t* palette, ScreenImage* image);

}  // namespace tc
