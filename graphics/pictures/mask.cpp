/*
 * Reads, writes and resizes 8-bit images, stored either as bare pixels or as a mask file with a
 * header and an optionally RDC-packed body. Loading checks the header's sizes against each other
 * and against the bytes left in the file before it allocates, then hands the pixels to the caller,
 * who releases them with FreeImage8. Saving assembles header and body in one buffer and writes it
 * in a single call. Both sides must keep the same field offsets, which appear as plain numbers in
 * LoadMaskImage and SaveMaskImage.
 */
#include "graphics/pictures/mask.h"

#include <cstring>
#include <vector>

#include "core/format_constants.h"
#include "core/memory.h"
#include "core/rdc.h"

namespace tc {
namespace {

namespace fmt = formats;

// Largest output one RDC input byte can stand for: a 3-byte fill command makes 4,114 bytes.
// A compressed body that could not possibly reach the announced size is refused before the
// mask is allocated.
constexpr int64_t kRdcMaxExpansion = 1372;

// Low byte first, whatever the machine's own order: 80 02 00 00 in hex reads as 640. The bytes are
// widened to unsigned so that the top one can be shifted by 24 without signed overflow.
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// width x height as a byte count, or -1 when either is below 1 or the product leaves int32.
int64_t PixelCount(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return -1;
  // Multiplied in 64 bits so the limit can be tested: 65536 x 32768 is 2147483648, one above
  // INT32_MAX, and yields -1.
  const int64_t n = int64_t{width} * height;
  return n <= INT32_MAX ? n : -1;
}

// A failed tell gives -1, which the callers' comparisons treat as too few bytes.
int64_t Remaining(MFileHandle* file) {
  const int64_t at = MFileTell(file);
  return at < 0 ? -1 : MFileLength(file) - at;
}

}  // namespace

// Reads from the file's current position and leaves the file open. The record is reset without
// freeing, so pixels it still owns must be released beforehand.
int ReadRawImage8(int32_t width, int32_t height, Image8* image, MFileHandle* file) {
  if (image == nullptr) return 0;
  *image = {};
  const int64_t n = PixelCount(width, height);
  if (n < 0 || file == nullptr || Remaining(file) < n) return 0;
  auto* pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(n)));
  if (pixels == nullptr) return 0;
  if (MFileRead(pixels, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
    MemFree(pixels);
    return 0;
  }
  *image = {width, height, pixels};
  return 1;
}

int LoadMaskImage(Image8* image, const char* path) {
  if (image == nullptr) return 0;
  *image = {};
  MFileHandle file;
  if (!MFileOpen(path, "rb", &file)) return 0;
  // Zero-filled so that the fields parsed below are defined even after a short read, which
  // headerRead then refuses.
  uint8_t header[fmt::kMaskHeaderSize] = {};
  const bool headerRead = MFileRead(header, 1, sizeof header, &file) == sizeof header;
  const int32_t width = GetI32(header + 12), height = GetI32(header + 16);
  const int32_t bodySize = GetI32(header + 20), compressed = GetI32(header + 24);
  // The zeros pad the magic to the eight bytes compared, so any header bytes after it must be zero
  // too.
  char magic[8] = {};
  std::memcpy(magic, fmt::kMaskMagic, sizeof fmt::kMaskMagic);
  const int64_t count = PixelCount(width, height);
  // The size tests decide whether anything is allocated. A raw body must equal the pixel count; a
  // packed one must be able to reach it: 640 x 480 is 307200 pixels and needs at least 224 bytes,
  // as 224 * 1372 = 307328.
  bool ok = headerRead && std::memcmp(header, magic, sizeof magic) == 0 &&
            GetI32(header + 8) == fmt::kMaskVersion && (compressed == 0 || compressed == 1) &&
            count > 0 && bodySize >= 1 && Remaining(&file) >= bodySize &&
            (compressed == 1 ? count <= bodySize * kRdcMaxExpansion : count == bodySize);
  uint8_t* body = nullptr;
  if (ok) {
    body = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bodySize)));
    ok = body != nullptr &&
         MFileRead(body, 1, static_cast<size_t>(bodySize), &file) == static_cast<size_t>(bodySize);
  }
  MFileClose(&file);
  if (ok && compressed == 1) {
    auto* pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(count)));
    const int32_t capacity = static_cast<int32_t>(count);
    // Anything but exactly the announced number of pixels is a refusal, so a partly filled image
    // is not returned.
    ok = pixels != nullptr && RdcDecompress(body, bodySize, pixels, capacity) == capacity;
    MemFree(body);  // the packed body is done with either way
    body = pixels;  // freed below on a refusal
  }
  // By now body is the one block still held, packed or unpacked, so a single free covers the
  // failures above.
  if (!ok) {
    MemFree(body);
    return 0;
  }
  *image = {width, height, body};
  return 1;
}

int SaveMaskImage(const Image8* image, const char* path, int compress) {
  if (image == nullptr || image->Pixels == nullptr || (compress != 0 && compress != 1)) return 0;
  const int64_t count = PixelCount(image->Width, image->Height);
  // Leaves room for the header, so the whole file's size also fits in int32.
  if (count < 0 || count > INT32_MAX - fmt::kMaskHeaderSize) return 0;
  const int32_t n = static_cast<int32_t>(count);
  // The body is packed straight after the header; RdcCompress never writes more than n bytes.
  std::vector<uint8_t> file(static_cast<size_t>(fmt::kMaskHeaderSize) + static_cast<size_t>(n));
  uint8_t* body = file.data() + fmt::kMaskHeaderSize;
  int32_t bodySize = n;
  if (compress == 1) {
    bodySize = RdcCompress(image->Pixels, n, body);
    if (bodySize < 0) compress = 0;  // no gain: stored raw
  }
  // A separate test, not an else, because a compression without gain has just reset the flag and
  // must land here.
  if (compress == 0) {
    bodySize = n;
    std::memcpy(body, image->Pixels, static_cast<size_t>(n));
  }
  std::memcpy(file.data(), fmt::kMaskMagic, sizeof fmt::kMaskMagic);
  PutI32(file.data() + 8, fmt::kMaskVersion);
  PutI32(file.data() + 12, image->Width);
  PutI32(file.data() + 16, image->Height);
  PutI32(file.data() + 20, bodySize);
  // Written after the fallback, so the flag describes the body really stored and not the one asked
  // for.
  PutI32(file.data() + 24, compress);
  // The buffer was sized for a raw body; this cuts the unused tail after a packed one.
  file.resize(static_cast<size_t>(fmt::kMaskHeaderSize) + static_cast<size_t>(bodySize));
  return WriteFileAtomically(path, file.data(), file.size());
}

void FreeImage8(Image8* image) {
  if (image == nullptr) return;
  MemFree(image->Pixels);
  *image = {};
}

// Takes the nearest source pixel at or before each position without blending, so the result holds
// only values already in the source. On failure the image is unchanged.
int RescaleImage8(Image8* image, DisplayInfo info) {
  if (image == nullptr || image->Pixels == nullptr || image->Width < 1 || image->Height < 1)
    return 0;
  if (!info.Scaled) return 1;
  // Adding 0.5 rounds to the nearest size: 101 * 1.6 + 0.5 = 162.1 becomes 162.
  const double w = image->Width * info.Scale + 0.5, h = image->Height * info.Scale + 0.5;
  // A scale from outside the display's range (NaN too) must not reach the conversions.
  if (!(w >= 1.0 && h >= 1.0 && w * h <= INT32_MAX && info.InvScale >= 0.0)) return 0;
  const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
  auto* pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(width) * height));
  if (pixels == nullptr) return 0;
  std::vector<int32_t> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) {
    const double sx = x * info.InvScale;
    // Compared as a double before the cast, so a large position is clamped and not converted.
    // Width 4 at scale 2 gives columns 0, 0, 1, 1, 2, 2, 3, 3, where the last position, 3.5, is
    // held at 3.
    columns[x] = sx < image->Width - 1 ? static_cast<int32_t>(sx) : image->Width - 1;
  }
  for (int32_t y = 0; y < height; ++y) {
    const double syd = y * info.InvScale;
    const int32_t sy = syd < image->Height - 1 ? static_cast<int32_t>(syd) : image->Height - 1;
    const uint8_t* src = image->Pixels + static_cast<size_t>(sy) * image->Width;
    uint8_t* dst = pixels + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) dst[x] = src[columns[x]];
  }
  MemFree(image->Pixels);
  *image = {width, height, pixels};
  return 1;
}

}  // namespace tc
