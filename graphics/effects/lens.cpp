/*
 * Draws a turned and distorted disc of a picture into an 8-bit image through a blend table, and
 * moves the viewpoint across that picture. InitLensSlot comes first, as it loads the picture and
 * fills the two lookup tables. ApplyLens then wraps the caller's buffers as the canvases in gLens,
 * and WarpLensDisc reads the mask and blends into the target. gLens still points at those buffers
 * afterwards. The move and turn functions change just the caller's LensParams.
 */
#include "graphics/effects/lens.h"

#include <cmath>
#include <cstring>

#include "core/maths.h"
#include "core/memory.h"
#include "graphics/effects/canvas.h"
#include "graphics/renderer.h"

namespace tc {

LensState gLens;
float gLensDistance[kLensTableSize][kLensTableSize];
float gLensProfile[kLensTableSize][2 * kLensTableSize];

namespace {

constexpr float kMoveFactor = 1.5f;
constexpr float kCoreShare = 0.75f;
constexpr float kProfileColumnPerRadius = 2.0f;
constexpr int32_t kMaxRadius = kLensTableSize - 1;

void BuildLensTables() {
  for (int a = 0; a < kLensTableSize; ++a) {
    for (int b = 0; b < kLensTableSize; ++b) {
      gLensDistance[a][b] = SqrtF(static_cast<float>(a * a + b * b));
      // Column 0 divides by zero (infinite, or NaN in row 0); no radius reaches it.
      const float q = static_cast<float>(a) / static_cast<float>(b);
      // The row is the distance from the disc's centre and the column twice the radius. For radius
      // 40 (column 80), distance 20 gives 0.25 squared + 0.25 = 0.3125, so magnification falls off
      // towards the rim.
      gLensProfile[a][b] = 1.0f * (q * q) + 0.25f;
    }
    for (int b = kLensTableSize; b < 2 * kLensTableSize; ++b) gLensProfile[a][b] = 0.0f;
  }
}

void EmptySlot(LensSlot& s) {
  FreeScreenImage(&s.Picture);
  FreeScreenImage(&s.BasePicture);
  MemFree(s.CycleTables);
  // Clears the freed pointers and also the colour-cycle state, so CycleColours builds new tables
  // for the next picture.
  s = {};
}

// A picture coordinate from the warp, brought into 0 .. size - 1 by whole sizes. A value that no
// int holds (a far offset, NaN) cannot be wrapped meaningfully and becomes 0 first.
int32_t WrapCoordinate(float v, int32_t size) {
  if (!(std::fabs(v) < 1.0e9f)) v = 0.0f;
  // The remainder keeps the sign of v: -3 with size 100 stays -3 and is lifted to 97.
  const int32_t i = static_cast<int32_t>(v) % size;
  return i < 0 ? i + size : i;
}

}  // namespace

int InitLensSlot(uint32_t slot, const char* path) {
  if (slot >= kLensSlotCount) return 0;
  LensSlot& s = gLens.slots[slot];
  EmptySlot(s);
  if (LoadScreenImage(path, nullptr, &s.Picture) == 0) return 0;
  BuildLensTables();
  return 1;
}

void FreeLensSlots() {
  for (LensSlot& s : gLens.slots) EmptySlot(s);
}

uint8_t GetPicture8Pixel(const ScreenImage& picture, int32_t x, int32_t y) {
  // The unsigned casts turn negative coordinates into huge ones, so one comparison per axis covers
  // both ends.
  if (picture.Pixels == nullptr ||
      static_cast<uint32_t>(x) >= static_cast<uint32_t>(picture.Width) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(picture.Height))
    return 0;
  return picture.Pixels[static_cast<int64_t>(y) * picture.Width + x];
}

void ApplyLens(const uint8_t* source, uint8_t* target, int32_t width, int32_t height,
               int skipColour, const LensParams& lens) {
  if (lens.Slot >= kLensSlotCount || source == nullptr || target == nullptr ||
      gRenderer.lensBlendTable == nullptr || width < 1 || height < 1 ||
      int64_t{width} * height > INT32_MAX)
    return;
  gLens.canvas.Width = width;
  gLens.canvas.Height = height;
  gLens.canvas.Size = width * height;
  gLens.canvas.Pixels = target;
  gLens.maskCanvas = gLens.canvas;
  // The mask canvas is only read.
  gLens.maskCanvas.Pixels = const_cast<uint8_t*>(source);
  WarpLensDisc(lens, skipColour);
}

void WarpLensDisc(const LensParams& lens, int skipColour) {
  if (lens.Slot >= kLensSlotCount) return;
  const ScreenImage& picture = gLens.slots[lens.Slot].Picture;
  const uint8_t* blend = gRenderer.lensBlendTable;
  if (picture.Pixels == nullptr || picture.Width < 1 || picture.Height < 1 || blend == nullptr)
    return;
  if (gLens.maskCanvas.Pixels == nullptr) CanvasClear(&gLens.canvas);
  const int32_t w = picture.Width, h = picture.Height;
  const int32_t r = lens.Radius < kMaxRadius ? lens.Radius : kMaxRadius;
  if (r < 0) return;
  // Pixels at three quarters of the radius or beyond stay untouched: with radius 40, those at
  // distance 30 and up.
  const int32_t core = static_cast<int32_t>(static_cast<float>(r) * kCoreShare);
  int32_t column = static_cast<int32_t>(static_cast<float>(r) * kProfileColumnPerRadius + 0.5f);
  if (column > 2 * kLensTableSize - 1) column = 2 * kLensTableSize - 1;
  const float sinA = SinF(lens.Angle), cosA = CosF(lens.Angle);
  // Ties the picture's scale to the disc's size. With width 256 and radius 40 it is 6.4, so at
  // distance 20 the factor m is 0.3125 x 6.4 = 2, and dx = 20 samples 40 picture pixels from the
  // lens position.
  const float f = r >= 1 ? static_cast<float>(w) / static_cast<float>(r) : 1.0f;
  const float ox = lens.X + 0.5f + static_cast<float>(w / 2);
  const float oy = lens.Y + 0.5f + static_cast<float>(h / 2);
  for (int32_t dy = -r; dy <= r; ++dy) {
    for (int32_t dx = -r; dx <= r; ++dx) {
      const int32_t tx = lens.CentreX + dx, ty = lens.CentreY + dy;
      if (CanvasGetPixel(&gLens.maskCanvas, tx, ty) == skipColour) continue;
      const float d = gLensDistance[dy < 0 ? -dy : dy][dx < 0 ? -dx : dx];
      if (!(d < static_cast<float>(core))) continue;
      const float m = gLensProfile[static_cast<int32_t>(d + 0.5f)][column] * f;
      const float fx = static_cast<float>(dx) * m, fy = static_cast<float>(dy) * m;
      const int32_t sx = WrapCoordinate(fx * cosA + fy * sinA + ox, w);
      const int32_t sy = WrapCoordinate(-fx * sinA + fy * cosA + oy, h);
      const uint8_t src = GetPicture8Pixel(picture, sx, sy);
      const uint8_t dst = CanvasGetPixel(&gLens.canvas, tx, ty);
      // The canvas pixel picks the row and the picture pixel the column: dst 2 and src 5 read
      // entry 517.
      CanvasPutPixel(&gLens.canvas, tx, ty, blend[dst * 256 + src]);
    }
  }
}

void WrapLensPosition(LensParams* lens, const ScreenImage& picture) {
  NormalizeAngle(&lens->Angle);
  const int32_t w = picture.Width, h = picture.Height;
  // X and Y are offsets from the picture's centre. With height 200, -101 becomes 99. One size at
  // most is added or taken off; WarpLensDisc wraps its samples itself, so a larger offset still
  // draws.
  if (lens->Y < static_cast<float>(-h / 2)) lens->Y += static_cast<float>(h);
  if (lens->Y > static_cast<float>(h / 2)) lens->Y -= static_cast<float>(h);
  if (lens->X < static_cast<float>(-w / 2)) lens->X += static_cast<float>(w);
  if (lens->X > static_cast<float>(w / 2)) lens->X -= static_cast<float>(w);
}

namespace {

// The distance a move covers: a full turn of the picture's width per 2 pi, times the factor.
float MoveDistance(const ScreenImage& picture, float distance) {
  return static_cast<float>(picture.Width) / kTwoPiF * distance * kMoveFactor;
}

}  // namespace

void MoveLensForward(LensParams* lens, float distance) {
  if (lens == nullptr || lens->Slot >= kLensSlotCount) return;
  const ScreenImage& picture = gLens.slots[lens->Slot].Picture;
  const float d = MoveDistance(picture, distance);
  // Follows the disc's own downward axis as WarpLensDisc rotates it; at angle 0 that is +Y.
  lens->X += SinF(lens->Angle) * d;
  lens->Y += CosF(lens->Angle) * d;
  WrapLensPosition(lens, picture);
}

void MoveLensSideways(LensParams* lens, float distance) {
  if (lens == nullptr || lens->Slot >= kLensSlotCount) return;
  const ScreenImage& picture = gLens.slots[lens->Slot].Picture;
  const float d = MoveDistance(picture, distance);
  // At right angles to the forward move, towards the disc's left; at angle 0 that is -X.
  lens->X -= CosF(lens->Angle) * d;
  lens->Y += SinF(lens->Angle) * d;
  WrapLensPosition(lens, picture);
}

void TurnLens(LensParams* lens, float step) {
  if (lens == nullptr || lens->Slot >= kLensSlotCount) return;
  lens->Angle += step * kMoveFactor;
  WrapLensPosition(lens, gLens.slots[lens->Slot].Picture);
}

}  // namespace tc
