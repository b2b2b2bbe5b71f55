/*
 * Plugs this library's drawing functions into the renderer's effect pointers, and unpacks the
 * seven raw values of a warp into the typed parameters that ApplyLens takes.
 */
#include "graphics/effects/renderer_effects.h"

#include <bit>

#include "graphics/effects/lens.h"
#include "graphics/effects/rotated_sprite.h"
#include "graphics/renderer.h"

namespace tc {

void WarpEffectFrame(const uint8_t* src, uint8_t* work, int32_t width, int32_t height, uint8_t key,
                     const int32_t params[7]) {
  if (params == nullptr) return;
  LensParams lens{};
  lens.Slot = static_cast<uint32_t>(params[0]);
  lens.Radius = params[1];
  lens.CentreX = params[2];
  lens.CentreY = params[3];
  // The bits are kept, not converted: 0x3F800000 becomes 1.0, where a numeric cast would give
  // about 1.07e9.
  lens.X = std::bit_cast<float>(params[4]);
  lens.Y = std::bit_cast<float>(params[5]);
  lens.Angle = std::bit_cast<float>(params[6]);
  ApplyLens(src, work, width, height, key, lens);
}

void InstallRendererEffects() {
  RendererEffects& e = gRenderer.effects;
  e.drawRotated = DrawObjectRotated;
  e.drawQuad = DrawObjectQuad;
  e.rotatedVertices = RotatedQuadVertices;
  e.warp = WarpEffectFrame;
}

}  // namespace tc
