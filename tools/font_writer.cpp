/*
 * Builds a one-frame raw sprite that holds a font's glyphs side by side, and can write it to disk.
 * BuildFontStrip gets each glyph's column and width from BuildCharTable, has the caller's
 * rasteriser draw the glyph into a scratch cell, checks every ink index and copies the cell into
 * the frame. WriteFontStrip runs that step first and passes the result to WriteSpriteFile only if
 * it succeeded.
 */
#include "tools/font_writer.h"

#include <cstdio>

#include "graphics/palette/game_palette.h"
#include "graphics/sprite_format.h"

namespace tc {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// Indices outside the game's colours would be remapped through the game's cube on loading.
bool InkIsGameColour(uint8_t v) {
  return v == 0 || (v >= kFirstGameColour && v <= kLastGameColour);
}

}  // namespace

bool BuildFontStrip(const Font& font, const std::vector<uint8_t>& palette,
                    const GlyphRasteriser& rasterise, SpriteFileContents* out,
                    std::string* error) {
  if (out == nullptr || !rasterise) return Fail(error, "no output or no rasteriser");
  if (palette.size() != static_cast<size_t>(formats::kSpritePaletteSize))
    return Fail(error, "the palette must hold 768 bytes");
  // The same table sets the strip's width and each glyph's column, so a copied cell stays inside
  // the frame only while x plus width never passes the returned width.
  CharEntry table[256];
  const int32_t width = BuildCharTable(font.glyphList, table);
  const int32_t height = font.lineHeight;
  if (width < 1 || height < 1) return Fail(error, "the font has no glyphs or no line height");

  SpriteFileFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  std::vector<uint8_t> cell;
  for (int code = 0; code < 256; ++code) {
    const CharEntry& glyph = table[code];
    if (glyph.width == kNoGlyph || glyph.width == 0) continue;
    // Cleared for each glyph, because the cell is reused and old ink would otherwise show through
    // wherever the rasteriser leaves a pixel alone.
    cell.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(height), 0);
    rasterise(static_cast<uint8_t>(code), glyph.width, height, cell.data());
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t k = 0; k < glyph.width; ++k) {
        const uint8_t v = cell[static_cast<size_t>(r) * glyph.width + k];
        if (!InkIsGameColour(v)) {
          char why[96];
          std::snprintf(why, sizeof why, "glyph %d has ink index %d outside %d..%d", code, v,
                        kFirstGameColour, kLastGameColour);
          return Fail(error, why);
        }
        // In a strip 100 wide, a glyph at x 20 puts its row 2, column 3 pixel at 2 * 100 + 20 + 3
        // = 223.
        frame.pixels[static_cast<size_t>(r) * width + glyph.x + k] = v;
      }
    }
  }

  // Assembled apart from *out, so a failed build leaves the caller's contents as they were.
  SpriteFileContents contents;
  contents.frames.push_back(std::move(frame));
  contents.palettes.push_back(palette);
  contents.sixBitPalettes = false;
  contents.storageMode = formats::kSpriteStorageRaw;
  contents.cube = SpriteCube::kNone;
  *out = std::move(contents);
  return true;
}

bool WriteFontStrip(const char* path, const Font& font, const std::vector<uint8_t>& palette,
                    const GlyphRasteriser& rasterise, std::string* error) {
  SpriteFileContents contents;
  if (!BuildFontStrip(font, palette, rasterise, &contents, error)) return false;
  return WriteSpriteFile(path, contents, error);
}

}  // namespace tc
