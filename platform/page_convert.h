// Turns an emulated display page into the pixels of the streaming texture that is presented.
// Direct-colour pages keep their layout (the texture has the same format); 8-bit pages go
// through the current palette into XRGB8888.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace tc::plat {

// Bytes per pixel of the texture a page of `format` is presented through.
int TextureBytesPerPixel(PixelFormat format);

// Converts `page` into `dst` (rows dstPitch bytes apart). `palette` is 256 RGB triples, used
// for 8-bit pages only.
void ConvertPage(const Surface& page, const uint8_t* palette, uint8_t* dst, int dstPitch);

}  // namespace tc::plat
