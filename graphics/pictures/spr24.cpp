#include "graphics/pictures/spr24.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "graphics/blit.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/jpeg.h"
#include "graphics/pictures/mask.h"
#include "graphics/pictures/spr24_resample.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"

namespace tc {

Spr24State gSpr24;

namespace {

namespace fmt = formats;
static_assert(kSpr24MaxFrames == fmt::kSpr24MaxFrames);

// Scaled frames larger than this are refused rather than allocated (no display comes close).
constexpr int64_t kMaxFramePixels = int64_t{1} << 28;

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

// Next multiple of step for a non-negative v: RoundUp(13, 8) is 20 / 8 * 8 = 16, and a v that is
// already a multiple stays as it is.
int64_t RoundUp(int64_t v, int64_t step) { return (v + step - 1) / step * step; }

// The sum is formed in 64 bits and then held to int32, so a picture placed near the limit gets a
// clipped edge rather than one that wraps to the other side.
int32_t AddSaturated(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// Guards every use of the current frame's pixels: a zero-filled record fails because its
// FrameCount is 0, and the null test covers a record whose frame was never set.
bool FrameValid(const Spr24Image& im) {
  return im.CurrentFrame >= 0 && im.CurrentFrame < im.FrameCount &&
         im.CurrentFrame < kSpr24MaxFrames && im.Frames[im.CurrentFrame] != nullptr;
}

Rect RectOf(const Spr24Image& im) {
  return {im.X, im.Y, AddSaturated(im.X, im.Width), AddSaturated(im.Y, im.Height)};
}

bool IsSlot(const Spr24Image* image) {
  const auto p = reinterpret_cast<uintptr_t>(image);
  const auto first = reinterpret_cast<uintptr_t>(&gSpr24.slots[0]);
  return p >= first && p < first + sizeof gSpr24.slots;
}

plat::Surface PackedSurface(uint8_t* bits) {
  const DisplayInfo& d = gVideo.displayInfo;
  return {bits, d.Width, d.Height, d.Width * d.BytesPerPixel,
          static_cast<plat::PixelFormat>(std::clamp(d.ColourMode, 0, 4))};
}

// The current frame at (X, Y) with the blitter of the colour mode, clipped to the target.
void DrawCurrentFrame(const Spr24Image& im, const plat::Surface& target) {
  if (!FrameValid(im) || target.bits == nullptr) return;
  const uint8_t* px = im.Frames[im.CurrentFrame];
  const Rect clip = ScreenClip(target);
  switch (gVideo.displayInfo.ColourMode) {
    case 0:
      DrawFrame8(target, clip, im.X, im.Y, im.Width, im.Height, px,
                 static_cast<uint8_t>(im.KeyColour), nullptr);
      break;
    case 1:
    case 2:
      DrawDirect16(target, clip, im.X, im.Y, im.Width, im.Height,
                   reinterpret_cast<const uint16_t*>(px));
      break;
    case 3:
      DrawDirect24(target, clip, im.X, im.Y, im.Width, im.Height,
                   reinterpret_cast<const uint32_t*>(px));
      break;
    case 4:
      DrawDirect32(target, clip, im.X, im.Y, im.Width, im.Height,
                   reinterpret_cast<const uint32_t*>(px));
      break;
    default:
      break;
  }
}

// The rectangle changed on screen: the window presents it, and the renderer redraws the objects
// over it on every page (it only redraws what changed on a page).
void MarkDirty(const Spr24Image& im) {
  Rect box = RectOf(im);
  AddDirtyRect(&box);
}

// Everything one load allocates. The record under construction is separate from the caller's,
// which only receives it once every frame is made; leaving the scope frees whatever is left.
struct LoadWork {
  Spr24Image record{};
  uint8_t* file = nullptr;
  Image8 sideMask{};  // the IMMASK file given with the picture
  // One frame at the file's size, refilled for each frame; masking and snapping change it in
  // place.
  uint8_t* rgb = nullptr;
  // One frame at screen size, still RGB; allocated only when the display scales.
  uint8_t* scaled = nullptr;
  uint8_t* firstFrame = nullptr;  // 8-bit displays: frame 0 as read

  // Runs on success too. By then LoadSpr24Image has zeroed record, so the frames it gave away are
  // not freed here.
  ~LoadWork() {
    FreeSpr24Image(&record);
    MemFree(file);
    FreeImage8(&sideMask);
    MemFree(rgb);
    MemFree(scaled);
    MemFree(firstFrame);
  }
};

// Frames of 24-bit displays are held as u32 words like those of 32-bit ones.
int StoredBytesPerPixel(int colourMode) {
  return colourMode == 3 ? 4 : BytesPerPixelOfMode(colourMode);
}

// The upper test matters where size_t is 32 bits: a larger count would be cut by the cast and
// yield a buffer that is too small.
uint8_t* Alloc(int64_t bytes) {
  if (bytes < 0 || static_cast<uint64_t>(bytes) > SIZE_MAX) return nullptr;
  return static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bytes)));
}

// On 8-bit displays a later frame's pixel that differs from frame 0's only by a little (a sum of
// channel differences of 1..6) takes frame 0's colour, so that the inverse cube does not make
// still parts of an animation flicker between neighbouring palette entries.
void SnapToFirstFrame(uint8_t* rgb, const uint8_t* first, size_t pixels) {
  for (size_t i = 0; i < pixels * 3; i += 3) {
    // Against (100, 100, 100), a pixel of (102, 99, 101) differs by 2 + 1 + 1 = 4 and is replaced,
    // while (104, 103, 100) differs by 7 and stays.
    int diff = 0;
    for (int c = 0; c < 3; ++c) diff += std::abs(int{rgb[i + c]} - int{first[i + c]});
    if (diff > 0 && diff < 7) std::memcpy(rgb + i, first + i, 3);
  }
}

}  // namespace

int ParseSpr24Header(const uint8_t* bytes, size_t size, Spr24Header* header) {
  if (bytes == nullptr || header == nullptr || size < fmt::kSpr24HeaderSize) return 0;
  // The magic is a NUL-terminated text in an 8-byte field; what follows the NUL is not read.
  if (std::memcmp(bytes, fmt::kSpr24Magic, sizeof fmt::kSpr24Magic) != 0) return 0;
  // Filled apart from the caller's header, which is written only after every check has passed.
  Spr24Header h;
  h.value1 = GetU32(bytes + 16);
  h.value2 = GetU32(bytes + 20);
  h.width = GetI32(bytes + 24);
  h.height = GetI32(bytes + 28);
  h.xOffset = GetI32(bytes + 32);
  h.yOffset = GetI32(bytes + 36);
  h.frameCount = GetI32(bytes + 40);
  h.compression = GetI32(bytes + 44);
  h.key = GetU32(bytes + 48) & 0xFFFFFFu;  // a stray top byte would make the key unmatchable
  h.border = GetI32(bytes + 52);
  h.maskMode = GetI32(bytes + 56);
  const bool ok =
      GetI32(bytes + 8) == fmt::kSpr24Version && GetI32(bytes + 12) == fmt::kSpr24BitsPerPixel &&
      static_cast<int32_t>(h.value1) >= 1 && static_cast<int32_t>(h.value2) >= 1 && h.width >= 1 &&
      h.height >= 1 && h.frameCount >= 1 && h.frameCount <= fmt::kSpr24MaxFrames &&
      (h.compression == fmt::kSpr24CompressionRaw ||
       h.compression == fmt::kSpr24CompressionStrip) &&
      h.border >= 0 && h.border <= fmt::kSpr24MaxBorder;
  if (!ok) return 0;
  *header = h;
  return 1;
}

Spr24Reader::~Spr24Reader() { MemFree(strip_); }

// Masks and raw frames are not copied but pointed to inside bytes, so that buffer must outlive the
// reader; only a decoded strip is its own. A reader can be opened again: the old strip is freed
// first, and after a refusal Mask gives null and FrameRgb writes nothing.
bool Spr24Reader::Open(const uint8_t* bytes, size_t size) {
  MemFree(strip_);
  strip_ = nullptr;
  masks_ = raw_ = nullptr;
  maskCount_ = 0;
  Spr24Header h;
  if (!ParseSpr24Header(bytes, size, &h)) return false;
  const int64_t remaining = static_cast<int64_t>(size) - fmt::kSpr24HeaderSize;
  const int64_t pixels = int64_t{h.width} * h.height;  // < 2^62
  // A mask mode other than shared or per frame means that the file holds no masks.
  const int32_t masks = h.maskMode == fmt::kSpr24MaskShared     ? 1
                        : h.maskMode == fmt::kSpr24MaskPerFrame ? h.frameCount
                                                                : 0;
  int64_t cellW = 0, cellH = 0;
  if (h.compression == fmt::kSpr24CompressionStrip) {
    // Each strip frame sits in a cell that has the border on all sides and is then rounded up to
    // the alignment, so cells can be larger than the picture.
    cellW = RoundUp(int64_t{h.width} + 2 * int64_t{h.border}, fmt::kSpr24CellAlign);
    cellH = RoundUp(int64_t{h.height} + 2 * int64_t{h.border}, fmt::kSpr24CellAlign);
    // Checked before any decoding: the strip's pixels bound every later size.
    if (cellW > kJpegMaxPixels || cellH > kJpegMaxPixels ||
        cellW * h.frameCount * cellH > kJpegMaxPixels)
      return false;
  } else if (pixels > remaining || pixels * 3 * h.frameCount > remaining) {
    // pixels is compared alone first: it can approach 2^62, and multiplying that by 3 and the
    // frame count would overflow int64. Once it is bounded by the file's size, the product can be
    // formed.
    return false;
  }
  if (masks > 0 && (pixels > remaining || pixels * masks > remaining)) return false;
  const int64_t maskBytes = pixels * masks;
  const uint8_t* body = bytes + fmt::kSpr24HeaderSize + maskBytes;
  if (h.compression == fmt::kSpr24CompressionRaw) {
    // The masks stand between the header and the frames, so the frames must fit into what the
    // masks leave over.
    if (pixels * 3 * h.frameCount > remaining - maskBytes) return false;
    raw_ = body;
  } else {
    JpegJob job;
    job.Source = body;
    job.SourceSize = static_cast<size_t>(remaining - maskBytes);
    JpegReadHeader(&job);
    // The strip is one row of frameCount cells side by side. Its announced size must match
    // exactly, because FrameRgb later computes offsets from the cell size without looking at the
    // JPEG again.
    if (job.Error != 0 || job.Width != cellW * h.frameCount || job.Height != cellH) return false;
    const int64_t stripBytes = cellW * h.frameCount * cellH * 3;
    strip_ = Alloc(stripBytes);
    if (strip_ == nullptr) return false;
    job.Pixels = strip_;
    job.PixelsSize = static_cast<size_t>(stripBytes);
    JpegDecodeToRgb(&job);
    if (job.Error != 0) {
      MemFree(strip_);
      strip_ = nullptr;
      return false;
    }
  }
  // The members FrameRgb and Mask use for their offsets are set only here, once the body has been
  // accepted.
  header_ = h;
  masks_ = masks > 0 ? bytes + fmt::kSpr24HeaderSize : nullptr;
  maskCount_ = masks;
  cellWidth_ = static_cast<int32_t>(cellW);
  cellHeight_ = static_cast<int32_t>(cellH);
  return true;
}

// A shared mask answers to index 0 only; for later frames the result is null, so the caller has to
// reuse the first one itself.
const uint8_t* Spr24Reader::Mask(int32_t i) const {
  if (masks_ == nullptr || i < 0 || i >= maskCount_) return nullptr;
  return masks_ + static_cast<size_t>(i) * header_.width * header_.height;
}

void Spr24Reader::FrameRgb(int32_t frame, uint8_t* rgb) const {
  const Spr24Header& h = header_;
  if (rgb == nullptr || frame < 0 || frame >= h.frameCount) return;
  const size_t rowBytes = static_cast<size_t>(h.width) * 3;
  if (raw_ != nullptr) {
    std::memcpy(rgb, raw_ + static_cast<size_t>(frame) * rowBytes * h.height, rowBytes * h.height);
    return;
  }
  if (strip_ == nullptr) return;
  const size_t stripRow = static_cast<size_t>(cellWidth_) * h.frameCount * 3;
  // Byte offset of the frame's first column within a strip row, past the cells before it and its
  // own left border: with cells 112 wide and a border of 4, frame 2 starts at (2 x 112 + 4) x 3 =
  // 684.
  const size_t left = (static_cast<size_t>(frame) * cellWidth_ + h.border) * 3;
  for (int32_t y = 0; y < h.height; ++y)
    std::memcpy(rgb + y * rowBytes, strip_ + (static_cast<size_t>(y) + h.border) * stripRow + left,
                rowBytes);
}

int LoadSpr24Image(Spr24Image* image, const char* path, const char* maskPath, int32_t x, int32_t y,
                   bool dither) {
  if (image == nullptr) return 0;
  FreeSpr24Image(image);  // a reload replaces the picture; nothing of the old one may leak
  const DisplayInfo& d = gVideo.displayInfo;
  LoadWork w;
  const bool sideMask = maskPath != nullptr && maskPath[0] != '\0';
  if (sideMask && !LoadMaskImage(&w.sideMask, maskPath)) return 0;
  if (d.ColourMode == 0 && gPalette.inverseColourTable == nullptr) return 0;

  int32_t fileSize = 0;
  w.file = static_cast<uint8_t*>(LoadFileToMemory(path, &fileSize));
  Spr24Reader reader;
  if (w.file == nullptr || !reader.Open(w.file, static_cast<size_t>(fileSize))) return 0;
  const Spr24Header& h = reader.header();

  MaskView common{w.sideMask.Width, w.sideMask.Height, w.sideMask.Pixels};
  if (reader.maskCount() == 1) common = {h.width, h.height, reader.Mask(0)};
  const bool masksInUse = sideMask || reader.maskCount() > 0;

  Spr24Image& r = w.record;
  r.Value1 = h.value1;
  r.Value2 = h.value2;
  r.Width = ScaleLayoutSize(h.width, d);
  r.Height = ScaleLayoutSize(h.height, d);
  // Converting uses the header's offsets alone, so the dither pattern belongs to the art and
  // not to where the caller puts it.
  r.X = ScaleLayoutPosition(h.xOffset, d);
  r.Y = ScaleLayoutPosition(h.yOffset, d);
  r.FrameCount = h.frameCount;
  r.Compression = h.compression;
  r.KeyColour = h.key;

  const int64_t pixels = int64_t{h.width} * h.height;
  const int64_t screenPixels = int64_t{r.Width} * r.Height;
  const int bpp = StoredBytesPerPixel(d.ColourMode);
  if (screenPixels > kMaxFramePixels) return 0;
  w.rgb = Alloc(pixels * 3);
  if (w.rgb == nullptr) return 0;
  if (d.Scaled && (w.scaled = Alloc(screenPixels * 3)) == nullptr) return 0;

  const Rgb24Area layout{h.xOffset, h.yOffset, h.width, h.height};
  const Rgb24Area screen{r.X, r.Y, r.Width, r.Height};
  for (int32_t i = 0; i < h.frameCount; ++i) {
    reader.FrameRgb(i, w.rgb);
    if ((r.Frames[i] = Alloc(screenPixels * bpp)) == nullptr) return 0;
    if (d.ColourMode == 0) {
      if (i == 0) {
        if ((w.firstFrame = Alloc(pixels * 3)) == nullptr) return 0;
        std::memcpy(w.firstFrame, w.rgb, static_cast<size_t>(pixels) * 3);
      } else {
        SnapToFirstFrame(w.rgb, w.firstFrame, static_cast<size_t>(pixels));
      }
    }
    MaskView own{h.width, h.height, reader.Mask(i)};
    const MaskView* mask =
        !masksInUse ? nullptr : (h.maskMode == fmt::kSpr24MaskPerFrame ? &own : &common);
    const uint8_t* converted = w.rgb;
    if (d.Scaled) {
      if (!ResampleRgb24(w.rgb, layout, w.scaled, screen, h.key, mask, d.InvScale)) return 0;
      converted = w.scaled;
    } else if (mask != nullptr) {
      MaskRgb24(w.rgb, h.width, h.height, *mask, h.key);
    }
    if (!Spr24ToScreenFormat(converted, r.Frames[i], h.key, &r.KeyColour, r.X, r.Y, r.Width,
                             r.Height, dither))
      return 0;
  }

  if (d.Scaled) {
    r.X = ScaleLayoutPosition(int64_t{h.xOffset} + x, d);
    r.Y = ScaleLayoutPosition(int64_t{h.yOffset} + y, d);
  } else {
    r.X = AddSaturated(h.xOffset, x);
    r.Y = AddSaturated(h.yOffset, y);
  }
  *image = r;
  r = {};  // the frames now belong to the caller's record
  return 1;
}

void FreeSpr24Image(Spr24Image* image) {
  if (image == nullptr) return;
  // The count is held to the array's size so that a damaged record cannot send the loop past
  // Frames.
  const int32_t n = std::clamp(image->FrameCount, 0, kSpr24MaxFrames);
  for (int32_t i = 0; i < n; ++i) MemFree(image->Frames[i]);
  *image = {};
}

void SetSpr24Frame(Spr24Image* image, int32_t frame) {
  if (image != nullptr && frame >= 0 && frame < image->FrameCount) image->CurrentFrame = frame;
}

void NextSpr24Frame(Spr24Image* image) {
  if (image == nullptr) return;
  // Wraps to frame 0 after the last one; an empty record, with FrameCount 0, also ends at 0.
  if (++image->CurrentFrame >= image->FrameCount) image->CurrentFrame = 0;
}

void PrevSpr24Frame(Spr24Image* image) {
  if (image == nullptr) return;
  // Wraps to the last frame; max keeps an empty record at 0 instead of -1.
  if (--image->CurrentFrame < 0) image->CurrentFrame = std::max(image->FrameCount - 1, 0);
}

void GetSpr24Rect(const Spr24Image* image, Rect* rect) {
  if (image != nullptr && rect != nullptr) *rect = RectOf(*image);
}

void DrawSpr24Image(Spr24Image* image) {
  if (image == nullptr) return;
  if (IsSlot(image)) {
    // Raised even when nothing is drawn: the rectangle of the background may have changed.
    const int64_t pages = std::max(gVideo.pageCount, 0);
    int32_t& counter = gSpr24.redrawCounters[image - gSpr24.slots];
    counter = static_cast<int32_t>(std::min<int64_t>(int64_t{counter} + pages, pages));
  }
  MarkDirty(*image);
  DrawCurrentFrame(*image, BackgroundSurface());
  if (gVideo.displayInfo.ComposeBuffer != nullptr)
    DrawCurrentFrame(*image, PackedSurface(gVideo.displayInfo.ComposeBuffer));
}

void DrawSpr24ImageToSurface(const Spr24Image* image) {
  DrawSpr24ImageToSurface(image, gRenderer.target);
}

// Leaves the redraw counters alone, because the pixels go to the given surface and not to the
// background from which the counters trigger copies.
void DrawSpr24ImageToSurface(const Spr24Image* image, const plat::Surface& target) {
  if (image == nullptr) return;
  RecordHistoryBox(RectOf(*image));
  MarkDirty(*image);
  DrawCurrentFrame(*image, target);
}

void RedrawMarkedSpr24Slots() { RedrawMarkedSpr24Slots(gRenderer.target); }

void RedrawMarkedSpr24Slots(const plat::Surface& backBuffer) {
  const plat::Surface background = BackgroundSurface();
  for (int slot = 0; slot < kSpr24Slots; ++slot) {
    if (gSpr24.redrawCounters[slot] <= 0) continue;
    --gSpr24.redrawCounters[slot];
    const Spr24Image& im = gSpr24.slots[slot];
    if (!FrameValid(im)) continue;
    const Rect b = RectOf(im);
    CopyRectToSurface(background, backBuffer, b.x0, b.y0, b.x1, b.y1);
  }
}

void TouchSpr24Frames() {
  const int bpp = std::max(StoredBytesPerPixel(gVideo.displayInfo.ColourMode), 1);
  volatile uint8_t sink = 0;
  for (const Spr24Image& im : gSpr24.slots) {
    const int32_t n = std::clamp(im.FrameCount, 0, kSpr24MaxFrames);
    for (int32_t f = 0; f < n && im.Frames[f] != nullptr; ++f)
      for (int32_t y = 0; y < im.Height; y += 10)
        for (int32_t x = 0; x < im.Width; x += 10)
          sink = im.Frames[f][(static_cast<size_t>(y) * im.Width + x) * bpp];
  }
  (void)sink;
}

void ReleaseSpr24() {
  for (Spr24Image& im : gSpr24.slots) FreeSpr24Image(&im);
}

}  // namespace tc
