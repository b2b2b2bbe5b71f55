// The main text layer made at the display's size on a font whose only glyph is a 2 x 2 'C' with
// one pixel between letters: what a screen wrote there reads back as rows and starts of ink.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/text/fonts.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace tc::test {

struct GlyphText {
  // After InitGraphics on the display that the layer is to cover.
  void Create() {
    static const GlyphRow kGlyphs[] = {{'C', 2}, {0, 0}};
    font = {};
    font.lineHeight = 2;
    font.spaceWidth = 1;
    font.letterSpacing = 1;
    font.glyphList = kGlyphs;
    BuildCharTable(kGlyphs, font.charTable);
    font.stripWidth = font.stripHeight = 2;
    font.stripPixels = strip;
    layer = &gText.mainTextLayer;
    layer->font = &font;
    layer->width = gVideo.displayInfo.Width;
    layer->height = gVideo.displayInfo.Height;
    ASSERT_EQ(CreateTextLayer(layer), 1);
  }
  bool Ink(int32_t x, int32_t y) const { return layer->pixels[y * layer->width + x] != 0; }
  // Rows of the layer that hold ink.
  std::vector<int32_t> InkedRows() const {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < layer->height; ++y)
      for (int32_t x = 0; x < layer->width; ++x)
        if (Ink(x, y)) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  // Where each glyph of the row begins.
  std::vector<int32_t> GlyphStarts(int32_t y) const {
    std::vector<int32_t> starts;
    for (int32_t x = 0; x < layer->width; ++x)
      if (Ink(x, y) && (x == 0 || !Ink(x - 1, y))) starts.push_back(x);
    return starts;
  }

  Font font = {};
  uint8_t strip[4] = {7, 7, 7, 7};
  TextLayer* layer = nullptr;
};

}  // namespace tc::test
