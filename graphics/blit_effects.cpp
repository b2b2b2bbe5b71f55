/*
 * Draws shadows through shade tables, builds 8-bit effect composites and refracts the background
 * through displacement maps. A draw is first clipped to a span that fits the buffers it touches;
 * the span gives the source offset, the target addresses and the row steps for the kernels.
 * Composites are built in a caller-supplied work buffer laid out like the whole frame, then the
 * visible part is keyed, and optionally z-tested, onto the target and the compose buffer. The
 * compose buffer carries state between draws: shadows and composites read it and write their
 * results back.
 */
#include "graphics/blit_effects.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "graphics/blit.h"
#include "graphics/blit_clip.h"
#include "graphics/blit_kernels.h"

namespace tc {

namespace {

using blit::Load;
using blit::Span;
using blit::Store;
using plat::PixelFormat;
using plat::Surface;

// True when the rows follow each other without padding, so y * width + x finds a pixel. Refraction
// relies on this, since its displacements run across row ends.
bool Packed(const Surface& s) {
  return blit::Usable(s) && s.pitch == int64_t{s.width} * plat::BytesPerPixel(s.format);
}

// The clip within a second buffer that is drawn at the same screen positions.
Rect Within(const Rect& clip, const Surface& s) { return blit::Inside(s, clip); }

// The clip against `first` (with its rule for sources wider than the screen), then narrowed to
// what `second` covers too.
std::optional<Span> ClipBoth(const Surface& first, const Surface& second, const Rect& clip,
                             int32_t x, int32_t y, int32_t width, int32_t height) {
  const std::optional<Span> s = blit::Clip(first, clip, x, y, width, height);
  // The first span stands if it already fits. Otherwise the clip is run again with a smaller
  // rectangle, so that the source offset and size come from one calculation. A span at x = 90, 20
  // wide, ends at 110 and needs this on a second buffer 100 wide.
  if (!s || (s->x + s->w <= second.width && s->y + s->rows <= second.height)) return s;
  return blit::Clip(first, Within(clip, second), x, y, width, height);
}

// --- shadows -------------------------------------------------------------------------------

struct Shade8 {
  const uint8_t* t;
  // The colour picks a row of 256 levels: colour 5 at level 3 reads entry 5 * 256 + 3 = 1283.
  uint32_t operator()(uint32_t c, uint8_t m) const { return t[(c & 0xFF) * 256 + m]; }
};
// The level replaces the low three bits of blue.
template <uint32_t Keep>
struct Shade16 {
  const uint8_t* t;
  uint32_t operator()(uint32_t c, uint8_t m) const {
    uint16_t v;
    // The index counts 16-bit entries and is doubled because t is a byte pointer; memcpy puts no
    // alignment demand on the table. Pixel 0x7FFF with Keep 0x7FF8 and level 2 gives entry 0x7FFA.
    // The level is ORed in as it is, so it must stay within 0 to 7.
    std::memcpy(&v, t + 2 * size_t((c & Keep) | m), 2);
    return v;
  }
};
// Shades three bytes separately through one shared table and packs them back in the same order;
// bits 24 to 31 of the result are zero.
struct ShadeChannels {
  const uint8_t* t;
  uint32_t operator()(uint32_t c, uint8_t m) const {
    return uint32_t{t[(c & 0xFF) * 256 + m]} | uint32_t{t[(c >> 8 & 0xFF) * 256 + m]} << 8 |
           uint32_t{t[(c >> 16 & 0xFF) * 256 + m]} << 16;
  }
};

// One shadow kernel per format. On 32-bit pixels only the three colour bytes are written.
template <int Bpp, class Shade>
void ShadowRows(const uint8_t* __restrict mask, uint8_t* __restrict dst, ptrdiff_t pitch,
                uint8_t* __restrict cmp, ptrdiff_t cmpPitch, const RowSteps& r, Shade shade) {
  constexpr int kWritten = Bpp == 4 ? 3 : Bpp;
  for (int32_t y = 0; y < r.rows; ++y) {
    for (int32_t i = 0; i < r.width; ++i) {
      const uint8_t m = mask[i];
      if (m == 0) continue;
      const ptrdiff_t at = ptrdiff_t{i} * Bpp;
      // The shade starts from the compose pixel, and dst is not read. Because the result goes back
      // to the compose buffer, a second shadow over the same pixel darkens the already shaded
      // colour.
      const uint32_t v = shade(Load<Bpp>(cmp + at), m);
      Store<kWritten>(cmp + at, v);
      Store<kWritten>(dst + at, v);
    }
    mask += ptrdiff_t{r.width} + r.srcSkip;
    dst += pitch;
    cmp += cmpPitch;
  }
}

// --- composites ------------------------------------------------------------------------------

// The z-buffer row under the first drawn pixel, moved by the context's offset on each axis
// where the moved span stays inside the clip.
DepthRows ComposeDepth(const ComposeContext& ctx, const Rect& c, const Span& s,
                       const int16_t* zbuffer, int32_t width, int32_t depth) {
  int64_t dx = ctx.zOffsetX, dy = ctx.zOffsetY;
  // Both ends of the moved span must lie inside the clip, or this axis loses its offset entirely.
  // With a clip of 0 to 640, a span at 600, 30 wide, and an offset of 20, the last pixel would be
  // 649, so dx becomes 0.
  if (!(s.x + dx >= c.x0 && s.x + s.w - 1 + dx < c.x1)) dx = 0;
  if (!(s.y + dy >= c.y0 && s.y + s.rows - 1 + dy < c.y1)) dy = 0;
  return {zbuffer + (s.y + dy) * width + (s.x + dx), width, DepthOf(depth)};
}

// The clip of a composite: the caller's within the background and, when there is one, the
// compose buffer (and the target), so that every buffer is addressed inside its rows.
std::optional<Span> ClipComposite(const ComposeContext& ctx, const Surface* target,
                                  const Rect& clip, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
  if (!Packed(ctx.background) || ctx.background.format != PixelFormat::Indexed8) return {};
  std::optional<Span> s = blit::Clip(ctx.background, clip, x, y, width, height);
  if (s && ctx.compose.bits != nullptr) {
    if (!Packed(ctx.compose) || ctx.compose.format != PixelFormat::Indexed8) return {};
    s = ClipBoth(ctx.background, ctx.compose, clip, x, y, width, height);
  }
  if (s && target != nullptr) {
    // ClipBoth starts again from the background and replaces s, so the compose buffer's bounds
    // have to be carried in through the clip. Passing the plain clip here would lose the narrowing
    // done above.
    Rect c = ctx.compose.bits != nullptr ? Within(clip, ctx.compose) : clip;
    s = ClipBoth(ctx.background, *target, c, x, y, width, height);
  }
  return s;
}

// Mask and frame rows are `width` pixels apart however few are drawn: a frame 64 wide with 50
// visible skips 14 at each row end.
RowSteps StepsOf(const Span& s, int32_t width, ptrdiff_t dstStep) {
  return {static_cast<int32_t>(s.w), static_cast<int32_t>(s.rows),
          static_cast<int32_t>(width - s.w), dstStep};
}

// The background address a displacement reads: base + d, the first byte when before it, moved
// up by `up` bytes while at or past the last `unit` bytes.
int64_t Displaced(int64_t base, int64_t d, int64_t size, int64_t up, int64_t unit) {
  int64_t a = base + d;
  const int64_t last = size - unit;
  // The excess is rounded up to whole steps, giving the fewest that bring the address back. For 10
  // x 10 bytes with up = 40, address 105 is 6 past last = 99, so one step gives 65, in the same
  // column. On a buffer of fewer than four rows the step can go below zero, which the max turns
  // into 0.
  if (a > last) a -= (a - last + up - 1) / up * up;
  return std::max<int64_t>(a, 0);
}

bool MapCovers(const int32_t* map, int32_t count, int32_t width, int32_t height) {
  // The product is taken in 64 bits so that large dimensions can't wrap and make a short map look
  // long enough.
  return map != nullptr && width >= 1 && height >= 1 && int64_t{count} >= int64_t{width} * height;
}

}  // namespace

void DrawShadow(const Surface& target, const Surface& compose, const Rect& clip, int32_t x,
                int32_t y, int32_t width, int32_t height, const uint8_t* mask,
                const uint8_t* table) {
  // The formats must match because one shaded value, computed from the compose pixel, is stored to
  // both surfaces.
  if (mask == nullptr || table == nullptr || compose.format != target.format || !Packed(compose))
    return;
  const std::optional<Span> s = ClipBoth(target, compose, clip, x, y, width, height);
  if (!s) return;
  const uint8_t* m = mask + s->srcOffset;
  uint8_t* d = blit::At(target, s->x, s->y);
  uint8_t* c = blit::At(compose, s->x, s->y);
  const RowSteps r = StepsOf(*s, width, target.pitch);
  switch (target.format) {
    case PixelFormat::Indexed8:
      return ShadowRows<1>(m, d, target.pitch, c, compose.pitch, r, Shade8{table});
    case PixelFormat::Rgb555:
      // The mask clears bit 15 as well as the level bits, which keeps the index within 32,768
      // entries; the 565 form below keeps all the upper bits.
      return ShadowRows<2>(m, d, target.pitch, c, compose.pitch, r, Shade16<0x7FF8>{table});
    case PixelFormat::Rgb565:
      return ShadowRows<2>(m, d, target.pitch, c, compose.pitch, r, Shade16<0xFFF8>{table});
    case PixelFormat::Bgr24:
      return ShadowRows<3>(m, d, target.pitch, c, compose.pitch, r, ShadeChannels{table});
    case PixelFormat::Bgrx32:
      return ShadowRows<4>(m, d, target.pitch, c, compose.pitch, r, ShadeChannels{table});
  }
}

void ApplyObjectEffect(int32_t width, int32_t height, const uint8_t* src, uint8_t key,
                       uint8_t* work, const int32_t params[7], FrameWarp warp) {
  if (work == nullptr || src == nullptr || width < 1 || height < 1) return;
  // The copy comes first because the warp expects work to hold the frame already. Without
  // parameters, a positive strength or a warp function, this plain copy is the result.
  std::memcpy(work, src, size_t(width) * size_t(height));
  if (params != nullptr && params[1] > 0 && warp != nullptr)
    warp(src, work, width, height, key, params);
}

void DrawToComposeBuffer(const ComposeContext& ctx, const Rect& clip, int32_t x, int32_t y,
                         int32_t width, int32_t height, const uint8_t* src, uint8_t key,
                         const int16_t* zbuffer, int32_t depth) {
  if (src == nullptr || ctx.compose.bits == nullptr) return;
  const Rect c = Within(clip, ctx.compose);
  const std::optional<Span> s = ClipComposite(ctx, nullptr, clip, x, y, width, height);
  if (!s) return;
  const uint8_t* from = src + s->srcOffset;
  uint8_t* to = blit::At(ctx.compose, s->x, s->y);
  const RowSteps r = StepsOf(*s, width, ctx.compose.pitch);
  // The z-buffer is taken to have rows as wide as the compose buffer, whereas DrawComposed uses
  // the background's width.
  if (zbuffer != nullptr)
    BlitKey8Z(from, to, r, ComposeDepth(ctx, c, *s, zbuffer, ctx.compose.width, depth), key);
  else
    BlitKey8(from, to, r, key);
}

bool ComposeEffects(const ComposeContext& ctx, const Rect& clip, int32_t x, int32_t y,
                    int32_t width, int32_t height, const uint8_t* src, uint8_t key, uint8_t* work,
                    const EffectPlanes& planes, const int32_t params[7]) {
  // The kernels take 32-bit counts, so the pixel count is checked in 64 bits before n is formed.
  if (src == nullptr || work == nullptr || int64_t{width} * height > INT32_MAX) return false;
  const std::optional<Span> s = ClipComposite(ctx, nullptr, clip, x, y, width, height);
  if (!s) return false;
  const int32_t n = width * height;
  // Only the visible span is loaded, at its own place within the frame, so that work and the
  // planes share one index per pixel. The rest of work keeps what it held.
  if (ctx.compose.bits != nullptr)
    ReadRows(ctx.compose, static_cast<int32_t>(s->x), static_cast<int32_t>(s->y),
             static_cast<int32_t>(s->w), static_cast<int32_t>(s->rows), work + s->srcOffset,
             static_cast<int32_t>(width - s->w));
  // The frame has to be laid over the compose pixels before the warp, which then distorts work
  // with both already in it.
  OverlayKey8(src, work, n, key);
  if (params != nullptr && params[1] > 0 && ctx.warp != nullptr)
    ctx.warp(src, work, width, height, key, params);
  if (ctx.refractEnabled && ctx.refractBlendTable != nullptr && planes.refract != nullptr &&
      MapCovers(ctx.displacementMap, ctx.displacementCount, width, height)) {
    // Refraction and its blend in one pass, so that the frame's plane is read, not rewritten.
    const Surface& bg = ctx.background;
    const int64_t size = int64_t{bg.width} * bg.height, base = s->y * bg.width + s->x;
    for (int32_t i = 0; i < n; ++i) {
      if (planes.refract[i] == key) continue;
      const uint8_t b = bg.bits[Displaced(base, ctx.displacementMap[i], size, 4 * bg.width, 1)];
      // The work pixel selects the table row and the background pixel the column: 3 over 10 reads
      // entry 778. A background pixel equal to the key leaves work as it is.
      if (b != key) work[i] = ctx.refractBlendTable[work[i] * 256 + b];
    }
  }
  if (ctx.shadowPlaneEnabled && planes.shadow != nullptr && ctx.shadeTable8 != nullptr)
    BlendThroughTable(work, planes.shadow, ctx.shadeTable8, n, key);
  if (planes.blend != nullptr && ctx.maskBlendTable != nullptr)
    BlendThroughTable(work, planes.blend, ctx.maskBlendTable, n, key);
  // Holes come last, since an earlier blend could turn the key into a colour again. The pixels set
  // to the key here are then skipped by the keyed blit.
  if (planes.hole != nullptr) PunchKeyHoles(work, planes.hole, n, key);
  return true;
}

void DrawComposed(const Surface& target, const ComposeContext& ctx, const Rect& clip, int32_t x,
                  int32_t y, int32_t width, int32_t height, const uint8_t* src, uint8_t key,
                  uint8_t* work, const EffectPlanes& planes, const int16_t* zbuffer, int32_t depth,
                  const int32_t params[7]) {
  if (src == nullptr || target.format != PixelFormat::Indexed8) return;
  const Rect c = Within(Within(clip, target), ctx.background);
  const std::optional<Span> s = ClipComposite(ctx, &target, clip, x, y, width, height);
  if (!s) return;
  const uint8_t* from = src + s->srcOffset;
  if (work != nullptr) {
    // The clip handed on is already narrowed to the target, so the part of work that gets built is
    // bounded by it as well. A false result means that there is nothing to draw.
    if (!ComposeEffects(ctx, c, x, y, width, height, src, key, work, planes, params)) return;
    from = work + s->srcOffset;
  }
  const DepthRows z = zbuffer != nullptr
                          ? ComposeDepth(ctx, c, *s, zbuffer, ctx.background.width, depth)
                          : DepthRows{};
  // Both surfaces get the same pixels under the same depth test, and only the row step differs.
  // Writing the compose buffer lets later composites pick this one up as their underlay; without a
  // work buffer it is left alone.
  for (const Surface* to : {&target, &ctx.compose}) {
    if (to->bits == nullptr || (to == &ctx.compose && work == nullptr)) continue;
    const RowSteps r = StepsOf(*s, width, to->pitch);
    if (zbuffer != nullptr)
      BlitKey8Z(from, blit::At(*to, s->x, s->y), r, z, key);
    else
      BlitKey8(from, blit::At(*to, s->x, s->y), r, key);
  }
}

void RefractFromBackground8(uint8_t* buffer, const Surface& background, int32_t width,
                            int32_t height, int32_t x, int32_t y, uint8_t key,
                            const int32_t* displacement, int32_t displacementCount) {
  if (buffer == nullptr || !Packed(background) || background.format != PixelFormat::Indexed8 ||
      !MapCovers(displacement, displacementCount, width, height) || x < 0 || y < 0 ||
      x >= background.width || y >= background.height)
    return;
  const int64_t size = int64_t{background.width} * background.height;
  const int64_t base = int64_t{y} * background.width + x;
  // Each map entry is an offset from the one base, not from pixel i, so it must include the
  // pixel's own row and column. On a background 640 wide, base (10, 2) is 1290 and an entry of
  // -640 reads 650, the pixel one row up.
  for (int64_t i = 0, n = int64_t{width} * height; i < n; ++i)
    if (buffer[i] != key)
      buffer[i] = background.bits[Displaced(base, displacement[i], size, 4 * background.width, 1)];
}

void RefractFromBackground16(const uint8_t* mask, const Surface& background, uint16_t* dst,
                             const uint16_t* table, int32_t width, int32_t height, int32_t x,
                             int32_t y, const int32_t* displacement, int32_t displacementCount) {
  if (mask == nullptr || dst == nullptr || table == nullptr || !Packed(background) ||
      plat::BytesPerPixel(background.format) != 2 ||
      !MapCovers(displacement, displacementCount, width, height) || x < 0 || y < 0 ||
      x >= background.width || y >= background.height)
    return;
  // Everything here is in bytes, the map entries too: an entry of 2 means one pixel to the right.
  // The unit of 2 given to Displaced keeps the last read a whole pixel, and memcpy copes with odd
  // addresses.
  const int64_t row = int64_t{background.width} * 2, size = row * background.height;
  const int64_t base = int64_t{y} * row + int64_t{x} * 2;
  for (int64_t i = 0, n = int64_t{width} * height; i < n; ++i) {
    if (mask[i] == 0) continue;
    uint16_t p;
    std::memcpy(&p, background.bits + Displaced(base, displacement[i], size, 4 * row, 2), 2);
    dst[i] = table[p];
  }
}

}  // namespace tc
