// SPRITE files written by the data tools' writer for the tests of what loads them, on a display
// and with the load switches as start-up sets them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"
#include "tests/support/current_temp_folder.h"
#include "tools/sprite_writer.h"

namespace tc::test {

inline std::vector<uint8_t> ScatteredColours(uint32_t seed) {
  std::vector<uint8_t> p(768);
  for (uint8_t& v : p) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

// The game palette of scattered colours and its cube, in use, as start-up leaves them.
inline void UseScatteredGamePalette() {
  ASSERT_EQ(AllocInverseColourTables(), 1);
  std::vector<uint8_t> game = ScatteredColours(7);
  std::memcpy(gPalette.gamePalette, game.data(), 768);
  gPalette.gamePalettePtr = gPalette.gamePalette;
  BuildInverseColourTableFast(gPalette.gamePalette, gPalette.savedInverseColourTable);
  RestoreInverseColourTable();
}

// A display of the given width (4:3) and colour mode, with the load switches as start-up sets
// them for it.
inline void UseSpriteDisplay(int width, int colourMode) {
  gVideo.displayInfo = {};
  gVideo.displayInfo.Width = width;
  gVideo.displayInfo.Height = width * 3 / 4;
  gVideo.displayInfo.ColourMode = colourMode;
  InitDisplayInfo(&gVideo.displayInfo);
  gPalette.remapToGamePalette = colourMode == 0 ? 1 : 0;
  gSprites.colourCubeOnLoad = colourMode == 0 ? 0 : 1;
}

// A frame of w x h whose pixel i is pixel(i).
template <class Pixel>
SpriteFileFrame Frame(int32_t w, int32_t h, int32_t hotX, int32_t hotY, Pixel pixel) {
  SpriteFileFrame f;
  f.width = w, f.height = h, f.hotX = hotX, f.hotY = hotY;
  f.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<uint8_t>(pixel(i));
  return f;
}

class SpriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    folder_.Enter("tc_sprite_files");
    ASSERT_NO_FATAL_FAILURE(UseScatteredGamePalette());
    UseDisplay(1024, 4);
  }
  void TearDown() override {
    FreeSprite(&sprite_);
    ResetProgram();
    folder_.Leave();
  }

  static void UseDisplay(int width, int colourMode) { UseSpriteDisplay(width, colourMode); }

  // Writes the frames (key 0, pixels kept in 10..245 so the load passes leave them) with the
  // palette; the path.
  static std::string Write(const char* path, std::vector<SpriteFileFrame> frames,
                           std::vector<uint8_t> palette = ScatteredColours(3),
                           int32_t storageMode = 0) {
    SpriteFileContents c;
    c.frames = std::move(frames);
    c.palettes = {std::move(palette)};
    c.storageMode = storageMode;
    std::string error;
    EXPECT_TRUE(WriteSpriteFile(path, c, &error)) << error;
    return path;
  }

  CurrentTempFolder folder_;
  Sprite sprite_ = {};
};

}  // namespace tc::test
