// Plain copies between the engine's full-screen buffers and the drawing pages, with no
// transparency: dirty-box restores, whole-screen copies, rectangle reads and whole-screen shifts.
// Every buffer is a Surface, so a page with a padded pitch and a packed buffer are handled by the
// same routine. Source and destination must have the same pixel format (else nothing is copied);
// rectangles are clamped to the area both surfaces cover, and no copy ever leaves either buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

namespace tc {

// Inclusive screen rectangle. Dirty boxes arrive with x1 = x0 + width, y1 = y0 + height.
struct Rect {
  int32_t x0, y0, x1, y1;
};

// dwordsPerRow 4-byte units per row for `rows` rows, adding the skips (bytes) at each row end.
void CopyDwordRows(const uint8_t* src, uint8_t* dst, int32_t dwordsPerRow, int32_t rows,
                   ptrdiff_t srcSkip, ptrdiff_t dstSkip);
// bytes / 4 whole 4-byte units; nothing when bytes < 4.
void CopyDwords(void* dst, const void* src, size_t bytes);

// The rectangle clamped to the screen, its columns widened to 4-pixel boundaries (at least one
// 4-byte unit a row), copied to the same place of dst. Works for a page as well as a buffer.
void CopyRectAligned(const plat::Surface& src, const plat::Surface& dst, int32_t x0, int32_t y0,
                     int32_t x1, int32_t y1);
inline void CopyRectToSurface(const plat::Surface& src, const plat::Surface& dst, int32_t x0,
                              int32_t y0, int32_t x1, int32_t y1) {
  CopyRectAligned(src, dst, x0, y0, x1, y1);
}
// As CopyRectAligned, the copy displaced by (dx, dy); narrowed so that it stays on the screen.
void CopyRectShifted(const plat::Surface& src, const plat::Surface& dst, int32_t x0, int32_t y0,
                     int32_t x1, int32_t y1, int32_t dx, int32_t dy);
// The whole screen; one block copy when both buffers' rows are contiguous.
void CopyFullScreen(const plat::Surface& dst, const plat::Surface& src);
// Exactly the pixels of *rect (clamped to the screen, the clamped values written back).
void CopyScreenRect(const plat::Surface& src, const plat::Surface& dst, Rect* rect);

// `rows` rows of `width` pixels from (x, y) of src into a packed buffer, adding dstSkip pixels
// to the destination at each row end. Nothing unless the area lies inside src.
void ReadRows(const plat::Surface& src, int32_t x, int32_t y, int32_t width, int32_t rows,
              uint8_t* dst, int32_t dstSkip);
// The same on an 8-bit surface, except that a destination byte holding `key` keeps it.
void ReadRowsUnkeyed8(const plat::Surface& src, int32_t x, int32_t y, int32_t width, int32_t rows,
                      uint8_t* dst, int32_t dstSkip, uint8_t key);

// Whole-screen shifts from src into dst; the uncovered rows or columns become bytes of 0.
// Nothing unless 1 <= n < height / 2 (rows) or 1 <= n < width / 2 (columns).
void ScrollScreen(const plat::Surface& dst, const plat::Surface& src, int32_t n);  // up n rows
void ClearBottomRows(const plat::Surface& dst, int32_t n);
void ScrollScreenLeft(const plat::Surface& dst, const plat::Surface& src, int32_t n);
void ScrollScreenRight(const plat::Surface& dst, const plat::Surface& src, int32_t n);

}  // namespace tc
