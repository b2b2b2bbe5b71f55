#include "graphics/prepared_frames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "graphics/byte_scan.h"
#include "graphics/frame_storage.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

constexpr uint32_t kMaxRun = 0xFFFF;

size_t Aligned(size_t n) { return (n + 7) & ~size_t{7}; }

// What a frame needs: its runs and opaque pixels.
struct FrameSize {
  size_t runs = 0, opaque = 0;
  size_t Bytes(int32_t height, int bpp) const {
    return Aligned((size_t(height) + 1) * 4) * 2 + Aligned(runs * sizeof(FrameRun)) +
           Aligned(opaque * size_t(bpp));
  }
};

// Calls run(skip, count) for each opaque run of a row, in order, each part at most kMaxRun
// long; a gap longer than that becomes runs of no pixels.
template <class Run>
void ForEachRun(const uint8_t* row, int32_t width, uint8_t key, Run run) {
  if (width < static_cast<int32_t>(kMaxRun)) {
    // No gap or run of a narrower row reaches the limit: each is found by a scan.
    int64_t x = 0;
    while (x < width) {
      const int64_t start = x + FirstOther(row + x, width - x, key);
      if (start == width) return;
      const int64_t end = start + FirstEqual(row + start, width - start, key);
      run(static_cast<uint32_t>(start - x), static_cast<uint32_t>(end - start));
      x = end;
    }
    return;
  }
  uint32_t skip = 0;
  for (int32_t x = 0; x < width;) {
    if (row[x] == key) {
      ++skip, ++x;
      if (skip == kMaxRun) run(kMaxRun, 0u), skip = 0;
      continue;
    }
    uint32_t count = 0;
    while (x < width && row[x] != key && count < kMaxRun) ++count, ++x;
    run(skip, count);
    skip = 0;
  }
}

// Rows of a frame that hold pixels (none in a frame without width or height).
int32_t RowsOf(const SpriteFrame& fr) { return fr.width >= 1 && fr.height >= 1 ? fr.height : 0; }

// The pixels of frame f of a sprite being prepared, decoded when stored packed; false when a
// frame with pixels cannot be read whole.
bool DecodedPixels(Sprite& s, int32_t f, const uint8_t** px) {
  const SpriteFrame& fr = s.frames[f];
  *px = nullptr;
  if (RowsOf(fr) == 0) return true;
  if (int64_t{fr.width} * fr.height > fr.unpackedSize || !DecodeSpriteFrame(s, f)) return false;
  *px = FramePixels(s, f);
  return *px != nullptr;
}

// count pixel values of the palette indices from `from`, their low Bpp bytes each, lowest first
// (little-endian). A 3-byte value is stored as four bytes whose last the next one overwrites.
template <int Bpp>
void StoreValues(uint8_t* d, const uint8_t* from, uint32_t count, const PaletteLut* lut) {
  if constexpr (Bpp == 2) {
    for (uint32_t i = 0; i < count; ++i) std::memcpy(d + 2 * i, &lut->u16[from[i]], 2);
  } else if constexpr (Bpp == 4) {
    for (uint32_t i = 0; i < count; ++i) std::memcpy(d + 4 * i, &lut->u32[from[i]], 4);
  } else {
    if (count == 0) return;
    for (uint32_t i = 0; i + 1 < count; ++i) std::memcpy(d + 3 * i, &lut->u32[from[i]], 4);
    std::memcpy(d + 3 * (count - 1), &lut->u32[from[count - 1]], 3);
  }
}

template <int Bpp>
void FillRuns(const uint8_t* px, const SpriteFrame& fr, int32_t rows, uint8_t key,
              const PaletteLut* lut, uint32_t* rowRuns, uint32_t* rowPixels, FrameRun* runs,
              uint8_t* pixels) {
  uint32_t nRuns = 0, nPixels = 0;
  for (int32_t y = 0; y < rows; ++y) {
    rowRuns[y] = nRuns;
    rowPixels[y] = nPixels;
    const uint8_t* row = px + size_t(y) * fr.width;
    int32_t x = 0;
    ForEachRun(row, fr.width, key, [&](uint32_t skip, uint32_t count) {
      runs[nRuns++] = {static_cast<uint16_t>(skip), static_cast<uint16_t>(count)};
      x += static_cast<int32_t>(skip);
      StoreValues<Bpp>(pixels + size_t(nPixels) * Bpp, row + x, count, lut);
      x += static_cast<int32_t>(count);
      nPixels += count;
    });
  }
  rowRuns[rows] = nRuns;
  rowPixels[rows] = nPixels;
}

void FillFrame(const uint8_t* px, const SpriteFrame& fr, uint8_t key, int bpp,
               const PaletteLut* lut, uint8_t* at, RunFrame& out, const FrameSize& size) {
  const int32_t rows = RowsOf(fr);
  const size_t table = Aligned((size_t(rows) + 1) * 4);
  auto* rowRuns = reinterpret_cast<uint32_t*>(at);
  auto* rowPixels = reinterpret_cast<uint32_t*>(at + table);
  auto* runs = reinterpret_cast<FrameRun*>(at + 2 * table);
  uint8_t* pixels = reinterpret_cast<uint8_t*>(runs) + Aligned(size.runs * sizeof(FrameRun));
  if (bpp == 1) {
    // Palette indices as they are, the whole frame: a keyed select over whole vectors draws
    // them faster than runs of one-byte pixels would.
    if (rows > 0) std::memcpy(pixels, px, size_t(rows) * size_t(fr.width));
    out = {fr.width, fr.height, key, nullptr, nullptr, nullptr, pixels};
    return;
  }
  switch (bpp) {
    case 2: FillRuns<2>(px, fr, rows, key, lut, rowRuns, rowPixels, runs, pixels); break;
    case 3: FillRuns<3>(px, fr, rows, key, lut, rowRuns, rowPixels, runs, pixels); break;
    default: FillRuns<4>(px, fr, rows, key, lut, rowRuns, rowPixels, runs, pixels); break;
  }
  out = {fr.width, fr.height, key, rowRuns, rowPixels, runs, pixels};
}

plat::PixelFormat DisplayFormat() {
  return static_cast<plat::PixelFormat>(std::clamp(gVideo.displayInfo.ColourMode, 0, 4));
}

}  // namespace

int PrepareSpriteFrames(Sprite& s) { return PrepareSpriteFrames(s, DisplayFormat()); }

int PrepareSpriteFrames(Sprite& s, plat::PixelFormat format) {
  ForgetPreparedFrames(s);
  if (s.frames == nullptr || s.frameCount < 1) return 0;
  const int bpp = plat::BytesPerPixel(format);
  const PaletteLut* lut = bpp > 1 ? s.paletteLut : nullptr;
  if (bpp < 1 || (bpp > 1 && lut == nullptr)) return 0;
  // The transparent index: the frame's key on 8-bit displays, index 0 on the others.
  auto keyOf = [&](const SpriteFrame& fr) { return bpp == 1 ? fr.key : uint8_t{0}; };
  std::vector<FrameSize> sizes(static_cast<size_t>(s.frameCount));
  size_t bytes = Aligned(sizeof(PreparedFrames)) + Aligned(sizeof(RunFrame) * sizes.size());
  for (int32_t f = 0; f < s.frameCount; ++f) {
    const SpriteFrame& fr = s.frames[f];
    const uint8_t* px;
    if (!DecodedPixels(s, f, &px)) return 0;
    FrameSize& size = sizes[size_t(f)];
    if (bpp == 1) {
      size.opaque = size_t(RowsOf(fr)) * size_t(fr.width);  // kept whole
    } else {
      for (int32_t y = 0; y < RowsOf(fr); ++y)
      ForEachRun(px + size_t(y) * fr.width, fr.width, keyOf(fr), [&](uint32_t, uint32_t count) {
        ++size.runs;
        size.opaque += count;
      });
    }
    if (size.runs >= UINT32_MAX || size.opaque >= UINT32_MAX) return 0;
    bytes += size.Bytes(RowsOf(fr), bpp);
  }
  auto* block = static_cast<uint8_t*>(MemAlloc(bytes));
  if (block == nullptr) return 0;
  auto* p = reinterpret_cast<PreparedFrames*>(block);
  auto* frames = reinterpret_cast<RunFrame*>(block + Aligned(sizeof(PreparedFrames)));
  *p = {s.frames, s.frameCount, format, lut, bytes, frames};
  uint8_t* at = reinterpret_cast<uint8_t*>(frames) + Aligned(sizeof(RunFrame) * sizes.size());
  for (int32_t f = 0; f < s.frameCount; ++f) {
    const SpriteFrame& fr = s.frames[f];
    const uint8_t* px;
    if (!DecodedPixels(s, f, &px)) {
      MemFree(block);
      return 0;
    }
    FillFrame(px, fr, keyOf(fr), bpp, lut, at, frames[f], sizes[size_t(f)]);
    at += sizes[size_t(f)].Bytes(RowsOf(fr), bpp);
  }
  s.prepared = p;
  return 1;
}

void ForgetPreparedFrames(Sprite& s) {
  MemFree(s.prepared);
  s.prepared = nullptr;
}

const RunFrame* PreparedFrame(const Sprite& s, int32_t f, plat::PixelFormat format,
                              const PaletteLut* lut) {
  const PreparedFrames* p = s.prepared;
  if (p == nullptr || p->frames != s.frames || p->frameCount != s.frameCount ||
      p->format != format || f < 0 || f >= p->frameCount)
    return nullptr;
  if (format != plat::PixelFormat::Indexed8 && p->lut != lut) return nullptr;
  const SpriteFrame& fr = s.frames[f];
  const RunFrame& r = p->frame[f];
  const uint8_t key = format == plat::PixelFormat::Indexed8 ? fr.key : uint8_t{0};
  if (r.width != fr.width || r.height != fr.height || r.key != key) return nullptr;
  return &r;
}

size_t PreparedBytes(const Sprite& s) { return s.prepared != nullptr ? s.prepared->bytes : 0; }

}  // namespace tc
