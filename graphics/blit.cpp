#include "graphics/blit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include "core/format_constants.h"
#include "graphics/sprite.h"

namespace tc {

namespace {

using plat::PixelFormat;
using plat::Surface;

// The part of a source that is drawn: where it starts in the source and in the target, and its
// size in pixels (both at least 1).
struct Span {
  int64_t srcOffset, x, y, w, rows;
};

// The clip steps against one inclusive rectangle, in 64 bits so that no position overflows.
std::optional<Span> ClipTo(const Rect& c, int64_t x, int64_t y, int64_t width, int64_t height) {
  if (x > c.x1 || y > c.y1) return std::nullopt;
  const int64_t left = std::max<int64_t>(x, c.x0), top = std::max<int64_t>(y, c.y0);
  const int64_t right = std::min<int64_t>(x + width - 1, c.x1);
  const int64_t bottom = std::min<int64_t>(y + height - 1, c.y1);
  if (right < c.x0 || bottom < c.y0) return std::nullopt;
  const int64_t w = right - left + 1, rows = bottom - top + 1;
  if (w < 1 || rows < 1) return std::nullopt;
  return Span{(top - y) * width + (left - x), left, top, w, rows};
}

std::optional<Span> Clip(const Surface& t, const Rect& clip, int32_t x, int32_t y,
                         int32_t width, int32_t height) {
  const int64_t bpp = plat::BytesPerPixel(t.format);
  if (t.bits == nullptr || t.width < 1 || t.height < 1 || t.pitch < t.width * bpp)
    return std::nullopt;
  if (width < 1 || height < 1) return std::nullopt;
  // First against the caller's clip alone, for the rule that a source wider than the screen
  // there draws nothing; then against the clip within the target, so that no clip rectangle
  // can place a pixel outside the target's rows.
  const std::optional<Span> wanted = ClipTo(clip, x, y, width, height);
  if (!wanted || wanted->w > t.width) return std::nullopt;
  const Rect inside{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, t.width - 1),
                    std::min(clip.y1, t.height - 1)};
  if (inside.x0 > inside.x1 || inside.y0 > inside.y1) return std::nullopt;
  return ClipTo(inside, x, y, width, height);
}

// Writes one pixel value in the target's byte layout (24-bit: B, G, R, the top byte dropped).
// Bytes go through memcpy: a padded pitch need not keep 2- and 4-byte pixels aligned.
template <int Bpp>
inline void Store(uint8_t* d, uint32_t v) {
  if constexpr (Bpp == 1) {
    *d = static_cast<uint8_t>(v);
  } else if constexpr (Bpp == 2) {
    const uint16_t p = static_cast<uint16_t>(v);
    std::memcpy(d, &p, 2);
  } else if constexpr (Bpp == 3) {
    d[0] = static_cast<uint8_t>(v);
    d[1] = static_cast<uint8_t>(v >> 8);
    d[2] = static_cast<uint8_t>(v >> 16);
  } else {
    std::memcpy(d, &v, 4);
  }
}

template <int Bpp>
inline uint32_t Load(const uint8_t* d) {
  uint32_t v = 0;
  std::memcpy(&v, d, Bpp);
  return v;
}

// Source pixels written as they are.
struct Same {
  template <class S>
  uint32_t operator()(S v) const { return v; }
};

// Source indices through a palette table of u16 or u32 entries.
template <class E>
struct Lookup {
  const E* table;
  uint32_t operator()(uint8_t v) const { return table[v]; }
};

template <class Map>
constexpr bool kIsLookup = false;
template <class E>
constexpr bool kIsLookup<Lookup<E>> = true;

template <class T>
inline T LoadAs(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

constexpr uint64_t kEveryByte = 0x0101010101010101u;

// True when some byte of v is zero.
inline bool HasZeroByte(uint64_t v) { return ((v - kEveryByte) & ~v & (kEveryByte << 7)) != 0; }

// All ones where the index is opaque (not 0), else zero.
inline uint32_t OpaqueMask(uint8_t index) { return 0u - static_cast<uint32_t>(index != 0); }

// One pixel value in the target's layout; 24-bit as one 16-bit and one 8-bit store.
template <int Bpp>
inline void Put(uint8_t* d, uint32_t v) {
  if constexpr (Bpp == 3) {
    const auto low = static_cast<uint16_t>(v);
    std::memcpy(d, &low, 2);
    d[2] = static_cast<uint8_t>(v >> 16);
  } else {
    Store<Bpp>(d, v);
  }
}

// Eight indices at s through the table to d, one scalar
// store a pixel, the values kept in registers (gathering them into a vector through memory
// stalls every group on a failed store forwarding). An all-opaque group is stored without
// reading the target; in a mixed one each pixel is a mask select between the new value and
// the old one, so that holes and ragged edges cost no branch (24-bit pixels: a branch).
template <int Bpp, class E>
inline void Draw8Opaque(uint8_t* d, const uint8_t* s, const E* table) {
  if constexpr (Bpp == 3) {
    // Packed into three 64-bit words (B, G, R a pixel): three stores instead of sixteen.
    uint64_t p[8];
    for (int k = 0; k < 8; ++k) p[k] = table[s[k]] & 0xFFFFFFu;
    const uint64_t w[3] = {p[0] | p[1] << 24 | p[2] << 48,
                           p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56,
                           p[5] >> 8 | p[6] << 16 | p[7] << 40};
    std::memcpy(d, w, sizeof w);
  } else {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) Put<Bpp>(d + k * Bpp, table[s[k]]);
  }
}

template <int Bpp, class E>
inline void Draw8Mixed(uint8_t* d, const uint8_t* s, const E* table) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const uint8_t index = s[k];
    if constexpr (Bpp == 3) {
      // Reading three bytes back costs more than the branch.
      if (index != 0) Put<3>(d + k * 3, table[index]);
    } else {
      const uint32_t m = OpaqueMask(index);
      Put<Bpp>(d + k * Bpp, (table[index] & m) | (Load<Bpp>(d + k * Bpp) & ~m));
    }
  }
}

// 8-bit indices through a palette table onto a 2-, 3- or 4-byte target, index 0 transparent.
// Each row is first trimmed to its opaque extent (the ground around a piece), then drawn eight
// pixels at a time: an all-transparent group is skipped after one compare, the others go
// through Draw8Opaque or Draw8Mixed; the last few pixels of the extent one by one.
template <int Bpp, class E>
void LookupRows(const uint8_t* __restrict src, int64_t srcStride, uint8_t* __restrict dst,
                int64_t pitch, int64_t w, int64_t rows, const E* table) {
  for (int64_t r = 0; r < rows; ++r, src += srcStride, dst += pitch) {
    int64_t b = 0, e = w;
    while (e - b >= 8 && LoadAs<uint64_t>(src + b) == 0) b += 8;
    while (b < e && src[b] == 0) ++b;
    if (b == e) continue;
    while (e - b >= 8 && LoadAs<uint64_t>(src + e - 8) == 0) e -= 8;
    while (src[e - 1] == 0) --e;
    int64_t i = b;
    for (; i + 8 <= e; i += 8) {
      const uint64_t group = LoadAs<uint64_t>(src + i);
      if (group == 0) continue;
      if (HasZeroByte(group))
        Draw8Mixed<Bpp>(dst + i * Bpp, src + i, table);
      else
        Draw8Opaque<Bpp>(dst + i * Bpp, src + i, table);
    }
    for (; i < e; ++i)
      if (src[i] != 0) Store<Bpp>(dst + i * Bpp, table[src[i]]);
  }
}

// One kernel per (source pixel, target format, mapping): row steps fixed before the loops, one
// load, one compare against the call's transparent value and one store per pixel. Pixels are
// written as a select between the (mapped) source and the target's old value, which has no
// branch for a ragged sprite edge to mispredict and, for a pixel copied as it is, becomes
// whole-vector loads, compares and stores. 24-bit pictures are stored only when opaque: reading
// their three bytes back costs more than the branch. Palette lookups have their own kernel
// (LookupRows): a vectorised lookup has no gather to use at this instruction level and ends up
// slower than scalar loads.
template <class S, int Bpp, class Map>
void BlitRows(const S* __restrict src, int64_t srcStride, uint8_t* __restrict dst,
              int64_t pitch, int64_t w, int64_t rows, S key, Map map) {
  constexpr bool kAsIs = std::is_same_v<Map, Same> && sizeof(S) == Bpp;
  if constexpr (kIsLookup<Map>) {
    // Palette lookups: index 0 is their transparent value whatever the frame's key.
    static_assert(std::is_same_v<S, uint8_t>);
    (void)key;
    LookupRows<Bpp>(src, srcStride, dst, pitch, w, rows, map.table);
  } else {
    for (int64_t r = 0; r < rows; ++r) {
      if constexpr (kAsIs) {
        for (int64_t i = 0; i < w; ++i) {
          S old;
          std::memcpy(&old, dst + i * Bpp, Bpp);
          const S v = src[i] == key ? old : src[i];
          std::memcpy(dst + i * Bpp, &v, Bpp);
        }
      } else if constexpr (Bpp == 3) {
        for (int64_t i = 0; i < w; ++i)
          if (src[i] != key) Store<3>(dst + i * 3, map(src[i]));
      } else {
#pragma GCC unroll 4
        for (int64_t i = 0; i < w; ++i) {
          const uint32_t old = Load<Bpp>(dst + i * Bpp);
          Store<Bpp>(dst + i * Bpp, src[i] == key ? old : map(src[i]));
        }
      }
      src += srcStride;
      dst += pitch;
    }
  }
}

template <class S, int Bpp, class Map>
void ClipAndBlit(const Surface& t, const Rect& clip, int32_t x, int32_t y, int32_t width,
                 int32_t height, const S* pixels, S key, Map map) {
  if (pixels == nullptr) return;
  const std::optional<Span> s = Clip(t, clip, x, y, width, height);
  if (!s) return;
  BlitRows<S, Bpp>(pixels + s->srcOffset, width, t.bits + s->y * t.pitch + s->x * Bpp, t.pitch,
                   s->w, s->rows, key, map);
}

}  // namespace

void DrawFrame8(const Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                int32_t height, const uint8_t* pixels, uint8_t key, const PaletteLut* lut) {
  switch (target.format) {
    case PixelFormat::Indexed8:
      ClipAndBlit<uint8_t, 1>(target, clip, x, y, width, height, pixels, key, Same{});
      return;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
      if (lut != nullptr)
        ClipAndBlit<uint8_t, 2>(target, clip, x, y, width, height, pixels, uint8_t{0},
                                Lookup<uint16_t>{lut->u16});
      return;
    case PixelFormat::Bgr24:
      if (lut != nullptr)
        ClipAndBlit<uint8_t, 3>(target, clip, x, y, width, height, pixels, uint8_t{0},
                                Lookup<uint32_t>{lut->u32});
      return;
    case PixelFormat::Bgrx32:
      if (lut != nullptr)
        ClipAndBlit<uint8_t, 4>(target, clip, x, y, width, height, pixels, uint8_t{0},
                                Lookup<uint32_t>{lut->u32});
      return;
  }
}

void DrawDirect16(const Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                  int32_t height, const uint16_t* pixels) {
  if (target.format != PixelFormat::Rgb555 && target.format != PixelFormat::Rgb565) return;
  const uint16_t key = target.format == PixelFormat::Rgb565 ? formats::kPictureKey565
                                                           : formats::kPictureKey555;
  ClipAndBlit<uint16_t, 2>(target, clip, x, y, width, height, pixels, key, Same{});
}

void DrawDirect24(const Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                  int32_t height, const uint32_t* pixels) {
  if (target.format != PixelFormat::Bgr24) return;
  ClipAndBlit<uint32_t, 3>(target, clip, x, y, width, height, pixels, formats::kPictureKey32,
                           Same{});
}

void DrawDirect32(const Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                  int32_t height, const uint32_t* pixels) {
  if (target.format != PixelFormat::Bgrx32) return;
  ClipAndBlit<uint32_t, 4>(target, clip, x, y, width, height, pixels, formats::kPictureKey32,
                           Same{});
}

}  // namespace tc
