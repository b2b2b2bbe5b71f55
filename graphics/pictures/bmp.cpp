/*
 * Reads, writes and draws 8-bit BMP pictures. Both loaders hold the file in a LoadedFile and let
 * ParseBmp8 check it, then work through the BmpView it fills, whose pointers lead into that buffer
 * and end with it. LoadBmp8 hands out bare pixels and leaves the colours in gBmp, while
 * CreateDibFromBmp builds a bitmap that carries its own palette and goes to BlitBitmap and finally
 * FreeBitmap8. Rows are flipped on the way in and out, because the file stores the bottom row
 * first and memory the top row.
 */
#include "graphics/pictures/bmp.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "graphics/palette/inverse_colour_table.h"
#include "platform/platform.h"

namespace tc {

// A successful LoadBmp8 overwrites the palette here, so a caller that needs the colours takes them
// before the next load. CreateDibFromBmp leaves it alone.
BmpState gBmp;

namespace {

namespace fmt = formats;

constexpr int kColours = 256;
constexpr int kHeadersSize = fmt::kBmpFileHeaderSize + fmt::kBmpInfoHeaderSize;  // 54
constexpr int kPixelOffset = kHeadersSize + fmt::kBmpColourTableBytes;           // 1078

// Fields are put together byte by byte, low byte first, so neither the host's byte order nor
// alignment matters; the width, for one, sits at offset 18. The bytes 36 04 00 00 (hex) read as
// 1078.
uint32_t GetU16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t GetU32(const uint8_t* p) { return GetU16(p) | GetU16(p + 2) << 16; }
void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. The 64-bit type keeps the + 3 from
// overflowing for widths near INT32_MAX.
int64_t RowLength(int64_t width) { return (width + 3) & ~int64_t{3}; }

// A checked view of an 8-bit BMP held in memory.
struct BmpView {
  int32_t width = 0, height = 0;
  int64_t rowLength = 0;
  const uint8_t* table = nullptr;  // colours entries of B, G, R, 0
  int32_t colours = 0;
  const uint8_t* pixels = nullptr;  // the bottom row first
};

// After NoHeader the view is untouched; after Refused its width and height hold the header's
// values, but table and pixels are still null. Only Ok makes the whole view usable.
enum class Parse { NoHeader, Refused, Ok };

Parse ParseBmp8(const uint8_t* b, int64_t size, BmpView* v) {
  if (b == nullptr || size < kHeadersSize) return Parse::NoHeader;
  // The size is stored before the checks so that LoadBmp8 can report it even for a refused file.
  v->width = static_cast<int32_t>(GetU32(b + 18));
  v->height = static_cast<int32_t>(GetU32(b + 22));
  const uint32_t infoSize = GetU32(b + 14), pixelsAt = GetU32(b + 10);
  const uint32_t used = GetU32(b + 46);
  // A count of 0 stands for the full 256 colours, and larger counts are cut to 256, since a pixel
  // byte can't select more.
  v->colours = used == 0 || used > kColours ? kColours : static_cast<int32_t>(used);
  v->rowLength = RowLength(v->width);
  const int64_t tableAt = int64_t{fmt::kBmpFileHeaderSize} + infoSize;
  const int64_t pixelBytes = v->rowLength * v->height;  // at most 2^31 x 2^31: fits int64
  // Offsets and sizes from the header are compared in 64 bits, so huge values can't wrap past the
  // file size. The table is looked for after the information header's stated length, which may
  // exceed 40 bytes. A negative height, which marks a top-down BMP, fails here too.
  const bool ok = std::memcmp(b, fmt::kBmpMagic, 2) == 0 && infoSize >= fmt::kBmpInfoHeaderSize &&
                  GetU16(b + 28) == 8 && GetU32(b + 30) == 0 && v->width >= 1 && v->height >= 1 &&
                  tableAt + int64_t{v->colours} * 4 <= size && pixelsAt <= size &&
                  pixelBytes <= size - pixelsAt && int64_t{v->width} * v->height <= INT32_MAX;
  if (!ok) return Parse::Refused;
  v->table = b + tableAt;
  v->pixels = b + pixelsAt;
  return Parse::Ok;
}

// The whole file in memory, freed on every path.
struct LoadedFile {
  uint8_t* bytes = nullptr;
  int32_t size = 0;
  explicit LoadedFile(const char* path) {
    bytes = static_cast<uint8_t*>(LoadFileToMemory(path, &size));
  }
  ~LoadedFile() { MemFree(bytes); }
  // A copy would free the same buffer a second time.
  LoadedFile(const LoadedFile&) = delete;
  LoadedFile& operator=(const LoadedFile&) = delete;
};

// One colour-table channel (0 B, 1 G, 2 R) of a pixel value, 0 beyond the table.
int Channel(const BmpView& v, uint8_t index, int c) {
  return index < v.colours ? v.table[index * 4 + c] : 0;
}

// Resamples into rows of `pitch` bytes, both pictures taken bottom to top as the file stores
// them: target (x, y) reads the file at (x * fileW / w, y * fileH / h), mixing the four neighbours'
// five-bit channels and mapping the mix through the inverse colour table.
void Resample(const BmpView& v, int32_t w, int32_t h, uint8_t* out, int32_t pitch) {
  // Enlarging a file 4 pixels wide to 8 gives kx = 0.5: x = 3 reads at 1.5, half of column 1 and
  // half of column 2. The last, x = 7, reads at 3.5, where the right neighbour is clamped to
  // column 3 again.
  const double kx = static_cast<double>(v.width) / w, ky = static_cast<double>(v.height) / h;
  for (int32_t y = 0; y < h; ++y) {
    const double sy = y * ky;
    const int32_t iy = std::min(static_cast<int32_t>(sy), v.height - 1);
    const int32_t iy1 = std::min(iy + 1, v.height - 1);
    const double fy = sy - iy;
    const uint8_t* row0 = v.pixels + iy * v.rowLength;
    const uint8_t* row1 = v.pixels + iy1 * v.rowLength;
    // y counts from the bottom while the output starts at the top, so y = 0 lands in row h - 1.
    uint8_t* dst = out + static_cast<int64_t>(h - 1 - y) * pitch;
    for (int32_t x = 0; x < w; ++x) {
      const double sx = x * kx;
      const int32_t ix = std::min(static_cast<int32_t>(sx), v.width - 1);
      const int32_t ix1 = std::min(ix + 1, v.width - 1);
      const double fx = sx - ix;
      int mixed[3];
      for (int c = 0; c < 3; ++c) {
        const double a = Channel(v, row0[ix], c) >> 3, b = Channel(v, row0[ix1], c) >> 3;
        const double d = Channel(v, row1[ix], c) >> 3, e = Channel(v, row1[ix1], c) >> 3;
        // The four weights add up to 1, so the mix stays within 0..31, as the table lookup needs.
        // The cast drops the fraction: halfway between 10 and 21 is 15.5 and becomes 15.
        mixed[c] = static_cast<int>((1 - fx) * (1 - fy) * a + fx * (1 - fy) * b +
                                    (1 - fx) * fy * d + fx * fy * e);
      }
      // Channels were mixed in the file's B, G, R order, so red is the last of them.
      dst[x] = Rgb555ToIndex(mixed[2], mixed[1], mixed[0]);
    }
  }
}

// w x h bitmap pixels from (sx0, sy0) to (x0, y0) of a direct-colour target: each index through
// lut, the target pixel values of the bitmap's colours, written as Bpp little-endian bytes.
template <int Bpp>
void BlitRows(const plat::Surface& t, const Bitmap8& bm, int32_t x0, int32_t y0, int32_t sx0,
              int32_t sy0, int32_t w, int32_t h, const uint32_t* lut) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = bm.surface.Row(sy0 + y) + sx0;
    uint8_t* dst = t.Row(y0 + y) + static_cast<int64_t>(x0) * Bpp;
    for (int32_t x = 0; x < w; ++x, dst += Bpp) {
      const uint32_t v = lut[src[x]];
      // Low byte first turns r << 16 | g << 8 | b into B, G, R in memory, with 0 as the fourth
      // byte at 32 bits.
      for (int k = 0; k < Bpp; ++k) dst[k] = static_cast<uint8_t>(v >> (8 * k));
    }
  }
}

// An 8-bit colour in a direct-colour format (24 and 32 bits: B, G, R in memory).
uint32_t PixelValue(plat::PixelFormat f, uint32_t r, uint32_t g, uint32_t b) {
  switch (f) {
    case plat::PixelFormat::Rgb555: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    // Green keeps six bits here: 255, 128, 0 becomes 31 << 11 | 32 << 5, or 0xFC00.
    case plat::PixelFormat::Rgb565: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case plat::PixelFormat::Bgr24:
    case plat::PixelFormat::Bgrx32: return r << 16 | g << 8 | b;
    case plat::PixelFormat::Indexed8: break;
  }
  return 0;
}

}  // namespace

int SaveBmp8(const ScreenImage* image, const uint8_t* palette6, const char* path) {
  if (image == nullptr || image->Pixels == nullptr || palette6 == nullptr || image->Width < 1 ||
      image->Height < 1)
    return 0;
  const int64_t rowLength = RowLength(image->Width);
  const int64_t imageSize = rowLength * image->Height;
  // Keeps the whole file, headers included, within INT32_MAX bytes.
  if (imageSize > INT32_MAX - kPixelOffset) return 0;
  // The zero fill supplies whatever isn't written below: no compression, a colour count of 0
  // (meaning 256), the fourth byte of each table entry and the row padding.
  std::vector<uint8_t> file(static_cast<size_t>(kPixelOffset + imageSize), 0);
  uint8_t* b = file.data();
  std::memcpy(b, fmt::kBmpMagic, 2);
  PutU32(b + 2, static_cast<uint32_t>(file.size()));
  PutU32(b + 10, kPixelOffset);
  PutU32(b + 14, fmt::kBmpInfoHeaderSize);
  PutU32(b + 18, static_cast<uint32_t>(image->Width));
  PutU32(b + 22, static_cast<uint32_t>(image->Height));
  PutU16(b + 26, 1);
  PutU16(b + 28, 8);
  PutU32(b + 34, static_cast<uint32_t>(imageSize));
  for (int i = 0; i < kColours; ++i) {
    // 2 - c turns R, G, B into B, G, R. The top 6-bit value 63 is stored as 252, not 255.
    for (int c = 0; c < 3; ++c)
      b[kHeadersSize + i * 4 + c] = static_cast<uint8_t>(palette6[i * 3 + 2 - c] * 4);
  }
  // Source rows are packed at Width bytes without padding, and the top one goes to the end of the
  // file.
  for (int32_t y = 0; y < image->Height; ++y) {
    std::memcpy(b + kPixelOffset + (image->Height - 1 - y) * rowLength,
                image->Pixels + static_cast<int64_t>(y) * image->Width,
                static_cast<size_t>(image->Width));
  }
  return WriteFileAtomically(path, file.data(), file.size());
}

uint8_t* LoadBmp8(const char* path, int32_t* width, int32_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  LoadedFile f(path);
  BmpView v;
  const Parse parsed = ParseBmp8(f.bytes, f.size, &v);
  // A 24-bit file of 640 x 480 therefore returns nullptr but still reports 640 and 480, so a
  // nonzero size doesn't mean success.
  if (parsed != Parse::NoHeader) {
    if (width != nullptr) *width = v.width;
    if (height != nullptr) *height = v.height;
  }
  if (parsed != Parse::Ok) return nullptr;
  auto* pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(v.width) * v.height));
  if (pixels == nullptr) return nullptr;
  for (int32_t y = 0; y < v.height; ++y) {
    std::memcpy(pixels + static_cast<int64_t>(y) * v.width,
                v.pixels + (v.height - 1 - y) * v.rowLength, static_cast<size_t>(v.width));
  }
  // Touched only once nothing can fail any more, so a failed load keeps the previous palette.
  std::memset(gBmp.bmp8Palette, 0, sizeof gBmp.bmp8Palette);
  for (int i = 0; i < v.colours; ++i) {
    for (int c = 0; c < 3; ++c) gBmp.bmp8Palette[i * 3 + c] = v.table[i * 4 + 2 - c];
  }
  return pixels;
}

uint8_t Rgb555ToIndex(int r5, int g5, int b5) {
  if (gPalette.inverseColourTable == nullptr) return 0;
  // Builds a 15-bit index with red on top: (1, 0, 0) reads entry 1024. The masks keep it inside
  // 32768 entries, but a channel of 32 wraps to 0 instead of saturating.
  return gPalette.inverseColourTable[(r5 & 31) << 10 | (g5 & 31) << 5 | (b5 & 31)];
}

Bitmap8* CreateDibFromBmp(const char* path, int32_t width, int32_t height) {
  // The table is required even when the sizes match and no pixel is looked up.
  if (gPalette.inverseColourTable == nullptr || width < 1 || height < 1) return nullptr;
  const int64_t pitch = RowLength(width);
  if (pitch * height > INT32_MAX) return nullptr;
  LoadedFile f(path);
  BmpView v;
  if (ParseBmp8(f.bytes, f.size, &v) != Parse::Ok) return nullptr;
  auto* bm = static_cast<Bitmap8*>(MemAlloc(sizeof(Bitmap8)));
  if (bm == nullptr) return nullptr;
  *bm = {};
  bm->surface = {static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(pitch * height))), width,
                 height, static_cast<int>(pitch), plat::PixelFormat::Indexed8};
  if (bm->surface.bits == nullptr) {
    MemFree(bm);
    return nullptr;
  }
  // Clears the padding at the end of each row, which the copy and the resampling below don't
  // write.
  std::memset(bm->surface.bits, 0, static_cast<size_t>(pitch * height));
  for (int i = 0; i < v.colours; ++i) {
    for (int c = 0; c < 3; ++c) bm->palette[i * 4 + c] = v.table[i * 4 + 2 - c];
  }
  // Without a current platform the file's own colours stay in the reserved entries. This has to
  // follow the loop above, which would otherwise overwrite them.
  if (plat::Platform* p = plat::Current()) {
    uint8_t system[kColours * 4];
    p->GetSystemPalette(system);
    std::memcpy(bm->palette, system, 10 * 4);
    std::memcpy(bm->palette + 246 * 4, system + 246 * 4, 10 * 4);
  }
  if (width == v.width && height == v.height) {
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(bm->surface.Row(y), v.pixels + (height - 1 - y) * v.rowLength,
                  static_cast<size_t>(width));
    }
  } else {
    Resample(v, width, height, bm->surface.bits, bm->surface.pitch);
  }
  return bm;
}

void FreeBitmap8(Bitmap8* bitmap) {
  if (bitmap == nullptr) return;
  // The bits go first, because the pointer to them lives in the record freed next.
  MemFree(bitmap->surface.bits);
  MemFree(bitmap);
}

int BlitBitmap(const plat::Surface& target, const Bitmap8* bitmap, int32_t x, int32_t y) {
  if (bitmap == nullptr || bitmap->surface.bits == nullptr || target.bits == nullptr) return 0;
  const plat::Surface& s = bitmap->surface;
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The right and bottom edges are summed in 64 bits, since x + width could overflow. A bitmap 100
  // wide at x = -5 on a target 640 wide gives x0 = 0, x1 = 95, w = 95 and sx0 = 5.
  const int64_t x1 = std::min<int64_t>(int64_t{x} + s.width, target.width);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + s.height, target.height);
  if (x1 <= x0 || y1 <= y0) return 1;  // nothing of it on the target
  const int32_t w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
  const int32_t sx0 = x0 - x, sy0 = y0 - y;
  // Indices are copied as they are and the bitmap's palette isn't consulted, so the colours seen
  // depend on the target's palette.
  if (target.format == plat::PixelFormat::Indexed8) {
    for (int32_t r = 0; r < h; ++r)
      std::memcpy(target.Row(y0 + r) + x0, s.Row(sy0 + r) + sx0, static_cast<size_t>(w));
    return 1;
  }
  // Converting the 256 colours once leaves a single lookup per pixel, and the row loops need to
  // know only the pixel's byte count: 555 and 565 differ in the table alone.
  uint32_t lut[kColours];
  for (int i = 0; i < kColours; ++i) {
    const uint8_t* c = bitmap->palette + i * 4;
    lut[i] = PixelValue(target.format, c[0], c[1], c[2]);
  }
  switch (plat::BytesPerPixel(target.format)) {
    case 2: BlitRows<2>(target, *bitmap, x0, y0, sx0, sy0, w, h, lut); break;
    case 3: BlitRows<3>(target, *bitmap, x0, y0, sx0, sy0, w, h, lut); break;
    case 4: BlitRows<4>(target, *bitmap, x0, y0, sx0, sy0, w, h, lut); break;
    default: return 0;
  }
  return 1;
}

}  // namespace tc
