// Sprite frames drawn as texture-mapped quadrilaterals: rotated about the hot spot, or mapped
// onto an object's four corner points, by a scan-line rasteriser in 16.16 fixed point; and the
// shade tables of the shadow blitters. No game object carries a transformation, so these are
// facilities with no caller in the game.
//
// The vertices follow the texture corners (0, 0), (w-1, 0), (w-1, h-1), (0, h-1): clockwise on
// the screen. Spans stop before the right edge and rows before the bottom vertex, and of the
// inclusive clip (intersected with the target) the last column and the last row are never
// filled. Vertices beyond +-kMaxQuadCoordinate, or textures larger than 16.16 can address,
// draw nothing; a texel the stepping carries past the frame is clamped to its edge.
#pragma once

#include <cstdint>

#include "graphics/objects.h"
#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc {

constexpr int32_t kMaxQuadCoordinate = 16383;

constexpr int32_t IntToFixed(int32_t x) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
}
constexpr int32_t FixedToInt(int32_t x) { return x >> 16; }

struct QuadTexture {
  const uint8_t* pixels;  // width x height palette indices
  int32_t width, height;
  uint8_t key;            // transparent index
  const PaletteLut* lut;  // index -> pixel on direct-colour targets (null: nothing drawn there)
};

// The texture onto the four vertices, in the target's own pixel format.
void DrawTexturedQuad(const plat::Surface& target, const Rect& clip, const QuadTexture& texture,
                      const ObjectPoint vertices[4]);
// The screen vertices of the object's current frame turned by the object's angle (tenths of a
// degree, positive counter-clockwise) about its hot spot at the object's position; 0 when the
// frame is not valid or the corners lie beyond the coordinate range.
int RotatedQuadVertices(const SpriteObject* object, ObjectPoint vertices[4]);
// The object's current frame (decoded first) rotated, or onto its corner points, inside the
// object's clip, through its palette table (lutOverride, else the sprite's).
void DrawObjectRotated(const plat::Surface& target, SpriteObject* object);
void DrawObjectQuad(const plat::Surface& target, SpriteObject* object);
// Stores the callback the renderer calls in place of drawing the object.
void SetObjectDrawCallback(SpriteObject* object, void (*callback)(SpriteObject* object));

// Fills gRenderer.shadeTable for the current colour mode from a 768-byte R, G, B palette (all
// zeros when clear is set). 1, also in 8-bit mode where nothing is built; 0 when the table is
// missing, or the palette is null and clear is not set.
int BuildShadeTables(const uint8_t* palette, int clear);

}  // namespace tc
