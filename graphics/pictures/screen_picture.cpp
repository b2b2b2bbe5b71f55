/*
 * Reads an 8-bit picture and, on request, its palette out of one file into a buffer that the
 * record owns. LoadScreenImage takes the fixed header first, checks the block positions against
 * the file's length, and calls AllocScreenImage only after those checks pass. A failure after the
 * file is open leaves through a single exit that closes the file and then calls FreeScreenImage,
 * so a half-read picture is never handed out.
 */
#include "graphics/pictures/screen_picture.h"

#include <cstring>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"

namespace tc {
namespace {

namespace fmt = formats;

uint32_t GetU16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t GetU32(const uint8_t* p) { return GetU16(p) | GetU16(p + 2) << 16; }

// The block [offset, offset + length) lies inside a file of fileLength bytes.
bool Inside(int64_t offset, int64_t length, int64_t fileLength) {
  // The first test keeps the difference from going negative, and comparing against it avoids
  // forming offset + length.
  return offset <= fileLength && length <= fileLength - offset;
}

bool ReadAt(MFileHandle* file, uint32_t offset, void* dst, size_t length) {
  return MFileSeek(file, offset, SEEK_SET) == 0 && MFileRead(dst, 1, length, file) == length;
}

}  // namespace

int AllocScreenImage(ScreenImage* image, int32_t width, int32_t height) {
  if (image == nullptr) return 0;
  *image = {};
  if (width < 1 || height < 1 || int64_t{width} * height > INT32_MAX) return 0;
  const int32_t size = width * height;
  auto* pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(size)));
  if (pixels == nullptr) return 0;
  std::memset(pixels, 0, static_cast<size_t>(size));
  *image = {width, height, size, pixels};
  return 1;
}

void FreeScreenImage(ScreenImage* image) {
  if (image == nullptr) return;
  MemFree(image->Pixels);
  *image = {};
}

int LoadScreenImage(const char* path, uint8_t* palette, ScreenImage* image) {
  if (image == nullptr) return 0;
  *image = {};
  MFileHandle file;
  if (!MFileOpen(path, "rb", &file)) return 0;
  // Zero-filled so that the fields below hold defined values even after a short read, which
  // headerRead then refuses.
  uint8_t header[fmt::kScreenHeaderSize] = {};
  uint8_t filePalette[fmt::kScreenPaletteBytes];
  const bool headerRead = MFileRead(header, 1, sizeof header, &file) == sizeof header;
  const uint32_t width = GetU16(header + 16), height = GetU16(header + 18);
  const uint32_t paletteAt = GetU32(header + 20), pixelsAt = GetU32(header + 28);
  const uint32_t count = GetU32(header + 32);
  const int64_t length = MFileLength(&file);
  // Two 16-bit sides multiply to at most 65535 x 65535 = 4294836225, which still fits uint32;
  // AllocScreenImage later refuses a product above INT32_MAX.
  bool ok =
      headerRead && std::memcmp(header + 1, fmt::kScreenMagic, sizeof fmt::kScreenMagic) == 0 &&
      width >= 1 && height >= 1 && count == width * height && Inside(pixelsAt, count, length) &&
      (palette == nullptr || Inside(paletteAt, sizeof filePalette, length));
  ok = ok && (palette == nullptr || ReadAt(&file, paletteAt, filePalette, sizeof filePalette));
  ok = ok && AllocScreenImage(image, static_cast<int32_t>(width), static_cast<int32_t>(height));
  ok = ok && ReadAt(&file, pixelsAt, image->Pixels, count);
  MFileClose(&file);
  if (!ok) {
    FreeScreenImage(image);
    return 0;
  }
  // Copied last, so that a pixel read that fails after the palette read cannot leave the caller
  // with a changed palette.
  if (palette != nullptr) std::memcpy(palette, filePalette, sizeof filePalette);
  return 1;
}

}  // namespace tc
