// The inverse colour table: a 32 x 32 x 32 cube giving, for each 15-bit colour, the nearest game
// colour (an index in 10..245). The cell of an 8-bit colour is
// (r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3). A saved copy built from the game palette lets the
// sprite loader put a file's own cube in place for one load and restore it afterwards.
#pragma once

#include <cstdint>

#include "graphics/palette/game_palette.h"

namespace tc {

constexpr int kInverseTableBytes = 32 * 32 * 32;

// The cubes live in gPalette (inverseColourTable in use, savedInverseColourTable of the game
// palette); ReleasePalette frees them.

// Allocates whichever of the two cubes is missing (zero-filled); 0 when an allocation fails.
int AllocInverseColourTables();
// The cube used everywhere: palette reduced to 6 bits against each 5-bit level doubled.
void BuildInverseColourTableFast(const uint8_t* palette, uint8_t* table);
// The same cube one entry at a time: the path where no vector unit is known, and the tests'
// second opinion.
void BuildInverseColourTableFastPortable(const uint8_t* palette, uint8_t* table);
// The same cube through the cache in gPalette: a palette whose bytes were built before costs a
// copy; a new one is built into the entry filled longest ago (or straight into table when the
// cache has no memory).
void BuildInverseColourTableCached(const uint8_t* palette, uint8_t* table);
int RestoreInverseColourTable();  // saved cube over the live one; 0 when either is missing
uint8_t LookupInverseColourTable(int r, int g, int b);  // 0 when there is no cube
// Smallest |dr| + |dg| + |db| over entries 10..245 on 8-bit values; the first minimum wins.
int FindNearestPaletteIndex(int r, int g, int b, const uint8_t* palette);
// Cube from FindNearestPaletteIndex at each cell's low corner (into the live cube, or `table`).
int BuildInverseColourTable(const uint8_t* palette);
void BuildInverseColourTableInto(const uint8_t* palette, uint8_t* table);
// A ready cube file of 32,768 bytes, no header; 1 only when all of it was read.
int LoadInverseColourTable(const char* path);

}  // namespace tc
