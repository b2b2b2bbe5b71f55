// Backdrops for the data set: full-screen pictures stored as JPEG in the layout size.
#pragma once

#include <cstdint>

namespace tc {

// The layout size: the game scales every backdrop from it.
constexpr int32_t kBackdropWidth = 1024, kBackdropHeight = 768;

// Writes width x height packed R, G, B rows as a JPEG file at `path` (replaced atomically) with
// the given quality. 0, and nothing written, unless the picture is exactly 1024 x 768 and both
// the encode and the write succeed.
int WriteBackdropJpeg(const char* path, const uint8_t* rgb, int32_t width, int32_t height,
                      int32_t quality);

}  // namespace tc
