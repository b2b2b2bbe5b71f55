#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "graphics/blit_effects.h"
#include "graphics/blit_kernels.h"
#include "graphics/prepared_frames.h"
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

// A one-frame raw sprite of w x h pixels with the key and the lut, prepared for `format`.
struct PreparedSprite {
  Sprite s{};
  PreparedSprite(int32_t w, int32_t h, const uint8_t* px, uint8_t key, const PaletteLut& lut,
                 PixelFormat format) {
    AllocFrames(&s, 1);
    s.frameCount = 1;
    s.lastDecoded = -1;
    SpriteFrame& fr = s.frames[0];
    fr.width = w;
    fr.height = h;
    fr.key = key;
    fr.unpackedSize = fr.storedSize = std::max(w * h, 0);
    fr.pixels = static_cast<uint8_t*>(MemAlloc(size_t(fr.unpackedSize) + 1));
    if (fr.unpackedSize > 0) std::memcpy(fr.pixels, px, size_t(fr.unpackedSize));
    s.paletteLut = static_cast<PaletteLut*>(MemAlloc(sizeof lut));
    std::memcpy(s.paletteLut, &lut, sizeof lut);
    EXPECT_EQ(PrepareSpriteFrames(s, format), 1);
  }
  ~PreparedSprite() { FreeSprite(&s); }
  const RunFrame& Frame(PixelFormat f) const {
    const RunFrame* r = PreparedFrame(s, 0, f, s.paletteLut);
    EXPECT_NE(r, nullptr);
    return *r;
  }
};

// DrawFrame8, DrawFrame8Z with the same reference where depth >= z, and the same frame drawn
// from its prepared form.
TEST(DrawFrame8, MatchesThePerPixelReferenceForEveryClipFormatAndKey) {
  const PaletteLut lut = RandomLut(11);
  const std::vector<int16_t> z = RandomDepths(4);
  uint32_t seed = 1;
  enum Way { kPlain, kZTest, kPrepared };
  for (const Way way : {kPlain, kZTest, kPrepared}) {
  const bool ztest = way == kZTest;
  for (const ClipCase& cc : kClipCases) {
    for (PixelFormat f : kFormats) {
      for (uint8_t key : {uint8_t{0}, uint8_t{7}}) {
        SCOPED_TRACE(std::string(cc.name) + ", format " + std::to_string(int(f)) + ", key " +
                     std::to_string(key) + (ztest ? ", z test" : "") +
                     (way == kPrepared ? ", prepared" : ""));
        const auto px = SourcePixels<uint8_t>(size_t(std::max(cc.w * cc.h, 0)), {0, 7}, ++seed);
        Canvas c(f, kW, kH, ++seed);
        if (ztest) {
          DrawFrame8Z(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), key, &lut, z.data(), 2);
        } else if (way == kPrepared) {
          const PreparedSprite p(cc.w, cc.h, px.data(), key, lut, f);
          DrawFrameRuns(c.surface, cc.clip, cc.x, cc.y, p.Frame(f), f);
        } else {
          DrawFrame8(c.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, px.data(), key, &lut);
        }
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

// Rows longer than one run can say: a transparent gap and an opaque stretch of more than 65,535
// pixels each, seen through the screen across both ends of each; drawn as the frame itself is.
// A frame prepared for another format draws nothing.
TEST(DrawFrameRuns, LongRowsAndAnotherFormat) {
  const PaletteLut lut = RandomLut(21);
  constexpr int32_t kGap = 70000, kOpaque = 70000, kWide = kGap + kOpaque + 10;
  std::vector<uint8_t> px(size_t{kWide} * 2, 0);
  for (int32_t x = kGap; x < kGap + kOpaque; ++x) px[x] = px[kWide + x] = uint8_t(1 + x % 200);
  for (PixelFormat f : kFormats) {
    SCOPED_TRACE(int(f));
    const PreparedSprite p(kWide, 2, px.data(), 0, lut, f);
    // The window over the gap's end, over the opaque stretch where its first run ends, and
    // over its end.
    for (const int32_t x : {-(kGap - 20), -(kGap + 65535 - 20), -(kGap + kOpaque - 20)}) {
      Canvas plain(f, kW, kH, 5), runs(f, kW, kH, 5);
      DrawFrame8(plain.surface, ScreenClip(plain.surface), x, 3, kWide, 2, px.data(), 0, &lut);
      DrawFrameRuns(runs.surface, ScreenClip(runs.surface), x, 3, p.Frame(f), f);
      ASSERT_NE(plain.mem, plain.want) << "at x " << x << " the frame shows";
      runs.want = plain.mem;
      EXPECT_EQ(runs.FirstDifference(), "") << "at x " << x;
    }
    const PixelFormat other = f == PixelFormat::Bgrx32 ? PixelFormat::Rgb565 : PixelFormat::Bgrx32;
    Canvas c(other, kW, kH, 6);
    DrawFrameRuns(c.surface, ScreenClip(c.surface), -(kGap - 20), 3, p.Frame(f), f);
    EXPECT_EQ(c.FirstDifference(), "");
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

// The shade of compose pixel c at level m, by the target format's table.
uint32_t ReferenceShade(PixelFormat f, const std::vector<uint8_t>& table, uint32_t c, uint8_t m) {
  auto t16 = [&](size_t i) { return uint32_t{table[2 * i]} | uint32_t{table[2 * i + 1]} << 8; };
  switch (f) {
    case PixelFormat::Indexed8: return table[c * 256 + m];
    case PixelFormat::Rgb555: return t16((c & 0x7F00) | (c & 0xF8) | m);
    case PixelFormat::Rgb565: return t16((c & 0xFF00) | (c & 0xF8) | m);
    default: {
      uint32_t v = 0;
      for (int b = 0; b < 3; ++b) v |= uint32_t{table[(c >> (8 * b) & 0xFF) * 256 + m]} << (8 * b);
      return v;
    }
  }
}

TEST(DrawShadow, DarkensTargetAndComposeThroughTheShadeTableForEveryClipAndFormat) {
  std::mt19937 rng(77);
  std::vector<uint8_t> table(131072);
  for (uint8_t& b : table) b = static_cast<uint8_t>(rng());
  uint32_t seed = 900;
  for (const ClipCase& cc : kClipCases) {
    for (PixelFormat f : kFormats) {
      SCOPED_TRACE(std::string(cc.name) + ", format " + std::to_string(int(f)));
      const auto mask = SourcePixels<uint8_t>(size_t(std::max(cc.w * cc.h, 0)), {0}, ++seed);
      Canvas target(f, kW, kH, ++seed), compose(f, kW, kH, ++seed, 0);
      DrawShadow(target.surface, compose.surface, cc.clip, cc.x, cc.y, cc.w, cc.h, mask.data(),
                 table.data());
      // Each shaded value goes to both buffers; on 32-bit pixels the fourth byte stays.
      const int bytes = f == PixelFormat::Bgrx32 ? 3 : 0;
      const int64_t inClip = std::min<int64_t>(int64_t{cc.x} + cc.w - 1, cc.clip.x1) -
                             std::max<int64_t>(cc.x, cc.clip.x0) + 1;
      for (int ty = 0; ty < kH && inClip <= kW; ++ty)
        for (int tx = 0; tx < kW; ++tx) {
          const int64_t sx = int64_t{tx} - cc.x, sy = int64_t{ty} - cc.y;
          if (tx < cc.clip.x0 || tx > cc.clip.x1 || ty < cc.clip.y0 || ty > cc.clip.y1) continue;
          if (sx < 0 || sx >= cc.w || sy < 0 || sy >= cc.h) continue;
          const uint8_t level = mask[sy * cc.w + sx];
          if (level == 0) continue;
          const uint32_t v = ReferenceShade(f, table, compose.Get(tx, ty), level);
          target.Put(tx, ty, v, bytes);
          compose.Put(tx, ty, v, bytes);
        }
      EXPECT_EQ(target.FirstDifference(), "");
      EXPECT_EQ(compose.FirstDifference(), "");
    }
  }
  // Without a table, or with a compose buffer of another format, nothing is drawn.
  const uint8_t m[] = {3};
  Canvas t(PixelFormat::Rgb565, 1, 1, 5), c8(PixelFormat::Indexed8, 1, 1, 6, 0),
      c16(PixelFormat::Rgb565, 1, 1, 7, 0);
  DrawShadow(t.surface, c16.surface, {0, 0, 0, 0}, 0, 0, 1, 1, m, nullptr);
  DrawShadow(t.surface, c8.surface, {0, 0, 0, 0}, 0, 0, 1, 1, m, table.data());
  EXPECT_EQ(t.FirstDifference() + c8.FirstDifference() + c16.FirstDifference(), "");
}

// The row kernels a front end does not reach, each against a per-pixel reference on a padded
// target with guard bytes: a copy or a z-tested copy of u16 pixels, and the 8-bit keyed
// kernels into a packed buffer or a buffer shaped like the source.
TEST(RowKernels, MatchThePerPixelReference) {
  constexpr int kSrcW = 13, kRows = 6, kDrawn = 9, kSkip = kSrcW - kDrawn;
  const std::vector<int16_t> z = RandomDepths(21);
  const auto px8 = SourcePixels<uint8_t>(kSrcW * kRows, {0, 7}, 3);
  const auto px16 = SourcePixels<uint16_t>(kSrcW * kRows, {0}, 4);
  struct Case {
    const char* name;
    PixelFormat f;
    int pad;        // after each target row
    bool wide;      // u16 source
    bool ztest;
    void (*draw)(uint8_t* dst, int pitch, const DepthRows& z);
  };
  static const uint8_t* s8;
  static const uint16_t* s16;
  s8 = px8.data();
  s16 = px16.data();
  const Case cases[] = {
      {"Blit16", PixelFormat::Rgb565, 7, true, false,
       [](uint8_t* d, int pitch, const DepthRows&) { Blit16(s16, d, {kDrawn, kRows, kSkip, pitch}); }},
      {"Blit16Buffer", PixelFormat::Rgb555, 0, true, false,
       [](uint8_t* d, int, const DepthRows&) { Blit16Buffer(s16, d, kDrawn, kSkip, kRows, kW); }},
      {"Blit16Z", PixelFormat::Rgb565, 7, true, true,
       [](uint8_t* d, int pitch, const DepthRows& z) {
         Blit16Z(s16, d, {kDrawn, kRows, kSkip, pitch}, z);
       }},
      {"Blit16ZBuffer", PixelFormat::Rgb555, 0, true, true,
       [](uint8_t* d, int, const DepthRows& z) { Blit16ZBuffer(s16, d, kDrawn, kSkip, kRows, z, kW); }},
      {"BlitKey8Buffer", PixelFormat::Indexed8, 0, false, false,
       [](uint8_t* d, int, const DepthRows&) { BlitKey8Buffer(s8, d, kDrawn, kSkip, kRows, 7, kW); }},
      {"BlitKey8ZBuffer", PixelFormat::Indexed8, 0, false, true,
       [](uint8_t* d, int, const DepthRows& z) {
         BlitKey8ZBuffer(s8, d, kDrawn, kSkip, kRows, z, 7, kW);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(k.f, kW, kH, 31, k.pad);
    const int x = 5, y = 3;
    const DepthRows d{z.data() + y * kW + x, kW, 2};
    k.draw(c.surface.bits + y * c.surface.pitch + x * plat::BytesPerPixel(k.f), c.surface.pitch, d);
    for (int r = 0; r < kRows; ++r)
      for (int i = 0; i < kDrawn; ++i) {
        if (k.ztest && 2 < z[(y + r) * kW + x + i]) continue;
        const uint32_t v = k.wide ? px16[r * kSrcW + i] : px8[r * kSrcW + i];
        if (!k.wide && v == 7) continue;
        c.Put(x + i, y + r, v);
      }
    EXPECT_EQ(c.FirstDifference(), "");
  }
  // BlitKey8ZSprite: the target's rows lie like the source's.
  std::vector<uint8_t> sprite(kSrcW * kRows, 0xEE), want = sprite;
  BlitKey8ZSprite(px8.data(), sprite.data(), kDrawn, kSkip, kRows, {z.data(), kW, 2}, 7);
  for (int r = 0; r < kRows; ++r)
    for (int i = 0; i < kDrawn; ++i)
      if (px8[r * kSrcW + i] != 7 && 2 >= z[r * kW + i]) want[r * kSrcW + i] = px8[r * kSrcW + i];
  EXPECT_EQ(sprite, want);
}

// The run kernels of the composites, each against its rule per byte.
TEST(RunKernels, FollowTheirRulePerByte) {
  constexpr int kN = 300;
  std::mt19937 rng(8);
  std::vector<uint8_t> table(65536);
  for (uint8_t& b : table) b = static_cast<uint8_t>(rng());
  const auto src = SourcePixels<uint8_t>(kN + 1, {0, 7, 255}, 1);
  const auto mask = SourcePixels<uint8_t>(kN + 1, {0, 7, 255}, 2);
  const auto dst0 = SourcePixels<uint8_t>(kN + 1, {0, 7}, 3);
  const PaletteLut lut = RandomLut(4);
  struct Case {
    const char* name;
    void (*run)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, const uint8_t* table);
    uint8_t (*rule)(uint8_t d, uint8_t s, uint8_t m, const uint8_t* table);
  };
  const Case cases[] = {
      {"OverlayKey8", [](uint8_t* d, const uint8_t* s, const uint8_t*, const uint8_t*) { OverlayKey8(s, d, kN, 7); },
       [](uint8_t d, uint8_t s, uint8_t, const uint8_t*) { return s == 7 ? d : s; }},
      {"BlendThroughTable",
       [](uint8_t* d, const uint8_t*, const uint8_t* m, const uint8_t* t) { BlendThroughTable(d, m, t, kN, 7); },
       [](uint8_t d, uint8_t, uint8_t m, const uint8_t* t) { return m == 7 ? d : t[d * 256 + m]; }},
      {"PunchKeyHoles", [](uint8_t* d, const uint8_t*, const uint8_t* m, const uint8_t*) { PunchKeyHoles(d, m, kN, 7); },
       [](uint8_t d, uint8_t, uint8_t m, const uint8_t*) { return m == 7 ? uint8_t{7} : d; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> d = dst0;
    k.run(d.data(), src.data(), mask.data(), table.data());
    for (int i = 0; i < kN; ++i) ASSERT_EQ(d[i], k.rule(dst0[i], src[i], mask[i], table.data())) << i;
    EXPECT_EQ(d[kN], dst0[kN]) << "written past the count";
  }
  // BlendRowPattern: one source row for every row, dst and mask running on.
  constexpr int kRowW = 30, kRowCount = kN / kRowW;
  std::vector<uint8_t> d = dst0;
  BlendRowPattern(d.data(), mask.data(), table.data(), src.data(), kRowW, kRowCount);
  for (int i = 0; i < kN; ++i)
    ASSERT_EQ(d[i], mask[i] < 255 ? table[dst0[i] * 256 + src[i % kRowW]] : dst0[i]) << i;
  EXPECT_EQ(d[kN], dst0[kN]);
  // ConvertPal8To16: the table's u16 where the index is not 0.
  std::vector<uint16_t> w(kN + 1, 0xBEEF);
  ConvertPal8To16(src.data(), w.data(), kN, lut.u16);
  for (int i = 0; i < kN; ++i) ASSERT_EQ(w[i], src[i] == 0 ? 0xBEEF : lut.u16[src[i]]) << i;
  EXPECT_EQ(w[kN], 0xBEEF);
}

// Refraction reads the background at the displaced byte: before the first byte the first one,
// at or past the end four rows up until inside.
TEST(Refraction, ReadsTheDisplacedBackgroundAndStaysInsideIt) {
  constexpr int kBW = 8, kBH = 10;
  Canvas bg8(PixelFormat::Indexed8, kBW, kBH, 1, 0), bg16(PixelFormat::Rgb565, kBW, kBH, 2, 0);
  struct Case {
    int32_t d;
    int64_t at;  // pixel index read, from the base pixel (2, 3) = index 26
  };
  const Case cases[] = {
      {0, 26}, {5, 31}, {-26, 0}, {-27, 0}, {-100000, 0}, {53, 79},
      {54, 80 - 32}, {85, 111 - 32}, {94, 120 - 64}, {INT32_MAX, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    uint8_t px[2] = {7, 9};  // 7 is the key and stays
    const int32_t map[2] = {k.d, k.d};
    RefractFromBackground8(px, bg8.surface, 2, 1, 2, 3, 7, map, 2);
    EXPECT_EQ(px[0], 7);
    if (k.at >= 0) {
      EXPECT_EQ(px[1], bg8.surface.bits[k.at]);  // else any byte inside
    }
    // 15/16-bit: byte offsets into 2-byte pixels, the table applied where the mask is set.
    std::vector<uint16_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * 7 + 1);
    const uint8_t mask[2] = {0, 1};
    uint16_t out[2] = {0xAAAA, 0xAAAA};
    const auto d16 = static_cast<int32_t>(std::min<int64_t>(2 * int64_t{k.d}, INT32_MAX));
    const int32_t map16[2] = {d16, d16};
    RefractFromBackground16(mask, bg16.surface, out, table.data(), 2, 1, 2, 3, map16, 2);
    EXPECT_EQ(out[0], 0xAAAA);
    if (k.at >= 0) {
      uint16_t p;
      std::memcpy(&p, bg16.surface.bits + 2 * k.at, 2);
      EXPECT_EQ(out[1], table[p]);
    }
  }
  // A map shorter than the frame is not read.
  uint8_t px[2] = {9, 9};
  const int32_t one[1] = {0};
  RefractFromBackground8(px, bg8.surface, 2, 1, 2, 3, 7, one, 1);
  EXPECT_EQ(px[0] + px[1], 18);
}

// The effect composite per pixel: the compose buffer under the visible part, the frame, the
// warp, refraction, shadow, blend and holes, then drawn where not the key (and in front).
TEST(DrawComposed, MatchesThePerPixelModelForEveryClipWithAndWithoutZ) {
  constexpr uint8_t kKey = 7;
  std::mt19937 rng(12);
  std::vector<uint8_t> refract(65536), shade(65536), blend(65536);
  for (auto* t : {&refract, &shade, &blend})
    for (uint8_t& b : *t) b = static_cast<uint8_t>(rng());
  const std::vector<int16_t> z = RandomDepths(13);
  std::vector<int32_t> map(4096);
  for (int32_t& d : map) d = static_cast<int32_t>(rng() % 2000) - 1000;
  const int32_t params[7] = {0, 1, 0, 0, 0, 0, 0};
  // A warp the model can follow: every opaque frame pixel one index up.
  const FrameWarp warp = [](const uint8_t* src, uint8_t* work, int32_t w, int32_t h, uint8_t key,
                            const int32_t p[7]) {
    for (int i = 0; i < w * h; ++i)
      if (src[i] != key) work[i] = static_cast<uint8_t>(work[i] + p[1]);
  };
  uint32_t seed = 3000;
  for (const bool ztest : {false, true}) {
    for (const int32_t offset : {0, 2}) {
      for (const ClipCase& cc : kClipCases) {
        SCOPED_TRACE(std::string(cc.name) + (ztest ? ", z test" : "") + ", z offset " +
                     std::to_string(offset));
        const size_t n = size_t(std::max(cc.w * cc.h, 0));
        if (n > map.size()) continue;
        const auto src = SourcePixels<uint8_t>(n, {kKey}, ++seed);
        std::vector<std::vector<uint8_t>> planes;
        for (int k = 0; k < 4; ++k) planes.push_back(SourcePixels<uint8_t>(n, {kKey}, ++seed));
        std::vector<uint8_t> work = SourcePixels<uint8_t>(n, {0}, ++seed), want = work;
        Canvas target(PixelFormat::Indexed8, kW, kH, ++seed),
            compose(PixelFormat::Indexed8, kW, kH, ++seed, 0),
            background(PixelFormat::Indexed8, kW, kH, ++seed, 0);
        ComposeContext ctx{compose.surface, background.surface, shade.data(), refract.data(),
                           blend.data(), map.data(), static_cast<int32_t>(map.size()), true, true,
                           offset, offset, warp};
        const EffectPlanes ep{planes[0].data(), planes[1].data(), planes[2].data(),
                              planes[3].data()};
        DrawComposed(target.surface, ctx, cc.clip, cc.x, cc.y, cc.w, cc.h, src.data(), kKey,
                     work.data(), ep, ztest ? z.data() : nullptr, 2, params);
        // The visible part, as the other blitters clip.
        const int64_t inClip = std::min<int64_t>(int64_t{cc.x} + cc.w - 1, cc.clip.x1) -
                               std::max<int64_t>(cc.x, cc.clip.x0) + 1;
        const Rect in{std::max(cc.clip.x0, 0), std::max(cc.clip.y0, 0),
                      std::min(cc.clip.x1, kW - 1), std::min(cc.clip.y1, kH - 1)};
        const int64_t x0 = std::max<int64_t>(cc.x, in.x0), y0 = std::max<int64_t>(cc.y, in.y0);
        const int64_t x1 = std::min<int64_t>(int64_t{cc.x} + cc.w - 1, in.x1);
        const int64_t y1 = std::min<int64_t>(int64_t{cc.y} + cc.h - 1, in.y1);
        if (n > 0 && inClip <= kW && x0 <= x1 && y0 <= y1) {
          auto index = [&](int64_t tx, int64_t ty) { return (ty - cc.y) * cc.w + (tx - cc.x); };
          for (int64_t ty = y0; ty <= y1; ++ty)
            for (int64_t tx = x0; tx <= x1; ++tx)
              want[index(tx, ty)] = compose.Get(int(tx), int(ty));
          for (size_t i = 0; i < n; ++i) {
            uint8_t& v = want[i];
            if (src[i] != kKey) v = static_cast<uint8_t>(src[i] + 1);
            if (planes[1][i] != kKey) {
              int64_t a = y0 * kW + x0 + map[i];
              while (a >= kW * kH) a -= 4 * kW;
              const uint8_t b = background.Get(int(std::max<int64_t>(a, 0) % kW),
                                               int(std::max<int64_t>(a, 0) / kW));
              if (b != kKey) v = refract[v * 256 + b];
            }
            if (planes[0][i] != kKey) v = shade[v * 256 + planes[0][i]];
            if (planes[2][i] != kKey) v = blend[v * 256 + planes[2][i]];
            if (planes[3][i] == kKey) v = kKey;
          }
          const int64_t dx = x0 + offset >= in.x0 && x1 + offset < in.x1 ? offset : 0;
          const int64_t dy = y0 + offset >= in.y0 && y1 + offset < in.y1 ? offset : 0;
          for (int64_t ty = y0; ty <= y1; ++ty)
            for (int64_t tx = x0; tx <= x1; ++tx) {
              const uint8_t v = want[index(tx, ty)];
              if (v == kKey || (ztest && 2 < z[(ty + dy) * kW + tx + dx])) continue;
              target.Put(int(tx), int(ty), v);
              compose.Put(int(tx), int(ty), v);
            }
        }
        EXPECT_EQ(work, want);
        EXPECT_EQ(target.FirstDifference(), "");
        EXPECT_EQ(compose.FirstDifference(), "");
        EXPECT_EQ(background.FirstDifference(), "");
        // The frame alone into the compose buffer, by the same clip and z lookup.
        Canvas only(PixelFormat::Indexed8, kW, kH, ++seed, 0);
        ctx.compose = only.surface;
        DrawToComposeBuffer(ctx, cc.clip, cc.x, cc.y, cc.w, cc.h, src.data(), kKey,
                            ztest ? z.data() : nullptr, 2);
        if (n > 0 && inClip <= kW && x0 <= x1 && y0 <= y1) {
          const int64_t dx = x0 + offset >= in.x0 && x1 + offset < in.x1 ? offset : 0;
          const int64_t dy = y0 + offset >= in.y0 && y1 + offset < in.y1 ? offset : 0;
          for (int64_t ty = y0; ty <= y1; ++ty)
            for (int64_t tx = x0; tx <= x1; ++tx) {
              const uint8_t v = src[(ty - cc.y) * cc.w + (tx - cc.x)];
              if (v == kKey || (ztest && 2 < z[(ty + dy) * kW + tx + dx])) continue;
              only.Put(int(tx), int(ty), v);
            }
        }
        EXPECT_EQ(only.FirstDifference(), "");
      }
    }
  }
}

TEST(ApplyObjectEffect, CopiesTheFrameAndWarpsOnlyWithAStrength) {
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  const FrameWarp flip = [](const uint8_t*, uint8_t* work, int32_t w, int32_t h, uint8_t,
                            const int32_t*) { std::reverse(work, work + w * h); };
  for (const int32_t strength : {0, 1}) {
    const int32_t params[7] = {0, strength, 0, 0, 0, 0, 0};
    uint8_t work[7] = {9, 9, 9, 9, 9, 9, 0xEE};
    ApplyObjectEffect(3, 2, src, 0, work, params, flip);
    const std::vector<uint8_t> got(work, work + 7);
    const std::vector<uint8_t> warped{6, 5, 4, 3, 2, 1, 0xEE}, copied{1, 2, 3, 4, 5, 6, 0xEE};
    EXPECT_EQ(got, strength ? warped : copied);
  }
  ApplyObjectEffect(3, 2, src, 0, nullptr, nullptr, flip);  // no work buffer: nothing
}

}  // namespace
}  // namespace tc
