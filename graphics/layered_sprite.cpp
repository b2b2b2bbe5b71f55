/*
 * Builds one sprite out of as many as four sprite files. Each file is loaded and unpacked into a
 * temporary set of layers, the layers are composed frame by frame into a common rectangle, and the
 * result is handed to the caller only when every step has succeeded. Loading depends on global
 * switches in gLoadPasses, gPalette and gSprites, which are changed around single loads and put
 * back afterwards. The lens settings are global too and are read while the lens table is built, so
 * they must be set before a sprite with a second layer is loaded.
 */
#include "graphics/layered_sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/maths.h"
#include "core/memory.h"
#include "graphics/frame_passes.h"
#include "graphics/frame_storage.h"
#include "graphics/load_passes.h"
#include "graphics/palette/game_palette.h"
#include "graphics/video/video.h"

namespace tc {

namespace {

constexpr int kLayers = 4;  // main, shadow, second, third
constexpr int kShadow = 1, kSecond = 2;

// trunc(v) within the 32-bit range (NaN gives 0), so no value of the lens maths is undefined.
int64_t TruncClamped(float v) {
  if (std::isnan(v)) return 0;
  // The clamp is done in double because float cannot hold INT32_MAX: it would round up to
  // 2147483648, which is already out of range.
  const double t = std::trunc(static_cast<double>(v));
  return static_cast<int64_t>(std::clamp(t, double{INT32_MIN}, double{INT32_MAX}));
}

bool Present(const char* path) { return path != nullptr && path[0] != '\0'; }

// The layers as loaded: each present one raw, with the main file's frame count.
struct Layers {
  // Zeroed, so that the destructor can also pass layers that were never loaded to FreeSprite.
  Sprite sprite[kLayers] = {};
  bool present[kLayers] = {};
  uint8_t shadowPalette[768] = {};

  ~Layers() {
    for (Sprite& s : sprite) FreeSprite(&s);
  }
};

// Loads one layer with the load switches as they are; 1 or 0.
bool LoadLayer(Layers& layers, int i, const char* path) {
  Sprite& s = layers.sprite[i];
  if (!LoadSprite(&s, path) || s.frames == nullptr) return false;
  // Composing copies rows straight out of frame pixels, so a packed or delta layer has to be raw
  // before it counts as present.
  if (s.storageMode != formats::kSpriteStorageRaw && !UnpackAllFrames(s)) return false;
  layers.present[i] = true;
  return true;
}

// The shadow file keeps its own colours (its shades are read from them) and is scaled without
// mixing.
bool LoadShadowLayer(Layers& layers, const char* path) {
  const LoadPassState passes = gLoadPasses;
  const int remap = gPalette.remapToGamePalette;
  gLoadPasses.rescaleKeyReplacement = gLoadPasses.shadowKeyReplacement;
  gLoadPasses.rescaleNearest = 1;
  // With two or more bytes per pixel the remap is off for this load, so the pixel indices still
  // refer to the file's own palette, copied below.
  if (gVideo.displayInfo.BytesPerPixel >= 2) gPalette.remapToGamePalette = 0;
  const bool ok = LoadLayer(layers, kShadow, path);
  // Restored before the result is looked at, so a failed load leaves the switches as they were
  // too.
  gLoadPasses.rescaleKeyReplacement = passes.rescaleKeyReplacement;
  gLoadPasses.rescaleNearest = passes.rescaleNearest;
  gPalette.remapToGamePalette = remap;
  // Without a palette the copy stays all zero, and every nonzero shadow pixel later gets the
  // deepest level, 7.
  if (ok && layers.sprite[kShadow].palette != nullptr)
    std::memcpy(layers.shadowPalette, layers.sprite[kShadow].palette, 768);
  return ok;
}

// Radius measuring is forced on only for this load, and only when the frames are to be trimmed to
// a circle afterwards. The frame limit is checked before the trimming, so an oversized file is
// refused without that work.
bool LoadMainLayer(Layers& layers, const char* path) {
  const bool trim = gVideo.displayInfo.Scaled && gLoadPasses.layeredLensTrim;
  const int measure = gSprites.measureRadiusOnLoad;
  if (trim) gSprites.measureRadiusOnLoad = 1;
  bool ok = LoadLayer(layers, 0, path);
  gSprites.measureRadiusOnLoad = measure;
  ok = ok && layers.sprite[0].frameCount <= kLayeredMaxFrames;
  if (ok && trim) TrimFramesToCircle(&layers.sprite[0]);
  return ok;
}

// A layer's frame copied into a w-wide buffer with its top left at (dx, dy).
void Place(const SpriteFrame& from, uint8_t* to, int64_t w, int64_t dx, int64_t dy) {
  // Nothing here checks the target's bounds: the caller sizes the buffer so that each layer fits
  // at its offset. A width below 1 must stop here, as a negative one would turn into a huge
  // size_t.
  if (from.pixels == nullptr || from.width < 1) return;
  for (int32_t y = 0; y < from.height; ++y)
    std::memcpy(to + (dy + y) * w + dx, from.pixels + static_cast<size_t>(y) * from.width,
                static_cast<size_t>(from.width));
}

// Frame f of every present layer laid over each other by the hot spots into out.
bool ComposeFrame(const Layers& layers, int32_t f, SpriteFrame* out) {
  // The smallest hot spots become those of the composed frame, and each layer starts at its
  // distance from them. With hotX 10 and 14 and both layers 20 wide, h is 10, the second layer
  // starts at column 4 and w is 24. The sums are 64-bit because differences of 32-bit hot spots
  // can overflow.
  int64_t h = INT64_MAX, v = INT64_MAX, w = 0, ht = 0;
  for (int i = 0; i < kLayers; ++i) {
    if (!layers.present[i]) continue;
    const SpriteFrame& fr = layers.sprite[i].frames[f];
    // A frame that claims a size but has no pixels fails the load; an empty one is allowed and
    // simply not placed.
    if (fr.pixels == nullptr && fr.unpackedSize > 0) return false;
    h = std::min<int64_t>(h, fr.hotX), v = std::min<int64_t>(v, fr.hotY);
  }
  for (int i = 0; i < kLayers; ++i) {
    if (!layers.present[i]) continue;
    const SpriteFrame& fr = layers.sprite[i].frames[f];
    w = std::max(w, fr.width + (fr.hotX - h));
    ht = std::max(ht, fr.height + (fr.hotY - v));
  }
  // Hot spots far apart would ask for a huge frame: the frame stays within its bound (which also
  // keeps it describable by the record's 32-bit sizes).
  if (w > kLayeredMaxFramePixels || ht > kLayeredMaxFramePixels ||
      (w > 0 && ht > kLayeredMaxFramePixels / w))
    return false;
  const size_t size = static_cast<size_t>(w * ht);
  const SpriteFrame& main = layers.sprite[0].frames[f];
  // Buffer b holds layer b for 0 to 3 and becomes plane b - 1, except that buffer 0 becomes the
  // frame's pixels. Absent layers keep a null plane.
  uint8_t* buffers[5] = {};  // pixels, planes 0..3
  for (int b = 0; b < 5; ++b) {
    if (b >= 1 && b <= 3 && !layers.present[b]) continue;
    // At least one byte is requested, so null means a failed allocation even for an empty frame.
    buffers[b] = static_cast<uint8_t*>(MemAlloc(std::max<size_t>(size, 1)));
    if (buffers[b] == nullptr) {
      for (uint8_t* p : buffers) MemFree(p);
      return false;
    }
    // The area a layer does not cover gets that layer's own key, which may differ from the main
    // layer's.
    const uint8_t fill = b == 4 ? 0 : layers.sprite[b].frames[f].key;
    std::memset(buffers[b], fill, size);
    if (b < 4) {
      const SpriteFrame& fr = layers.sprite[b].frames[f];
      Place(fr, buffers[b], w, fr.hotX - h, fr.hotY - v);
    }
  }
  for (size_t i = 0; i < size; ++i) {
    bool any = false;
    for (int b = 0; b < 4; ++b) any = any || (buffers[b] != nullptr && buffers[b][i] != 0);
    buffers[4][i] = any ? 1 : 0;
  }
  *out = {};
  out->width = static_cast<int32_t>(w);
  out->height = static_cast<int32_t>(ht);
  out->hotX = static_cast<int32_t>(h);
  out->hotY = static_cast<int32_t>(v);
  out->unpackedSize = out->storedSize = static_cast<int32_t>(size);
  out->pixels = buffers[0];
  for (int p = 0; p < 4; ++p) out->planes[p] = buffers[p + 1];
  out->key = main.key;
  out->deltaKey = main.deltaKey;
  return true;
}

// The layers laid into target (empty on entry); false with target's partial frames to free.
bool Compose(Layers& layers, Sprite* target) {
  Sprite& main = layers.sprite[0];
  const int32_t count = main.frameCount;
  // One frame index is used for all layers, so unequal counts would read past the shorter one's
  // frames.
  for (int i = 1; i < kLayers; ++i)
    if (layers.present[i] && layers.sprite[i].frameCount != count) return false;
  std::memcpy(target->magic, main.magic, sizeof target->magic);
  target->version = main.version;
  target->bitsPerPixel = main.bitsPerPixel;
  target->paletteFlag = main.paletteFlag;
  target->paletteCount = main.paletteCount;
  target->inverseTableSize = main.inverseTableSize;
  target->storageMode = formats::kSpriteStorageRaw;
  target->lastDecoded = -1;
  if (!AllocFrames(target, count)) return false;
  target->frameCount = count;
  for (int32_t f = 0; f < count; ++f)
    if (!ComposeFrame(layers, f, &target->frames[f])) return false;
  const size_t scratch = static_cast<size_t>(std::max(target->frames[0].unpackedSize, 1));
  target->effectScratch = static_cast<uint8_t*>(MemAlloc(scratch));
  if (target->effectScratch == nullptr) return false;
  std::memset(target->effectScratch, 0, scratch);
  // Swapping moves ownership: target was empty, so main is left with null and the layers'
  // destructor cannot free what target now uses.
  if (gVideo.displayInfo.BytesPerPixel >= 2) std::swap(target->paletteLut, main.paletteLut);
  std::swap(target->palette, main.palette);
  return true;
}

// Shadow pixels become shade levels 1..7 from the green of their colour: the darker, the deeper.
void ShadeShadowPlane(Sprite* target, const uint8_t* palette) {
  for (int32_t f = 0; f < target->frameCount; ++f) {
    SpriteFrame& fr = target->frames[f];
    for (int32_t i = 0; i < fr.unpackedSize; ++i) {
      uint8_t& p = fr.planes[0][i];
      // Green 255 gives 0, raised to 1; green 200 gives 55 >> 4 = 3; green 0 gives 15, cut to 7.
      // The lower bound keeps a shadow pixel from turning into 0, which is skipped as empty.
      if (p != 0) p = static_cast<uint8_t>(std::clamp((255 - palette[p * 3 + 1]) >> 4, 1, 7));
    }
  }
}

}  // namespace

void SetLensParams(int x, int y, int radius) {
  const DisplayInfo& d = gVideo.displayInfo;
  auto scaled = [&](int v) {
    // The fraction is dropped: 101 at a scale of 1.5 becomes 151.
    return d.Scaled ? static_cast<int>(TruncClamped(static_cast<float>(v * d.Scale))) : v;
  };
  gLoadPasses.lensCentreX = scaled(x);
  gLoadPasses.lensCentreY = scaled(y);
  gLoadPasses.lensRadius = scaled(radius);
  gLoadPasses.lensPointX = x;
  gLoadPasses.lensPointY = y;
}

uint32_t* BuildLensTable(const Sprite* sprite) {
  if (sprite == nullptr || sprite->frames == nullptr || sprite->frameCount < 1) return nullptr;
  int64_t w = 0, h = 0;
  for (int32_t f = 0; f < sprite->frameCount; ++f) {
    w = std::max<int64_t>(w, sprite->frames[f].width);
    h = std::max<int64_t>(h, sprite->frames[f].height);
  }
  if (w < 1 || h < 1 || w * h > kLensTableMaxEntries) return nullptr;
  auto* table = static_cast<uint32_t*>(MemAlloc(static_cast<size_t>(w * h) * 4));
  if (table == nullptr) return nullptr;
  const float cx = static_cast<float>(gLoadPasses.lensCentreX);
  const float cy = static_cast<float>(gLoadPasses.lensCentreY);
  const float r = static_cast<float>(gLoadPasses.lensRadius);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      const float d = SqrtF(dx * dx + dy * dy);
      // At the centre d is 0 and the division would give NaN; multiplying by r gives 0 there
      // instead.
      const float ux = d < 0.001f ? dx * r : dx / d * r, uy = d < 0.001f ? dy * r : dy / d * r;
      // This equals r / (r - d): 1 at the centre, 2 halfway out, huge near the rim and negative
      // beyond it, hence the clamped conversions below. With centre 100, radius 50 and x = 125 on
      // the centre row, ux is 50 and k * dx is 50, so across is about 75.
      const float k = TanF(Atan2F(r, r - d));
      const int64_t across = TruncClamped(cx + ux + k * dx - static_cast<float>(x));
      const int64_t down = TruncClamped(cy + uy + k * dy - static_cast<float>(y));
      // Both distances fold into one buffer offset: 75 across and 2 up in a 320-wide buffer is 75
      // - 640 = -565. Negative offsets are stored as their 32-bit two's complement pattern.
      const int64_t entry = std::clamp<int64_t>(across + down * w, INT32_MIN, INT32_MAX);
      table[y * w + x] = static_cast<uint32_t>(entry);
    }
  return table;
}

int LoadLayeredSprite(Sprite* sprite, const char* main, const char* shadow, const char* second,
                      const char* third) {
  if (sprite == nullptr) return 0;
  // The old contents go first, so the sprite is empty on every failure path below.
  FreeSprite(sprite);
  Layers layers;
  bool ok = LoadMainLayer(layers, main);
  if (ok && Present(shadow)) ok = LoadShadowLayer(layers, shadow);
  if (ok && Present(second)) ok = LoadLayer(layers, kSecond, second);
  if (ok && Present(third)) ok = LoadLayer(layers, 3, third);
  Sprite built = {};
  ok = ok && Compose(layers, &built);
  if (ok && layers.present[kSecond]) {
    // This has to follow composing, since the table's row width comes from the composed frames,
    // which can be wider than any single layer.
    built.spare = BuildLensTable(&built);
    ok = built.spare != nullptr;
  }
  const int mode = gVideo.displayInfo.ColourMode;
  // Shading overwrites the shadow's palette indices in plane 0. Plane 3 was derived from them
  // earlier and still agrees, because nonzero pixels stay nonzero.
  if (ok && layers.present[kShadow] && (mode == 1 || mode == 2))
    ShadeShadowPlane(&built, layers.shadowPalette);
  if (!ok) {
    FreeSprite(&built);
    return 0;
  }
  *sprite = built;
  return 1;
}

}  // namespace tc
