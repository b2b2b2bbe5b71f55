// Hands the renderer the drawing it reaches in this library: rotated and mapped objects and
// the warp of effect frames. Called once at start-up, after the program's records are fresh.
#pragma once

#include <cstdint>

namespace tc {

void InstallRendererEffects();
// The lens warp of an effect frame: the seven effect values are the lens parameters in their
// order (slot, radius, centre x and y, then the 32-bit patterns of the f32 x, y and angle).
void WarpEffectFrame(const uint8_t* src, uint8_t* work, int32_t width, int32_t height, uint8_t key,
                     const int32_t params[7]);

}  // namespace tc
