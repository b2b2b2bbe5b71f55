// Any bytes as a SPRITE file, loaded through the whole pipeline on an 800x600 15-bit display
// (so the colour cube, the lut and the rescale all run): the load must succeed or fail without
// a read or write out of bounds, a loaded sprite must decode every frame within its size and
// draw its prepared frames, and the game's colour cube must be back afterwards either way.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/blit.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/prepared_frames.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"

#include "fuzz/engine_setup.h"
#include "fuzz/fuzz_file.h"

namespace {

using tc::fuzz::Check;
using tc::fuzz::WriteInputFile;

std::string Setup() {
  tc::fuzz::UseDisplay(800, 600, 1);
  tc::fuzz::UseScatteredGamePalette(7);
  tc::gPalette.remapToGamePalette = 0;
  tc::BuildInverseColourTableFast(tc::gPalette.gamePalette, tc::gPalette.savedInverseColourTable);
  tc::RestoreInverseColourTable();
  return tc::fuzz::TempFilePath("F.IMG");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  WriteInputFile(path, data, size);

  // A file without a cube would have one built from its palette, the palette module's work
  // (tested there) and nearly all of the time of a load; such files run without the switch.
  constexpr size_t kAt = tc::formats::kSpriteHeaderInverseTableSize;
  const bool hasCube =
      size >= kAt + 4 && (data[kAt] | data[kAt + 1] | data[kAt + 2] | data[kAt + 3]) != 0;
  tc::gSprites.colourCubeOnLoad = hasCube ? 1 : 0;
  tc::Sprite& sprite = tc::gSprites.table[0];
  if (tc::LoadSprite(&sprite, path.c_str()) && sprite.frames != nullptr) {
    for (int32_t i = 0; i < sprite.frameCount; ++i) {
      const tc::SpriteFrame& fr = sprite.frames[i];
      Check(int64_t{fr.width} * fr.height == fr.unpackedSize && fr.key == 0);
      Check(tc::DecodeSpriteFrame(sprite, i) == 1);
      const uint8_t* px = tc::FramePixels(sprite, i);
      unsigned sum = 0;
      for (int32_t p = 0; p < fr.unpackedSize; ++p) sum += px[p];  // every byte readable
      (void)sum;
      // Its prepared form, when made, drawn across the corner of a small page.
      const tc::RunFrame* runs =
          tc::PreparedFrame(sprite, i, tc::plat::PixelFormat::Rgb555, sprite.paletteLut);
      if (runs != nullptr) {
        uint16_t page[32 * 24] = {};
        const tc::plat::Surface s{reinterpret_cast<uint8_t*>(page), 32, 24, 64,
                                  tc::plat::PixelFormat::Rgb555};
        tc::DrawFrameRuns(s, tc::ScreenClip(s), 16 - fr.width / 2, 12 - fr.height / 2, *runs,
                          tc::plat::PixelFormat::Rgb555);
      }
    }
  }
  Check(std::memcmp(tc::gPalette.inverseColourTable, tc::gPalette.savedInverseColourTable,
                    tc::kInverseTableBytes) == 0);
  tc::FreeSprite(&sprite);
  return 0;
}
