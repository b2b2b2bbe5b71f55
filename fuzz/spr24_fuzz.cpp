// Any bytes as an SPR24 picture, loaded through the whole loader on a scaled display in every
// colour mode (so masking, resampling, the 8-bit pass and each conversion run): the load must
// succeed or fail without a read or write out of bounds or a leak, a failed load must leave the
// record zero, and a loaded picture must have every frame of its screen size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/spr24.h"
#include "graphics/video/video.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Setup() {
  Check(tc::AllocInverseColourTables() == 1);
  for (int c = 0; c < tc::kInverseTableBytes; ++c)
    tc::gPalette.inverseColourTable[c] = static_cast<uint8_t>(10 + c % 236);
  return "/tmp/spr24_fuzz_" + std::to_string(getpid()) + ".J24";
}

void SetMode(int width, int mode) {
  tc::gVideo.displayInfo = {};
  tc::gVideo.displayInfo.Width = width;
  tc::gVideo.displayInfo.Height = width * 3 / 4;
  tc::gVideo.displayInfo.ColourMode = mode;
  tc::InitDisplayInfo(&tc::gVideo.displayInfo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  // The mode and resolution come from the last byte, so the corpus covers them all.
  const uint8_t pick = size > 0 ? data[size - 1] : 0;
  SetMode(pick & 1 ? 640 : (pick & 2 ? 800 : 1024), (pick >> 2) % 5);
  tc::Spr24Image& image = tc::gSpr24.slots[0];
  if (tc::LoadSpr24Image(&image, path.c_str(), nullptr, 3, -2, (pick & 0x80) != 0)) {
    Check(image.FrameCount >= 1 && image.FrameCount <= tc::kSpr24MaxFrames);
    Check(image.Width >= 1 && image.Height >= 1);
    for (int i = 0; i < image.FrameCount; ++i) Check(image.Frames[i] != nullptr);
    tc::TouchSpr24Frames();
    tc::FreeSpr24Image(&image);
  } else {
    static const tc::Spr24Image zero{};
    Check(std::memcmp(&image, &zero, sizeof image) == 0);
  }
  return 0;
}
