// The blitters of the shadow and effect path: shadows through the shade tables, effect
// composites of an 8-bit frame with its planes, and refraction through a displacement map.
// They clip like the blitters of blit.h. Nothing in the game switches them on; the renderer
// reaches them only for objects whose two-pass or effect members are set.
#pragma once

#include <cstdint>

#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc {

// Warps an effect frame: work (width x height, already holding the frame) from src, with the
// transparent index and the object's seven effect values (kind, strength, five more).
using FrameWarp = void (*)(const uint8_t* src, uint8_t* work, int32_t width, int32_t height,
                           uint8_t key, const int32_t params[7]);

// A frame's effect planes, width x height bytes each; null when the frame has none.
struct EffectPlanes {
  const uint8_t *shadow, *refract, *blend, *hole;
};

// What the composites read besides their arguments (the renderer fills it from its record).
struct ComposeContext {
  plat::Surface compose;     // packed 8-bit compose buffer; bits null when there is none
  plat::Surface background;  // packed background buffer: the screen the composites clip to
  const uint8_t* shadeTable8;
  const uint8_t* refractBlendTable;
  const uint8_t* maskBlendTable;
  const int32_t* displacementMap;  // byte offsets, one per frame pixel
  int32_t displacementCount;
  bool refractEnabled, shadowPlaneEnabled;
  int32_t zOffsetX, zOffsetY;  // added to the z-buffer position where it stays inside the clip
  FrameWarp warp;
};

// Darkens the target and the compose buffer (same format; packed) where the mask byte m is not
// 0: the compose pixel c becomes the shade of c at level m, written to both. `table` is the
// shade table of the target's format: 64 KB colour x 256 + level on 8-bit targets, 64 KB
// channel x 256 + level (each of B, G, R) on 24- and 32-bit ones, u16 entries indexed by the
// pixel with the level in its low three bits on 15/16-bit ones. A null table draws nothing.
void DrawShadow(const plat::Surface& target, const plat::Surface& compose, const Rect& clip,
                int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* mask,
                const uint8_t* table);

// work = src (width x height bytes); then, when params[1] (strength) is above 0, the warp.
void ApplyObjectEffect(int32_t width, int32_t height, const uint8_t* src, uint8_t key,
                       uint8_t* work, const int32_t params[7], FrameWarp warp);

// An 8-bit frame into the compose buffer, z-tested when a z-buffer is given.
void DrawToComposeBuffer(const ComposeContext& ctx, const Rect& clip, int32_t x, int32_t y,
                         int32_t width, int32_t height, const uint8_t* src, uint8_t key,
                         const int16_t* zbuffer, int32_t depth);
// The composite in work (width x height): the compose buffer under the frame, the frame over
// it, the warp, refraction of the background, the shadow, the blend plane and the holes.
// False when nothing was built (clipped away, no work buffer).
bool ComposeEffects(const ComposeContext& ctx, const Rect& clip, int32_t x, int32_t y,
                    int32_t width, int32_t height, const uint8_t* src, uint8_t key, uint8_t* work,
                    const EffectPlanes& planes, const int32_t params[7]);
// ComposeEffects, then the clipped work drawn to the 8-bit target and the compose buffer;
// without a work buffer the frame itself is drawn to the target.
void DrawComposed(const plat::Surface& target, const ComposeContext& ctx, const Rect& clip,
                  int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* src,
                  uint8_t key, uint8_t* work, const EffectPlanes& planes, const int16_t* zbuffer,
                  int32_t depth, const int32_t params[7]);

// Refraction: each non-key byte of buffer (width x height) becomes the background byte at
// displacement[i] bytes from the background pixel (x, y); before the first byte the first is
// read, at or past the end the address moves up by four rows until it lies inside. The map
// must hold width x height entries (else nothing).
void RefractFromBackground8(uint8_t* buffer, const plat::Surface& background, int32_t width,
                            int32_t height, int32_t x, int32_t y, uint8_t key,
                            const int32_t* displacement, int32_t displacementCount);
// The same on a 15/16-bit background: where the mask byte is not 0, dst[i] = table[pixel]
// (65,536 u16 entries) of the displaced background pixel.
void RefractFromBackground16(const uint8_t* mask, const plat::Surface& background, uint16_t* dst,
                             const uint16_t* table, int32_t width, int32_t height, int32_t x,
                             int32_t y, const int32_t* displacement, int32_t displacementCount);

}  // namespace tc
