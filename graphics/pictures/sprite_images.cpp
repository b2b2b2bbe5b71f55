/*
 * Builds a sprite in a local record and hands it over only when every pass has succeeded; on
 * failure that record is freed. The BMP files become frames first, then the palette and its lookup
 * table are made, and the remap and rescale passes work on the result. Colours arrive through the
 * shared gBmp.bmp8Palette and are also published in gSprites.palette.
 */
#include "graphics/pictures/sprite_images.h"

#include <cstring>

#include "core/memory.h"
#include "graphics/load_passes.h"
#include "graphics/palette/game_palette.h"
#include "graphics/pictures/bmp.h"
#include "graphics/sprite_format.h"
#include "graphics/video/video.h"

namespace tc {

namespace {

// Counting stops at the first gap, so paths after a null or empty entry are ignored.
int32_t CountPaths(int32_t count, const char* const* paths) {
  int32_t n = 0;
  while (n < count && paths[n] != nullptr && paths[n][0] != '\0') ++n;
  return n;
}

// The frames read into work, its palette from the first file; false on the first file refused.
bool ReadFrames(Sprite* work, const char* const* paths, uint8_t* palette) {
  for (int32_t i = 0; i < work->frameCount; ++i) {
    int32_t w = 0, h = 0;
    uint8_t* pixels = LoadBmp8(paths[i], &w, &h);
    // Frames already read stay in work, for the caller's FreeSprite to release.
    if (pixels == nullptr) return false;
    SpriteFrame& fr = work->frames[i];
    fr.pixels = pixels;
    fr.width = w;
    fr.height = h;
    fr.unpackedSize = fr.storedSize = w * h;  // the reader keeps w x h within int32
    fr.deltaKey = kDeltaKey;
    // Taken right after the first load, before another LoadBmp8 can replace the shared palette.
    if (i == 0) std::memcpy(palette, gBmp.bmp8Palette, sizeof gBmp.bmp8Palette);
  }
  return true;
}

bool Build(Sprite* work, int32_t frames, const char* const* paths) {
  std::memcpy(work->magic, formats::kSpriteMagic, sizeof formats::kSpriteMagic);
  work->version = formats::kSpriteVersion;
  work->bitsPerPixel = formats::kSpriteBitsPerPixel;
  work->paletteFlag = formats::kSpritePalette8Bit;
  work->storageMode = formats::kSpriteStorageRaw;
  work->lastDecoded = -1;
  if (!AllocFrames(work, frames)) return false;
  // Must precede ReadFrames, which loops up to frameCount.
  work->frameCount = frames;
  uint8_t palette[768] = {};
  if (!ReadFrames(work, paths, palette)) return false;
  work->palette = static_cast<uint8_t*>(MemAlloc(sizeof palette));
  if (work->palette == nullptr || !BuildPaletteLut(&work->paletteLut, palette)) return false;
  std::memcpy(work->palette, palette, sizeof palette);
  // A later pass that fails leaves these new colours in gSprites.palette.
  std::memcpy(gSprites.palette, palette, sizeof palette);
  if (gPalette.remapToGamePalette && !RemapToCommonPalette(work)) return false;
  if (!RescaleSprite(work)) return false;
  return gVideo.displayInfo.BytesPerPixel != 1 || RemapStaticColours(work);
}

}  // namespace

int BuildSpriteFromImages(Sprite* sprite, int32_t count, const char* const* paths) {
  if (sprite == nullptr || count < 1 || paths == nullptr) return 0;
  FreeSprite(sprite);
  const int32_t frames = CountPaths(count, paths);
  if (frames < 1) return 0;
  // Zeroed so that a failure partway leaves no indeterminate pointers for FreeSprite.
  Sprite work = {};
  if (!Build(&work, frames, paths)) {
    FreeSprite(&work);
    return 0;
  }
  *sprite = work;
  return 1;
}

}  // namespace tc
