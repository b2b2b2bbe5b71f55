// The SPRITE file (".IMG"): the byte layout shared by the game's reader and the data tools'
// writer. Little-endian; every field is taken by its offset and reserved bytes are written as 0.
//   header (104 bytes) | frameCount frame records (68 bytes each) | paletteCount palettes
//   (768 bytes each) | colour cube (|inverseTableSize| bytes of RDC) | each frame's stored bytes
#pragma once

#include <cstdint>

namespace tc::formats {

// --- header ---------------------------------------------------------------------------------
inline constexpr char kSpriteMagic[] = "SPRITE";  // compared as a NUL-terminated string
inline constexpr int kSpriteMagicSize = 8;
inline constexpr uint32_t kSpriteVersion = 1;
inline constexpr uint16_t kSpriteBitsPerPixel = 8;
inline constexpr int kSpriteHeaderSize = 104;

inline constexpr int kSpriteHeaderMagic = 0;             // char[8]
inline constexpr int kSpriteHeaderVersion = 8;           // u32
inline constexpr int kSpriteHeaderFrameCount = 12;       // i32
inline constexpr int kSpriteHeaderBitsPerPixel = 16;     // u16
inline constexpr int kSpriteHeaderPaletteFlag = 18;      // u16
inline constexpr int kSpriteHeaderPaletteCount = 20;     // i32
inline constexpr int kSpriteHeaderStorageMode = 24;      // i32
inline constexpr int kSpriteHeaderInverseTableSize = 48; // i32: cube size, its sign the kind

// Palette components: flag 0 stores 6-bit values (read back times 4), any other flag 8-bit.
inline constexpr uint16_t kSpritePalette6Bit = 0;
inline constexpr uint16_t kSpritePalette8Bit = 1;
inline constexpr int kSpritePaletteSize = 768;  // R, G, B for indices 0..255

// Storage modes of the frames' stored bytes.
inline constexpr int32_t kSpriteStorageRaw = 0;
inline constexpr int32_t kSpriteStoragePacked = 1;  // each frame an RDC block
inline constexpr int32_t kSpriteStorageDelta = 2;   // RDC blocks of changes against the last frame

// Colour cube kinds, by the sign of inverseTableSize: 0 none; positive an RDC block unpacking
// to a 15-bit cube, cell (r>>3)<<10 | (g>>3)<<5 | (b>>3); negative one unpacking to a 5-6-5
// cube, cell (r>>3)<<11 | (g>>2)<<5 | (b>>3).
inline constexpr int32_t kSpriteCube15Bytes = 32768;
inline constexpr int32_t kSpriteCube565Bytes = 65536;

// --- frame record ---------------------------------------------------------------------------
inline constexpr int kSpriteFrameRecordSize = 68;
inline constexpr int kSpriteFrameWidth = 0;          // i32
inline constexpr int kSpriteFrameHeight = 4;         // i32
inline constexpr int kSpriteFrameHotX = 8;           // i32
inline constexpr int kSpriteFrameHotY = 12;          // i32
inline constexpr int kSpriteFrameUnpackedSize = 16;  // i32: width x height
inline constexpr int kSpriteFrameStoredSize = 20;    // i32: bytes in the file
inline constexpr int kSpriteFrameKey = 48;           // u8: transparent index
inline constexpr int kSpriteFrameDeltaKey = 49;      // u8: unchanged-pixel marker of a delta frame
inline constexpr int kSpriteFrameRawFlag = 50;       // u8: 1 = stored unpacked in any mode

// The unchanged-pixel marker the packer writes into delta frames.
inline constexpr uint8_t kSpriteDeltaKey = 254;

}  // namespace tc::formats
