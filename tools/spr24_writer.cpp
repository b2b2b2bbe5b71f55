/*
 * Turns RGBA frames into an SPR24 file image, checks that image by reading it back, and writes it.
 * CheckPicture rejects bad input, then Prepare splits each frame into RGB and an opacity mask and
 * picks the mask mode. BuildSpr24File lays out header, masks and pixels in that order, the pixels
 * either raw or as one JPEG strip of bordered cells. CompareSpr24File repeats the preparation and
 * holds it against what Spr24Reader returns. WriteSpr24File runs build, compare and write in turn
 * and stops at the first failure.
 */
#include "tools/spr24_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "graphics/pictures/jpeg.h"
#include "graphics/pictures/spr24.h"
#include "tools/verified_write.h"

namespace tc {
namespace {

namespace f = formats;

// Alpha is cut to on or off here: 128 and above is opaque, 127 and below is transparent.
constexpr uint8_t kOpaqueAlpha = 128;
constexpr int32_t kJpegMaxSide = 65500;

// Lowest byte first whatever the host's byte order: 0x00000102 is stored as 02 01 00 00. Negative
// offsets arrive cast to unsigned and keep their two's complement bits.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Packs a pixel as 0x00RRGGBB, the same form as the key, so the two compare directly.
uint32_t RgbAt(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }

// Rounds a non-negative value up to a multiple of step: 13 with step 8 gives 20 / 8 * 8 = 16, and
// 16 stays 16.
int64_t RoundUp(int64_t v, int64_t step) { return (v + step - 1) / step * step; }

// What the file stores: the mask mode, the masks (bytes 0 / 255) and the RGB frames.
struct Prepared {
  int32_t maskMode = 0;
  // Empty when maskMode is 0, one entry when the mask is shared, otherwise one per frame in frame
  // order.
  std::vector<std::vector<uint8_t>> masks;
  std::vector<std::vector<uint8_t>> rgb;
};

// Returns an empty string for a usable picture, else the reason. The sides are checked before
// their product, and the product is taken in 64 bits, so the later size calculations can rely on a
// positive, bounded pixel count.
std::string CheckPicture(const Spr24Picture& p) {
  if (p.frames.empty() || p.frames.size() > static_cast<size_t>(f::kSpr24MaxFrames))
    return "a picture needs 1 to 256 frames";
  if (p.width < 1 || p.height < 1) return "width and height must be at least 1";
  if (int64_t{p.width} * p.height > kJpegMaxPixels) return "the picture is too large";
  if (p.key > 0xFFFFFFu) return "the key colour is 0x00RRGGBB";
  if (p.jpegStrip && (p.quality < 1 || p.quality > 100)) return "JPEG quality is 1..100";
  const size_t bytes = static_cast<size_t>(p.width) * p.height * 4;
  for (size_t i = 0; i < p.frames.size(); ++i)
    if (p.frames[i].size() != bytes)
      return "frame " + std::to_string(i) + " is not width x height RGBA";
  return "";
}

// Colours under transparent pixels: each takes the colour of the nearest opaque pixel (a
// breadth-first walk from every opaque pixel at once), so that scaling, which blends a pixel
// with its neighbours, never pulls an unrelated colour into the edge of the art.
void FillFromNearestOpaque(std::vector<uint8_t>* rgb, const std::vector<uint8_t>& opaque, int32_t w,
                           int32_t h) {
  // With no opaque pixel the queue starts empty, the walk does nothing and the colours stay as
  // they came.
  const size_t n = opaque.size();
  std::vector<uint8_t> done(opaque);
  std::vector<size_t> queue;
  queue.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (opaque[i]) queue.push_back(i);
  // The queue grows while it is walked, hence the index and the fresh size test on each pass.
  // Pixels come out in order of distance, counted in horizontal and vertical steps, so the first
  // one to reach a gap is a nearest one.
  for (size_t head = 0; head < queue.size(); ++head) {
    const size_t at = queue[head];
    const int32_t x = static_cast<int32_t>(at % w), y = static_cast<int32_t>(at / w);
    const int32_t nx[4] = {x, x - 1, x + 1, x}, ny[4] = {y - 1, y, y, y + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h) continue;
      const size_t to = static_cast<size_t>(ny[k]) * w + nx[k];
      if (done[to]) continue;
      // Marked when queued, not when taken out, so a pixel enters the queue only once and keeps
      // the first colour it was given.
      done[to] = 1;
      std::memcpy(rgb->data() + to * 3, rgb->data() + at * 3, 3);
      queue.push_back(to);
    }
  }
}

// Both the builder and the comparison call this, so it must give the same result for the same
// picture; otherwise a good file would fail its own check.
Prepared Prepare(const Spr24Picture& p) {
  Prepared out;
  const size_t n = static_cast<size_t>(p.width) * p.height;
  std::vector<std::vector<uint8_t>> opaque;
  bool allOpaque = true, oneMask = true;
  for (const std::vector<uint8_t>& frame : p.frames) {
    std::vector<uint8_t> o(n), rgb(n * 3);
    for (size_t i = 0; i < n; ++i) {
      o[i] = frame[i * 4 + 3] >= kOpaqueAlpha;
      std::memcpy(&rgb[i * 3], &frame[i * 4], 3);
      // A real colour equal to the key would vanish: one blue step away.
      if (o[i] && RgbAt(&rgb[i * 3]) == p.key) {
        // Stepping down at 255 avoids wrapping to 0: with key 0xFF00FF the pixel becomes 0xFF00FE,
        // and with key 0x000000 it becomes 0x000001.
        const int blue = rgb[i * 3 + 2];
        rgb[i * 3 + 2] = static_cast<uint8_t>(blue < 255 ? blue + 1 : blue - 1);
      }
      allOpaque = allOpaque && o[i];
    }
    // Comparing with the first frame is enough, since one mismatch already rules out a shared
    // mask.
    if (!opaque.empty() && o != opaque.front()) oneMask = false;
    opaque.push_back(std::move(o));
    out.rgb.push_back(std::move(rgb));
  }
  // A single frame with some transparency counts as shared, as there is no second frame to differ
  // from it.
  out.maskMode = allOpaque ? 0 : oneMask ? f::kSpr24MaskShared : f::kSpr24MaskPerFrame;
  for (size_t i = 0; i < p.frames.size(); ++i) {
    if (out.maskMode == 0) break;
    FillFromNearestOpaque(&out.rgb[i], opaque[i], p.width, p.height);
    // The skip comes after the fill: frames that share a mask still have their own colours under
    // it, and each needs filling.
    if (out.maskMode == f::kSpr24MaskShared && i > 0) continue;
    std::vector<uint8_t> m(n);
    for (size_t k = 0; k < n; ++k) m[k] = opaque[i][k] ? 255 : 0;
    out.masks.push_back(std::move(m));
  }
  return out;
}

// Frame i sits at (border + i x cell width, border) of a row of cells; the rest of each cell
// repeats the frame's edge pixels, so the JPEG blocks around the art carry no hard edges.
std::vector<uint8_t> BuildStrip(const Spr24Picture& p, const Prepared& prep, int32_t cellW,
                                int32_t cellH) {
  const int32_t frames = static_cast<int32_t>(prep.rgb.size());
  const size_t stripW = static_cast<size_t>(cellW) * frames;
  std::vector<uint8_t> strip(stripW * cellH * 3);
  const int32_t b = kSpr24StripBorder;
  for (int32_t i = 0; i < frames; ++i)
    for (int32_t cy = 0; cy < cellH; ++cy)
      for (int32_t cx = 0; cx < cellW; ++cx) {
        // Clamping does the edge repeat. For a picture 10 wide, cx = b + 12 reads column 9, and
        // any cx below b reads column 0.
        const int32_t sx = std::clamp(cx - b, 0, p.width - 1);
        const int32_t sy = std::clamp(cy - b, 0, p.height - 1);
        std::memcpy(&strip[(cy * stripW + static_cast<size_t>(i) * cellW + cx) * 3],
                    &prep.rgb[i][(static_cast<size_t>(sy) * p.width + sx) * 3], 3);
      }
  return strip;
}

// The frame pixels the game will read from a decoded strip.
std::vector<uint8_t> CellOf(const std::vector<uint8_t>& strip, size_t stripW, int32_t frame,
                            int32_t cellW, const Spr24Picture& p) {
  // Undoes the placement of BuildStrip: it skips the border and the cells to the left, then copies
  // one picture row at a time. The strip must have the width and cell size it was built with.
  std::vector<uint8_t> rgb(static_cast<size_t>(p.width) * p.height * 3);
  const int32_t b = kSpr24StripBorder;
  for (int32_t y = 0; y < p.height; ++y)
    std::memcpy(&rgb[static_cast<size_t>(y) * p.width * 3],
                &strip[((y + b) * stripW + static_cast<size_t>(frame) * cellW + b) * 3],
                static_cast<size_t>(p.width) * 3);
  return rgb;
}

struct StripSize {
  int32_t cellW, cellH;
};
// The border is added on both sides before rounding up to the alignment, so padding from the
// rounding falls at the right and bottom. Builder and comparison share this, which keeps their
// cell positions equal.
StripSize CellSize(const Spr24Picture& p) {
  return {
      static_cast<int32_t>(RoundUp(int64_t{p.width} + 2 * kSpr24StripBorder, f::kSpr24CellAlign)),
      static_cast<int32_t>(RoundUp(int64_t{p.height} + 2 * kSpr24StripBorder, f::kSpr24CellAlign))};
}

}  // namespace

// Zeroes the offsets and makes a margin on all four sides transparent by clearing alpha alone. A
// picture no wider or no higher than twice the margin ends up wholly transparent. It edits the
// picture in place, so it has to run before the file is built.
void MakeFieldPicture(Spr24Picture* picture) {
  if (picture == nullptr) return;
  picture->xOffset = picture->yOffset = 0;
  const int32_t w = picture->width, h = picture->height, m = kFieldPictureMargin;
  for (std::vector<uint8_t>& frame : picture->frames) {
    // A frame of the wrong size is left alone, since indexing it by width and height could run
    // past its end; CheckPicture rejects it at build time.
    if (frame.size() != static_cast<size_t>(std::max(w, 0)) * std::max(h, 0) * 4) continue;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (x < m || y < m || x >= w - m || y >= h - m)
          frame[(static_cast<size_t>(y) * w + x) * 4 + 3] = 0;
  }
}

// An empty vector means failure, which callers can rely on because a finished file always begins
// with its header.
std::vector<uint8_t> BuildSpr24File(const Spr24Picture& p, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return std::vector<uint8_t>{};
  };
  const std::string bad = CheckPicture(p);
  if (!bad.empty()) return fail(bad);
  const Prepared prep = Prepare(p);
  const int32_t frames = static_cast<int32_t>(p.frames.size());

  std::vector<uint8_t> out(f::kSpr24HeaderSize, 0);
  std::memcpy(out.data(), f::kSpr24Magic, sizeof f::kSpr24Magic);
  // The order here is the layout on disk, each field at byte 8 + 4 * i: width, at index 4, lands
  // at byte 24, and the mask mode, at index 12, at byte 56. Moving an entry changes the format.
  const uint32_t fields[] = {
      static_cast<uint32_t>(f::kSpr24Version),
      static_cast<uint32_t>(f::kSpr24BitsPerPixel),
      1,
      1,
      static_cast<uint32_t>(p.width),
      static_cast<uint32_t>(p.height),
      static_cast<uint32_t>(p.xOffset),
      static_cast<uint32_t>(p.yOffset),
      static_cast<uint32_t>(frames),
      static_cast<uint32_t>(p.jpegStrip ? f::kSpr24CompressionStrip : f::kSpr24CompressionRaw),
      p.key,
      static_cast<uint32_t>(p.jpegStrip ? kSpr24StripBorder : 0),
      static_cast<uint32_t>(prep.maskMode)};
  for (size_t i = 0; i < std::size(fields); ++i) Put32(&out[8 + 4 * i], fields[i]);
  // Masks go straight after the header, one byte per pixel, and CompareSpr24File counts on this to
  // find where the strip starts.
  for (const std::vector<uint8_t>& m : prep.masks) out.insert(out.end(), m.begin(), m.end());

  if (!p.jpegStrip) {
    for (const std::vector<uint8_t>& rgb : prep.rgb) out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
  }
  const StripSize cell = CellSize(p);
  const int64_t stripW = int64_t{cell.cellW} * frames;
  // Tested in 64 bits before the strip is allocated and before its width is narrowed to 32 bits,
  // as many frames in a row can exceed both limits even when a single frame is small.
  if (stripW > kJpegMaxSide || cell.cellH > kJpegMaxSide || stripW * cell.cellH > kJpegMaxPixels)
    return fail("the frames do not fit in one JPEG strip");
  std::vector<uint8_t> strip = BuildStrip(p, prep, cell.cellW, cell.cellH);
  JpegJob job;
  // The job holds plain pointers to strip and jpeg, so both must stay alive and unmoved until the
  // encoder returns.
  job.Pixels = strip.data();
  job.Width = static_cast<int32_t>(stripW);
  job.Height = cell.cellH;
  job.Quality = p.quality;
  std::vector<uint8_t> jpeg;
  job.Destination = &jpeg;
  JpegEncodeFromRgb(&job);
  if (job.Error != 0) return fail("the JPEG library refused the strip");

  // JPEG is lossy: an opaque pixel may come back as the key and would then be drawn transparent.
  std::vector<uint8_t> decoded;
  int32_t dw = 0, dh = 0;
  if (!JpegDecodeBytes(jpeg.data(), jpeg.size(), &decoded, &dw, &dh) || dw != stripW ||
      dh != cell.cellH)
    return fail("the JPEG strip does not decode to its own size");
  const size_t n = static_cast<size_t>(p.width) * p.height;
  for (int32_t i = 0; i < frames; ++i) {
    const std::vector<uint8_t> rgb = CellOf(decoded, static_cast<size_t>(stripW), i, cell.cellW, p);
    // A lone mask serves every frame, so its index is 0; otherwise mask i belongs to frame i. A
    // null mask means every pixel is opaque and has to be checked.
    const std::vector<uint8_t>* mask =
        prep.masks.empty() ? nullptr : &prep.masks[prep.masks.size() == 1 ? 0 : i];
    for (size_t k = 0; k < n; ++k)
      if ((mask == nullptr || (*mask)[k] != 0) && RgbAt(&rgb[k * 3]) == p.key)
        return fail("frame " + std::to_string(i) + ": an opaque pixel decodes to the key colour");
  }
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  return out;
}

// Returns an empty string when the file image reads back as the picture, else the first difference
// found. Header and masks are compared before pixels, since the mask count and size decide where
// the pixel data begins.
std::string CompareSpr24File(const std::vector<uint8_t>& image, const Spr24Picture& p) {
  const std::string bad = CheckPicture(p);
  if (!bad.empty()) return bad;
  Spr24Reader reader;
  if (!reader.Open(image.data(), image.size())) return "the reader refuses the file";
  const Spr24Header& h = reader.header();
  const Prepared prep = Prepare(p);
  const int32_t frames = static_cast<int32_t>(p.frames.size());
  if (h.width != p.width || h.height != p.height || h.xOffset != p.xOffset ||
      h.yOffset != p.yOffset || h.frameCount != frames || h.key != p.key ||
      h.compression != (p.jpegStrip ? 1 : 0) || h.maskMode != prep.maskMode)
    return "header differs";
  const size_t n = static_cast<size_t>(p.width) * p.height;
  if (reader.maskCount() != static_cast<int32_t>(h.maskMode == 2 ? frames : prep.masks.size()))
    return "mask count differs";
  for (int32_t i = 0; i < reader.maskCount(); ++i)
    if (std::memcmp(reader.Mask(i), prep.masks[i].data(), n) != 0)
      return "mask " + std::to_string(i) + " differs";

  std::vector<uint8_t> decoded;
  int32_t dw = 0, dh = 0;
  const StripSize cell = CellSize(p);
  if (p.jpegStrip) {
    // For a 4 x 2 picture with one mask, the strip begins 8 bytes after the header.
    const size_t at = f::kSpr24HeaderSize + n * prep.masks.size();
    if (!JpegDecodeBytes(image.data() + at, image.size() - at, &decoded, &dw, &dh))
      return "the strip does not decode";
  }
  std::vector<uint8_t> got(n * 3);
  for (int32_t i = 0; i < frames; ++i) {
    reader.FrameRgb(i, got.data());
    // Raw frames must match the prepared colours exactly. JPEG changes colours, so a strip is
    // decoded here separately and the reader's frames are compared with that result instead of the
    // source.
    const std::vector<uint8_t> want =
        p.jpegStrip ? CellOf(decoded, static_cast<size_t>(dw), i, cell.cellW, p) : prep.rgb[i];
    if (got != want) return "frame " + std::to_string(i) + " differs";
  }
  return "";
}

// Nothing is written until the image has been built and has passed the comparison. The reason is
// kept in a local string first, because error may be null.
bool WriteSpr24File(const char* path, const Spr24Picture& p, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (path == nullptr || path[0] == '\0') return fail("no output path");
  std::string why;
  const std::vector<uint8_t> image = BuildSpr24File(p, &why);
  if (image.empty()) return fail(why);
  why = CompareSpr24File(image, p);
  if (!why.empty()) return fail("the file does not read back: " + why);
  return WriteVerifiedFile(path, image, error);
}

}  // namespace tc
