#include "graphics/blit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include "core/format_constants.h"
#include "graphics/blit_clip.h"
#include "graphics/blit_kernels.h"
#include "graphics/prepared_frames.h"
#include "graphics/sprite.h"

namespace tc {

namespace {

using plat::PixelFormat;
using plat::Surface;

using blit::Clip;
using blit::Load;
using blit::Span;
using blit::Store;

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
    for (int k = 0; k < 8; ++k) Store<Bpp>(d + k * Bpp, table[s[k]]);
  }
}

template <int Bpp, class E>
inline void Draw8Mixed(uint8_t* d, const uint8_t* s, const E* table) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const uint8_t index = s[k];
    if constexpr (Bpp == 3) {
      // Reading three bytes back costs more than the branch.
      if (index != 0) Store<3>(d + k * 3, table[index]);
    } else {
      const uint32_t m = OpaqueMask(index);
      Store<Bpp>(d + k * Bpp, (table[index] & m) | (Load<Bpp>(d + k * Bpp) & ~m));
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

// n bytes from s to d in at most two fixed-size moves for short runs (overlapping when n is not
// a power of two), whole vectors for long ones; nothing outside the n bytes is touched.
inline void CopyRun(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 < n; i += 16) std::memcpy(d + i, s + i, 16);
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(d, s, 2);
    std::memcpy(d + n - 2, s + n - 2, 2);
  } else if (n == 1) {
    *d = *s;
  }
}

// The runs of rows row0.. of a prepared frame whose columns col0..col1 - 1 are drawn, the
// first of them at dst. Rows the clip leaves whole take each run as it is.
template <int Bpp>
void RunRows(const RunFrame& f, int64_t row0, int64_t rows, int64_t col0, int64_t col1,
             uint8_t* dst, int64_t pitch) {
  const bool whole = col0 == 0 && col1 == f.width;
  for (int64_t r = row0; r < row0 + rows; ++r, dst += pitch) {
    const FrameRun* run = f.runs + f.rowRuns[r];
    const FrameRun* const end = f.runs + f.rowRuns[r + 1];
    const uint8_t* px = f.pixels + size_t(f.rowPixels[r]) * Bpp;
    if (whole) {
      uint8_t* d = dst;
      for (; run != end; ++run) {
        d += size_t(run->skip) * Bpp;
        const size_t n = size_t(run->count) * Bpp;
        CopyRun(d, px, n);
        d += n;
        px += n;
      }
      continue;
    }
    int64_t c = 0;
    for (; run != end && c < col1; ++run) {
      c += run->skip;
      const int64_t from = std::max(c, col0), to = std::min<int64_t>(c + run->count, col1);
      if (from < to)
        CopyRun(dst + (from - col0) * Bpp, px + (from - c) * Bpp, size_t(to - from) * Bpp);
      px += size_t(run->count) * Bpp;
      c += run->count;
    }
  }
}

// The z-buffer under the first drawn pixel: entries of the target's own rows.
DepthRows DepthAt(const Surface& t, const Span& s, const int16_t* zbuffer, int32_t depth) {
  return {zbuffer + s.y * t.width + s.x, t.width, DepthOf(depth)};
}

}  // namespace

int16_t DepthOf(int32_t depth) { return static_cast<int16_t>(std::clamp(depth, -32768, 32767)); }

void BlitKey8(const uint8_t* src, uint8_t* dst, const RowSteps& r, uint8_t key) {
  BlitRows<uint8_t, 1>(src, int64_t{r.width} + r.srcSkip, dst, r.dstStep, r.width, r.rows, key,
                       Same{});
}

void DrawFrame8Z(const Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                 int32_t height, const uint8_t* pixels, uint8_t key, const PaletteLut* lut,
                 const int16_t* zbuffer, int32_t depth) {
  if (pixels == nullptr || zbuffer == nullptr) return;
  if (target.format != PixelFormat::Indexed8 && lut == nullptr) return;
  const std::optional<Span> s = Clip(target, clip, x, y, width, height);
  if (!s) return;
  const uint8_t* src = pixels + s->srcOffset;
  uint8_t* dst = blit::At(target, s->x, s->y);
  const RowSteps r{static_cast<int32_t>(s->w), static_cast<int32_t>(s->rows),
                   static_cast<int32_t>(width - s->w), target.pitch};
  const DepthRows z = DepthAt(target, *s, zbuffer, depth);
  switch (target.format) {
    case PixelFormat::Indexed8: return BlitKey8Z(src, dst, r, z, key);
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return BlitPal8To16Z(src, dst, r, z, lut->u16);
    case PixelFormat::Bgr24: return BlitPal8To24Z(src, dst, r, z, lut->u32);
    case PixelFormat::Bgrx32: return BlitPal8To32Z(src, dst, r, z, lut->u32);
  }
}

void MaskFrameByZ(const Surface& target, const Rect& clip, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint8_t* pixels, const int16_t* zbuffer, uint8_t key,
                  int32_t depth) {
  if (pixels == nullptr || zbuffer == nullptr) return;
  const std::optional<Span> s = Clip(target, clip, x, y, width, height);
  if (!s) return;
  MaskRowsByZ(pixels + s->srcOffset,
              {static_cast<int32_t>(s->w), static_cast<int32_t>(s->rows),
               static_cast<int32_t>(width - s->w), 0},
              DepthAt(target, *s, zbuffer, depth), key);
}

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

void DrawFrameRuns(const Surface& target, const Rect& clip, int32_t x, int32_t y,
                   const RunFrame& frame, PixelFormat preparedFor) {
  if (target.format != preparedFor) return;
  const std::optional<Span> s = Clip(target, clip, x, y, frame.width, frame.height);
  if (!s) return;
  const int64_t row0 = s->y - y, col0 = s->x - x;
  uint8_t* dst = blit::At(target, s->x, s->y);
  switch (target.format) {
    case PixelFormat::Indexed8:
      return BlitRows<uint8_t, 1>(frame.pixels + s->srcOffset, frame.width, dst, target.pitch,
                                  s->w, s->rows, frame.key, Same{});
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
      return RunRows<2>(frame, row0, s->rows, col0, col0 + s->w, dst, target.pitch);
    case PixelFormat::Bgr24:
      return RunRows<3>(frame, row0, s->rows, col0, col0 + s->w, dst, target.pitch);
    case PixelFormat::Bgrx32:
      return RunRows<4>(frame, row0, s->rows, col0, col0 + s->w, dst, target.pitch);
  }
}

}  // namespace tc
