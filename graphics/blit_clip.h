// The blitters' shared clipping and pixel access (private to the blit*.cpp files).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc::blit {

// The part of a source that is drawn: where it starts in the source and in the target, and its
// size in pixels (both at least 1).
struct Span {
  int64_t srcOffset, x, y, w, rows;
};

// The clip steps against one inclusive rectangle, in 64 bits so that no position overflows.
inline std::optional<Span> ClipTo(const Rect& c, int64_t x, int64_t y, int64_t width,
                                  int64_t height) {
  if (x > c.x1 || y > c.y1) return std::nullopt;
  const int64_t left = std::max<int64_t>(x, c.x0), top = std::max<int64_t>(y, c.y0);
  const int64_t right = std::min<int64_t>(x + width - 1, c.x1);
  const int64_t bottom = std::min<int64_t>(y + height - 1, c.y1);
  if (right < c.x0 || bottom < c.y0) return std::nullopt;
  const int64_t w = right - left + 1, rows = bottom - top + 1;
  if (w < 1 || rows < 1) return std::nullopt;
  return Span{(top - y) * width + (left - x), left, top, w, rows};
}

// The caller's clip within the target.
inline Rect Inside(const plat::Surface& t, const Rect& clip) {
  return {std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, t.width - 1),
          std::min(clip.y1, t.height - 1)};
}

inline bool Usable(const plat::Surface& t) {
  const int64_t bpp = plat::BytesPerPixel(t.format);
  return t.bits != nullptr && t.width >= 1 && t.height >= 1 && bpp > 0 &&
         t.pitch >= int64_t{t.width} * bpp;
}

inline std::optional<Span> Clip(const plat::Surface& t, const Rect& clip, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
  if (!Usable(t) || width < 1 || height < 1) return std::nullopt;
  // First against the caller's clip alone, for the rule that a source wider than the screen
  // there draws nothing; then against the clip within the target, so that no clip rectangle
  // can place a pixel outside the target's rows.
  const std::optional<Span> wanted = ClipTo(clip, x, y, width, height);
  if (!wanted || wanted->w > t.width) return std::nullopt;
  const Rect inside = Inside(t, clip);
  if (inside.x0 > inside.x1 || inside.y0 > inside.y1) return std::nullopt;
  return ClipTo(inside, x, y, width, height);
}

inline uint8_t* At(const plat::Surface& t, int64_t x, int64_t y) {
  return t.bits + y * t.pitch + x * plat::BytesPerPixel(t.format);
}

// Pixel values in a target's byte layout (24-bit: B, G, R, the top byte dropped), through
// memcpy: a padded pitch need not keep 2- and 4-byte pixels aligned.
template <int Bpp>
inline void Store(uint8_t* d, uint32_t v) {
  if constexpr (Bpp == 1) {
    *d = static_cast<uint8_t>(v);
  } else if constexpr (Bpp == 2) {
    const uint16_t p = static_cast<uint16_t>(v);
    std::memcpy(d, &p, 2);
  } else if constexpr (Bpp == 3) {
    const auto low = static_cast<uint16_t>(v);
    std::memcpy(d, &low, 2);
    d[2] = static_cast<uint8_t>(v >> 16);
  } else {
    std::memcpy(d, &v, 4);
  }
}

template <int Bpp>
inline uint32_t Load(const uint8_t* d) {
  if constexpr (Bpp == 3) {
    // Byte by byte: a three-byte copy into a word reads pixels just written (16 + 8 bits)
    // through a slow path on some processors.
    return uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16;
  } else {
    uint32_t v = 0;
    std::memcpy(&v, d, Bpp);
    return v;
  }
}

}  // namespace tc::blit
