#include "graphics/screen_copy.h"

#include <algorithm>
#include <cstring>

namespace tc {

namespace {

using plat::Surface;

int Bpp(const Surface& s) { return plat::BytesPerPixel(s.format); }

bool Usable(const Surface& s) {
  return s.bits != nullptr && s.width > 0 && s.height > 0 && Bpp(s) > 0 &&
         s.pitch >= int64_t{s.width} * Bpp(s);
}

// The screen two surfaces share: the area both cover, in their common pixel format.
struct Screen {
  int64_t w = 0, h = 0, bpp = 0;
  bool ok = false;
};

Screen Common(const Surface& a, const Surface& b) {
  if (!Usable(a) || !Usable(b) || a.format != b.format) return {};
  return {std::min(a.width, b.width), std::min(a.height, b.height), Bpp(a), true};
}

uint8_t* RowAt(const Surface& s, int64_t y) { return s.bits + y * s.pitch; }

// Rows y0..y1 of the byte columns [b0, b1) of src to the same columns displaced by dxBytes in
// row y + dy of dst. Rows run bottom-up when a buffer is copied down onto itself, so an
// overlapping shift reads each row before it is overwritten.
void CopySpan(const Surface& src, const Surface& dst, int64_t y0, int64_t y1, int64_t b0,
              int64_t b1, int64_t dxBytes, int64_t dy) {
  if (b1 <= b0 || y1 < y0) return;
  const size_t bytes = static_cast<size_t>(b1 - b0);
  const bool upward = src.bits == dst.bits && dy > 0;
  for (int64_t i = 0, n = y1 - y0 + 1; i < n; ++i) {
    const int64_t y = upward ? y1 - i : y0 + i;
    std::memmove(RowAt(dst, y + dy) + b0 + dxBytes, RowAt(src, y) + b0, bytes);
  }
}

// The restore copy: columns x0..x1 widened to 4-pixel boundaries (at least one 4-byte unit),
// displaced by (dx, dy) and kept inside both buffers whatever dx is. The rectangle is already
// clamped and, for a shift, narrowed so that its displaced copy lies on the screen.
void CopyWidened(const Surface& src, const Surface& dst, const Screen& c, int64_t x0, int64_t y0,
                 int64_t x1, int64_t y1, int64_t dx, int64_t dy) {
  const int64_t ax0 = x0 & ~int64_t{3}, ax1 = (x1 + 3) & ~int64_t{3};
  int64_t b0 = ax0 * c.bpp;
  int64_t b1 = b0 + std::max<int64_t>((ax1 - ax0) * c.bpp, 4);
  b0 = std::max(b0, std::max<int64_t>(0, -dx) * c.bpp);
  b1 = std::min(b1, std::min(c.w, c.w - dx) * c.bpp);
  CopySpan(src, dst, y0, y1, b0, b1, dx * c.bpp, dy);
}

}  // namespace

void CopyDwordRows(const uint8_t* src, uint8_t* dst, int32_t dwordsPerRow, int32_t rows,
                   ptrdiff_t srcSkip, ptrdiff_t dstSkip) {
  if (src == nullptr || dst == nullptr || dwordsPerRow <= 0 || rows <= 0) return;
  const size_t bytes = static_cast<size_t>(dwordsPerRow) * 4;
  for (int32_t r = 0; r < rows; ++r) {
    std::memmove(dst, src, bytes);
    src += static_cast<ptrdiff_t>(bytes) + srcSkip;
    dst += static_cast<ptrdiff_t>(bytes) + dstSkip;
  }
}

void CopyDwords(void* dst, const void* src, size_t bytes) {
  if (dst == nullptr || src == nullptr || bytes < 4) return;
  std::memmove(dst, src, bytes & ~size_t{3});
}

void CopyRectAligned(const Surface& src, const Surface& dst, int32_t x0, int32_t y0, int32_t x1,
                     int32_t y1) {
  CopyRectShifted(src, dst, x0, y0, x1, y1, 0, 0);
}

void CopyRectShifted(const Surface& src, const Surface& dst, int32_t x0, int32_t y0, int32_t x1,
                     int32_t y1, int32_t dx, int32_t dy) {
  const Screen c = Common(src, dst);
  if (!c.ok) return;
  int64_t l = std::max<int64_t>(x0, 0), t = std::max<int64_t>(y0, 0);
  int64_t r = std::min<int64_t>(x1, c.w - 1), b = std::min<int64_t>(y1, c.h - 1);
  if (l > r || t > b) return;
  if (l + dx < 0) l = -int64_t{dx};
  if (t + dy < 0) t = -int64_t{dy};
  if (r + dx > c.w - 1) r = c.w - 1 - dx;
  if (b + dy > c.h - 1) b = c.h - 1 - dy;
  if (l > r || t > b) return;
  CopyWidened(src, dst, c, l, t, r, b, dx, dy);
}

void CopyFullScreen(const Surface& dst, const Surface& src) {
  const Screen c = Common(src, dst);
  if (!c.ok) return;
  const int64_t rowBytes = c.w * c.bpp;
  if (src.pitch == rowBytes && dst.pitch == rowBytes) {
    std::memmove(dst.bits, src.bits, static_cast<size_t>(rowBytes * c.h));
    return;
  }
  CopySpan(src, dst, 0, c.h - 1, 0, rowBytes, 0, 0);
}

void CopyScreenRect(const Surface& src, const Surface& dst, Rect* rect) {
  const Screen c = Common(src, dst);
  if (!c.ok || rect == nullptr) return;
  rect->x0 = std::max(rect->x0, 0);
  rect->y0 = std::max(rect->y0, 0);
  rect->x1 = static_cast<int32_t>(std::min<int64_t>(rect->x1, c.w - 1));
  rect->y1 = static_cast<int32_t>(std::min<int64_t>(rect->y1, c.h - 1));
  if (rect->x0 > rect->x1 || rect->y0 > rect->y1) return;
  CopySpan(src, dst, rect->y0, rect->y1, rect->x0 * c.bpp, (int64_t{rect->x1} + 1) * c.bpp, 0,
           0);
}

namespace {

// The rows of a read, or false when the area does not lie inside src.
bool ReadArea(const Surface& src, int32_t x, int32_t y, int32_t width, int32_t rows,
              const uint8_t* dst, int32_t dstSkip) {
  return Usable(src) && dst != nullptr && width > 0 && rows > 0 && dstSkip >= 0 && x >= 0 &&
         y >= 0 && int64_t{x} + width <= src.width && int64_t{y} + rows <= src.height;
}

}  // namespace

void ReadRows(const Surface& src, int32_t x, int32_t y, int32_t width, int32_t rows, uint8_t* dst,
              int32_t dstSkip) {
  if (!ReadArea(src, x, y, width, rows, dst, dstSkip)) return;
  const int64_t bpp = Bpp(src), bytes = width * bpp;
  const int64_t dstStep = (int64_t{width} + dstSkip) * bpp;
  for (int64_t r = 0; r < rows; ++r)
    std::memcpy(dst + r * dstStep, RowAt(src, y + r) + x * bpp, static_cast<size_t>(bytes));
}

void ReadRowsUnkeyed8(const Surface& src, int32_t x, int32_t y, int32_t width, int32_t rows,
                      uint8_t* dst, int32_t dstSkip, uint8_t key) {
  if (src.format != plat::PixelFormat::Indexed8) return;
  if (!ReadArea(src, x, y, width, rows, dst, dstSkip)) return;
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* s = RowAt(src, y + r) + x;
    uint8_t* d = dst + r * (int64_t{width} + dstSkip);
    for (int32_t i = 0; i < width; ++i) d[i] = d[i] == key ? key : s[i];
  }
}

void ScrollScreen(const Surface& dst, const Surface& src, int32_t n) {
  const Screen c = Common(src, dst);
  if (!c.ok || n < 1 || n >= c.h / 2) return;
  CopySpan(src, dst, n, c.h - 1, 0, c.w * c.bpp, 0, -int64_t{n});
  for (int64_t y = c.h - n; y < c.h; ++y)
    std::memset(RowAt(dst, y), 0, static_cast<size_t>(c.w * c.bpp));
}

void ClearBottomRows(const Surface& dst, int32_t n) {
  if (!Usable(dst) || n < 1 || n >= dst.height / 2) return;
  for (int64_t y = dst.height - n; y < dst.height; ++y)
    std::memset(RowAt(dst, y), 0, static_cast<size_t>(int64_t{dst.width} * Bpp(dst)));
}

namespace {

// Each row of src moved n pixels left or right into dst; the uncovered bytes become 0.
void ShiftColumns(const Surface& dst, const Surface& src, int32_t n, bool right) {
  const Screen c = Common(src, dst);
  if (!c.ok || n < 1 || n >= c.w / 2) return;
  const int64_t b = n * c.bpp, rowBytes = c.w * c.bpp;
  CopySpan(src, dst, 0, c.h - 1, right ? 0 : b, right ? rowBytes - b : rowBytes, right ? b : -b,
           0);
  for (int64_t y = 0; y < c.h; ++y)
    std::memset(RowAt(dst, y) + (right ? 0 : rowBytes - b), 0, static_cast<size_t>(b));
}

}  // namespace

void ScrollScreenLeft(const Surface& dst, const Surface& src, int32_t n) {
  ShiftColumns(dst, src, n, false);
}

void ScrollScreenRight(const Surface& dst, const Surface& src, int32_t n) {
  ShiftColumns(dst, src, n, true);
}

}  // namespace tc
