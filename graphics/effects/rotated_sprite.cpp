/*
 * Maps a picture of palette indices onto four screen points, row by row, and separately fills the
 * renderer's shade table for the current colour mode. An object draw gets its points, computed by
 * RotatedQuadVertices or taken from the object, and its decoded frame; both paths meet in
 * DrawTexturedQuad, which rejects unusable input before a pixel is written. Rasterise then walks
 * two edges away from the top vertex, one each way round, and DrawQuadSpan fills each row between
 * them.
 */
#include "graphics/effects/rotated_sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/fixed_point.h"
#include "graphics/frame_storage.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"

namespace tc {

namespace {

// The largest texture dimension whose 16.16 corner coordinates fit an int32.
constexpr int32_t kMaxTextureSize = 32767;

struct TexCorner {
  int32_t u, v;
};

// One side of the polygon, stepped down a row at a time.
struct QuadEdge {
  int32_t Direction;  // -1 left side (vertex indices falling), +1 right side
  int32_t RowsLeft, NextVertex;
  int32_t U, V, DU, DV;  // 16.16
  int32_t X, XStep, XSign, Error, ErrorStep, ErrorMax;
};

// The state of one quad draw.
struct Quad {
  ObjectPoint vertices[4];
  TexCorner corners[4];
  int32_t bottom;
};

// Adding 4 first keeps the left walk in range: from vertex 0, -1 becomes 3, while -1 % 4 alone
// would stay -1.
int Wrap(int32_t i) { return (i + 4) % 4; }

// Starts the edge that leaves the given vertex in e.Direction. Returns 0 once the walk arrives at
// the bottom vertex, which also bounds the loop over flat edges.
int SetupQuadEdge(const Quad& q, QuadEdge& e, int32_t vertex) {
  int32_t next;
  for (;;) {
    if (vertex == q.bottom) return 0;
    next = Wrap(vertex + e.Direction);
    e.RowsLeft = q.vertices[next].y - q.vertices[vertex].y;
    if (e.RowsLeft != 0) break;
    vertex = next;  // a flat edge is skipped
  }
  e.NextVertex = next;
  e.U = IntToFixed(q.corners[vertex].u);
  e.V = IntToFixed(q.corners[vertex].v);
  e.DU = FixDiv(IntToFixed(q.corners[next].u) - e.U, IntToFixed(e.RowsLeft));
  e.DV = FixDiv(IntToFixed(q.corners[next].v) - e.V, IntToFixed(e.RowsLeft));
  e.X = q.vertices[vertex].x;
  const int32_t dx = q.vertices[next].x - q.vertices[vertex].x;
  // A misordered quad can walk an edge upwards; the remainder stepping then works on the
  // row count's magnitude and the edge moves on at its next step.
  const int32_t rows = std::abs(e.RowsLeft);
  // Both starting errors round X up to the ceiling, whichever way the edge leans. For dx = 7 over
  // 3 rows the offsets are 0, 3, 5; for dx = -7 they are 0, -2, -4.
  if (dx >= 0) {
    e.XSign = 1;
    e.Error = 0;
    e.XStep = dx / rows;
    e.ErrorStep = dx % rows;
  } else {
    e.XSign = -1;
    e.Error = 1 - rows;
    e.XStep = -((-dx) / rows);
    e.ErrorStep = (-dx) % rows;
  }
  e.ErrorMax = rows;
  return 1;
}

int StepQuadEdge(const Quad& q, QuadEdge& e) {
  // When the rows run out the next edge starts from its own vertex, so rounding in X, U and V does
  // not carry over.
  if (--e.RowsLeft > 0) {
    e.U += e.DU;
    e.V += e.DV;
    e.X += e.XStep;
    e.Error += e.ErrorStep;
    if (e.Error > 0) {
      e.X += e.XSign;
      e.Error -= e.ErrorMax;
    }
    return 1;
  }
  return SetupQuadEdge(q, e, e.NextVertex);
}

// Palette index -> target pixel, one writer per pixel format.
template <plat::PixelFormat F>
void PutTexel(uint8_t* row, int32_t x, uint8_t index, const PaletteLut* lut) {
  if constexpr (F == plat::PixelFormat::Indexed8) {
    row[x] = index;
  } else if constexpr (F == plat::PixelFormat::Rgb555 || F == plat::PixelFormat::Rgb565) {
    std::memcpy(row + 2 * static_cast<ptrdiff_t>(x), &lut->u16[index], 2);
  } else if constexpr (F == plat::PixelFormat::Bgr24) {
    const uint32_t c = lut->u32[index];
    uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
    p[0] = static_cast<uint8_t>(c);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c >> 16);
  } else {
    std::memcpy(row + 4 * static_cast<ptrdiff_t>(x), &lut->u32[index], 4);
  }
}

template <plat::PixelFormat F>
void DrawQuadSpan(const plat::Surface& target, const Rect& clip, const QuadTexture& t,
                  int32_t scanY, const QuadEdge& left, const QuadEdge& right) {
  int32_t xl = left.X, xr = right.X;
  // Taken before clipping, so the texture step stays that of the whole span. A span of no or
  // negative width is dropped, which is why counter-clockwise vertices draw nothing.
  const int32_t n = xr - xl;
  if (!(xr > clip.x0 && xl < clip.x1 && n > 0)) return;
  const int64_t du = FixDiv(
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{right.U} - left.U, INT32_MIN, INT32_MAX)),
      IntToFixed(n));
  const int64_t dv = FixDiv(
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{right.V} - left.V, INT32_MIN, INT32_MAX)),
      IntToFixed(n));
  int64_t u = left.U, v = left.V;
  if (xr > clip.x1) xr = clip.x1;
  // Clipped columns still advance the texture: a span from x = -10 into a clip at 0 with du =
  // 0x8000 starts 5 texels further on.
  if (xl < clip.x0) {
    u += du * (clip.x0 - xl);
    v += dv * (clip.x0 - xl);
    xl = clip.x0;
  }
  uint8_t* row = target.Row(scanY);
  for (int32_t x = xl; x < xr; ++x, u += du, v += dv) {
    const int64_t tu = std::clamp<int64_t>(u >> 16, 0, t.width - 1);
    const int64_t tv = std::clamp<int64_t>(v >> 16, 0, t.height - 1);
    const uint8_t texel = t.pixels[tu + tv * t.width];
    if (texel != t.key) PutTexel<F>(row, x, texel, t.lut);
  }
}

template <plat::PixelFormat F>
void Rasterise(const plat::Surface& target, const Rect& clip, const QuadTexture& t, Quad& q) {
  // Ties go to the lower index. For the rectangle (0,0), (10,0), (10,5), (0,5) top is 0 and bottom
  // is 2: the left edge runs 0 to 3, the right edge skips the flat 0 to 1 and runs 1 to 2, and
  // both end after 5 rows.
  int32_t top = 0;
  q.bottom = 0;
  for (int32_t i = 1; i < 4; ++i) {
    if (q.vertices[i].y < q.vertices[top].y) top = i;
    if (q.vertices[i].y > q.vertices[q.bottom].y) q.bottom = i;
  }
  if (!(q.vertices[top].y < q.vertices[q.bottom].y)) return;
  int32_t scanY = q.vertices[top].y;
  QuadEdge left{}, right{};
  left.Direction = -1;
  right.Direction = 1;
  if (!SetupQuadEdge(q, left, top) || !SetupQuadEdge(q, right, top)) return;
  while (scanY < clip.y1) {
    // Rows above the clip are stepped without drawing, because an edge reaches a row only through
    // the ones before it.
    if (scanY >= clip.y0) DrawQuadSpan<F>(target, clip, t, scanY, left, right);
    if (!StepQuadEdge(q, left) || !StepQuadEdge(q, right)) break;
    ++scanY;
  }
}

// Two coordinates within 16383 of zero differ by at most 32766, which still fits the integer part
// of a 16.16 int32. The edge and span divisions rely on that.
bool InRange(int64_t v) { return v >= -kMaxQuadCoordinate && v <= kMaxQuadCoordinate; }

// The object's current frame as a texture, decoded; false when there is nothing to draw.
bool ObjectTexture(SpriteObject* o, QuadTexture* t) {
  // Decoding has to come before FramePixels, which for a packed frame only returns the sprite's
  // single decode buffer. The texture is therefore valid until another frame of that sprite is
  // decoded.
  if (!DecodeObjectFrame(o)) return false;
  const SpriteFrame& f = o->sprite->frames[o->frame];
  *t = {FramePixels(*o->sprite, o->frame), f.width, f.height, f.key,
        o->lutOverride != nullptr ? o->lutOverride : o->sprite->paletteLut};
  return t->pixels != nullptr;
}

}  // namespace

void DrawTexturedQuad(const plat::Surface& target, const Rect& clip, const QuadTexture& texture,
                      const ObjectPoint vertices[4]) {
  if (target.bits == nullptr || texture.pixels == nullptr || vertices == nullptr ||
      texture.width < 1 || texture.height < 1 || texture.width > kMaxTextureSize ||
      texture.height > kMaxTextureSize)
    return;
  if (target.format != plat::PixelFormat::Indexed8 && texture.lut == nullptr) return;
  Quad q{};
  for (int i = 0; i < 4; ++i) {
    if (!InRange(vertices[i].x) || !InRange(vertices[i].y)) return;
    q.vertices[i] = vertices[i];
  }
  const int32_t w = texture.width - 1, h = texture.height - 1;
  q.corners[0] = {0, 0};
  q.corners[1] = {w, 0};
  q.corners[2] = {w, h};
  q.corners[3] = {0, h};
  const Rect c{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, target.width - 1),
               std::min(clip.y1, target.height - 1)};
  using PF = plat::PixelFormat;
  switch (target.format) {
    case PF::Indexed8:
      return Rasterise<PF::Indexed8>(target, c, texture, q);
    case PF::Rgb555:
      return Rasterise<PF::Rgb555>(target, c, texture, q);
    case PF::Rgb565:
      return Rasterise<PF::Rgb565>(target, c, texture, q);
    case PF::Bgr24:
      return Rasterise<PF::Bgr24>(target, c, texture, q);
    case PF::Bgrx32:
      return Rasterise<PF::Bgrx32>(target, c, texture, q);
  }
}

// Turns each frame corner about the hot spot with y pointing up, then flips back to screen rows. A
// corner 10 right of the hot spot, turned by a quarter (sine 1, cosine 0), lands at the object's x
// and 10 rows above its y.
int RotatedQuadVertices(const SpriteObject* o, ObjectPoint vertices[4]) {
  if (!FrameValid(o) || vertices == nullptr) return 0;
  const SpriteFrame& f = o->sprite->frames[o->frame];
  int32_t cos = 0, sin = 0;
  FixSinCos(o->angle, &cos, &sin);
  const int64_t us[4] = {0, f.width - 1, f.width - 1, 0};
  const int64_t vs[4] = {0, 0, f.height - 1, f.height - 1};
  for (int i = 0; i < 4; ++i) {
    const int64_t du = us[i] - f.hotX, dv = vs[i] - f.hotY;
    // This also bounds the rotated sums: the longest, about 16383 x 1.414 = 23169, still fits
    // 16.16.
    if (!InRange(du) || !InRange(dv)) return 0;
    const int32_t px = IntToFixed(static_cast<int32_t>(du));
    const int32_t py = -IntToFixed(static_cast<int32_t>(dv));
    const int64_t x = o->x + int64_t{FixedToInt(FixMul(px, cos) - FixMul(py, sin))};
    const int64_t y = o->y - int64_t{FixedToInt(FixMul(px, sin) + FixMul(py, cos))};
    // A later corner can fail after earlier ones were stored, so the array is usable only when the
    // result is 1.
    if (!InRange(x) || !InRange(y)) return 0;
    vertices[i] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  return 1;
}

void DrawObjectRotated(const plat::Surface& target, SpriteObject* object) {
  QuadTexture t;
  ObjectPoint v[4];
  if (RotatedQuadVertices(object, v) && ObjectTexture(object, &t))
    DrawTexturedQuad(target, object->clip, t, v);
}

void DrawObjectQuad(const plat::Surface& target, SpriteObject* object) {
  QuadTexture t;
  if (ObjectTexture(object, &t)) DrawTexturedQuad(target, object->clip, t, object->corners);
}

void SetObjectDrawCallback(SpriteObject* object, void (*callback)(SpriteObject* object)) {
  if (object != nullptr) object->drawCallback = callback;
}

namespace {

constexpr float kShadeScale = 0.3f, kShadeBase = 254.0f, kShadeGreenWeight = 1.0f;
constexpr float kShadeStep565 = 1.0f, kShadeStep555 = 1.0f;

int32_t Channel(float v, int32_t max) { return std::clamp(static_cast<int32_t>(v), 0, max); }

// Entry i of a 15/16-bit table: the pixel with the level in its low three blue bits, darkened.
template <int GreenBits>
void BuildShade16(uint16_t* table, bool clear, float step) {
  constexpr int32_t entries = 1 << (10 + GreenBits);
  constexpr int32_t greenMax = (1 << GreenBits) - 1;
  constexpr float greenFactor = GreenBits == 6 ? 2.0f : 1.0f;
  for (int32_t i = 0; i < entries; ++i) {
    if (clear) {
      table[i] = 0;
      continue;
    }
    // The low three bits serve both as the level and as part of blue. For 0xFFFF in 5-6-5 the
    // level is 7: red 31 - 7 = 24, green 63 - 14 = 49, blue 24, stored as 0xC638.
    const float level = static_cast<float>(i & 7) * step;
    const int32_t r = Channel(static_cast<float>((i >> (5 + GreenBits)) & 31) - level, 31);
    const int32_t g =
        Channel(static_cast<float>((i >> 5) & greenMax) - greenFactor * level, greenMax);
    const int32_t b = Channel(static_cast<float>(i & 31) - level, 31);
    table[i] = static_cast<uint16_t>(r << (5 + GreenBits) | g << 5 | b);
  }
}

}  // namespace

int BuildShadeTables(const uint8_t* palette, int clear) {
  const int mode = gVideo.displayInfo.ColourMode;
  if (mode == 0) return 1;
  uint8_t* table = gRenderer.shadeTable;
  if (table == nullptr || (palette == nullptr && !clear) || mode < 0 || mode > 4) return 0;
  if (mode == 1) {
    BuildShade16<5>(reinterpret_cast<uint16_t*>(table), clear != 0, kShadeStep555);
  } else if (mode == 2) {
    BuildShade16<6>(reinterpret_cast<uint16_t*>(table), clear != 0, kShadeStep565);
  } else {
    for (int32_t m = 0; m < 256; ++m) {
      const float green = static_cast<float>(clear ? 0 : palette[m * 3 + 1]);
      // Green alone decides how much index m darkens: green 0 takes 0.3 x 254 = 76 off each
      // channel value, so c = 100 becomes 24, and green 254 or more takes nothing.
      const int32_t dark = Channel(kShadeScale * (kShadeBase - kShadeGreenWeight * green), 255);
      for (int32_t c = 0; c < 256; ++c)
        table[c * 256 + m] = clear ? 0 : static_cast<uint8_t>(std::clamp(c - dark, 0, 255));
    }
  }
  return 1;
}

}  // namespace tc
