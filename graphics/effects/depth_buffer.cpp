/*
 * Turns depth files into owned 16-bit images, fits them to the display scale, and uses them to
 * project points and fill a z-buffer. The Load functions read a file and hand its bytes to the
 * Parse functions, which check the header and announced size, copy the pixels into a local record,
 * scale them, and give the result to the caller as the last step. Parsing begins by freeing the
 * caller's record, so that record must be zeroed or hold an earlier result. Scaling reads
 * gVideo.displayInfo, which has to be set before a load.
 */
#include "graphics/effects/depth_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/file_layer.h"
#include "core/memory.h"
#include "graphics/video/video.h"

namespace tc {

namespace f = formats;

namespace {

constexpr float kValidDepthLimit = 1e29f;  // float depths beyond +-this carry no depth
constexpr float kLowestStart = 1e20f;
constexpr float kLowestAtMost = -10000.0f;
constexpr float kDepthUnit = 16384.0f;  // 16-bit depth of ZNear
constexpr uint16_t kMaxValidDepth = 32767;
constexpr float kFrontLimit = -0.1f;  // the camera looks along negative Z
constexpr int32_t kOffX = -100, kOffY = -110, kOffZ = -120;

template <class T>
T Read(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Write(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

bool MagicIs(const uint8_t* field, const char* magic) {
  return std::strncmp(reinterpret_cast<const char*>(field), magic, f::kZBufferMagicSize) == 0;
}

// The view block shared by both headers: 19 words of camera, then the origin.
void ReadView(const uint8_t* p, DepthView* v) {
  float* floats[] = {&v->FocalX, &v->FocalY, &v->CentreX, &v->CentreY};
  for (int i = 0; i < 4; ++i) *floats[i] = Read<float>(p + 4 * i);
  for (int i = 0; i < 12; ++i) v->Matrix[i] = Read<float>(p + 16 + 4 * i);
  v->Reserved = Read<uint32_t>(p + 64);
  v->ZNear = Read<float>(p + 68);
  v->ZFar = Read<float>(p + 72);
  v->OriginX = Read<int32_t>(p + 76);
  v->OriginY = Read<int32_t>(p + 80);
}

// Uses the same byte offsets as ReadView, 84 bytes in all; the two must change together.
void WriteView(uint8_t* p, const DepthView& v) {
  const float floats[] = {v.FocalX, v.FocalY, v.CentreX, v.CentreY};
  for (int i = 0; i < 4; ++i) Write(p + 4 * i, floats[i]);
  for (int i = 0; i < 12; ++i) Write(p + 16 + 4 * i, v.Matrix[i]);
  Write(p + 64, v.Reserved);
  Write(p + 68, v.ZNear);
  Write(p + 72, v.ZFar);
  Write(p + 76, v.OriginX);
  Write(p + 80, v.OriginY);
}

// Width x Height x bytesPerDepth of a header, or 0 when the size is refused: below 1 on either
// axis, or beyond what the record's 32-bit byte size holds.
uint32_t ImageBytes(int32_t width, int32_t height, int bytesPerDepth) {
  // The product is formed in 64 bits, since 65,536 x 65,536 would wrap to 0 in 32. At 2 bytes per
  // depth the limit is 1,073,741,823 depths, so 40,000 x 30,000 is refused.
  if (width < 1 || height < 1) return 0;
  const int64_t depths = int64_t{width} * height;
  return depths <= INT32_MAX / bytesPerDepth ? static_cast<uint32_t>(depths * bytesPerDepth) : 0;
}

// The 16-bit image header; ByteSize 0 when refused.
bool ReadImageHeader(const uint8_t* data, size_t size, DepthBuffer* d, int bytesPerDepth) {
  // The size is tested before the magic so that the header fields are read inside the data; it
  // also keeps the subtraction in the last line from wrapping.
  if (data == nullptr || size < f::kZBufferHeaderSize || !MagicIs(data, f::kZBufferMagic))
    return false;
  d->Width = Read<int32_t>(data + f::kZBufferWidth);
  d->Height = Read<int32_t>(data + f::kZBufferHeight);
  ReadView(data + f::kZBufferView, &d->View);
  const uint32_t bytes = ImageBytes(d->Width, d->Height, bytesPerDepth);
  // The file must hold what it announces before anything is allocated.
  return bytes != 0 && size - f::kZBufferHeaderSize >= bytes;
}

uint16_t* AllocDepths(uint32_t bytes) { return static_cast<uint16_t*>(MemAlloc(bytes)); }

// Casting a double that int32_t cannot hold is undefined, so such values stop at the limits: 3e9
// gives 2,147,483,647. Others lose their fraction, -2.7 becoming -2.
int32_t Saturate(double v) {
  if (!(v > INT32_MIN)) return v > 0 ? INT32_MAX : INT32_MIN;  // NaN falls to INT32_MIN
  return v < INT32_MAX ? static_cast<int32_t>(v) : INT32_MAX;
}

// Reads a whole file through the file layer; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const char* path) {
  int32_t size = 0;
  void* bytes = LoadFileToMemory(path, &size);
  if (bytes == nullptr) return {};
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::vector<uint8_t> v(p, p + size);
  MemFree(bytes);
  return v;
}

// Unit sets what the count measures: 3 units of uint32_t are 12 bytes, or 6 depths. The source
// then advances by 6 and the destination by 6 + dstSkip, since both pointers count 16-bit entries.
template <class Unit>
void CopyRows(uint16_t* dst, const uint16_t* src, int32_t unitsPerRow, int32_t rows,
              int32_t dstSkip) {
  if (dst == nullptr || src == nullptr || unitsPerRow < 1) return;
  const size_t rowBytes = static_cast<size_t>(unitsPerRow) * sizeof(Unit);
  const size_t rowDepths = rowBytes / 2;
  for (int32_t r = 0; r < rows; ++r) {
    std::memcpy(dst, src, rowBytes);
    src += rowDepths;
    dst += rowDepths + dstSkip;
  }
}

void BlitDepths(DepthBuffer* z, const uint16_t* src, int32_t width, int32_t height, int32_t originX,
                int32_t originY) {
  if (z == nullptr || z->Depths == nullptr || src == nullptr) return;
  // There is no clipping: in a 640-wide buffer an image 100 wide fits at originX 540 and is
  // dropped whole at 541. The sums are 64-bit so that a huge origin cannot wrap past the test.
  if (z->Width < width || z->Height < height || originX < 0 || originY < 0 ||
      int64_t{z->Width} < int64_t{originX} + width ||
      int64_t{z->Height} < int64_t{originY} + height)
    return;
  uint16_t* dst = z->Depths + int64_t{originY} * z->Width + originX;
  const int32_t skip = z->Width - width;
  // Copying in pairs would lose the last column of an odd width (5 / 2 is 2 pairs), so that takes
  // the 16-bit path, as does an odd originX.
  if (originX % 2 == 0 && width % 2 == 0)
    CopyDepthRows32(dst, src, width / 2, height, skip);
  else
    CopyDepthRows16(dst, src, width, height, skip);
}

uint32_t SumDepths(const uint16_t* d, int64_t count) {
  uint32_t sum = 0;
  if (d != nullptr)
    for (int64_t i = 0; i < count; ++i) sum += d[i];
  return sum;
}

}  // namespace

void FreeDepthBuffer(DepthBuffer* depth) {
  if (depth == nullptr) return;
  // Freed whenever present: a scaled image can end with no pixels and a ByteSize of 0.
  MemFree(depth->Depths);
  *depth = {};
}

void FreeDepthBufferSet(DepthBufferSet* set) {
  if (set == nullptr) return;
  // Goes over the whole array and not Count, because a load that stops half-way has fewer frames
  // than Count says.
  for (uint16_t* frame : set->Frames) MemFree(frame);
  *set = {};
}

// Works backwards from each output pixel: its scaled screen position times InvScale, less the
// source origin, is the source pixel. At scale 2 with OriginX 10, output column 3 is screen x 23,
// which maps to 11.5, truncates to 11 and gives source column 1; columns 1 and 2 are then
// compared. On failure the record stays as it was.
int ScaleDepthBuffer(DepthBuffer* d) {
  const DisplayInfo& di = gVideo.displayInfo;
  if (!di.Scaled) return 1;
  if (d == nullptr || d->Depths == nullptr || d->Width < 1 || d->Height < 1) return 0;
  const int32_t w = Saturate(d->Width * di.Scale), h = Saturate(d->Height * di.Scale);
  const int32_t ox = Saturate(d->View.OriginX * di.Scale),
                oy = Saturate(d->View.OriginY * di.Scale);
  const uint32_t bytes = w > 0 && h > 0 ? ImageBytes(w, h, 2) : 0;
  // Fails for an image too large to hold. A size that scales to nothing passes with bytes at 0 and
  // skips the loop.
  if ((w > 0 && h > 0 && bytes == 0)) return 0;
  uint16_t* out = AllocDepths(bytes);
  if (out == nullptr) return 0;
  const int64_t srcX0 = d->View.OriginX, srcY0 = d->View.OriginY;
  for (int64_t row = 0; row < (bytes ? h : 0); ++row) {
    const int64_t sy =
        std::clamp<int64_t>(Saturate((oy + row) * di.InvScale), srcY0, srcY0 + d->Height - 1) -
        srcY0;
    for (int64_t col = 0; col < w; ++col) {
      const int64_t sx =
          std::clamp<int64_t>(Saturate((ox + col) * di.InvScale), srcX0, srcX0 + d->Width - 1) -
          srcX0;
      // As a signed value the invalid mark 32,768 is -32,768, the lowest there is, so one invalid
      // neighbour makes the output pixel invalid.
      int16_t least = INT16_MAX;
      for (int64_t ny = sy; ny <= std::min<int64_t>(sy + 1, d->Height - 1); ++ny)
        for (int64_t nx = sx; nx <= std::min<int64_t>(sx + 1, d->Width - 1); ++nx)
          least = std::min(least, static_cast<int16_t>(d->Depths[ny * d->Width + nx]));
      out[row * w + col] = static_cast<uint16_t>(least);
    }
  }
  // The loop above reads the old pixels, so they can be released only now.
  MemFree(d->Depths);
  d->Depths = out;
  d->Width = std::max(w, 0);
  d->Height = std::max(h, 0);
  d->ByteSize = bytes;
  d->View.OriginX = ox;
  d->View.OriginY = oy;
  return 1;
}

int ParseZBuffer(const uint8_t* data, size_t size, DepthBuffer* depth) {
  if (depth == nullptr) return 0;
  FreeDepthBuffer(depth);
  DepthBuffer d{};
  if (!ReadImageHeader(data, size, &d, 2)) return 0;
  d.ByteSize = ImageBytes(d.Width, d.Height, 2);
  if ((d.Depths = AllocDepths(d.ByteSize)) == nullptr) return 0;
  std::memcpy(d.Depths, data + f::kZBufferHeaderSize, d.ByteSize);
  if (!ScaleDepthBuffer(&d)) {
    FreeDepthBuffer(&d);
    return 0;
  }
  *depth = d;
  return 1;
}

int LoadZBuffer(const char* path, DepthBuffer* depth) {
  if (depth == nullptr) return 0;
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return ParseZBuffer(bytes.data(), bytes.size(), depth);
}

int ParseZBufferSet(const uint8_t* data, size_t size, DepthBufferSet* set) {
  if (set == nullptr) return 0;
  FreeDepthBufferSet(set);
  if (data == nullptr || size < f::kZBufferSetHeaderSize || !MagicIs(data, f::kZBufferSetMagic))
    return 0;
  DepthBufferSet s{};
  s.Width = Read<int32_t>(data + f::kZBufferWidth);
  s.Height = Read<int32_t>(data + f::kZBufferHeight);
  s.Count = Read<int32_t>(data + f::kZBufferSetCount);
  ReadView(data + f::kZBufferSetView, &s.View);
  s.ByteSize = ImageBytes(s.Width, s.Height, 2);
  // Dividing the remaining bytes avoids an overflowing product: with 20,000-byte images, 59,999
  // bytes hold 2, so a Count of 3 is refused. ByteSize is tested for 0 first because it is the
  // divisor.
  if (s.ByteSize == 0 || s.Count < 1 || s.Count > f::kZBufferSetMaxCount ||
      (size - f::kZBufferSetHeaderSize) / s.ByteSize < static_cast<uint32_t>(s.Count))
    return 0;
  DepthBuffer scaled{};
  for (int32_t i = 0; i < s.Count; ++i) {
    // Each image is scaled as a record of its own with the set's unscaled size and view.
    DepthBuffer image{AllocDepths(s.ByteSize), s.ByteSize, s.Width, s.Height, s.View};
    if (image.Depths == nullptr) {
      FreeDepthBufferSet(&s);
      return 0;
    }
    std::memcpy(image.Depths, data + f::kZBufferSetHeaderSize + size_t{s.ByteSize} * i, s.ByteSize);
    if (!ScaleDepthBuffer(&image)) {
      FreeDepthBuffer(&image);
      FreeDepthBufferSet(&s);
      return 0;
    }
    // Ownership moves to the set here; until then the image has to be freed on its own, as the
    // failure path above does.
    s.Frames[i] = image.Depths;
    scaled = image;
  }
  // Updated after the loop because the unscaled ByteSize is the stride between images in the file.
  // All images share one size and view, so the last one's scaled values hold for the set.
  s.ByteSize = scaled.ByteSize;
  s.Width = scaled.Width;
  s.Height = scaled.Height;
  s.View.OriginX = scaled.View.OriginX;
  s.View.OriginY = scaled.View.OriginY;
  *set = s;
  return 1;
}

int LoadZBufferSet(const char* path, DepthBufferSet* set) {
  if (set == nullptr) return 0;
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return ParseZBufferSet(bytes.data(), bytes.size(), set);
}

// Works in two passes: the first finds the lowest valid depth, the second maps that depth to 0 and
// camera depth 0 to 16,384.
int ConvertFloatDepths(const uint8_t* data, size_t size, DepthBuffer* depth, float* lowestOut) {
  if (depth == nullptr) return 0;
  FreeDepthBuffer(depth);
  DepthBuffer d{};
  if (!ReadImageHeader(data, size, &d, 4)) return 0;
  d.ByteSize = ImageBytes(d.Width, d.Height, 2);
  if ((d.Depths = AllocDepths(d.ByteSize)) == nullptr) return 0;
  const int64_t count = int64_t{d.Width} * d.Height;
  const uint8_t* floats = data + f::kZBufferHeaderSize;
  auto valid = [](float v) { return v > -kValidDepthLimit && v < kValidDepthLimit; };
  float lowest = kLowestStart;
  for (int64_t i = 0; i < count; ++i) {
    const float v = Read<float>(floats + 4 * i);
    if (valid(v)) lowest = std::min(lowest, v);
  }
  // Holds the range bottom at -10,000 or below, even when no valid depth was found, so the divisor
  // in the next loop is at least 10,000.
  lowest = std::min(lowest, kLowestAtMost);
  // With lowest at -10,000, a depth of -5,000 gives 8,192.5 and is stored as 8,192; +10,000 gives
  // 32,768.5 and is held at 32,767.
  for (int64_t i = 0; i < count; ++i) {
    const float v = Read<float>(floats + 4 * i);
    if (!valid(v)) {
      d.Depths[i] = f::kDepthInvalid;
      continue;
    }
    // Values past the range top (in front of the near end) saturate below the invalid mark.
    const double q = (double{v} - lowest) * kDepthUnit / (0.0 - lowest) + 0.5;
    d.Depths[i] = static_cast<uint16_t>(std::clamp<int32_t>(Saturate(q), 0, kMaxValidDepth));
  }
  if (lowestOut != nullptr) *lowestOut = lowest;
  *depth = d;
  return 1;
}

int ConvertFloatZBuffer(const char* srcPath, const char* dstPath, DepthBuffer* depth) {
  if (depth == nullptr) return 0;
  const std::vector<uint8_t> bytes = ReadWholeFile(srcPath);
  float lowest = 0.0f;
  if (!ConvertFloatDepths(bytes.data(), bytes.size(), depth, &lowest)) return 0;
  if (dstPath == nullptr || dstPath[0] == '\0') return 1;
  // The written file describes its own depths: near end 0, far end the range's bottom.
  std::vector<uint8_t> out(f::kZBufferHeaderSize + size_t{depth->ByteSize}, 0);
  std::memcpy(out.data(), bytes.data(), f::kZBufferHeaderSize);
  // A copy is changed, so the caller's record keeps the near and far values of the source header.
  DepthView view = depth->View;
  view.ZNear = 0.0f;
  view.ZFar = lowest;
  WriteView(out.data() + f::kZBufferView, view);
  std::memcpy(out.data() + f::kZBufferHeaderSize, depth->Depths, depth->ByteSize);
  return WriteFileAtomically(dstPath, out.data(), out.size());
}

void ProjectToDepth(const float p[3], const DepthBuffer& depth, int32_t* sx, int32_t* sy,
                    int32_t* z) {
  int32_t rx = kOffX, ry = kOffY, rz = kOffZ;
  const DepthView& v = depth.View;
  const float* m = v.Matrix;
  if (p != nullptr) {
    const float X = p[0] * m[0] + p[1] * m[3] + p[2] * m[6] + m[9];
    const float Y = p[0] * m[1] + p[1] * m[4] + p[2] * m[7] + m[10];
    const float Z = p[0] * m[2] + p[1] * m[5] + p[2] * m[8] + m[11];
    // Keeps the divisions away from Z = 0; a NaN fails the test too and leaves the preset values.
    if (Z < kFrontLimit) {
      const float fx = X * v.FocalX / Z + v.CentreX;
      const float fy = Y * v.FocalY / Z + v.CentreY;
      // With ZNear 0 and ZFar -10,000, a Z of -2,500 gives 7,500 x 16,384 / 10,000 = 12,288. Equal
      // ZNear and ZFar divide by zero, which the finite test below catches.
      const float fz = (Z - v.ZFar) * kDepthUnit / (v.ZNear - v.ZFar);
      if (std::isfinite(fx) && std::isfinite(fy) && std::isfinite(fz)) {
        rx = Saturate(fx);
        ry = Saturate(fy);
        rz = Saturate(fz);
      }
    }
  }
  if (sx != nullptr) *sx = rx;
  if (sy != nullptr) *sy = ry;
  if (z != nullptr) *z = rz;
}

void BlitDepthBuffer(DepthBuffer* zbuffer, const DepthBuffer& depth) {
  BlitDepths(zbuffer, depth.Depths, depth.Width, depth.Height, depth.View.OriginX,
             depth.View.OriginY);
}

void BlitDepthSetFrame(DepthBuffer* zbuffer, const DepthBufferSet& set, uint32_t index) {
  if (index >= static_cast<uint32_t>(f::kZBufferSetMaxCount)) return;
  BlitDepths(zbuffer, set.Frames[index], set.Width, set.Height, set.View.OriginX, set.View.OriginY);
}

void CopyDepthRows16(uint16_t* dst, const uint16_t* src, int32_t width, int32_t rows,
                     int32_t dstSkip) {
  CopyRows<uint16_t>(dst, src, width, rows, dstSkip);
}

void CopyDepthRows32(uint16_t* dst, const uint16_t* src, int32_t pairsPerRow, int32_t rows,
                     int32_t dstSkip) {
  CopyRows<uint32_t>(dst, src, pairsPerRow, rows, dstSkip);
}

void TouchDepthBuffer(const DepthBuffer& depth) {
  // The volatile store makes the sum count as used, so the compiler cannot drop the reads.
  volatile uint32_t sink = SumDepths(depth.Depths, int64_t{depth.Width} * depth.Height);
  (void)sink;
}

void TouchDepthSet(const DepthBufferSet& set) {
  uint32_t sum = 0;
  const int32_t count = std::clamp(set.Count, 0, f::kZBufferSetMaxCount);
  for (int32_t i = 0; i < count; ++i)
    sum += SumDepths(set.Frames[i], int64_t{set.Width} * set.Height);
  volatile uint32_t sink = sum;
  (void)sink;
}

}  // namespace tc
