/*
 * Fills and empties the slots of one global sprite table and turns 8-bit palettes into screen
 * pixel values. A load runs the file's bytes through the parser, unpacks the frames, applies the
 * switched-on passes while they are raw, rescales them, prepares them for drawing and packs them
 * again. A failing step stops the ones after it, yet the colour table and the file buffer are
 * still given back. Switches, hooks and the remembered list are shared state, so a changed switch
 * holds for later loads.
 */
#include "graphics/sprite.h"

#include <algorithm>
#include <cstring>

#include "core/file_layer.h"
#include "core/memory.h"
#include "graphics/frame_passes.h"
#include "graphics/frame_storage.h"
#include "graphics/load_passes.h"
#include "graphics/palette/game_palette.h"
#include "graphics/prepared_frames.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite_file.h"
#include "graphics/video/video.h"

namespace tc {

SpriteState gSprites;

namespace {

// One channel of a 16-bit pixel: rounded to the channel's width, then put in place.
uint32_t RoundedChannel(int c, int bits, int shift, uint32_t mask) {
  // With 5 bits the loss is 3 and half a step is 4, so 100 becomes 104 >> 3 = 13. The cap matters
  // at the top: 255 + 4 = 259 would shift to 32, one bit too wide, and the mask would turn full
  // brightness into 0.
  int loss = 8 - bits;
  uint32_t v = static_cast<uint32_t>(c);
  if (loss > 0) v = static_cast<uint32_t>(std::min(255, c + (1 << loss) / 2)) >> loss;
  return (v << shift) & mask;
}

// Delta storage needs at least two frames of one size; anything else is kept packed per frame,
// so that a sprite whose frames the passes resized still loads.
int32_t RepackMode(const Sprite& sprite, int32_t mode) {
  if (mode != formats::kSpriteStorageDelta) return mode;
  if (sprite.frameCount < 2) return formats::kSpriteStoragePacked;
  for (int32_t i = 1; i < sprite.frameCount; ++i)
    if (sprite.frames[i].width != sprite.frames[0].width ||
        sprite.frames[i].height != sprite.frames[0].height)
      return formats::kSpriteStoragePacked;
  return mode;
}

}  // namespace

// Forgets the records without releasing what they point to, so it suits only a table that owns no
// buffers; ReleaseSprites is the one that frees.
void ClearSpriteTable() { std::memset(gSprites.table, 0, sizeof gSprites.table); }

int AllocFrames(Sprite* sprite, int32_t count) {
  if (sprite == nullptr || count < 1) return 0;
  size_t bytes = static_cast<size_t>(count) * sizeof(SpriteFrame);
  auto* frames = static_cast<SpriteFrame*>(MemAlloc(bytes));
  if (frames == nullptr) return 0;
  // FreeSprite walks frameCount records, so a load that stops half way must find null pointers in
  // the frames it never reached.
  std::memset(frames, 0, bytes);
  sprite->frames = frames;
  return 1;
}

void FillPaletteLut(PaletteLut* lut, const uint8_t* palette) {
  if (lut == nullptr || palette == nullptr) return;
  const DisplayInfo& d = gVideo.displayInfo;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* p = palette + i * 3;
    if (d.BytesPerPixel == 2) {
      lut->u16[i] = static_cast<uint16_t>(RoundedChannel(p[0], d.RedBits, d.RedShift, d.RedMask) +
                                          RoundedChannel(p[1], d.GreenBits, d.GreenShift,
                                                         d.GreenMask) +
                                          RoundedChannel(p[2], d.BlueBits, d.BlueShift, d.BlueMask));
    } else {
      lut->u32[i] = ((uint32_t{p[0]} << d.RedShift) & d.RedMask) +
                    ((uint32_t{p[1]} << d.GreenShift) & d.GreenMask) +
                    ((uint32_t{p[2]} << d.BlueShift) & d.BlueMask);
    }
  }
}

int BuildPaletteLut(PaletteLut** lut, const uint8_t* palette) {
  int bpp = gVideo.displayInfo.BytesPerPixel;
  if (bpp < 2 || bpp > 4) return 1;
  if (lut == nullptr || palette == nullptr) return 0;
  // A table already present is refilled in place, so *lut must be null or point to a real
  // PaletteLut.
  if (*lut == nullptr) {
    *lut = static_cast<PaletteLut*>(MemAlloc(sizeof(PaletteLut)));
    if (*lut == nullptr) return 0;
  }
  std::memset(*lut, 0, sizeof(PaletteLut));
  FillPaletteLut(*lut, palette);
  return 1;
}

void FreeSprite(Sprite* sprite) {
  if (sprite == nullptr) return;
  MemFree(sprite->decodeBuffer);
  MemFree(sprite->deltaBuffer);
  MemFree(sprite->spare);
  MemFree(sprite->effectScratch);
  MemFree(sprite->palette);
  if (sprite->frames != nullptr) {
    // Every frame's buffers, also those of frames stored in 0 bytes (they still own one).
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
      SpriteFrame& f = sprite->frames[i];
      MemFree(f.pixels);
      for (uint8_t* plane : f.planes) MemFree(plane);
    }
    MemFree(sprite->frames);
  }
  MemFree(sprite->paletteLut);
  MemFree(sprite->prepared);
  // The wipe comes before the hook, which therefore gets an address to compare, not contents to
  // read.
  std::memset(sprite, 0, sizeof *sprite);
  if (gSprites.releasedHook != nullptr) gSprites.releasedHook(sprite);
}

int LoadSprite(Sprite* sprite, const char* path) {
  if (sprite == nullptr) return 0;
  int32_t size = 0;
  auto* data = static_cast<uint8_t*>(LoadFileToMemory(path, &size));
  if (data == nullptr) return 0;

  int ok = ParseSprite(sprite, data, static_cast<size_t>(size));
  // Remembered before unpacking, so that the frames can be packed again at the end.
  int32_t mode = ok ? sprite->storageMode : formats::kSpriteStorageRaw;
  if (ok && mode != formats::kSpriteStorageRaw) ok = UnpackAllFrames(*sprite);
  if (ok && gSprites.keyToZeroOnLoad) ok = SetKeyColour(sprite, 0);
  if (ok && gSprites.measureRadiusOnLoad) MeasureFrameRadius(sprite);
  if (ok && gSprites.cropOnLoad) ok = CropFramesToContent(sprite);
  if (ok && gSprites.remapStaticOnLoad) ok = RemapStaticColours(sprite);
  if (ok && gPalette.remapToGamePalette) ok = RemapToCommonPalette(sprite);
  if (ok) ok = RescaleSprite(sprite);
  // From the raw frames, before they are packed again; without them the frames are drawn as
  // they are stored.
  if (ok) PrepareSpriteFrames(*sprite);
  if (ok && mode != formats::kSpriteStorageRaw)
    ok = SetSpriteStorage(*sprite, RepackMode(*sprite, mode));
  // The file's cube served this load only, whatever became of it.
  if (gSprites.colourCubeOnLoad) RestoreInverseColourTable();
  // The parser copied pixels and palette into the sprite's own buffers, so nothing points into the
  // file image any more.
  MemFree(data);
  return ok;
}

int LoadSpriteList(SpriteFileEntry* entries, int32_t count) {
  if (entries == nullptr || count < 1) return 0;
  // The list is kept by address and read later by IsSpriteSlotLoaded, so the array must outlive
  // this call.
  gSprites.listTable = entries;
  gSprites.listCount = count;
  int result = 1;
  for (int32_t i = 0; i < count; ++i) {
    SpriteFileEntry& row = entries[i];
    row.loaded = 0;
    // The path is used only up to its field's end, terminated or not.
    char path[sizeof row.path + 1] = {};
    std::memcpy(path, row.path, sizeof row.path);
    // The unsigned cast refuses negative slots with the same test: -1 becomes 4294967295. A
    // skipped row keeps loaded at 0 but does not lower the result.
    if (path[0] == '\0' || static_cast<uint32_t>(row.slot) >= kSpriteSlots) continue;
    if (LoadSprite(&gSprites.table[row.slot], path)) {
      row.loaded = 1;
      if (gSprites.listTickHook != nullptr) gSprites.listTickHook();
    } else {
      result = 0;
    }
  }
  return result;
}

int IsSpriteSlotLoaded(int32_t slot) {
  if (static_cast<uint32_t>(slot) >= kSpriteSlots) return 0;
  if (gSprites.listTable == nullptr || gSprites.listCount < 1) return 0;
  for (int32_t i = 0; i < gSprites.listCount; ++i)
    if (gSprites.listTable[i].slot == slot) return gSprites.listTable[i].loaded;
  return 0;
}

void ReleaseSprites() {
  // The hook stays null afterwards and has to be installed again before FreeSprite can detach
  // objects.
  gSprites.releasedHook = nullptr;
  for (Sprite& s : gSprites.table) FreeSprite(&s);
}

}  // namespace tc
