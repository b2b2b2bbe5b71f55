#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "graphics/sprite.h"

namespace tc {
namespace {

using plat::PixelFormat;
using plat::Surface;

constexpr PixelFormat kFormats[] = {PixelFormat::Indexed8, PixelFormat::Rgb555,
                                    PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Bgrx32};

// A target with a padded pitch and guard bytes on both sides, every byte filled with noise, so
// that a write to the wrong pixel, into the padding or outside the buffer shows as a changed
// byte. `want` starts as a copy; the reference draws into it.
struct Canvas {
  static constexpr int kGuard = 40, kPad = 7;
  std::vector<uint8_t> mem, want;
  Surface surface;

  Canvas(PixelFormat f, int w, int h, uint32_t seed, int pad = kPad) {
    const int pitch = w * plat::BytesPerPixel(f) + pad;
    mem.resize(2 * kGuard + static_cast<size_t>(pitch) * h);
    std::mt19937 rng(seed);
    for (uint8_t& b : mem) b = static_cast<uint8_t>(rng());
    want = mem;
    surface = {mem.data() + kGuard, w, h, pitch, f};
  }

  // The reference pixel store: the value's low bytes, lowest first (B, G, R for 0x00RRGGBB).
  void Put(int x, int y, uint32_t v, int bytes = 0) {
    const int bpp = plat::BytesPerPixel(surface.format);
    uint8_t* p = want.data() + kGuard + static_cast<size_t>(y) * surface.pitch + x * bpp;
    for (int i = 0; i < (bytes ? bytes : bpp); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // A pixel as the reference holds it.
  uint32_t Get(int x, int y) const {
    const int bpp = plat::BytesPerPixel(surface.format);
    const uint8_t* p = want.data() + kGuard + static_cast<size_t>(y) * surface.pitch + x * bpp;
    uint32_t v = 0;
    for (int i = 0; i < bpp; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
  }
  // The surface's memory as the reference holds it (a composite reads one buffer it also
  // writes; the reference then works on `want` alone).
  plat::Surface WantSurface() {
    return {want.data() + kGuard, surface.width, surface.height, surface.pitch, surface.format};
  }

  // Empty when the buffer is as the reference drew it, else where the first bad byte lies.
  std::string FirstDifference() const {
    const auto bad = std::mismatch(mem.begin(), mem.end(), want.begin());
    if (bad.first == mem.end()) return {};
    const long at = static_cast<long>(bad.first - mem.begin()) - kGuard;
    if (at < 0 || at >= static_cast<long>(mem.size()) - 2 * kGuard) return "a guard byte changed";
    const int bpp = plat::BytesPerPixel(surface.format);
    const long row = at / surface.pitch, col = at % surface.pitch;
    if (col >= surface.width * bpp) return "padding of row " + std::to_string(row) + " changed";
    return "pixel (" + std::to_string(col / bpp) + ", " + std::to_string(row) + ") byte " +
           std::to_string(col % bpp) + ": got " + std::to_string(*bad.first) + ", want " +
           std::to_string(*bad.second);
  }
};

// Plain per-pixel drawing: every target pixel inside the clip, the target and the source gets
// the source pixel's value unless it is transparent; nothing at all when the source's part
// inside the clip is wider than the target.
struct Everywhere {
  bool operator()(int, int) const { return true; }
};

// Source pixels drawn only where `passes` (target x, y) holds: the z test.
template <class S, class ValueOf, class Passes = Everywhere>
void ReferenceDraw(Canvas& c, const Rect& clip, int32_t x, int32_t y, int32_t w, int32_t h,
                   const S* px, ValueOf valueOf, Passes passes = {}) {
  const int64_t inClip = std::min<int64_t>(int64_t{x} + w - 1, clip.x1) -
                         std::max<int64_t>(x, clip.x0) + 1;
  if (inClip > c.surface.width) return;
  for (int ty = 0; ty < c.surface.height; ++ty) {
    for (int tx = 0; tx < c.surface.width; ++tx) {
      const int64_t sx = int64_t{tx} - x, sy = int64_t{ty} - y;
      if (tx < clip.x0 || tx > clip.x1 || ty < clip.y0 || ty > clip.y1) continue;
      if (sx < 0 || sx >= w || sy < 0 || sy >= h || !passes(tx, ty)) continue;
      if (const std::optional<uint32_t> v = valueOf(px[sy * w + sx])) c.Put(tx, ty, *v);
    }
  }
}

// The positions a source takes on a 40 x 24 target.
constexpr int kW = 40, kH = 24;
struct ClipCase {
  const char* name;
  int32_t x, y, w, h;
  Rect clip;
};
constexpr Rect kScreen{0, 0, kW - 1, kH - 1};
const ClipCase kClipCases[] = {
    {"inside", 10, 5, 9, 7, kScreen},
    {"left edge", -4, 5, 9, 7, kScreen},
    {"right edge", 36, 5, 9, 7, kScreen},
    {"top edge", 10, -3, 9, 7, kScreen},
    {"bottom edge", 10, 20, 9, 7, kScreen},
    {"top-left corner", -5, -5, 9, 7, kScreen},
    {"bottom-right corner", 35, 19, 9, 7, kScreen},
    {"outside left", -9, 5, 9, 7, kScreen},
    {"outside right", 40, 5, 9, 7, kScreen},
    {"outside top", 10, -7, 9, 7, kScreen},
    {"outside bottom", 10, 24, 9, 7, kScreen},
    {"far negative", -100000, -100000, 9, 7, kScreen},
    {"at the int limits", INT32_MAX - 2, INT32_MIN, 9, 7, kScreen},
    {"1x1 at the origin", 0, 0, 1, 1, kScreen},
    {"1x1 at the last pixel", kW - 1, kH - 1, 1, 1, kScreen},
    {"width 0", 10, 5, 0, 7, kScreen},
    {"height 0", 10, 5, 9, 0, kScreen},
    {"object clip", 10, 5, 9, 7, {12, 6, 15, 9}},
    {"clip 1x1", 10, 5, 9, 7, {14, 8, 14, 8}},
    {"clip beyond the target", 36, 20, 9, 7, {-50, -50, 100, 100}},
    {"clip off the target", 50, 0, 9, 7, {45, 0, 60, 10}},
    {"wider than the target in a wide clip", -2, 3, kW + 5, 4, {-10, -10, 100, 100}},
    {"as wide as the target", 0, 3, kW, 4, kScreen},
    {"wider than the target, screen clip", -2, 3, kW + 5, 4, kScreen},
};

// Noise with plenty of the values a kernel must skip.
template <class S>
std::vector<S> SourcePixels(size_t n, std::initializer_list<S> specials, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<S> px(n);
  for (S& p : px) {
    const uint32_t r = rng();
    p = r % 3 == 0 ? *(specials.begin() + (r >> 8) % specials.size()) : static_cast<S>(rng());
  }
  return px;
}

PaletteLut RandomLut(uint32_t seed) {
  std::mt19937 rng(seed);
  PaletteLut lut;
  for (int i = 0; i < 256; ++i) {
    lut.u16[i] = static_cast<uint16_t>(rng());
    lut.u32[i] = rng();  // a top byte too: 24-bit targets must drop it
  }
  return lut;
}

// A depth per target pixel around the drawing depth 2, with plenty of equal values.
std::vector<int16_t> RandomDepths(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int16_t> z(kW * kH);
  for (int16_t& d : z) d = static_cast<int16_t>(int(rng() % 7) - 3 + (rng() % 50 == 0 ? 30000 : 0));
  return z;
}

// DrawFrame8, and DrawFrame8Z with the same reference where depth >= z.
TEST(DrawFrame8, MatchesThePerPixelReferenceForEveryClipFormatAndKey) {
  const PaletteLut lut = RandomLut(11);
  const std::vector<int16_t> z = RandomDepths(4);
  uint32_t seed = 1;
  for (const bool ztest : {false, true}) {
  for (const ClipCase& cc : kClipCases) {
    for (PixelFormat f : kFormats) {
      for (uint8_t key : {uint8_t{0}, uint8_t{7}}) {
        SCOPED_TRACE(std::string(cc.name) + ", format " + std::to_string(int(f)) + ", key " +
                     std::to_string(key) + (ztest ? ", z test" : ""));
        const auto px = SourcePixels<uint8_t>(size_t(std::max(cc.w * cc.h, 0)), {0, 7}, ++seed);
        Canvas c(f, kW, kH, ++seed);
        if (ztest)
          DrawFrame8Z(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), key, &lut, z.data(), 2);
        else
          DrawFrame8(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), key, &lut);
        ReferenceDraw(
            c, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(),
            [&](uint8_t v) -> std::optional<uint32_t> {
              if (f == PixelFormat::Indexed8) {
                if (v == key) return std::nullopt;
                return v;
              }
              if (v == 0) return std::nullopt;
              return plat::BytesPerPixel(f) == 2 ? lut.u16[v] : lut.u32[v];
            },
            [&](int tx, int ty) { return !ztest || 2 >= z[ty * kW + tx]; });
        EXPECT_EQ(c.FirstDifference(), "");
      }
    }
  }
  }
}

TEST(DrawFrame8Z, DepthIsClampedAndANullBufferOrLutDrawsNothing) {
  const PaletteLut lut = RandomLut(2);
  const uint8_t px[] = {5, 6};
  const int16_t z[] = {32767, -32768};
  for (PixelFormat f : kFormats) {
    SCOPED_TRACE(int(f));
    Canvas c(f, 2, 1, 9);
    DrawFrame8Z(c.surface, ScreenClip(c.surface), 0, 0, 2, 1, px, 0, &lut, nullptr, 5);
    if (f != PixelFormat::Indexed8)
      DrawFrame8Z(c.surface, ScreenClip(c.surface), 0, 0, 2, 1, px, 0, nullptr, z, 5);
    EXPECT_EQ(c.FirstDifference(), "");
    // A layer beyond 16 bits is the nearest depth, not a wrapped one: 98303 would be -32769
    // truncated, behind everything.
    DrawFrame8Z(c.surface, ScreenClip(c.surface), 0, 0, 2, 1, px, 0, &lut, z, 98303);
    for (int x = 0; x < 2; ++x)
      c.Put(x, 0, f == PixelFormat::Indexed8 ? px[x]
                  : plat::BytesPerPixel(f) == 2 ? lut.u16[px[x]] : lut.u32[px[x]]);
    EXPECT_EQ(c.FirstDifference(), "");
  }
}

// MaskFrameByZ keys exactly the pixels that the z-tested draw at the same place would leave.
TEST(MaskFrameByZ, KeysThePixelsBehindTheBufferOverTheClippedPart) {
  const std::vector<int16_t> z = RandomDepths(8);
  uint32_t seed = 40;
  for (const ClipCase& cc : kClipCases) {
    SCOPED_TRACE(cc.name);
    const size_t n = size_t(std::max(cc.w * cc.h, 0));
    auto px = SourcePixels<uint8_t>(n, {0, 7}, ++seed);
    auto want = px;
    Canvas c(PixelFormat::Indexed8, kW, kH, ++seed);
    const int64_t inClip = std::min<int64_t>(int64_t{cc.x} + cc.w - 1, cc.clip.x1) -
                           std::max<int64_t>(cc.x, cc.clip.x0) + 1;
    for (int sy = 0; sy < cc.h && inClip <= kW; ++sy)
      for (int sx = 0; sx < cc.w; ++sx) {
        const int64_t tx = int64_t{cc.x} + sx, ty = int64_t{cc.y} + sy;
        if (tx < std::max(cc.clip.x0, 0) || tx > std::min(cc.clip.x1, kW - 1) ||
            ty < std::max(cc.clip.y0, 0) || ty > std::min(cc.clip.y1, kH - 1))
          continue;
        if (2 < z[ty * kW + tx]) want[sy * cc.w + sx] = 7;
      }
    MaskFrameByZ(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), z.data(), 7, 2);
    EXPECT_EQ(px, want);
    EXPECT_EQ(c.FirstDifference(), "");  // the target is not touched
  }
}

// A piece-shaped frame: runs of transparent and opaque pixels of every length from 1 to 20,
// so that whole groups of eight are skipped, drawn straight or mixed, at every phase of a row
// and at target positions of every alignment.
TEST(DrawFrame8, RunsOfEveryLengthMatchTheReference) {
  const PaletteLut lut = RandomLut(5);
  constexpr int kSrcW = 37, kSrcH = 12;
  std::vector<uint8_t> px(kSrcW * kSrcH);
  std::mt19937 rng(3);
  bool opaque = false;
  for (size_t i = 0; i < px.size();) {
    for (int n = 1 + static_cast<int>(rng() % 20); n > 0 && i < px.size(); --n)
      px[i++] = opaque ? static_cast<uint8_t>(1 + rng() % 255) : 0;
    opaque = !opaque;
  }
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Bgrx32}) {
    for (int32_t x = -1; x <= 3; ++x) {
      SCOPED_TRACE("format " + std::to_string(int(f)) + ", x " + std::to_string(x));
      Canvas c(f, kW, kH, static_cast<uint32_t>(x + 10));
      DrawFrame8(c.surface, kScreen, x, 2, kSrcW, kSrcH, px.data(), 0, &lut);
      ReferenceDraw(c, kScreen, x, 2, kSrcW, kSrcH, px.data(),
                    [&](uint8_t v) -> std::optional<uint32_t> {
                      if (v == 0) return std::nullopt;
                      return plat::BytesPerPixel(f) == 2 ? lut.u16[v] : lut.u32[v];
                    });
      EXPECT_EQ(c.FirstDifference(), "");
    }
  }
}

TEST(DrawFrame8, IndexZeroIsTransparentOnDirectColourWhateverTheKey) {
  PaletteLut lut{};
  lut.u16[7] = 0x1234, lut.u16[9] = 0x5678;
  lut.u32[7] = 0x00ABCDEF, lut.u32[9] = 0x00102030;
  const uint8_t frame[] = {0, 7, 9};
  const Rect clip{0, 0, 2, 0};
  struct Want {
    PixelFormat f;
    std::vector<uint8_t> bytes;  // the three pixels, 0xEE where the target stays
  };
  const Want wants[] = {
      {PixelFormat::Indexed8, {0, 0xEE, 9}},
      {PixelFormat::Rgb565, {0xEE, 0xEE, 0x34, 0x12, 0x78, 0x56}},
      {PixelFormat::Bgr24, {0xEE, 0xEE, 0xEE, 0xEF, 0xCD, 0xAB, 0x30, 0x20, 0x10}},
      {PixelFormat::Bgrx32, {0xEE, 0xEE, 0xEE, 0xEE, 0xEF, 0xCD, 0xAB, 0, 0x30, 0x20, 0x10, 0}},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(int(w.f));
    std::vector<uint8_t> px(w.bytes.size(), 0xEE);
    const Surface s{px.data(), 3, 1, static_cast<int>(px.size()), w.f};
    DrawFrame8(s, clip, 0, 0, 3, 1, frame, 7, &lut);
    EXPECT_EQ(px, w.bytes);
    // Without a palette table a direct-colour target is left alone; 8-bit needs none.
    std::vector<uint8_t> noLut(w.bytes.size(), 0xEE);
    DrawFrame8(Surface{noLut.data(), 3, 1, static_cast<int>(noLut.size()), w.f}, clip, 0, 0, 3,
               1, frame, 7, nullptr);
    EXPECT_EQ(noLut, w.f == PixelFormat::Indexed8 ? w.bytes
                                                  : std::vector<uint8_t>(w.bytes.size(), 0xEE));
  }
}

// The direct-colour front ends behind one signature, with the formats they draw on.
struct DirectCase {
  const char* name;
  bool wide;  // u32 source pixels
  void (*draw16)(const Surface&, const Rect&, int32_t, int32_t, int32_t, int32_t,
                 const uint16_t*);
  void (*draw32)(const Surface&, const Rect&, int32_t, int32_t, int32_t, int32_t,
                 const uint32_t*);
  std::vector<PixelFormat> formats;
};
const DirectCase kDirect[] = {
    {"DrawDirect16", false, DrawDirect16, nullptr, {PixelFormat::Rgb555, PixelFormat::Rgb565}},
    {"DrawDirect24", true, nullptr, DrawDirect24, {PixelFormat::Bgr24}},
    {"DrawDirect32", true, nullptr, DrawDirect32, {PixelFormat::Bgrx32}},
};

uint32_t KeyOf(PixelFormat f) {
  return f == PixelFormat::Rgb555 ? 0x7C1E : f == PixelFormat::Rgb565 ? 0xF81E : 0x00FF00FE;
}

TEST(DrawDirect, MatchesThePerPixelReferenceAndDrawsOnlyInItsOwnFormats) {
  uint32_t seed = 500;
  for (const DirectCase& d : kDirect) {
    for (const ClipCase& cc : kClipCases) {
      for (PixelFormat f : kFormats) {
        SCOPED_TRACE(std::string(d.name) + ", " + cc.name + ", format " + std::to_string(int(f)));
        const bool own = std::find(d.formats.begin(), d.formats.end(), f) != d.formats.end();
        const uint32_t key = KeyOf(f);
        const size_t n = size_t(std::max(cc.w * cc.h, 0));
        Canvas c(f, kW, kH, ++seed);
        auto transparent = [&](uint32_t v) -> std::optional<uint32_t> {
          if (!own || v == key) return std::nullopt;
          return v;
        };
        if (d.wide) {
          const auto px = SourcePixels<uint32_t>(n, {0x00FF00FE, 0x01FF00FE, 0x00FF00FF}, ++seed);
          d.draw32(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data());
          ReferenceDraw(c, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), transparent);
        } else {
          const auto px = SourcePixels<uint16_t>(n, {0x7C1E, 0xF81E, 0x7C1F, 0xF81F}, ++seed);
          d.draw16(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data());
          ReferenceDraw(c, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), transparent);
        }
        EXPECT_EQ(c.FirstDifference(), "");
      }
    }
  }
}

TEST(DrawDirect, KeyValuesAndByteOrder) {
  struct Case {
    PixelFormat f;
    uint32_t pixel;
    std::vector<uint8_t> want;  // the target pixel after the draw; it starts as 0xEE bytes
  };
  const Case cases[] = {
      {PixelFormat::Rgb555, 0x7C1E, {0xEE, 0xEE}},
      {PixelFormat::Rgb555, 0x7C1F, {0x1F, 0x7C}},
      {PixelFormat::Rgb555, 0xF81E, {0x1E, 0xF8}},  // the other format's key is a colour
      {PixelFormat::Rgb565, 0xF81E, {0xEE, 0xEE}},
      {PixelFormat::Rgb565, 0xF81F, {0x1F, 0xF8}},
      {PixelFormat::Rgb565, 0x7C1E, {0x1E, 0x7C}},
      {PixelFormat::Bgrx32, 0x00FF00FE, {0xEE, 0xEE, 0xEE, 0xEE}},
      {PixelFormat::Bgrx32, 0x01FF00FE, {0xFE, 0x00, 0xFF, 0x01}},  // the key is all 32 bits
      {PixelFormat::Bgrx32, 0x00FF00FF, {0xFF, 0x00, 0xFF, 0x00}},
      {PixelFormat::Bgr24, 0x00FF00FE, {0xEE, 0xEE, 0xEE, 0xEE}},
      {PixelFormat::Bgr24, 0xAB123456, {0x56, 0x34, 0x12, 0xEE}},  // B, G, R; top byte dropped
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(int(k.f)) + " " + std::to_string(k.pixel));
    std::vector<uint8_t> px(k.want.size(), 0xEE);
    const Surface s{px.data(), 1, 1, static_cast<int>(px.size()), k.f};
    const uint16_t p16 = static_cast<uint16_t>(k.pixel);
    if (k.f == PixelFormat::Rgb555 || k.f == PixelFormat::Rgb565)
      DrawDirect16(s, ScreenClip(s), 0, 0, 1, 1, &p16);
    else if (k.f == PixelFormat::Bgr24)
      DrawDirect24(s, ScreenClip(s), 0, 0, 1, 1, &k.pixel);
    else
      DrawDirect32(s, ScreenClip(s), 0, 0, 1, 1, &k.pixel);
    EXPECT_EQ(px, k.want);
  }
}

}  // namespace
}  // namespace tc
