// Sprites built in memory for the object and renderer tests, and a fixture that leaves the
// video, sprite and renderer state as a fresh start found it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "app/program.h"
#include "core/memory.h"
#include "graphics/frame_storage.h"
#include "graphics/objects.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace tc {

// Found by argument lookup for the Rect of graphics/screen_copy.h.
inline bool operator==(const Rect& a, const Rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ")";
}

namespace test {

struct FrameShape {
  int w, h, hotX, hotY;
  uint8_t key = 0;
};

// Fills gSprites.table[slot] with raw frames whose pixels come from pixel(frame, x, y), then
// stores them in `mode`; a palette table (lut) is attached on direct-colour displays.
inline Sprite* MakeSprite(int slot, const std::vector<FrameShape>& shapes,
                          const std::function<uint8_t(int, int, int)>& pixel,
                          int32_t mode = formats::kSpriteStorageRaw,
                          const PaletteLut* lut = nullptr) {
  Sprite& s = gSprites.table[slot];
  FreeSprite(&s);
  const int n = static_cast<int>(shapes.size());
  EXPECT_EQ(AllocFrames(&s, n), 1);
  s.frameCount = n;
  s.lastDecoded = -1;
  for (int i = 0; i < n; ++i) {
    const FrameShape& f = shapes[i];
    SpriteFrame& fr = s.frames[i];
    fr.width = f.w;
    fr.height = f.h;
    fr.hotX = f.hotX;
    fr.hotY = f.hotY;
    fr.key = f.key;
    fr.unpackedSize = fr.storedSize = f.w * f.h;
    fr.pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(f.w * f.h) + 1));
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) fr.pixels[y * f.w + x] = pixel(i, x, y);
  }
  if (lut != nullptr) {
    s.paletteLut = static_cast<PaletteLut*>(MemAlloc(sizeof(PaletteLut)));
    std::memcpy(s.paletteLut, lut, sizeof(PaletteLut));
  }
  if (mode != formats::kSpriteStorageRaw) {
    EXPECT_EQ(SetSpriteStorage(s, mode), 1);
  }
  return &s;
}

// The used entries of the dirty list, in order.
inline std::vector<Rect> DirtyRects() {
  std::vector<Rect> out;
  for (const DirtyEntry& e : gRenderer.dirtyList) {
    if (!e.used) break;
    out.push_back(e.rect);
  }
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override {
    ResetAll();
    plat::SetCurrent(nullptr);
  }
  static void ResetAll() { ResetProgram(); }
  // A display description without a platform, the engine started on it, and the dirty list
  // live (no whole-screen frames pending).
  static void StartEngine(int width, int height, int colourMode) {
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = height;
    gVideo.displayInfo.ColourMode = colourMode;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(InitGraphics(), 1);
    gVideo.redrawFrames = 0;
  }
};

}  // namespace test
}  // namespace tc
