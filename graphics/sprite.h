// Sprites: 8-bit palettised pictures of one or more frames, read from SPRITE files into the
// 512 slots of the sprite table, adapted to the display by the load passes, and drawn through
// a per-sprite palette lookup table on direct-colour displays. A Sprite owns every buffer its
// members point to (all from MemAlloc); FreeSprite releases them and empties the record.
#pragma once

#include <cstdint>

#include "graphics/sprite_format.h"

namespace tc {

constexpr int kSpriteSlots = 512;
constexpr uint8_t kDeltaKey = formats::kSpriteDeltaKey;

struct SpriteFrame {
  int32_t width, height;
  int32_t hotX, hotY;      // the frame pixel that lands on the object's position
  int32_t unpackedSize;    // width x height
  int32_t storedSize;      // bytes held in pixels
  uint8_t* pixels;         // raw rows top to bottom, or the packed form of the storage mode
  uint8_t* planes[4];      // extra planes of layered sprites; null for files read by LoadSprite
  uint8_t key;             // transparent index (0 after loading)
  uint8_t deltaKey;        // unchanged-pixel marker of a delta frame
  uint8_t rawFlag;         // 1: stays unpacked whatever the storage mode
};

// Palette index -> screen pixel value. Only the array of the display it was built for is
// filled: u16 for 2 bytes per pixel, u32 for 3 or 4.
struct PreparedFrames;  // graphics/prepared_frames.h

struct PaletteLut {
  uint16_t u16[256];
  uint32_t u32[256];
};

struct Sprite {
  char magic[8];
  uint32_t version;
  int32_t frameCount;
  uint16_t bitsPerPixel;
  uint16_t paletteFlag;
  int32_t paletteCount;
  int32_t storageMode;      // formats::kSpriteStorageRaw / Packed / Delta
  int32_t lastDecoded;      // frame held in decodeBuffer, -1 for none
  uint8_t* decodeBuffer;    // running frame of the decoder
  uint8_t* deltaBuffer;     // one unpacked delta frame
  SpriteFrame* frames;      // frameCount records; a slot is loaded when this is set
  void* spare;              // lens displacement table of layered sprites
  int32_t inverseTableSize; // the file's colour cube: size, its sign the kind
  PaletteLut* paletteLut;   // null on 8-bit displays
  uint8_t* effectScratch;   // frame-sized scratch of layered sprites
  uint8_t* palette;         // 768 bytes: the palette in use, 8-bit components
  PreparedFrames* prepared; // the frames made ready for drawing, null when not made
};

// One row of a sprite list.
struct SpriteFileEntry {
  char path[64];   // resource path, NUL-terminated; empty rows are skipped
  int32_t slot;    // 0..511
  int32_t loaded;  // set by LoadSpriteList
};

// Everything the sprite module changes while it runs.
struct SpriteState {
  Sprite table[kSpriteSlots];
  uint8_t palette[768] = {};       // the last palette read from a file (8-bit components)
  uint8_t* paletteSink = nullptr;  // when set, receives a copy of every palette read
  // Load-time switches.
  int keyToZeroOnLoad = 1;    // 1: every frame's key becomes index 0
  int remapStaticOnLoad = 1;  // 1: indices below 10 and from 246 up are remapped
  int colourCubeOnLoad = 0;   // 1 on direct-colour displays: the file's cube is used while it
                              // loads (set by CreateDib)
  // Switches the game leaves off: 1 cuts every frame to its opaque content; 1 measures each
  // frame's lens radius (set while the main file of a layered sprite loads).
  int cropOnLoad = 0;
  int measureRadiusOnLoad = 0;
  // The table last given to LoadSpriteList.
  SpriteFileEntry* listTable = nullptr;
  int32_t listCount = 0;
  // Called by FreeSprite with the record it empties, so that objects showing it drop it; the
  // object table installs it. Called after each row LoadSpriteList loads (the loading screen).
  void (*releasedHook)(const Sprite* sprite) = nullptr;
  void (*listTickHook)() = nullptr;
};
extern SpriteState gSprites;

void ClearSpriteTable();  // zero-fills the 512 slots
// count zero-filled frame records into sprite->frames; 0 when count < 1 or memory is short.
int AllocFrames(Sprite* sprite, int32_t count);
// A new lut for the display's pixel format in *lut from a 768-byte palette; 1 and nothing built
// on 8-bit displays; 0 when memory is short.
int BuildPaletteLut(PaletteLut** lut, const uint8_t* palette);
void FillPaletteLut(PaletteLut* lut, const uint8_t* palette);  // refill for the display
// Reads a SPRITE file through the file layer and adapts it to the display; 1 or 0. A file that
// cannot be read leaves the sprite untouched; any later failure leaves it empty or as the
// failing pass left it. The game's colour cube is back afterwards in either case.
int LoadSprite(Sprite* sprite, const char* path);
// Loads every row into its slot; failed rows do not stop the walk. 1 when all loaded.
int LoadSpriteList(SpriteFileEntry* entries, int32_t count);
int IsSpriteSlotLoaded(int32_t slot);  // the loaded flag of the remembered list's row
void FreeSprite(Sprite* sprite);       // releases everything and detaches its objects

// Every slot freed (objects are not told: the released-sprite hook is dropped first).
void ReleaseSprites();

}  // namespace tc
