// For fuzz targets whose code under test loads pictures: a display of one mode, and a game
// palette of scattered colours with room for its inverse cube (each target builds the cube it
// needs).
#pragma once

#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/video/video.h"

namespace tc::fuzz {

inline void UseDisplay(int32_t width, int32_t height, int32_t colourMode) {
  gVideo.displayInfo = {};
  gVideo.displayInfo.Width = width;
  gVideo.displayInfo.Height = height;
  gVideo.displayInfo.ColourMode = colourMode;
  InitDisplayInfo(&gVideo.displayInfo);
}

inline void UseScatteredGamePalette(uint32_t seed) {
  for (uint8_t& v : gPalette.gamePalette) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(seed >> 24);
  }
  gPalette.gamePalettePtr = gPalette.gamePalette;
  Check(AllocInverseColourTables() == 1);
}

}  // namespace tc::fuzz
