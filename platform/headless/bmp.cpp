// Frames leaving the headless backend: 24-bit BMP pictures of a page and CRC-32 checksums of its
// visible pixels. Both walk only width * bytes-per-pixel of each row, never the pitch padding.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless/headless.h"

namespace tc::plat {
namespace {

// Widens a channel of `bits` bits to 8 by repeating its top bits, so full scale stays full scale
// (31 -> 255, not 248).
constexpr uint8_t Widen(uint32_t v, int bits) {
  // With 5 bits the shifts are 3 left and 2 right, so 16 becomes 128 | 4 = 132; with 6 bits they
  // are 2 and 4. Below 4 bits the right shift would be negative, so bits must stay within 4 to 8.
  return static_cast<uint8_t>((v << (8 - bits)) | (v >> (2 * bits - 8)));
}

struct FromPalette {
  static constexpr int kBytes = 1;
  const uint8_t* palette;  // 256 RGB triples
  void operator()(const uint8_t* p, uint8_t* bgr) const {
    const uint8_t* rgb = palette + *p * 3;
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  }
};

// Red and blue have five bits in both 16-bit layouts, with blue lowest, so only red's position and
// green's place and width are parameters: 10, 5, 5 for 5-5-5 and 11, 5, 6 for 5-6-5.
template <int kRedShift, int kGreenShift, int kGreenBits>
struct FromWord16 {
  static constexpr int kBytes = 2;
  void operator()(const uint8_t* p, uint8_t* bgr) const {
    uint16_t w;
    // Copied rather than read through a cast pointer, because an odd pitch can put a row on an odd
    // address.
    std::memcpy(&w, p, sizeof w);
    bgr[0] = Widen(w & 0x1F, 5);
    bgr[1] = Widen((w >> kGreenShift) & ((1u << kGreenBits) - 1), kGreenBits);
    bgr[2] = Widen((w >> kRedShift) & 0x1F, 5);
  }
};

// Pixels already stored as B, G, R (and an unused byte for 32-bit pages).
template <int kPixelBytes>
struct FromBgr {
  static constexpr int kBytes = kPixelBytes;
  void operator()(const uint8_t* p, uint8_t* bgr) const { std::memcpy(bgr, p, 3); }
};

// Reader::kBytes sets the step through the source, while the target moves 3 bytes per pixel. Each
// side uses its own pitch, since SDL may pad its rows differently.
template <class Reader>
void ToBgr24(const Surface& src, SDL_Surface* dst, Reader read) {
  for (int y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = static_cast<uint8_t*>(dst->pixels) + static_cast<intptr_t>(y) * dst->pitch;
    for (int x = 0; x < src.width; ++x) read(s + x * Reader::kBytes, d + x * 3);
  }
}

// Entry i is the remainder left after pushing the byte i through eight single-bit steps, lowest
// bit first. SurfaceCrc can then take a whole byte with one lookup.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

bool SaveSurfaceBmp(const Surface& surface, const uint8_t* palette, const std::string& path,
                    std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  const int rowBytes = surface.width * BytesPerPixel(surface.format);
  // A pitch shorter than a row would make the readers run into the next row, and past the buffer
  // on the last one.
  if (surface.bits == nullptr || surface.width <= 0 || surface.height <= 0 ||
      surface.pitch < rowBytes) {
    return fail("no picture to write");
  }
  if (surface.format == PixelFormat::Indexed8 && palette == nullptr) {
    return fail("an 8-bit picture needs a palette");
  }
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, surface.width, surface.height, 24, SDL_PIXELFORMAT_BGR24);
  if (out == nullptr) return fail(SDL_GetError());
  switch (surface.format) {
    case PixelFormat::Indexed8: ToBgr24(surface, out, FromPalette{palette}); break;
    case PixelFormat::Rgb555: ToBgr24(surface, out, FromWord16<10, 5, 5>{}); break;
    case PixelFormat::Rgb565: ToBgr24(surface, out, FromWord16<11, 5, 6>{}); break;
    case PixelFormat::Bgr24: ToBgr24(surface, out, FromBgr<3>{}); break;
    case PixelFormat::Bgrx32: ToBgr24(surface, out, FromBgr<4>{}); break;
  }
  bool ok = SDL_SaveBMP(out, path.c_str()) == 0;
  // The message is copied before the surface is freed, because a later SDL call may replace SDL's
  // error text.
  std::string why = ok ? std::string() : SDL_GetError();
  SDL_FreeSurface(out);
  return ok || fail(why);
}

// A surface without bits or without width skips the loop and gives 0, as the start value and the
// final inversion cancel out.
uint32_t SurfaceCrc(const Surface& surface) {
  uint32_t crc = 0xFFFFFFFFu;
  if (surface.bits != nullptr && surface.width > 0) {
    const int rowBytes = surface.width * BytesPerPixel(surface.format);
    for (int y = 0; y < surface.height; ++y) {
      const uint8_t* row = surface.Row(y);
      for (int i = 0; i < rowBytes; ++i) crc = kCrcTable[(crc ^ row[i]) & 0xFF] ^ (crc >> 8);
    }
  }
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace tc::plat
