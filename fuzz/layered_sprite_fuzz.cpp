// Any bytes as the files of a layered sprite: the input split at each "####" into the main,
// shadow, second and third SPRITE files (missing or empty parts are absent layers), loaded on an
// 800x600 15-bit display so the radius measure, the trim, the rescale, the lens table and the
// shadow shades all run. The load must succeed or refuse with the sprite empty; a loaded sprite's
// frames and planes must be whole.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/layered_sprite.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/video/video.h"

#include "fuzz/engine_setup.h"
#include "fuzz/fuzz_file.h"

namespace {

using tc::fuzz::Check;

constexpr int kLayers = 4;

std::string Setup() {
  tc::fuzz::UseDisplay(800, 600, 1);
  tc::fuzz::UseScatteredGamePalette(3);
  tc::BuildInverseColourTableFast(tc::gPalette.gamePalette, tc::gPalette.inverseColourTable);
  // The files' own cubes stay out: building one from each palette is the palette module's work
  // and nearly all of a load's time.
  tc::gSprites.colourCubeOnLoad = 0;
  return tc::fuzz::TempFilePath("L");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string stem = Setup();
  std::string paths[kLayers];
  size_t at = 0;
  for (int l = 0; l < kLayers && at <= size; ++l) {
    static const uint8_t kMark[] = {'#', '#', '#', '#'};
    const uint8_t* end = std::search(data + at, data + size, kMark, kMark + 4);
    const size_t part = static_cast<size_t>(end - (data + at));
    if (part > 0) {  // an empty part is an absent layer
      paths[l] = stem + std::to_string(l) + ".IMG";
      tc::fuzz::WriteInputFile(paths[l], data + at, part);
    }
    at += part + 4;
  }
  auto path = [&](int l) { return paths[l].empty() ? nullptr : paths[l].c_str(); };
  tc::Sprite sprite = {};
  if (tc::LoadLayeredSprite(&sprite, path(0), path(1), path(2), path(3))) {
    Check(sprite.frames != nullptr && sprite.frameCount >= 1 && sprite.effectScratch != nullptr);
    for (int32_t f = 0; f < sprite.frameCount; ++f) {
      const tc::SpriteFrame& fr = sprite.frames[f];
      Check(int64_t{fr.width} * fr.height == fr.unpackedSize && fr.planes[3] != nullptr);
      unsigned sum = 0;
      for (int32_t i = 0; i < fr.unpackedSize; ++i) {
        sum += fr.pixels[i] + fr.planes[3][i];
        for (int p = 0; p < 3; ++p) sum += fr.planes[p] != nullptr ? fr.planes[p][i] : 0;
      }
      (void)sum;
    }
  } else {
    static const tc::Sprite zero = {};
    Check(std::memcmp(&sprite, &zero, sizeof zero) == 0);
  }
  tc::FreeSprite(&sprite);
  return 0;
}
