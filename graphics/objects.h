// The 1,024 retained sprite objects: a frame of a sprite at a screen position in a layer. The
// game drives them only through these operations; each change of what an object shows marks
// the old and the new box in the dirty list (AddDirtyRect) so that windowed output repaints them.
// Every operation takes a slot of gObjects.table; a null object, an object without a sprite or
// with a sprite without frames is left alone unless the operation only stores values.
#pragma once

#include <cstdint>

#include "graphics/screen_copy.h"
#include "graphics/sprite.h"

namespace tc {

constexpr int kObjectCount = 1024;

struct ObjectPoint {
  int32_t x, y;
};

struct SpriteObject {
  int32_t x, y;   // screen position of the frame's hot spot
  int32_t layer;  // -1 hidden; drawn only above 0, higher on top
  int32_t frame;
  int16_t* zbuffer;   // depth buffer with screen-wide rows for the z test
  int32_t loop;       // 1: NextFrame wraps; 0: ping-pong
  int32_t direction;  // ping-pong: 1 forward, 0 backward
  int32_t zTest, twoPass, auxFlag, shadowLayer;
  Rect clip;  // inclusive, screen pixels
  int32_t transformed, quad, angle;
  ObjectPoint corners[4];
  int32_t effect[7];  // kind, strength, five more
  Sprite* sprite;     // null shows nothing
  void (*drawCallback)(SpriteObject* object);
  const PaletteLut* lutOverride;
};

// Everything the object module changes while it runs.
struct ObjectState {
  SpriteObject table[kObjectCount];
};
extern ObjectState gObjects;

// Every record to its start values (hidden, looping, clipped to the screen); also makes freed
// or reloaded sprites drop out of the objects that show them.
void ClearObjectTable();
// The box of the current frame: 1, or 0 with *box zeroed when there is nothing to show.
int GetObjectRect(const SpriteObject* object, Rect* box);
bool HasFrames(const SpriteObject* object);   // a sprite with at least one frame
bool FrameValid(const SpriteObject* object);  // ... and 0 <= frame < frameCount

// The operations of the game. Positions are layout pixels, scaled and truncated toward zero.
void AttachSprite(Sprite* sprite, SpriteObject* object);
void PlaceObject(SpriteObject* object, int32_t x, int32_t y, int32_t layer);
void HideObject(SpriteObject* object);
void SetObjectLayer(SpriteObject* object, int32_t layer);
void SetObjectFrame(SpriteObject* object, int32_t frame);
void NextFrame(SpriteObject* object);  // at a ping-pong end turns and steps in the same call
void InvalidateObject(SpriteObject* object);

// Facilities.
void PrevFrame(SpriteObject* object);  // a turn at an end does not move the frame
void MoveObject(SpriteObject* object, int32_t dx, int32_t dy);
void SetObjectFrameQuiet(SpriteObject* object, int32_t frame);
void SetObjectLooping(SpriteObject* object);
void SetObjectPingPong(SpriteObject* object);
void InitObject(SpriteObject* object, Sprite* sprite);
void SetObjectZBuffer(SpriteObject* object, int16_t* zbuffer);
void SetObjectClip(SpriteObject* object, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void SetAllObjectsClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void GetObjectClip(const SpriteObject* object, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
void SetObjectTwoPass(SpriteObject* object, int32_t value);
void SetObjectAuxFlag(SpriteObject* object, int32_t value);
void SetObjectShadowLayer(SpriteObject* object, int32_t value);
void SetObjectEffect(SpriteObject* object, const int32_t values[7]);
void SetObjectRotated(SpriteObject* object, int32_t value);
void SetObjectQuad(SpriteObject* object, int32_t value);
void SetObjectAngle(SpriteObject* object, int32_t angle);
// A 32-bit value at byte y x Width + x of the render target (the windowed buffer or the locked
// page); offsets whose four bytes do not lie inside it are not written, and read as 0.
void WriteTargetWord(int32_t x, int32_t y, uint32_t value);
uint32_t ReadTargetWord(int32_t x, int32_t y);

// Makes the current frame readable through FramePixels; 1 or 0.
int DecodeObjectFrame(SpriteObject* object);
// The palette index of the current frame at (dx, dy) from its hot spot, or -1.
int GetObjectPixel(SpriteObject* object, int32_t dx, int32_t dy);

}  // namespace tc
