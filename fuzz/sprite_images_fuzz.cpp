// Any bytes as a set of 8-bit BMP files: the first byte says how many frames (1..3) and which
// display (800x600 15-bit, where every frame is rescaled, or 1024x768 8-bit, where every colour
// is remapped to the game palette); the rest is the file every frame reads. The build must
// succeed or refuse with the sprite empty, and a built sprite's frames must be whole.
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/sprite_images.h"
#include "graphics/video/video.h"

#include "fuzz/engine_setup.h"
#include "fuzz/fuzz_file.h"

namespace {

using tc::fuzz::Check;

std::string Setup() {
  tc::fuzz::UseScatteredGamePalette(5);
  tc::BuildInverseColourTableFast(tc::gPalette.gamePalette, tc::gPalette.inverseColourTable);
  return tc::fuzz::TempFilePath("S.BMP");
}

void UseDisplay(bool eightBit) {
  if (eightBit) tc::fuzz::UseDisplay(1024, 768, 0);
  else tc::fuzz::UseDisplay(800, 600, 1);
  tc::gPalette.remapToGamePalette = eightBit ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  if (size < 1) return 0;
  UseDisplay((data[0] & 0x80) != 0);
  const int32_t count = data[0] % 3 + 1;
  tc::fuzz::WriteInputFile(path, data + 1, size - 1);
  const char* paths[3] = {path.c_str(), path.c_str(), path.c_str()};
  tc::Sprite sprite = {};
  if (tc::BuildSpriteFromImages(&sprite, count, paths)) {
    Check(sprite.frameCount == count && sprite.frames != nullptr);
    for (int32_t f = 0; f < count; ++f) {
      const tc::SpriteFrame& fr = sprite.frames[f];
      Check(int64_t{fr.width} * fr.height == fr.unpackedSize && fr.storedSize == fr.unpackedSize);
      unsigned sum = 0;
      for (int32_t i = 0; i < fr.unpackedSize; ++i) sum += fr.pixels[i];  // every byte readable
      (void)sum;
    }
  } else {
    static const tc::Sprite zero = {};
    Check(std::memcmp(&sprite, &zero, sizeof zero) == 0);
  }
  tc::FreeSprite(&sprite);
  return 0;
}
