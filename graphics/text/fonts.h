// The four proportional bitmap fonts. A font is a glyph strip (frame 0 of a SPRITE file: every
// glyph LineHeight rows tall, side by side in list order, index 0 transparent) and a built-in
// glyph list naming each glyph's character and width; the strip is used as loaded, never
// rescaled, so glyphs are screen pixels in every mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

constexpr int kTextLineGap = 4;      // extra rows between two lines of text
constexpr uint8_t kNoGlyph = 255;    // CharTable width of a character without a glyph
constexpr int kMaxGlyphRows = 256;   // a glyph list is read no further than this

// A row of a glyph list; a code of 0 or 255 ends the list.
struct GlyphRow {
  uint8_t code, width;
};

struct CharEntry {
  uint8_t ch;     // the character itself, 0 without a glyph
  uint8_t width;  // kNoGlyph: no glyph
  uint32_t x;     // the glyph's first column in the strip
};

struct Font {
  char fileName[64];  // the SPRITE file whose frame 0 is the strip
  int32_t lineHeight, spaceWidth;
  int32_t letterSpacing;  // after each glyph when the caller asks for spacing; may be negative
  const GlyphRow* glyphList;
  CharEntry charTable[256];  // by unsigned character code
  Sprite sprite;
  int32_t stripWidth, stripHeight;
  uint8_t* stripPixels;  // frame 0's own buffer, rows stripWidth bytes apart
  uint8_t palette[768];  // the strip file's palette, 8-bit components
};

extern const GlyphRow kFont1Glyphs[];    // 68 glyphs, 1,096 columns (both Font1 strips)
extern const GlyphRow kMsgFontGlyphs[];  // 91 glyphs, 1,342 columns
extern const GlyphRow kFont5x5Glyphs[];  // 40 glyphs, 224 columns

// A font as it starts: its strip file, metrics and glyph list; nothing loaded.
constexpr Font FontStart(const char* fileName, int32_t lineHeight, int32_t spaceWidth,
                         int32_t letterSpacing, const GlyphRow* glyphList) {
  Font f{};
  for (size_t i = 0; i + 1 < sizeof f.fileName && fileName[i] != '\0'; ++i)
    f.fileName[i] = fileName[i];
  f.lineHeight = lineHeight;
  f.spaceWidth = spaceWidth;
  f.letterSpacing = letterSpacing;
  f.glyphList = glyphList;
  return f;
}

// Resets all 256 entries of table, then enters each row of list (strip columns counted from 0);
// gives the strip width the list needs (the sum of its widths). 0 for a null list.
int32_t BuildCharTable(const GlyphRow* list, CharEntry table[256]);
// The char table, then the strip through LoadSprite with the display's Scaled flag and the
// colour-cube switch off (both restored on every path); 1, or 0 without a glyph list, when the
// file fails, or when frame 0 is missing, not stored raw, or lower than lineHeight.
int LoadFont(Font* font);

}  // namespace tc
