#include "graphics/pictures/tga.h"

#include <cstring>
#include <vector>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"

namespace tc {

namespace {

using namespace formats;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads pixels from a byte range that it never leaves; any read past the end fails the file.
struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  int bytesPerPixel;

  bool Pixel(uint32_t* out) {
    if (end - at < bytesPerPixel) return false;
    const uint32_t alpha = bytesPerPixel == 4 ? at[3] : 255u;
    *out = (alpha << 24) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[1]) << 8) | at[0];
    at += bytesPerPixel;
    return true;
  }
  bool Byte(uint8_t* out) {
    if (at == end) return false;
    *out = *at++;
    return true;
  }
};

// One row of a run-length file: packets never carry on into the next row.
bool ReadPackedRow(Reader* in, uint32_t* row, int32_t width) {
  for (int32_t x = 0; x < width;) {
    uint8_t packet = 0;
    if (!in->Byte(&packet)) return false;
    const int32_t count = (packet & 0x7F) + 1;
    if (count > width - x) return false;
    if (packet & 0x80) {
      uint32_t value = 0;
      if (!in->Pixel(&value)) return false;
      for (int32_t i = 0; i < count; ++i) row[x++] = value;
    } else {
      for (int32_t i = 0; i < count; ++i)
        if (!in->Pixel(&row[x++])) return false;
    }
  }
  return true;
}

bool ParseTga(const uint8_t* bytes, size_t size, ImageBuffer* image) {
  if (size < static_cast<size_t>(kTgaHeaderSize)) return false;
  const uint8_t idLength = bytes[0], mapType = bytes[1], type = bytes[2];
  const int32_t width = U16(bytes + 12), height = U16(bytes + 14);
  const int depth = bytes[16];
  const bool topDown = (bytes[17] & kTgaTopToBottom) != 0;
  if (mapType != 0 || (type != kTgaTypeTrueColour && type != kTgaTypeRunLength)) return false;
  if ((depth != 24 && depth != 32) || width < 1 || height < 1) return false;
  const size_t bodyStart = static_cast<size_t>(kTgaHeaderSize) + idLength;
  if (bodyStart > size) return false;
  const int bpp = depth / 8;
  const uint64_t body = size - bodyStart, pixels = static_cast<uint64_t>(width) * height;
  // The least the body can hold, checked before the picture is allocated: every pixel stored,
  // or for run-length rows one packet of one pixel per 128 pixels of each row.
  const uint64_t least = type == kTgaTypeTrueColour
                             ? pixels * bpp
                             : static_cast<uint64_t>((width + 127) / 128) * height * (1 + bpp);
  if (body < least) return false;
  ImageBuffer picture;
  if (!CreateImageBuffer32(&picture, width, height)) return false;
  auto* words = reinterpret_cast<uint32_t*>(picture.Pixels);
  Reader in{bytes + bodyStart, bytes + size, bpp};
  for (int32_t r = 0; r < height; ++r) {
    uint32_t* row = words + static_cast<size_t>(topDown ? r : height - 1 - r) * width;
    if (type == kTgaTypeRunLength) {
      if (!ReadPackedRow(&in, row, width)) return false;
    } else {
      for (int32_t x = 0; x < width; ++x)
        if (!in.Pixel(&row[x])) return false;
    }
  }
  *image = std::move(picture);
  return true;
}

void PutU16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

int LoadTgaImage(ImageBuffer* image, const char* path) {
  if (image == nullptr) return 0;
  int32_t size = 0;
  auto* bytes = static_cast<uint8_t*>(LoadFileToMemory(path, &size));
  if (bytes == nullptr) return 0;
  const int ok = ParseTgaImage(image, bytes, static_cast<size_t>(size));
  MemFree(bytes);
  return ok;
}

int ParseTgaImage(ImageBuffer* image, const uint8_t* bytes, size_t size) {
  return image != nullptr && bytes != nullptr && ParseTga(bytes, size, image) ? 1 : 0;
}

int SaveTgaImage(const ImageBuffer& image, const char* path) {
  if (image.Pixels == nullptr || image.Width < 1 || image.Height < 1 || path == nullptr) return 0;
  if (image.Format != 4 && image.Format != 3) return 0;
  // The header holds 16-bit sizes: a larger picture cannot be described.
  if (image.Width > 0xFFFF || image.Height > 0xFFFF) return 0;
  const size_t bpp = image.Format == 4 ? 4 : 3;
  const size_t rowBytes = bpp * static_cast<size_t>(image.Width);
  std::vector<uint8_t> file(kTgaHeaderSize + rowBytes * image.Height + kTgaFooterSize, 0);
  file[2] = kTgaTypeTrueColour;
  PutU16(&file[12], image.Width);
  PutU16(&file[14], image.Height);
  file[16] = static_cast<uint8_t>(bpp * 8);
  file[17] = image.Format == 4 ? 8 : 0;  // 8 alpha bits per pixel, rows bottom to top
  uint8_t* out = &file[kTgaHeaderSize];
  for (int32_t y = image.Height - 1; y >= 0; --y, out += rowBytes)
    std::memcpy(out, image.Pixels + rowBytes * y, rowBytes);
  // Footer: extension and developer offsets 0, then the signature with its NUL.
  std::memcpy(out + 8, kTgaFooterSignature, sizeof kTgaFooterSignature);
  return WriteFileAtomically(path, file.data(), file.size());
}

}  // namespace tc
