#include "graphics/sprite_file.h"

#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/rdc.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"

namespace tc {
namespace {

namespace f = formats;

// An RDC block yields at most one longest run (4,114 bytes) per 3-byte command, so a packed
// frame claiming more than this per stored byte cannot decode to its size: refusing it here
// keeps a forged header from asking for gigabytes.
constexpr int64_t kRdcMaxExpansion = 1372;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// The bytes not yet parsed.
struct Reader {
  const uint8_t* at;
  uint64_t left;
  void Skip(uint64_t n) {
    at += n;
    left -= n;
  }
};

bool EnsureLiveCube() {
  if (gPalette.inverseColourTable != nullptr) return true;
  gPalette.inverseColourTable = static_cast<uint8_t*>(MemAlloc(kInverseTableBytes));
  if (gPalette.inverseColourTable == nullptr) return false;
  std::memset(gPalette.inverseColourTable, 0, kInverseTableBytes);
  return true;
}

bool ReadHeader(Reader& in, Sprite& s) {
  const uint8_t* h = in.at;
  std::memcpy(s.magic, h + f::kSpriteHeaderMagic, sizeof s.magic);
  s.version = U32(h + f::kSpriteHeaderVersion);
  s.frameCount = I32(h + f::kSpriteHeaderFrameCount);
  s.bitsPerPixel = U16(h + f::kSpriteHeaderBitsPerPixel);
  s.paletteFlag = U16(h + f::kSpriteHeaderPaletteFlag);
  s.paletteCount = I32(h + f::kSpriteHeaderPaletteCount);
  s.storageMode = I32(h + f::kSpriteHeaderStorageMode);
  s.inverseTableSize = I32(h + f::kSpriteHeaderInverseTableSize);
  in.Skip(f::kSpriteHeaderSize);
  // The magic is a C string: whatever follows its NUL is not looked at.
  if (std::memcmp(s.magic, f::kSpriteMagic, sizeof f::kSpriteMagic) != 0) return false;
  if (s.bitsPerPixel != f::kSpriteBitsPerPixel) return false;
  if (s.version != f::kSpriteVersion) return false;
  return s.storageMode >= f::kSpriteStorageRaw && s.storageMode <= f::kSpriteStorageDelta;
}

// A frame record is believed only when its sizes agree with each other.
bool FrameIsSound(const SpriteFrame& fr, int32_t storageMode) {
  if (fr.width < 0 || fr.height < 0 || fr.storedSize < 0) return false;
  // A frame without pixels is 0 x 0: a huge width over no rows would still resample to a
  // buffer of that width on a scaled display.
  if ((fr.width == 0) != (fr.height == 0)) return false;
  if (int64_t{fr.width} * fr.height != fr.unpackedSize) return false;
  if (storageMode == f::kSpriteStorageRaw || fr.rawFlag != 0)
    return fr.storedSize == fr.unpackedSize;
  return fr.unpackedSize <= int64_t{fr.storedSize} * kRdcMaxExpansion;
}

bool ReadFrames(Reader& in, Sprite& s) {
  uint64_t tableBytes = uint64_t{static_cast<uint32_t>(s.frameCount)} * f::kSpriteFrameRecordSize;
  if (in.left <= tableBytes) return false;
  if (!AllocFrames(&s, s.frameCount)) return false;
  for (int32_t i = 0; i < s.frameCount; ++i) {
    const uint8_t* r = in.at;
    SpriteFrame& fr = s.frames[i];
    fr.width = I32(r + f::kSpriteFrameWidth);
    fr.height = I32(r + f::kSpriteFrameHeight);
    fr.hotX = I32(r + f::kSpriteFrameHotX);
    fr.hotY = I32(r + f::kSpriteFrameHotY);
    fr.unpackedSize = I32(r + f::kSpriteFrameUnpackedSize);
    fr.storedSize = I32(r + f::kSpriteFrameStoredSize);
    fr.key = r[f::kSpriteFrameKey];
    fr.deltaKey = r[f::kSpriteFrameDeltaKey];
    fr.rawFlag = r[f::kSpriteFrameRawFlag];
    in.Skip(f::kSpriteFrameRecordSize);
    if (!FrameIsSound(fr, s.storageMode)) return false;
  }
  return true;
}

// Every palette of the file; the last one read is the palette in use.
bool ReadPalettes(Reader& in, const Sprite& s, uint8_t* inUse) {
  for (int32_t p = 0; p < s.paletteCount; ++p) {
    if (in.left < f::kSpritePaletteSize) return false;
    for (int i = 0; i < f::kSpritePaletteSize; ++i) {
      uint8_t c = in.at[i];
      inUse[i] = s.paletteFlag == f::kSpritePalette6Bit ? static_cast<uint8_t>(c * 4) : c;
    }
    in.Skip(f::kSpritePaletteSize);
    std::memcpy(gSprites.palette, inUse, f::kSpritePaletteSize);
    if (gSprites.paletteSink != nullptr)
      std::memcpy(gSprites.paletteSink, inUse, f::kSpritePaletteSize);
  }
  return true;
}

// The file's colour cube becomes the live inverse table while the switch is on; without the
// switch it is stepped over unread, but it must still lie inside the file.
bool ReadCube(Reader& in, const Sprite& s, const uint8_t* inUse) {
  uint64_t bytes = static_cast<uint64_t>(std::llabs(int64_t{s.inverseTableSize}));
  if (bytes > in.left) return false;
  bool ok = true;
  if (gSprites.colourCubeOnLoad) {
    if (!EnsureLiveCube()) return false;
    auto length = static_cast<int32_t>(bytes);
    if (s.inverseTableSize > 0) {
      ok = RdcDecompress(in.at, length, gPalette.inverseColourTable, f::kSpriteCube15Bytes) ==
           f::kSpriteCube15Bytes;
    } else if (s.inverseTableSize < 0) {
      auto* cube = static_cast<uint8_t*>(MemAlloc(f::kSpriteCube565Bytes));
      ok = cube != nullptr && RdcDecompress(in.at, length, cube, f::kSpriteCube565Bytes) ==
                                  f::kSpriteCube565Bytes;
      // Each 15-bit cell takes the 5-6-5 cell whose lowest green bit is 0.
      for (int i = 0; ok && i < kInverseTableBytes; ++i) {
        int r = i >> 10 & 31, g = i >> 5 & 31, b = i & 31;
        gPalette.inverseColourTable[i] = cube[r << 11 | (g << 1) << 5 | b];
      }
      MemFree(cube);
    } else {
      BuildInverseColourTableCached(inUse, gPalette.inverseColourTable);
    }
  }
  in.Skip(bytes);
  return ok;
}

bool ReadPixels(Reader& in, Sprite& s) {
  for (int32_t i = 0; i < s.frameCount; ++i) {
    SpriteFrame& fr = s.frames[i];
    auto bytes = static_cast<uint64_t>(fr.storedSize);
    if (in.left < bytes) return false;
    fr.pixels = static_cast<uint8_t*>(MemAlloc(bytes));
    if (fr.pixels == nullptr) return false;
    if (bytes > 0) std::memcpy(fr.pixels, in.at, bytes);
    in.Skip(bytes);
  }
  return true;
}

bool Parse(Reader& in, Sprite& s) {
  if (in.left <= uint64_t{f::kSpriteHeaderSize}) return false;
  if (!ReadHeader(in, s) || !ReadFrames(in, s)) return false;
  // Zeros stand in when the file has no palette and the game palette does not replace it.
  uint8_t inUse[f::kSpritePaletteSize] = {};
  if (!ReadPalettes(in, s, inUse)) return false;
  if (gPalette.remapToGamePalette && gPalette.gamePalettePtr != nullptr)
    std::memcpy(inUse, gPalette.gamePalettePtr, f::kSpritePaletteSize);
  if (!BuildPaletteLut(&s.paletteLut, inUse)) return false;
  s.palette = static_cast<uint8_t*>(MemAlloc(f::kSpritePaletteSize));
  if (s.palette == nullptr) return false;
  std::memcpy(s.palette, inUse, f::kSpritePaletteSize);
  return ReadCube(in, s, inUse) && ReadPixels(in, s);
}

}  // namespace

int ParseSprite(Sprite* sprite, const uint8_t* data, size_t size) {
  if (sprite == nullptr) return 0;
  FreeSprite(sprite);
  if (data == nullptr) return 0;
  Sprite work = {};
  Reader in{data, size};
  if (!Parse(in, work)) {
    FreeSprite(&work);
    return 0;
  }
  work.lastDecoded = -1;
  *sprite = work;
  return 1;
}

}  // namespace tc
