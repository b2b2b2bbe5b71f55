// The font strip writer of the data tools: a SPRITE file of one raw frame whose glyphs stand
// where the engine's own glyph list puts them, so LoadFont finds every glyph at its column.
// The glyph images come from the caller (a rasteriser of the data-set builder, boxes in tests).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/text/fonts.h"
#include "tools/sprite_writer.h"

namespace tc {

// Draws the glyph of `code` into cell: width x height palette indices, rows width bytes apart,
// zero-filled on entry (0 is transparent). Ink must use the game's colours 10..245 only.
using GlyphRasteriser =
    std::function<void(uint8_t code, int32_t width, int32_t height, uint8_t* cell)>;

// The strip's contents for the font's glyph list and line height: one frame of the summed
// widths x lineHeight, key 0, stored raw, the 768-byte palette (8-bit components), no colour
// cube. false with the reason in *error for an empty list, a palette of another size, or ink
// outside 10..245.
bool BuildFontStrip(const Font& font, const std::vector<uint8_t>& palette,
                    const GlyphRasteriser& rasterise, SpriteFileContents* out,
                    std::string* error);

// Builds the strip and writes it with WriteSpriteFile (checked with the game's reader, replaced
// atomically); true, or false with the reason in *error.
bool WriteFontStrip(const char* path, const Font& font, const std::vector<uint8_t>& palette,
                    const GlyphRasteriser& rasterise, std::string* error);

}  // namespace tc
