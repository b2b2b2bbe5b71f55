/*
 * Loads a colour-map table from a file, checking the header first and handing the table over only
 * once it has been read whole.
 */
#include "graphics/colour_maps.h"

#include <cstring>

#include "core/file_layer.h"
#include "core/memory.h"

namespace tc {

namespace {

constexpr char kColourMapMagic[] = "MAPS";

// The header and the table, read whole before anything reaches the caller's table.
bool ReadColourMaps(MFileHandle* file, uint8_t* table) {
  uint8_t header[kColourMapHeaderBytes];
  if (MFileRead(header, 1, sizeof header, file) != sizeof header) return false;
  // The array's size includes its terminating NUL, so five bytes have to match.
  if (std::memcmp(header, kColourMapMagic, sizeof kColourMapMagic) != 0) return false;
  // A temporary buffer takes the read, so a short file leaves the caller's table unchanged.
  auto* bytes = static_cast<uint8_t*>(MemAlloc(kColourMapTableBytes));
  if (bytes == nullptr) return false;
  const bool whole = MFileRead(bytes, 1, kColourMapTableBytes, file) == kColourMapTableBytes;
  if (whole) std::memcpy(table, bytes, kColourMapTableBytes);
  MemFree(bytes);
  return whole;
}

}  // namespace

int LoadColourMaps(const char* path, uint8_t* table) {
  if (path == nullptr || table == nullptr) return 0;
  MFileHandle file;
  if (!MFileOpen(path, "rb", &file)) return 0;
  const bool ok = ReadColourMaps(&file, table);
  MFileClose(&file);
  return ok ? 1 : 0;
}

}  // namespace tc
