// The text tests' fixture: an engine started on a display of the test's choice inside a fresh
// temporary folder, a game palette of distinct colours, and a tiny in-memory font; fonts,
// layers and the sprite, object and video state go back to their start values afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/text/text_layers.h"
#include "tests/graphics/object_fixture.h"
#include "tests/support/current_temp_folder.h"

namespace tc::test {

class TextTest : public EngineTest {
 protected:
  void SetUp() override {
    ResetProgram();
    EngineTest::SetUp();
    folder_.Enter("tc-text");
    UseMode(1024, 4);
  }
  void TearDown() override {
    ResetProgram();
    EngineTest::TearDown();
    folder_.Leave();
  }

  // The engine on width x (3/4 width) in the colour mode, loading as the game sets it up there:
  // 8-bit displays remap to the game palette, direct-colour ones use a file's cube while loading.
  void UseMode(int width, int colourMode) {
    ResetProgram();
    ResetAll();
    StartEngine(width, width * 3 / 4, colourMode);
    ASSERT_EQ(AllocInverseColourTables(), 1);
    for (int i = 0; i < kPaletteBytes; ++i) gPalette.gamePalette[i] = DistinctColour(i);
    gPalette.gamePalettePtr = gPalette.gamePalette;
    BuildInverseColourTableFast(gPalette.gamePalette, gPalette.savedInverseColourTable);
    RestoreInverseColourTable();
    gPalette.remapToGamePalette = colourMode == 0 ? 1 : 0;
    gSprites.colourCubeOnLoad = colourMode == 0 ? 0 : 1;
  }

  // Component c of entry c / 3: no two entries share a colour.
  static uint8_t DistinctColour(int c) {
    const int i = c / 3;
    switch (c % 3) {
      case 0: return static_cast<uint8_t>(i);
      case 1: return static_cast<uint8_t>(255 - i);
      default: return static_cast<uint8_t>(i * 7);
    }
  }
  static std::vector<uint8_t> GamePalette() {
    return std::vector<uint8_t>(gPalette.gamePalette, gPalette.gamePalette + kPaletteBytes);
  }

  // A font of two-row glyphs drawn from pictures, where a letter stands for an index
  // ('a' 11, 'b' 12, ...) and '.' for 0. The strip holds A (with a hole), B and the code 0xE9;
  // D is listed after them but lies past the strip's right edge.
  void MakeTinyFont() {
    static const GlyphRow kList[] = {{'A', 3}, {'B', 2}, {0xE9, 1}, {'D', 2}, {0, 0}};
    static const char* const kStrip[] = {"aaabbe", "a.abbe"};
    tinyStrip_.clear();
    for (const char* row : kStrip)
      for (const char* p = row; *p != '\0'; ++p) tinyStrip_.push_back(FromPicture(*p));
    tiny_ = {};
    tiny_.lineHeight = 2;
    tiny_.spaceWidth = 1;
    tiny_.letterSpacing = 1;
    tiny_.glyphList = kList;
    BuildCharTable(kList, tiny_.charTable);
    tiny_.stripWidth = 6;
    tiny_.stripHeight = 2;
    tiny_.stripPixels = tinyStrip_.data();
    std::memcpy(tiny_.palette, gPalette.gamePalette, sizeof tiny_.palette);
  }

  static uint8_t FromPicture(char c) { return c == '.' ? 0 : static_cast<uint8_t>(c - 'a' + 11); }
  static char ToPicture(uint8_t v) { return v == 0 ? '.' : static_cast<char>('a' + v - 11); }

  // The layer's pixels as rows of picture characters.
  static std::vector<std::string> Picture(const TextLayer& layer) {
    std::vector<std::string> rows;
    for (int y = 0; y < layer.height; ++y) {
      std::string row;
      for (int x = 0; x < layer.width; ++x) row += ToPicture(layer.pixels[y * layer.width + x]);
      rows.push_back(row);
    }
    return rows;
  }

  CurrentTempFolder folder_;
  Font tiny_ = {};
  std::vector<uint8_t> tinyStrip_;
};

}  // namespace tc::test
