/*
 * Checks the copies, scrolls and row reads on small surfaces against a byte-exact model. A Screen
 * holds the real buffer and a second one, want, that starts with the same noise; a test writes the
 * expected pixels into want with plain loops, runs the function on the surface and asks
 * FirstDifference for the first byte that disagrees. Guard and padding bytes take part in that
 * comparison, so a write outside the intended pixels fails as well. Every new Screen in the looped
 * tests gets its own seed, so source and destination start out different. The row readers and the
 * dword copies write to plain vectors, which are compared whole.
 */
#include "graphics/screen_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tc {
namespace {

using plat::PixelFormat;
using plat::Surface;

// One format per pixel size.
constexpr PixelFormat kFormats[] = {PixelFormat::Indexed8, PixelFormat::Rgb565,
                                    PixelFormat::Bgr24, PixelFormat::Bgrx32};

// A screen buffer of noise with guard bytes on both sides and `pad` bytes after each row (0 for
// a full-screen buffer, more for a page). `want` starts as a copy for the expected result.
struct Screen {
  static constexpr int kGuard = 40;
  std::vector<uint8_t> mem, want;
  Surface s;
  int bpp;

  Screen(PixelFormat f, int w, int h, int pad, uint32_t seed) : bpp(plat::BytesPerPixel(f)) {
    const int pitch = w * bpp + pad;
    // Room for both guards and all padded rows: a 32 x 8 screen of 3-byte pixels with 12 bytes of
    // padding has a pitch of 108 and needs 8 x 108 + 80 = 944 bytes.
    mem.resize(2 * kGuard + static_cast<size_t>(pitch) * h);
    std::mt19937 rng(seed);
    for (uint8_t& b : mem) b = static_cast<uint8_t>(rng() | 1);  // never 0: cleared bytes show
    want = mem;
    // The surface points into mem just past the first guard, so mem must not be resized from here
    // on.
    s = {mem.data() + kGuard, w, h, pitch, f};
  }
  // Works from the start of the vector, guard included. Pixel reads through mem and not through s,
  // so a copied Screen gives its own bytes although its s still points into the original.
  size_t Offset(int x, int y) const { return kGuard + size_t(y) * s.pitch + size_t(x) * bpp; }
  const uint8_t* Pixel(int x, int y) const { return mem.data() + Offset(x, y); }
  uint8_t* WantPixel(int x, int y) { return want.data() + Offset(x, y); }
  uint8_t* WantRow(int y) { return want.data() + Offset(0, y); }

  // Returns an empty string when the buffers agree; otherwise it says whether the first bad byte
  // is in a guard, in padding or in a pixel row.
  std::string FirstDifference() const {
    const auto bad = std::mismatch(mem.begin(), mem.end(), want.begin());
    if (bad.first == mem.end()) return {};
    const long at = static_cast<long>(bad.first - mem.begin()) - kGuard;
    if (at < 0 || at >= static_cast<long>(mem.size()) - 2 * kGuard) return "a guard byte changed";
    // The offset is counted from the first pixel. With a pitch of 44 and 32 one-byte pixels,
    // offset 120 is row 2, column 32, which is the first padding byte.
    const long row = at / s.pitch, col = at % s.pitch;
    if (col >= s.width * bpp) return "padding of row " + std::to_string(row) + " changed";
    return "row " + std::to_string(row) + " byte " + std::to_string(col);
  }
};

constexpr int kW = 32, kH = 8;

TEST(CopyRectAligned, WidensToFourPixelColumnsAndClampsToTheScreen) {
  struct Case {
    const char* name;
    Rect r;
    int y0, y1, c0, c1;  // rows copied, pixel columns [c0, c1); c1 < c0 when nothing is
    bool oneUnit;        // a rectangle inside one 4-pixel column: one 4-byte unit per row
  };
  // x0 is rounded down to a multiple of 4, and x1, after clamping, is rounded up and used as an
  // exclusive end. Box 5..9 thus copies columns 4 to 11, while 4..8 stops before column 8. For
  // 8..8 both ends become 8, which is the one-unit case.
  const Case cases[] = {
      {"box 5..9", {5, 1, 9, 3}, 1, 3, 4, 12, false},
      {"box 8..8", {8, 2, 8, 2}, 2, 2, 8, 8, true},
      {"last column", {31, 0, 31, 0}, 0, 0, 28, 32, false},
      {"past right and bottom", {29, 6, 40, 20}, 6, 7, 28, 32, false},
      {"negative corner", {-5, -3, 2, 1}, 0, 1, 0, 4, false},
      {"dirty box with x1 one past", {4, 4, 8, 5}, 4, 5, 4, 8, false},
      {"right of the screen", {40, 0, 50, 5}, 0, -1, 0, -1, false},
      {"below the screen", {0, 8, 5, 9}, 0, -1, 0, -1, false},
      {"x0 above x1", {3, 5, 2, 5}, 0, -1, 0, -1, false},
  };
  uint32_t seed = 1;
  for (const Case& k : cases) {
    for (PixelFormat f : kFormats) {
      for (int pad : {0, 12}) {
        SCOPED_TRACE(std::string(k.name) + ", format " + std::to_string(int(f)) + ", pad " +
                     std::to_string(pad));
        Screen src(f, kW, kH, 0, ++seed), dst(f, kW, kH, pad, ++seed);
        // The single unit is 4 bytes whatever the format: four pixels at 8 bits, but only one at
        // 32 bits.
        const int b0 = k.c0 * dst.bpp, b1 = k.oneUnit ? b0 + 4 : k.c1 * dst.bpp;
        // Cases that copy nothing have y1 below y0, so this loop does not run and the destination
        // is expected to keep its noise.
        for (int y = k.y0; y <= k.y1; ++y)
          std::memcpy(dst.WantRow(y) + b0, src.Pixel(0, y) + b0, size_t(b1 - b0));
        CopyRectToSurface(src.s, dst.s, k.r.x0, k.r.y0, k.r.x1, k.r.y1);
        EXPECT_EQ(dst.FirstDifference(), "");
      }
    }
  }
}

TEST(CopyRectAligned, StaysInsideAScreenWhoseWidthIsNotAMultipleOfFour) {
  Screen src(PixelFormat::Indexed8, 30, 4, 0, 7), dst(PixelFormat::Indexed8, 30, 4, 5, 8);
  // Column 29 would widen to 28..31, but the screen ends at 29, so only two bytes may change. A
  // third would land in the padding, which FirstDifference reports.
  std::memcpy(dst.WantPixel(28, 1), src.Pixel(28, 1), 2);
  CopyRectAligned(src.s, dst.s, 29, 1, 29, 1);
  EXPECT_EQ(dst.FirstDifference(), "");
}

TEST(ScreenCopies, BuffersOfDifferentFormatsAreLeftAlone) {
  // Both formats have 2 bytes per pixel, so the size cannot tell them apart; the functions have to
  // compare the formats themselves. Nothing is written to want because no call may change the
  // destination.
  Screen src(PixelFormat::Rgb555, kW, kH, 0, 1), dst(PixelFormat::Rgb565, kW, kH, 0, 2);
  CopyRectAligned(src.s, dst.s, 0, 0, kW - 1, kH - 1);
  CopyFullScreen(dst.s, src.s);
  Rect r{0, 0, 3, 3};
  CopyScreenRect(src.s, dst.s, &r);
  ScrollScreen(dst.s, src.s, 1);
  EXPECT_EQ(dst.FirstDifference(), "");
}

TEST(CopyFullScreen, CopiesEveryRowWhateverThePitches) {
  uint32_t seed = 50;
  for (PixelFormat f : kFormats) {
    // With padding on one side only, or of different sizes, the pitches differ and one block copy
    // would shear the picture. The destination's padding must keep its noise.
    for (int srcPad : {0, 4}) {
      for (int dstPad : {0, 9}) {
        SCOPED_TRACE(std::to_string(int(f)) + " " + std::to_string(srcPad) + " " +
                     std::to_string(dstPad));
        Screen src(f, kW, kH, srcPad, ++seed), dst(f, kW, kH, dstPad, ++seed);
        for (int y = 0; y < kH; ++y)
          std::memcpy(dst.WantRow(y), src.Pixel(0, y), size_t(kW) * dst.bpp);
        CopyFullScreen(dst.s, src.s);
        EXPECT_EQ(dst.FirstDifference(), "");
      }
    }
  }
}

TEST(CopyRectShifted, CopiesTheDisplacedRectangleAndNeverLeavesTheScreen) {
  struct Case {
    Rect r;
    int dx, dy;
  };
  const Case cases[] = {
      {{4, 2, 11, 4}, 8, 1},     {{0, 5, 31, 7}, 0, 2},     // dy > 0 at the bottom
      {{0, 0, 10, 3}, -3, -2},   {{20, 0, 31, 2}, 5, 0},    // dx not a multiple of 4
      {{-4, -4, 40, 40}, 2, 3},  {{0, 0, 31, 7}, -40, 0},   // a shift off the screen
  };
  uint32_t seed = 90;
  for (const Case& k : cases) {
    for (PixelFormat f : kFormats) {
      SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy) + " format " +
                   std::to_string(int(f)));
      Screen src(f, kW, kH, 0, ++seed), dst(f, kW, kH, 0, ++seed);
      // Widening may bring extra columns along, so the whole buffer is not compared: only the
      // requested pixels and the guards are. In the first case pixel 4, 2 must arrive at 12, 3.
      CopyRectShifted(src.s, dst.s, k.r.x0, k.r.y0, k.r.x1, k.r.y1, k.dx, k.dy);
      // Every pixel of the rectangle whose displaced place is on the screen arrives there.
      for (int y = std::max(k.r.y0, 0); y <= std::min(k.r.y1, kH - 1); ++y) {
        for (int x = std::max(k.r.x0, 0); x <= std::min(k.r.x1, kW - 1); ++x) {
          // Pixels displaced off the screen are not expected anywhere. For the shift by -40 this
          // skips every pixel, leaving just the guard check.
          if (x + k.dx < 0 || x + k.dx >= kW || y + k.dy < 0 || y + k.dy >= kH) continue;
          ASSERT_EQ(0, std::memcmp(dst.Pixel(x + k.dx, y + k.dy), src.Pixel(x, y), dst.bpp))
              << x << "," << y;
        }
      }
      // Widened columns never reach outside the buffer.
      for (size_t i = 0; i < size_t(Screen::kGuard); ++i) {
        EXPECT_EQ(dst.mem[i], dst.want[i]);
        // Walks the rear guard backwards from the last byte while the line above walks the front
        // one forwards.
        EXPECT_EQ(dst.mem[dst.mem.size() - 1 - i], dst.want[dst.want.size() - 1 - i]);
      }
    }
  }
}

TEST(CopyScreenRect, CopiesExactlyTheClampedRectangleAndWritesItBack) {
  uint32_t seed = 200;
  for (PixelFormat f : kFormats) {
    SCOPED_TRACE(int(f));
    Screen src(f, kW, kH, 0, ++seed), dst(f, kW, kH, 0, ++seed);
    Rect r{-3, 5, 6, 100};
    // Clamping turns columns -3..6 into 0..6, which are 7 pixels, and rows 5..100 into 5..7.
    for (int y = 5; y < kH; ++y) std::memcpy(dst.WantRow(y), src.Pixel(0, y), 7u * dst.bpp);
    CopyScreenRect(src.s, dst.s, &r);
    EXPECT_EQ(dst.FirstDifference(), "");
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 5);
    EXPECT_EQ(r.x1, 6);
    EXPECT_EQ(r.y1, kH - 1);
  }
}

TEST(ScreenShifts, MoveTheScreenAndBlackenWhatIsUncovered) {
  enum Kind { kUp, kLeft, kRight, kClearBottom };
  uint32_t seed = 300;
  for (Kind kind : {kUp, kLeft, kRight, kClearBottom}) {
    // Shifts of half the screen or more are refused: the limit is 4 for rows and 16 for columns.
    // 0, the limit itself and -1 must therefore leave the screen as it was.
    const int limit = kind == kUp || kind == kClearBottom ? kH / 2 : kW / 2;
    for (int n : {0, 1, 3, limit - 1, limit, -1}) {
      for (PixelFormat f : kFormats) {
        for (bool inPlace : {false, true}) {
          SCOPED_TRACE("kind " + std::to_string(kind) + " n " + std::to_string(n) + " format " +
                       std::to_string(int(f)) + (inPlace ? " in place" : ""));
          Screen src(f, kW, kH, 0, ++seed), dst(f, kW, kH, 6, ++seed);
          // In place, source and destination are the same memory, so a copy running in the wrong
          // direction would read pixels it has already overwritten.
          Screen& to = inPlace ? src : dst;
          // Taken before the call, because an in-place shift destroys the original pixels that the
          // expected picture is made from.
          const Screen from = src;  // the source as it was
          const bool moves = n >= 1 && n < limit;
          for (int y = 0; moves && y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
              // Finds, for each destination pixel, where it came from. Scrolling up by 3 fills row
              // 0 from row 3; rows 5 to 7 would need rows 8 to 10 and become black.
              int sx = x, sy = y;
              if (kind == kUp) sy = y + n;
              if (kind == kLeft) sx = x + n;
              if (kind == kRight) sx = x - n;
              const bool black = kind == kClearBottom ? y >= kH - n
                                                      : sx < 0 || sx >= kW || sy >= kH;
              if (black)
                std::memset(to.WantPixel(x, y), 0, size_t(to.bpp));
              else if (kind != kClearBottom)
                std::memcpy(to.WantPixel(x, y), from.Pixel(sx, sy), size_t(to.bpp));
            }
          }
          if (kind == kUp) ScrollScreen(to.s, src.s, n);
          if (kind == kLeft) ScrollScreenLeft(to.s, src.s, n);
          if (kind == kRight) ScrollScreenRight(to.s, src.s, n);
          if (kind == kClearBottom) ClearBottomRows(to.s, n);
          EXPECT_EQ(to.FirstDifference(), "");
        }
      }
    }
  }
}

TEST(ReadRows, PacksARectangleWithADestinationSkip) {
  uint32_t seed = 400;
  for (PixelFormat f : kFormats) {
    SCOPED_TRACE(int(f));
    Screen src(f, kW, kH, 5, ++seed);
    const int bpp = src.bpp;
    // Each output row takes 4 pixels read plus 2 skipped, 6 in all. The 0xEE fill shows whether
    // the skipped part is left alone.
    std::vector<uint8_t> out(size_t(3 * 6 * bpp), 0xEE), want = out;
    for (int r = 0; r < 3; ++r)
      std::memcpy(&want[size_t(r * 6 * bpp)], src.Pixel(7, 2 + r), size_t(4 * bpp));
    ReadRows(src.s, 7, 2, 4, 3, out.data(), 2);
    EXPECT_EQ(out, want);
    // An area reaching past the surface is not read.
    std::vector<uint8_t> none(out.size(), 0xEE), untouched = none;
    // Columns 30 to 33 and, below, rows 7 and 8 each cross an edge. The whole read is dropped, not
    // shortened to the part that fits.
    ReadRows(src.s, kW - 2, 0, 4, 1, none.data(), 0);
    ReadRows(src.s, 0, kH - 1, 4, 2, none.data(), 0);
    EXPECT_EQ(none, untouched);
  }
}

TEST(ReadRows, UnkeyedReadKeepsDestinationKeyBytes) {
  Screen src(PixelFormat::Indexed8, kW, kH, 3, 9);
  std::vector<uint8_t> out = {5, 0, 7, 0, 0, 9, 0, 1};
  std::vector<uint8_t> want = out;
  // Only destination bytes that are not the key 0 are replaced. In the first row 5 and 7 take
  // source pixels, and the two zeros stay.
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 4; ++i)
      if (want[size_t(r * 4 + i)] != 0) want[size_t(r * 4 + i)] = *src.Pixel(3 + i, 1 + r);
  ReadRowsUnkeyed8(src.s, 3, 1, 4, 2, out.data(), 0, 0);
  EXPECT_EQ(out, want);
}

TEST(CopyDwords, CopiesWholeUnitsOnly) {
  const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<uint8_t> dst(12, 0);
  // The count is in bytes and is rounded down to whole 4-byte units: 3 copies nothing, 7 copies
  // four bytes.
  CopyDwords(dst.data(), src.data(), 3);
  EXPECT_EQ(dst, std::vector<uint8_t>(12, 0));
  CopyDwords(dst.data(), src.data(), 7);
  EXPECT_EQ(dst, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Two rows of one unit, the source rows 8 bytes apart and the destination rows 4.
  std::vector<uint8_t> rows(12, 0);
  // The last two arguments are the bytes skipped after each row: 4 copied plus 4 skipped puts the
  // second source row at offset 8. The source comes first here, unlike in CopyDwords.
  CopyDwordRows(src.data(), rows.data(), 1, 2, 4, 0);
  EXPECT_EQ(rows, (std::vector<uint8_t>{1, 2, 3, 4, 9, 10, 11, 12, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tc
