#include "graphics/load_passes.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/memory.h"
#include "graphics/byte_scan.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite_pass.h"
#include "graphics/video/video.h"

namespace tc {

LoadPassState gLoadPasses;

namespace {

bool IsStatic(int index) { return index < kFirstGameColour || index > kLastGameColour; }

// Palettes hold three bytes per entry, so index must be 0 to 255. The answer is the table's index
// for that colour, which need not be the index passed in.
uint8_t LookupColour(const uint8_t* palette, int index) {
  const uint8_t* p = palette + index * 3;
  return LookupInverseColourTable(p[0], p[1], p[2]);
}

template <class FramePass>
int RunPass(Sprite* sprite, FramePass&& pass) {
  return RunSpritePass(sprite, [&](SpriteFrame& frame, int32_t) { return pass(frame); });
}

// Every pixel through a 256-entry map, without a branch per pixel.
void MapPixels(SpriteFrame& frame, const uint8_t (&map)[256]) {
  uint8_t* p = frame.pixels;
  for (int32_t i = 0; i < frame.unpackedSize; ++i) p[i] = map[p[i]];
}

// Every pixel that is not the frame's key through a 256-entry map. When the map changes no game
// colour, runs of sixteen pixels that are all game colours or the key are passed over whole.
bool MapNonKey(SpriteFrame& frame, const uint8_t (&map)[256], bool gameColoursStay = false) {
  uint8_t keyed[256];
  std::memcpy(keyed, map, sizeof keyed);
  keyed[frame.key] = frame.key;
  uint8_t* p = frame.pixels;
  const int32_t n = frame.unpackedSize;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i lo = _mm_set1_epi8(static_cast<char>(kFirstGameColour));
  const __m128i hi = _mm_set1_epi8(static_cast<char>(kLastGameColour));
  const __m128i key = _mm_set1_epi8(static_cast<char>(frame.key));
  for (; gameColoursStay && i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i game = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, lo), x),
                                       _mm_cmpeq_epi8(_mm_min_epu8(x, hi), x));
    if (_mm_movemask_epi8(_mm_or_si128(game, _mm_cmpeq_epi8(x, key))) == 0xFFFF) continue;
    for (int32_t j = i; j < i + 16; ++j) p[j] = keyed[p[j]];
  }
#endif
  for (; i < n; ++i) p[i] = keyed[p[i]];
  return true;
}

struct Rgb {
  int r, g, b;
};

// One destination pixel of the resampled frame: rows and columns of the source as found by
// the caller, the four samples mixed in double precision. Four equal samples that are not the
// key mix to their own colour exactly (the error of the products and sums is far below the
// 0.000001 added before the truncation), so they take that colour's cube index without the mix.
class Resampler {
 public:
  // own: each index's colour's cube index.
  Resampler(const SpriteFrame& src, const uint8_t* colours, const uint8_t* own)
      : src_(src), colours_(colours), own_(own) {}

  uint8_t Sample(int64_t c, int64_t r, double fx, double fy) const {
    const uint8_t k = src_.key;
    const uint8_t* row = src_.pixels + r * src_.width;
    uint8_t s[4] = {row[c], row[c + 1], row[c + src_.width], row[c + 1 + src_.width]};
    if (gLoadPasses.rescaleNearest) return s[0];
    const int keys = (s[0] == k) + (s[1] == k) + (s[2] == k) + (s[3] == k);
    if (keys >= gLoadPasses.rescaleKeyThreshold) return k;
    if (keys == 0 && s[0] == s[1] && s[0] == s[2] && s[0] == s[3]) return own_[s[0]];
    const auto replacement = static_cast<uint8_t>(gLoadPasses.rescaleKeyReplacement);
    for (uint8_t& v : s) v = v == k ? replacement : v;
    int mixed[3];
    for (int ch = 0; ch < 3; ++ch) {
      const double tl = colours_[s[0] * 3 + ch], tr = colours_[s[1] * 3 + ch],
                   bl = colours_[s[2] * 3 + ch], br = colours_[s[3] * 3 + ch];
      mixed[ch] = static_cast<int>(tl * (1 - fx) * (1 - fy) + tr * fx * (1 - fy) +
                                   bl * (1 - fx) * fy + br * fx * fy + 0.000001);
    }
    return LookupInverseColourTable(mixed[0], mixed[1], mixed[2]);
  }

 private:
  const SpriteFrame& src_;
  const uint8_t* colours_;
  const uint8_t* own_;
};

int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// A frame resampled into a buffer of its own, not yet put in the frame's place.
struct Rescaled {
  bool ok = false;
  uint8_t* pixels = nullptr;  // MemAlloc'ed, nw x nh
  int64_t width = 0, height = 0;
};

Rescaled ResampleFrame(const SpriteFrame& frame, const uint8_t* colours, const uint8_t* own) {
  const double scale = gVideo.displayInfo.Scale, inv = gVideo.displayInfo.InvScale;
  const int64_t w = frame.width, h = frame.height;
  const int64_t ox = int64_t{gLoadPasses.rescaleOriginX} - frame.hotX;
  const int64_t oy = int64_t{gLoadPasses.rescaleOriginY} - frame.hotY;
  const int64_t x0 = Trunc(static_cast<double>(ox) * scale);
  const int64_t y0 = Trunc(static_cast<double>(oy) * scale);
  const int64_t x1 = Trunc(static_cast<double>(ox + w) * scale);
  const int64_t y1 = Trunc(static_cast<double>(oy + h) * scale);
  const int64_t nw = x1 - x0 + 1, nh = y1 - y0 + 1;
  // The new frame must stay describable by the record's 32-bit sizes.
  if (nw < 1 || nh < 1 || nw > INT32_MAX / nh) return {};
  auto* out = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(nw * nh)));
  if (out == nullptr) return {};
  std::memset(out, frame.key, static_cast<size_t>(nw * nh));

  // Every row samples the same source columns: each destination column's source column (-1
  // where it falls outside) and fraction, worked out once.
  std::vector<int64_t> column(static_cast<size_t>(nw), -1);
  std::vector<double> fraction(static_cast<size_t>(nw), 0.0);
  for (int64_t rx = x0 + 1; rx <= x1 - 2; ++rx) {
    const double sx = static_cast<double>(rx) * inv;
    const double ix = std::floor(sx);
    if (!(static_cast<double>(ox) < ix && ix < static_cast<double>(ox + w - 1))) continue;
    column[static_cast<size_t>(rx - x0)] = static_cast<int64_t>(ix) - ox;
    fraction[static_cast<size_t>(rx - x0)] = sx - ix;
  }

  // Four key samples give the key (with a threshold of at most four, and when sampling the
  // nearest), which the destination already holds: only columns that reach an opaque pixel of
  // either source row, between the two rows' first and last, are sampled.
  const bool keysGiveKey = gLoadPasses.rescaleNearest || gLoadPasses.rescaleKeyThreshold <= 4;
  std::vector<int64_t> first(static_cast<size_t>(h), 0), last(static_cast<size_t>(h), w - 1);
  if (keysGiveKey)
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* row = frame.pixels + y * w;
      const int64_t a = FirstOther(row, w, frame.key);
      first[static_cast<size_t>(y)] = a;
      last[static_cast<size_t>(y)] = a == w ? -1 : LastOther(row, w, frame.key);
    }
  // The columns inside the source run from x = valid.first to valid.second, their source
  // columns in rising order.
  std::pair<int64_t, int64_t> valid{nw, nw - 1};
  for (int64_t x = 0; x < nw; ++x)
    if (column[static_cast<size_t>(x)] >= 0) {
      valid.first = std::min(valid.first, x);
      valid.second = x;
    }
  const auto validFrom = column.begin() + valid.first, validTo = column.begin() + valid.second + 1;

  const Resampler resample(frame, colours, own);
  for (int64_t ry = y0 + 1; ry <= y1 - 2; ++ry) {
    const double sy = static_cast<double>(ry) * inv;
    const double iy = std::floor(sy);
    if (!(static_cast<double>(oy) < iy && iy < static_cast<double>(oy + h - 1))) continue;
    const double fy = sy - iy;
    const auto sourceRow = static_cast<size_t>(static_cast<int64_t>(iy) - oy);
    const int64_t from = std::min(first[sourceRow], first[sourceRow + 1]) - 1;
    const int64_t to = std::max(last[sourceRow], last[sourceRow + 1]);
    uint8_t* dst = out + (ry - y0) * nw;
    const int64_t xFrom = std::lower_bound(validFrom, validTo, from) - column.begin();
    const int64_t xTo = std::upper_bound(validFrom, validTo, to) - column.begin();
    for (int64_t x = xFrom; x < xTo; ++x)
      dst[x] = resample.Sample(column[static_cast<size_t>(x)], static_cast<int64_t>(sourceRow),
                               fraction[static_cast<size_t>(x)], fy);
  }

  return {true, out, nw, nh};
}

// The resampled pixels take the frame's place; bounds and hot spot follow.
bool CommitFrame(SpriteFrame& frame, Rescaled& r) {
  if (!r.ok) return false;
  const double scale = gVideo.displayInfo.Scale;
  MemFree(frame.pixels);
  frame.pixels = r.pixels;
  r.pixels = nullptr;
  frame.width = static_cast<int32_t>(r.width);
  frame.height = static_cast<int32_t>(r.height);
  frame.unpackedSize = frame.storedSize = static_cast<int32_t>(r.width * r.height);
  frame.hotX = static_cast<int32_t>(Trunc(frame.hotX * scale));
  frame.hotY = static_cast<int32_t>(Trunc(frame.hotY * scale));
  return true;
}

// A raw sprite with this many pixels or more is resampled on a few threads, each frame into a
// buffer of its own; the walk then puts them in place in order and stops where it always did.
constexpr int64_t kThreadedRescalePixels = 1 << 18;
constexpr unsigned kRescaleThreads = 4;

std::vector<Rescaled> ResampleAhead(const Sprite& sprite, const uint8_t* colours,
                                    const uint8_t* own) {
  if (sprite.storageMode != formats::kSpriteStorageRaw || sprite.frameCount < 2) return {};
  int64_t pixels = 0;
  for (int32_t i = 0; i < sprite.frameCount; ++i) pixels += sprite.frames[i].unpackedSize;
  const unsigned cores = std::thread::hardware_concurrency();
  if (pixels < kThreadedRescalePixels || cores < 2) return {};
  std::vector<Rescaled> ahead(static_cast<size_t>(sprite.frameCount));
  std::atomic<int32_t> next{0};
  auto work = [&] {
    for (int32_t i = next++; i < sprite.frameCount; i = next++)
      if (sprite.frames[i].pixels != nullptr)
        ahead[static_cast<size_t>(i)] = ResampleFrame(sprite.frames[i], colours, own);
  };
  std::vector<std::thread> helpers;
  try {
    for (unsigned t = 1; t < std::min(kRescaleThreads, cores); ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers: this thread takes what is left.
  }
  work();
  for (std::thread& t : helpers) t.join();
  return ahead;
}

}  // namespace

int SetKeyColour(Sprite* sprite, int index) {
  const auto key = static_cast<uint8_t>(index);
  const uint8_t colour = LookupColour(gSprites.palette, key);
  return RunPass(sprite, [&](SpriteFrame& frame) {
    if (frame.key == key) return true;
    // A pixel that used the new key as a real colour keeps its colour; the old key's pixels
    // become the new key.
    uint8_t map[256];
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
    map[key] = colour;
    map[frame.key] = key;
    MapPixels(frame, map);
    frame.key = key;
    return true;
  });
}

int RemapStaticColours(Sprite* sprite) {
  uint8_t map[256];
  for (int i = 0; i < 256; ++i)
    map[i] = IsStatic(i) ? LookupColour(gSprites.palette, i) : static_cast<uint8_t>(i);
  return RunPass(sprite, [&](SpriteFrame& frame) { return MapNonKey(frame, map, true); });
}

int RemapToCommonPalette(Sprite* sprite) {
  if (!gPalette.remapToGamePalette || gPalette.gamePalettePtr == nullptr)
    return RunPass(sprite, [](SpriteFrame&) { return true; });
  uint8_t map[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = gSprites.palette + i * 3;
    map[i] =
        static_cast<uint8_t>(FindNearestPaletteIndex(c[0], c[1], c[2], gPalette.gamePalettePtr));
  }
  int ok = RunPass(sprite, [&](SpriteFrame& frame) { return MapNonKey(frame, map); });
  if (ok && gVideo.displayInfo.BytesPerPixel >= 2 && sprite->paletteLut != nullptr)
    FillPaletteLut(sprite->paletteLut, gPalette.gamePalettePtr);
  return ok;
}

void SetRescaleOrigin(int x, int y) {
  gLoadPasses.rescaleOriginX = x;
  gLoadPasses.rescaleOriginY = y;
}

void SetKeyReplacements(int rescaleValue, int shadowValue) {
  gLoadPasses.rescaleKeyReplacement = rescaleValue;
  gLoadPasses.shadowKeyReplacement = shadowValue;
}

int RescaleSprite(Sprite* sprite) {
  if (!gVideo.displayInfo.Scaled) return 1;
  if (sprite == nullptr || sprite->frames == nullptr) return 0;
  const uint8_t* colours = gPalette.remapToGamePalette && gPalette.gamePalettePtr != nullptr
                               ? gPalette.gamePalettePtr
                               : gSprites.palette;
  if (gPalette.inverseColourTable == nullptr) return 0;
  uint8_t own[256];
  for (int i = 0; i < 256; ++i) own[i] = LookupColour(colours, i);
  std::vector<Rescaled> ahead = ResampleAhead(*sprite, colours, own);
  const int ok = RunSpritePass(sprite, [&](SpriteFrame& frame, int32_t i) {
    if (ahead.empty()) {
      Rescaled r = ResampleFrame(frame, colours, own);
      return CommitFrame(frame, r);
    }
    return CommitFrame(frame, ahead[static_cast<size_t>(i)]);
  });
  for (Rescaled& r : ahead) MemFree(r.pixels);  // the frames after a failure
  return ok;
}

}  // namespace tc
