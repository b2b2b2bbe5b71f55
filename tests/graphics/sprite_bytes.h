// SPRITE file images made by hand for the reader's and the passes' tests: every field can be
// set to a value no writer would produce.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "graphics/sprite_format.h"

namespace tc::test {

// Writes the low byte first into space that must already exist; the vector is not grown, and bits
// above the lowest 16 are dropped.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One frame as it will appear in the image. The two optional sizes replace the values worked out
// from the other fields, so a test can make the record contradict its pixels.
struct FrameBytes {
  int32_t width = 0, height = 0, hotX = 0, hotY = 0;
  uint8_t key = 0, deltaKey = 0, rawFlag = 0;
  std::vector<uint8_t> stored;          // the frame's bytes in the file
  std::optional<int32_t> unpackedSize;  // default width x height
  std::optional<int32_t> storedSize;    // default stored.size()
};

// The contents of a whole file in editable form. Counts and sizes follow from the vectors unless
// an optional overrides them, so a test can damage one field and keep the rest consistent.
struct SpriteBytes {
  uint32_t version = formats::kSpriteVersion;
  uint16_t bitsPerPixel = formats::kSpriteBitsPerPixel;
  uint16_t paletteFlag = formats::kSpritePalette8Bit;
  int32_t storageMode = formats::kSpriteStorageRaw;
  std::vector<FrameBytes> frames;
  std::vector<std::vector<uint8_t>> palettes;  // 768 bytes each
  std::vector<uint8_t> cube;                   // RDC bytes of the colour cube
  int32_t cubeSign = 1;                        // + 15-bit cube, - 5-6-5 cube
  std::optional<int32_t> frameCount, paletteCount, inverseTableSize;

  // Lays the image out as header, all frame records, palettes, cube and finally the stored bytes
  // of all frames. Nothing is checked.
  std::vector<uint8_t> Build() const {
    namespace f = formats;
    std::vector<uint8_t> b(f::kSpriteHeaderSize, 0);
    // Stops before the terminating NUL; the zero fill of the header supplies it.
    for (int i = 0; f::kSpriteMagic[i] != '\0'; ++i) b[f::kSpriteHeaderMagic + i] = f::kSpriteMagic[i];
    Put32(b, f::kSpriteHeaderVersion, version);
    Put32(b, f::kSpriteHeaderFrameCount,
          static_cast<uint32_t>(frameCount.value_or(static_cast<int32_t>(frames.size()))));
    Put16(b, f::kSpriteHeaderBitsPerPixel, bitsPerPixel);
    Put16(b, f::kSpriteHeaderPaletteFlag, paletteFlag);
    Put32(b, f::kSpriteHeaderPaletteCount,
          static_cast<uint32_t>(paletteCount.value_or(static_cast<int32_t>(palettes.size()))));
    Put32(b, f::kSpriteHeaderStorageMode, static_cast<uint32_t>(storageMode));
    // The sign of the size carries the cube's format: a 40-byte 5-6-5 cube is written as -40.
    Put32(b, f::kSpriteHeaderInverseTableSize,
          static_cast<uint32_t>(
              inverseTableSize.value_or(cubeSign * static_cast<int32_t>(cube.size()))));
    for (const FrameBytes& fr : frames) {
      size_t at = b.size();
      // Growing the vector can move its memory, so the record is addressed by offset and not by
      // pointer.
      b.resize(at + f::kSpriteFrameRecordSize, 0);
      Put32(b, at + f::kSpriteFrameWidth, static_cast<uint32_t>(fr.width));
      Put32(b, at + f::kSpriteFrameHeight, static_cast<uint32_t>(fr.height));
      Put32(b, at + f::kSpriteFrameHotX, static_cast<uint32_t>(fr.hotX));
      Put32(b, at + f::kSpriteFrameHotY, static_cast<uint32_t>(fr.hotY));
      // Multiplied in 64 bits to avoid signed overflow, then cut to 32: 65536 x 65536 is written
      // as 0.
      Put32(b, at + f::kSpriteFrameUnpackedSize,
            static_cast<uint32_t>(fr.unpackedSize.value_or(
                static_cast<int32_t>(int64_t{fr.width} * fr.height))));
      Put32(b, at + f::kSpriteFrameStoredSize,
            static_cast<uint32_t>(fr.storedSize.value_or(static_cast<int32_t>(fr.stored.size()))));
      b[at + f::kSpriteFrameKey] = fr.key;
      b[at + f::kSpriteFrameDeltaKey] = fr.deltaKey;
      b[at + f::kSpriteFrameRawFlag] = fr.rawFlag;
    }
    for (const auto& p : palettes) b.insert(b.end(), p.begin(), p.end());
    b.insert(b.end(), cube.begin(), cube.end());
    for (const FrameBytes& fr : frames) b.insert(b.end(), fr.stored.begin(), fr.stored.end());
    return b;
  }
};

// A raw frame whose pixel i is pixel(i).
template <class Pixel>
FrameBytes RawFrame(int32_t w, int32_t h, Pixel pixel, uint8_t key = 0) {
  // Width and height must not be negative, since their product sizes the vector. Pixel values are
  // cut to their low byte.
  FrameBytes fr;
  fr.width = w;
  fr.height = h;
  fr.key = key;
  fr.stored.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < fr.stored.size(); ++i) fr.stored[i] = static_cast<uint8_t>(pixel(i));
  return fr;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a failed write, and an error found
  // while flushing still makes the result false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace tc::test
