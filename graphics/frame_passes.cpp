/*
 * Rewrites or measures a sprite's frames by handing RunSpritePass a small function that sees one
 * frame and its index at a time and answers false only when memory ran out. Passes that address
 * pixels as row times width skip frames that WholeFrame refuses. The two measuring passes leave
 * their results in tables of gLoadPasses. TrimFramesToCircle reads the radius table, so
 * MeasureFrameRadius has to run before it on the same sprite, with the lens point already set.
 */
#include "graphics/frame_passes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "graphics/load_passes.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite_pass.h"
#include "graphics/video/video.h"

namespace tc {

namespace {

struct Box {
  int32_t x0, y0, x1, y1;  // inclusive
};

// The box of the frame's non-key pixels, and of the pixels its layer mask (plane 3) marks as
// opaque in any layer; false when there are none.
bool ContentBox(const SpriteFrame& frame, Box* box) {
  // The box starts inverted, so the first counted pixel sets all four sides; an x1 still at -1
  // means that none was found.
  Box b{frame.width, frame.height, -1, -1};
  const uint8_t* mask = frame.planes[3];
  for (int32_t y = 0; y < frame.height; ++y) {
    const size_t at = static_cast<size_t>(y) * frame.width;
    const uint8_t* row = frame.pixels + at;
    for (int32_t x = 0; x < frame.width; ++x) {
      if (row[x] == frame.key && (mask == nullptr || mask[at + x] == 0)) continue;
      b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    }
  }
  *box = b;
  return b.x1 >= 0;
}

// The box's rows of a width-wide buffer in a new buffer; null when memory is short.
uint8_t* CutBox(const uint8_t* pixels, int32_t width, const Box& b) {
  const size_t w = static_cast<size_t>(b.x1 - b.x0 + 1), h = static_cast<size_t>(b.y1 - b.y0 + 1);
  auto* out = static_cast<uint8_t*>(MemAlloc(w * h));
  if (out == nullptr) return nullptr;
  for (size_t y = 0; y < h; ++y)
    std::memcpy(out + y * w, pixels + (b.y0 + y) * static_cast<size_t>(width) + b.x0, w);
  return out;
}

// A frame whose pixels fill its width and height.
bool WholeFrame(const SpriteFrame& frame) {
  return frame.width >= 1 && frame.height >= 1 &&
         int64_t{frame.width} * frame.height == frame.unpackedSize;
}

bool CropFrame(SpriteFrame& frame) {
  Box b;
  if (!WholeFrame(frame) || !ContentBox(frame, &b)) return true;  // nothing to cut
  uint8_t* cut[5] = {};
  const uint8_t* from[5] = {frame.pixels, frame.planes[0], frame.planes[1], frame.planes[2],
                            frame.planes[3]};
  // All copies are made before anything is freed, so a failed allocation leaves the frame as it
  // was. The planes are cut with the frame's width and box and must therefore be as large as its
  // pixels.
  for (int i = 0; i < 5; ++i) {
    if (from[i] == nullptr) continue;
    cut[i] = CutBox(from[i], frame.width, b);
    if (cut[i] == nullptr) {
      for (uint8_t* c : cut) MemFree(c);
      return false;
    }
  }
  MemFree(frame.pixels);
  frame.pixels = cut[0];
  for (int i = 0; i < 4; ++i) {
    MemFree(frame.planes[i]);
    frame.planes[i] = cut[i + 1];  // null where there was no plane
  }
  frame.width = b.x1 - b.x0 + 1;
  frame.height = b.y1 - b.y0 + 1;
  // Both sizes change together: frame storage refuses to pack a raw frame whose stored and
  // unpacked sizes differ.
  frame.unpackedSize = frame.storedSize = frame.width * frame.height;
  // The hot spot keeps naming the same pixel: with 3 columns cut on the left, column 10 becomes 7.
  frame.hotX -= b.x0;
  frame.hotY -= b.y0;
  return true;
}

const uint8_t* GameColours() {
  return gPalette.gamePalettePtr != nullptr ? gPalette.gamePalettePtr : gPalette.gamePalette;
}

// Frames the measures look at: below the tables' size, with pixels and the hot spot at (0, 0).
bool Measured(const SpriteFrame& frame, int32_t index) {
  return index < kFrameTableSize && frame.hotX == 0 && frame.hotY == 0 && WholeFrame(frame);
}

// The first column from x to the right on row y that holds the key; -1 when none.
int32_t KeyRightOf(const SpriteFrame& frame, int32_t x, int32_t y) {
  const uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.width;
  // The search includes x itself, so a key pixel at the start gives a distance of 0.
  for (int32_t c = x; c < frame.width; ++c)
    if (row[c] == frame.key) return c;
  return -1;
}

}  // namespace

int CropFramesToContent(Sprite* sprite) {
  return RunSpritePass(sprite, [](SpriteFrame& frame, int32_t) { return CropFrame(frame); });
}

int TintSprite(Sprite* sprite, int dr, int dg, int db) {
  const uint8_t* game = GameColours();
  uint8_t map[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = game + i * 3;
    // The search runs once per palette index, not per pixel. Clamping comes before it: a channel
    // of 200 shifted by 80 is looked up as 255.
    map[i] = static_cast<uint8_t>(FindNearestPaletteIndex(std::clamp(c[0] + dr, 0, 255),
                                                          std::clamp(c[1] + dg, 0, 255),
                                                          std::clamp(c[2] + db, 0, 255), game));
  }
  const int ok = RunSpritePass(sprite, [&](SpriteFrame& frame, int32_t) {
    for (int32_t i = 0; i < frame.unpackedSize; ++i) {
      uint8_t& p = frame.pixels[i];
      if (p != frame.key) p = map[p];
    }
    return true;
  });
  if (ok && gVideo.displayInfo.BytesPerPixel >= 2 && sprite->paletteLut != nullptr)
    FillPaletteLut(sprite->paletteLut, game);
  return ok;
}

void MeasureFrameEdges(Sprite* sprite, int x, int y) {
  // Cleared before the checks, so a refused sprite leaves zeros and not the last sprite's values.
  std::memset(gLoadPasses.frameEdgeTable, 0, sizeof gLoadPasses.frameEdgeTable);
  if (sprite == nullptr || sprite->frames == nullptr || !WholeFrame(sprite->frames[0])) return;
  x = std::clamp(x, 0, sprite->frames[0].width - 1);
  y = std::clamp(y, 0, sprite->frames[0].height - 1);
  RunSpritePass(sprite, [&](SpriteFrame& frame, int32_t index) {
    // The point must lie inside this frame too: its row and column are read.
    if (!Measured(frame, index) || x >= frame.width || y >= frame.height) return true;
    int32_t& entry = gLoadPasses.frameEdgeTable[index];
    const int32_t right = KeyRightOf(frame, x, y);
    if (right >= 0) entry = right - x + 2;
    const uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.width;
    for (int32_t c = x; c >= 0; --c)
      if (row[c] == frame.key) {
        // The larger reach wins: a key pixel 9 to the right gives 11, one 5 to the left gives 7,
        // and the entry stays 11.
        entry = std::max(entry, x - c + 2);
        break;
      }
    return true;
  });
}

void MeasureFrameRadius(Sprite* sprite) {
  std::memset(gLoadPasses.frameRadiusTable, 0, sizeof gLoadPasses.frameRadiusTable);
  const int x = gLoadPasses.lensPointX, y = gLoadPasses.lensPointY;
  RunSpritePass(sprite, [&](SpriteFrame& frame, int32_t index) {
    if (!Measured(frame, index) || x < 0 || y < 0 || x >= frame.width || y >= frame.height)
      return true;
    const int32_t right = KeyRightOf(frame, x, y);
    // A key pixel 32 to the right gives 30. One less than 2 away gives a negative entry, which
    // TrimFramesToCircle skips just as it skips zero.
    if (right >= 0) gLoadPasses.frameRadiusTable[index] = right - x - 2;
    return true;
  });
}

void TrimFramesToCircle(Sprite* sprite) {
  const double cx = gLoadPasses.lensCentreX, cy = gLoadPasses.lensCentreY;
  const double scale = gVideo.displayInfo.Scale;
  RunSpritePass(sprite, [&](SpriteFrame& frame, int32_t index) {
    if (index >= kFrameTableSize || !WholeFrame(frame)) return true;
    const int32_t r = gLoadPasses.frameRadiusTable[index];
    if (r <= 0) return true;
    // Squares are compared to avoid a root per pixel, and a pixel exactly on the circle stays.
    // With r = 30 and scale 2 the limit is 3600: a pixel 60 columns from the centre on its row is
    // kept, one at 61 (3721) becomes the key.
    const double limit = (r * scale) * (r * scale);
    for (int32_t y = 0; y < frame.height; ++y) {
      uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.width;
      const double dy = y - cy;
      for (int32_t x = 0; x < frame.width; ++x) {
        const double dx = x - cx;
        if (dx * dx + dy * dy > limit) row[x] = frame.key;
      }
    }
    return true;
  });
}

uint8_t NearestOpaqueColour(const uint8_t* pixels, int32_t width, int32_t height, int32_t x,
                            int32_t y, uint8_t key) {
  if (pixels == nullptr || width < 1 || height < 1) return key;
  uint8_t best = key;
  int64_t bestDistance = INT64_MAX;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* row = pixels + static_cast<size_t>(r) * static_cast<size_t>(width);
    const int64_t dy = std::llabs(int64_t{r} - y);
    // The row distance alone rules this row out. The scan still goes on, because rows above y come
    // nearer as r grows.
    if (dy >= bestDistance) continue;
    for (int32_t c = 0; c < width; ++c) {
      if (row[c] == key) continue;
      const int64_t d = std::llabs(int64_t{c} - x) + dy;
      if (d < bestDistance) bestDistance = d, best = row[c];
    }
  }
  return best;
}

}  // namespace tc
