// The 8-bit canvas: a small palettised drawing surface in memory with a current colour. Pixels
// outside the canvas are dropped one by one (points, lines, glyphs) or clamped away (horizontal
// and vertical lines); a canvas without pixels draws nothing.
#pragma once

#include <array>
#include <cstdint>

namespace tc {

constexpr int32_t kCanvasGlyphStep = 6;  // advance between characters before scaling
constexpr int32_t kCanvasGlyphColumns = 6;
constexpr int32_t kCanvasGlyphRows = 8;

struct Canvas {
  int32_t Width, Height;
  int32_t Scale;      // size of one glyph dot in pixels
  int32_t GlyphStep;  // advance between characters before scaling
  int32_t Colour;     // palette index (low byte) of clears, lines, rectangles and text
  int32_t Size;       // Width x Height
  uint8_t* Pixels;    // rows Width bytes apart (MemAlloc when made by CanvasCreate)
};

// 256 glyphs of 8 rows, top first, indexed by the unsigned character code; bit 7 - k of a row
// is column k, and only columns 0..5 are drawn.
using CanvasGlyphTable = std::array<std::array<uint8_t, kCanvasGlyphRows>, 256>;
extern const CanvasGlyphTable kCanvasGlyphs;

// Frees the old pixels, then width x height zero pixels, Scale 1 and the default glyph step
// (the colour is kept); 1, or 0 with no pixels and a zero size when the size is negative, does
// not fit an int32 or the memory is short.
int CanvasCreate(Canvas* canvas, int32_t width, int32_t height);
void CanvasFree(Canvas* canvas);  // frees the pixels and zeroes the record
void CanvasClear(Canvas* canvas);
void CanvasPutPixel(Canvas* canvas, int32_t x, int32_t y, int32_t colour);
uint8_t CanvasGetPixel(const Canvas* canvas, int32_t x, int32_t y);  // 0 outside
// n + 1 pixels, n the longer axis, from (x0, y0) to (x1, y1) with error sums.
void CanvasDrawLine(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void CanvasDrawVLine(Canvas* canvas, int32_t x, int32_t y0, int32_t y1);
void CanvasDrawHLine(Canvas* canvas, int32_t x0, int32_t x1, int32_t y);
void CanvasFillRect(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void CanvasDrawRect(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Each set dot of the glyph's 6 x 8 cell as a scale x scale block at (x + k s, y + r s).
void CanvasDrawGlyph(Canvas* canvas, uint8_t code, int32_t x, int32_t y, int32_t colour,
                     int32_t scale);
// Glyph after glyph in Colour and Scale, advancing GlyphStep x Scale; text ends at its NUL.
void CanvasDrawText(Canvas* canvas, int32_t x, int32_t y, const char* text);

}  // namespace tc
