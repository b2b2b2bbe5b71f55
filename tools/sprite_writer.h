// The SPRITE file writer of the data tools. Frames are stored with the game's own frame storage
// code and laid out with the reader's format constants, and every file is parsed back by the
// game's reader and compared before it replaces anything on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tc {

struct SpriteFileFrame {
  int32_t width = 0, height = 0;
  int32_t hotX = 0, hotY = 0;
  uint8_t key = 0;              // transparent palette index
  std::vector<uint8_t> pixels;  // width x height indices, rows top to bottom
};

enum class SpriteCube { kNone, k15Bit, k565 };

struct SpriteFileContents {
  std::vector<SpriteFileFrame> frames;          // at least one
  std::vector<std::vector<uint8_t>> palettes;   // at least one, 768 bytes each; the last is used
  bool sixBitPalettes = false;  // store components as 0..63 (the reader multiplies them by 4)
  int32_t storageMode = 0;      // formats::kSpriteStorageRaw / Packed / Delta
  SpriteCube cube = SpriteCube::kNone;
  std::vector<uint8_t> cubeCells;  // 32,768 cells (15-bit) or 65,536 (5-6-5) palette indices
};

// The file image, always the same bytes for the same contents; empty with the reason in *error
// when the contents cannot be stored as asked.
std::vector<uint8_t> BuildSpriteFile(const SpriteFileContents& contents, std::string* error);

// Parses image with the game's reader and compares what it yields with contents (frames, the
// palette in use, the colour cube); "" when they agree, else the first difference.
std::string CompareSpriteFile(const std::vector<uint8_t>& image,
                              const SpriteFileContents& contents);

// Builds and checks the image, replaces path with it atomically and reads the file back; true,
// or false with the reason in *error (path is then as it was, unless only the read-back failed).
bool WriteSpriteFile(const char* path, const SpriteFileContents& contents, std::string* error);

}  // namespace tc
