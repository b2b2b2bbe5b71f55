/*
 * Draws points, lines, rectangles and fixed-cell text as palette indices into a block of memory.
 * CanvasCreate gives the record its pixels and has to succeed before drawing has any effect;
 * CanvasFree releases them. Lines, rectangles, clears and text take the record's Colour, while
 * single points and glyphs are passed one. Rectangles are built from the horizontal and vertical
 * line routines, and text calls the glyph routine character by character, which reads a bitmap
 * table expanded from a compact list.
 */
#include "graphics/effects/canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"

namespace tc {

namespace {

// Five rows are enough for the listed shapes; BuildGlyphs leaves the remaining three rows of the
// 8-row cell blank, which separates lines of text. Bit 7 is the leftmost column, so 0xF8 sets
// columns 0 to 4 and column 5 stays empty as the gap to the next character.
struct GlyphRows {
  char code;
  uint8_t rows[5];
};

// The drawn glyphs: five rows of five columns each. Lower-case letters share the capitals'
// bitmaps, code 0 is a full block, every other code is empty.
constexpr GlyphRows kGlyphList[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00}},  {'!', {0x20, 0x20, 0x20, 0x00, 0x20}},
    {'"', {0x50, 0x50, 0x00, 0x00, 0x00}},  {'#', {0x50, 0xF8, 0x50, 0xF8, 0x50}},
    {'$', {0x78, 0xA0, 0x70, 0x28, 0xF0}},  {'%', {0xC8, 0xD0, 0x20, 0x58, 0x98}},
    {'&', {0x60, 0x90, 0x60, 0x90, 0x68}},  {'\'', {0x20, 0x20, 0x00, 0x00, 0x00}},
    {'(', {0x10, 0x20, 0x20, 0x20, 0x10}},  {')', {0x40, 0x20, 0x20, 0x20, 0x40}},
    {'*', {0xA8, 0x70, 0xF8, 0x70, 0xA8}},  {'+', {0x00, 0x20, 0x70, 0x20, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x20, 0x40}},  {'-', {0x00, 0x00, 0x70, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x20}},  {'/', {0x08, 0x10, 0x20, 0x40, 0x80}},
    {'0', {0x70, 0x98, 0xA8, 0xC8, 0x70}},  {'1', {0x20, 0x60, 0x20, 0x20, 0x70}},
    {'2', {0x70, 0x88, 0x30, 0x40, 0xF8}},  {'3', {0xF0, 0x08, 0x30, 0x08, 0xF0}},
    {'4', {0x90, 0x90, 0xF8, 0x10, 0x10}},  {'5', {0xF8, 0x80, 0xF0, 0x08, 0xF0}},
    {'6', {0x70, 0x80, 0xF0, 0x88, 0x70}},  {'7', {0xF8, 0x10, 0x20, 0x40, 0x40}},
    {'8', {0x70, 0x88, 0x70, 0x88, 0x70}},  {'9', {0x70, 0x88, 0x78, 0x08, 0x70}},
    {':', {0x00, 0x20, 0x00, 0x20, 0x00}},  {';', {0x00, 0x20, 0x00, 0x20, 0x40}},
    {'<', {0x10, 0x20, 0x40, 0x20, 0x10}},  {'=', {0x00, 0x70, 0x00, 0x70, 0x00}},
    {'>', {0x40, 0x20, 0x10, 0x20, 0x40}},  {'?', {0x70, 0x88, 0x30, 0x00, 0x20}},
    {'@', {0x70, 0xB8, 0xA8, 0xB8, 0x60}},  {'A', {0x70, 0x88, 0xF8, 0x88, 0x88}},
    {'B', {0xF0, 0x88, 0xF0, 0x88, 0xF0}},  {'C', {0x78, 0x80, 0x80, 0x80, 0x78}},
    {'D', {0xF0, 0x88, 0x88, 0x88, 0xF0}},  {'E', {0xF8, 0x80, 0xF0, 0x80, 0xF8}},
    {'F', {0xF8, 0x80, 0xF0, 0x80, 0x80}},  {'G', {0x78, 0x80, 0x98, 0x88, 0x70}},
    {'H', {0x88, 0x88, 0xF8, 0x88, 0x88}},  {'I', {0x70, 0x20, 0x20, 0x20, 0x70}},
    {'J', {0x38, 0x10, 0x10, 0x90, 0x60}},  {'K', {0x90, 0xA0, 0xC0, 0xA0, 0x90}},
    {'L', {0x80, 0x80, 0x80, 0x80, 0xF8}},  {'M', {0x88, 0xD8, 0xA8, 0x88, 0x88}},
    {'N', {0x88, 0xC8, 0xA8, 0x98, 0x88}},  {'O', {0x70, 0x88, 0x88, 0x88, 0x70}},
    {'P', {0xF0, 0x88, 0xF0, 0x80, 0x80}},  {'Q', {0x70, 0x88, 0xA8, 0x90, 0x68}},
    {'R', {0xF0, 0x88, 0xF0, 0x90, 0x88}},  {'S', {0x78, 0x80, 0x70, 0x08, 0xF0}},
    {'T', {0xF8, 0x20, 0x20, 0x20, 0x20}},  {'U', {0x88, 0x88, 0x88, 0x88, 0x70}},
    {'V', {0x88, 0x88, 0x88, 0x50, 0x20}},  {'W', {0x88, 0x88, 0xA8, 0xD8, 0x88}},
    {'X', {0x88, 0x50, 0x20, 0x50, 0x88}},  {'Y', {0x88, 0x50, 0x20, 0x20, 0x20}},
    {'Z', {0xF8, 0x10, 0x20, 0x40, 0xF8}},  {'[', {0x70, 0x40, 0x40, 0x40, 0x70}},
    {'\\', {0x80, 0x40, 0x20, 0x10, 0x08}}, {']', {0x70, 0x10, 0x10, 0x10, 0x70}},
    {'^', {0x20, 0x50, 0x00, 0x00, 0x00}},  {'_', {0x00, 0x00, 0x00, 0x00, 0xF8}},
    {'`', {0x40, 0x20, 0x00, 0x00, 0x00}},  {'{', {0x18, 0x20, 0x60, 0x20, 0x18}},
    {'|', {0x20, 0x20, 0x20, 0x20, 0x20}},  {'}', {0xC0, 0x20, 0x30, 0x20, 0xC0}},
    {'~', {0x00, 0x40, 0xA8, 0x10, 0x00}},
};

constexpr CanvasGlyphTable BuildGlyphs() {
  CanvasGlyphTable t{};
  // All eight rows are filled, but the drawing loop stops at column 5, so code 0 appears as a
  // solid 6 x 8 block.
  t[0].fill(0xFF);
  for (const GlyphRows& g : kGlyphList) {
    const auto code = static_cast<unsigned char>(g.code);
    for (int r = 0; r < 5; ++r) {
      t[code][r] = g.rows[r];
      // The offset is 32: 'A' (65) is also written to 'a' (97). A lower-case entry added to the
      // list would compete with this copy, and the later of the two in list order would win.
      if (code >= 'A' && code <= 'Z') t[code + ('a' - 'A')][r] = g.rows[r];
    }
  }
  return t;
}

bool HasPixels(const Canvas* c) { return c != nullptr && c->Pixels != nullptr; }

// The unsigned casts fold the test for negatives into the upper bound: x = -1 becomes 4294967295,
// which is not below the width. This relies on Width and Height not being negative, as
// CanvasCreate ensures.
bool Inside(const Canvas* c, int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) < static_cast<uint32_t>(c->Width) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(c->Height);
}

// Does no bounds check, so callers must clip first. The row offset is computed in 64 bits.
uint8_t* At(const Canvas* c, int32_t x, int32_t y) {
  return c->Pixels + static_cast<int64_t>(y) * c->Width + x;
}

// Needs hi to be at least 0, because std::clamp is undefined when the bounds are reversed; the
// line routines reject an empty canvas before calling it.
int32_t Clamp(int64_t v, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi)); }

int Sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

// The builder is constexpr, so the table is constant-initialised and ready before any dynamic
// initialiser runs.
const CanvasGlyphTable kCanvasGlyphs = BuildGlyphs();

int CanvasCreate(Canvas* canvas, int32_t width, int32_t height) {
  if (canvas == nullptr) return 0;
  // The old pointer is freed unconditionally, so a new record must be zeroed before its first call
  // here. A failed call still loses the previous picture.
  MemFree(canvas->Pixels);
  canvas->Pixels = nullptr;
  canvas->Width = canvas->Height = canvas->Size = 0;
  // The product is checked in 64 bits: 50000 x 50000 is 2500000000, above INT32_MAX, and is
  // refused before Size could overflow.
  if (width < 0 || height < 0 || int64_t{width} * height > INT32_MAX) return 0;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* pixels = static_cast<uint8_t*>(MemAlloc(size));
  if (pixels == nullptr) return 0;
  std::memset(pixels, 0, size);
  canvas->Width = width;
  canvas->Height = height;
  canvas->Size = static_cast<int32_t>(size);
  canvas->Scale = 1;
  canvas->GlyphStep = kCanvasGlyphStep;
  canvas->Pixels = pixels;
  return 1;
}

void CanvasFree(Canvas* canvas) {
  if (canvas == nullptr) return;
  MemFree(canvas->Pixels);
  *canvas = {};
}

void CanvasClear(Canvas* canvas) {
  if (!HasPixels(canvas) || canvas->Width < 1 || canvas->Height < 1) return;
  // Just the low byte of Colour is used, so 0x105 clears to index 5.
  std::memset(canvas->Pixels, canvas->Colour & 0xFF,
              static_cast<size_t>(canvas->Width) * static_cast<size_t>(canvas->Height));
}

void CanvasPutPixel(Canvas* canvas, int32_t x, int32_t y, int32_t colour) {
  if (HasPixels(canvas) && Inside(canvas, x, y)) *At(canvas, x, y) = static_cast<uint8_t>(colour);
}

uint8_t CanvasGetPixel(const Canvas* canvas, int32_t x, int32_t y) {
  // A result of 0 can also be a real pixel of index 0, so it does not prove that the position is
  // outside.
  return HasPixels(canvas) && Inside(canvas, x, y) ? *At(canvas, x, y) : 0;
}

void CanvasDrawLine(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!HasPixels(canvas)) return;
  // 64-bit so that lines between far-apart coordinates neither overflow nor wrap.
  const int64_t dx = std::abs(int64_t{x1} - x0), dy = std::abs(int64_t{y1} - y0);
  // The longer axis moves one pixel on every pass and the shorter one whenever its error sum
  // reaches n. From (0,0) to (4,2), n is 4 and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
  // With equal end points n is 0 and the loop draws that one pixel.
  const int64_t n = std::max(dx, dy);
  const int sx = Sign(int64_t{x1} - x0), sy = Sign(int64_t{y1} - y0);
  int64_t x = x0, y = y0, ex = 0, ey = 0;
  for (int64_t i = 0; i <= n; ++i) {
    // Each point is tested separately, so a line that leaves the canvas keeps its slope and can
    // enter it again.
    if (x >= 0 && y >= 0 && x < canvas->Width && y < canvas->Height)
      *At(canvas, static_cast<int32_t>(x), static_cast<int32_t>(y)) =
          static_cast<uint8_t>(canvas->Colour);
    ex += dx;
    ey += dy;
    if (ex >= n) {
      x += sx;
      ex -= n;
    }
    if (ey >= n) {
      y += sy;
      ey -= n;
    }
  }
}

void CanvasDrawVLine(Canvas* canvas, int32_t x, int32_t y0, int32_t y1) {
  if (!HasPixels(canvas) || x < 0 || x > canvas->Width - 1 || canvas->Height < 1) return;
  if (y0 > y1) std::swap(y0, y1);
  // Both ends are clamped after the swap, so top never exceeds bottom. A range wholly beyond one
  // end collapses to the edge: rows -9 to -3 become 0 to 0 and draw one pixel in row 0.
  const int32_t top = Clamp(y0, canvas->Height - 1), bottom = Clamp(y1, canvas->Height - 1);
  for (int32_t y = top; y <= bottom; ++y) *At(canvas, x, y) = static_cast<uint8_t>(canvas->Colour);
}

void CanvasDrawHLine(Canvas* canvas, int32_t x0, int32_t x1, int32_t y) {
  if (!HasPixels(canvas) || y < 0 || y > canvas->Height - 1 || canvas->Width < 1) return;
  if (x0 > x1) std::swap(x0, x1);
  const int32_t left = Clamp(x0, canvas->Width - 1), right = Clamp(x1, canvas->Width - 1);
  // Both ends are inclusive, hence the + 1. As with vertical lines, a range wholly to one side
  // collapses to the edge column.
  std::memset(At(canvas, left, y), canvas->Colour & 0xFF, static_cast<size_t>(right - left + 1));
}

void CanvasFillRect(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!HasPixels(canvas)) return;
  // Rows outside the canvas draw nothing, so the walk is limited to the canvas.
  const int64_t top = std::max<int64_t>(y0, -1), bottom = std::min<int64_t>(y1, canvas->Height);
  // The limits leave at most one row outside at either end, which CanvasDrawHLine drops. Columns
  // may come in either order because that routine swaps them, but y0 greater than y1 leaves the
  // loop empty.
  for (int64_t y = top; y <= bottom; ++y) CanvasDrawHLine(canvas, x0, x1, static_cast<int32_t>(y));
}

void CanvasDrawRect(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The corners are written twice with the same index, which changes nothing. An edge whose own
  // row or column is off the canvas is dropped, while the others are still drawn.
  CanvasDrawHLine(canvas, x0, x1, y0);
  CanvasDrawHLine(canvas, x0, x1, y1);
  CanvasDrawVLine(canvas, x0, y0, y1);
  CanvasDrawVLine(canvas, x1, y0, y1);
}

void CanvasDrawGlyph(Canvas* canvas, uint8_t code, int32_t x, int32_t y, int32_t colour,
                     int32_t scale) {
  if (!HasPixels(canvas) || scale < 1) return;
  const auto& glyph = kCanvasGlyphs[code];
  for (int64_t r = 0; r < kCanvasGlyphRows; ++r) {
    for (int64_t k = 0; k < kCanvasGlyphColumns; ++k) {
      if ((glyph[r] & (0x80 >> k)) == 0) continue;
      // The sums are 64-bit because a large scale could push the block past int32. With x = 10 and
      // scale 2, column 3 starts at 16 and covers pixels 16 and 17.
      const int64_t bx = x + k * scale, by = y + r * scale;
      // Only the part of the block on the canvas can change a pixel.
      const int64_t x0 = std::max<int64_t>(bx, 0),
                    x1 = std::min<int64_t>(bx + scale, canvas->Width);
      const int64_t y0 = std::max<int64_t>(by, 0),
                    y1 = std::min<int64_t>(by + scale, canvas->Height);
      for (int64_t py = y0; py < y1; ++py)
        for (int64_t px = x0; px < x1; ++px)
          *At(canvas, static_cast<int32_t>(px), static_cast<int32_t>(py)) =
              static_cast<uint8_t>(colour);
    }
  }
}

void CanvasDrawText(Canvas* canvas, int32_t x, int32_t y, const char* text) {
  if (!HasPixels(canvas) || text == nullptr) return;
  int64_t pen = x;
  // With step 6 and scale 2 the characters start at x, x + 12, x + 24 and so on. A newline has an
  // empty glyph and just advances the pen; text is not wrapped.
  const int64_t advance = int64_t{canvas->GlyphStep} * canvas->Scale;
  for (; *text != '\0'; ++text) {
    // The pen is 64-bit and may run past what the glyph routine's int32 position can hold;
    // skipping such characters avoids a cast that would wrap them back onto the canvas.
    if (pen >= INT32_MIN && pen <= INT32_MAX)
      CanvasDrawGlyph(canvas, static_cast<uint8_t>(*text), static_cast<int32_t>(pen), y,
                      canvas->Colour, canvas->Scale);
    pen += advance;
  }
}

}  // namespace tc
