// Colour-map files: an 828-byte header that begins with "MAPS" and a NUL, then a 65,536-byte
// table (256 x 256 palette indices).
#pragma once

#include <cstdint>

namespace tc {

constexpr int kColourMapHeaderBytes = 828;
constexpr int kColourMapTableBytes = 65536;

// Reads the table of the file at path (through the file layer) into table; 1, or 0 with the
// table untouched when the file is missing, its header is not a colour map's, or it ends before
// the whole table.
int LoadColourMaps(const char* path, uint8_t* table);

}  // namespace tc
