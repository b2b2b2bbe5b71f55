// The game palette: every 8-bit colour of the game is an index into it. Entries 0..9 and
// 246..255 belong to the system; the game's colours are 10..245.
#pragma once

#include <cstdint>

namespace tc {

constexpr int kPaletteBytes = 768;      // 256 entries of R, G, B
constexpr int kFirstGameColour = 10;
constexpr int kLastGameColour = 245;
constexpr int kGameColourCount = kLastGameColour - kFirstGameColour + 1;  // 236
constexpr int kCachedCubes = 4;  // distinct palettes whose cubes are kept

// A cube built from a palette, kept with the palette's bytes: the same bytes give the same cube.
struct CachedCube {
  uint8_t palette[kPaletteBytes];
  uint8_t* cube;  // 32,768 bytes from MemAlloc; null while the entry is free
};

// Everything the palette module changes while it runs (the inverse cubes are its too).
struct PaletteState {
  uint8_t gamePalette[kPaletteBytes] = {};
  uint8_t* gamePalettePtr = nullptr;      // gamePalette once it is loaded
  int remapToGamePalette = 0;             // sprites are remapped to the game palette (8-bit mode)
  uint8_t* inverseColourTable = nullptr;  // the cube in use (inverse_colour_table.h)
  uint8_t* savedInverseColourTable = nullptr;  // the cube of the game palette
  // The cubes of the last few palettes built (BuildInverseColourTableCached) and the entry the
  // next new palette takes.
  CachedCube cachedCubes[kCachedCubes] = {};
  int32_t nextCachedCube = 0;
};
extern PaletteState gPalette;

// Frees both inverse cubes and the cached ones.
void ReleasePalette();

// Reads the first `count` bytes of a file (through the file layer) into dst. A file that cannot
// be read leaves dst untouched; a shorter one fills what it has. 1 only when all count bytes
// were there.
int LoadFileBytes(const char* path, uint8_t* dst, int32_t count);

// A palette file: 768 bytes, no header. 1 when all of them were read.
int LoadPaletteFile(const char* path, uint8_t* palette);

}  // namespace tc
