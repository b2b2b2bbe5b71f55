#include "platform/page_convert.h"

#include <cstring>
#include <iterator>

namespace tc::plat {
namespace {

// Bytes per texture pixel, indexed by PixelFormat.
constexpr int kTextureBytes[] = {4, 2, 2, 3, 4};
static_assert(std::size(kTextureBytes) == static_cast<size_t>(PixelFormat::Bgrx32) + 1);

void ConvertIndexed(const Surface& page, const uint8_t* palette, uint8_t* dst, int dstPitch) {
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = palette != nullptr ? palette + i * 3 : nullptr;
    lut[i] = c != nullptr ? 0xFF000000u | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]
                          : 0xFF000000u;  // no palette: black
  }
  // Sizes in locals: the byte stores below could alias `page` as far as the compiler knows.
  const int width = page.width, height = page.height;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = page.Row(y);
    uint8_t* out = dst + static_cast<intptr_t>(y) * dstPitch;
    // memcpy of 4 bytes is one store, and stays defined when a row is not word-aligned.
    for (int x = 0; x < width; ++x) std::memcpy(out + x * 4, &lut[src[x]], 4);
  }
}

void CopyRows(const Surface& page, uint8_t* dst, int dstPitch) {
  const size_t rowBytes = static_cast<size_t>(page.width) * BytesPerPixel(page.format);
  // Rows without gaps between them are one block. One large copy also avoids the per-row string
  // copy that some processors run at a fraction of memory speed for rows of a few kilobytes.
  if (static_cast<size_t>(page.pitch) == rowBytes && static_cast<size_t>(dstPitch) == rowBytes) {
    std::memcpy(dst, page.bits, rowBytes * page.height);
    return;
  }
  for (int y = 0; y < page.height; ++y)
    std::memcpy(dst + static_cast<intptr_t>(y) * dstPitch, page.Row(y), rowBytes);
}

}  // namespace

int TextureBytesPerPixel(PixelFormat format) { return kTextureBytes[static_cast<int>(format)]; }

void ConvertPage(const Surface& page, const uint8_t* palette, uint8_t* dst, int dstPitch) {
  if (page.bits == nullptr || dst == nullptr || page.width <= 0 || page.height <= 0) return;
  if (page.format == PixelFormat::Indexed8)
    ConvertIndexed(page, palette, dst, dstPitch);
  else
    CopyRows(page, dst, dstPitch);
}

}  // namespace tc::plat
