/*
 * Owns the palette state and reads fixed-size files into buffers the caller provides; the inverse
 * table code allocates the cubes that ReleasePalette frees.
 */
#include "graphics/palette/game_palette.h"

#include <algorithm>
#include <cstring>

#include "core/file_layer.h"
#include "core/memory.h"

namespace tc {

PaletteState gPalette;

void ReleasePalette() {
  MemFree(gPalette.inverseColourTable);
  MemFree(gPalette.savedInverseColourTable);
  // Null pointers make the next EnsureTable or cached build allocate again instead of using freed
  // memory.
  gPalette.inverseColourTable = nullptr;
  gPalette.savedInverseColourTable = nullptr;
  for (CachedCube& c : gPalette.cachedCubes) {
    MemFree(c.cube);
    c.cube = nullptr;
  }
  gPalette.nextCachedCube = 0;
}

int LoadFileBytes(const char* path, uint8_t* dst, int32_t count) {
  if (dst == nullptr || count < 0) return 0;
  int32_t size = 0;
  void* data = LoadFileToMemory(path, &size);
  if (data == nullptr) return 0;
  int32_t copied = std::min(size, count);
  if (copied > 0) std::memcpy(dst, data, static_cast<size_t>(copied));
  MemFree(data);
  // A longer file also succeeds, since copied is capped at count.
  return copied == count ? 1 : 0;
}

int LoadPaletteFile(const char* path, uint8_t* palette) {
  return LoadFileBytes(path, palette, kPaletteBytes);
}

}  // namespace tc
