/*
 * Keeps the table of sprite objects and turns requests for one object into changes of its record.
 * PlaceObject, MoveObject and the frame steps share one path: check for frames, mark the box,
 * change the record, mark again, so both areas reach the dirty list. Layout coordinates pass
 * through ToScreen, since records hold screen pixels. ClearObjectTable needs the display size to
 * be known, because it copies it into each clip, and it installs the hook that drops released
 * sprites.
 */
#include "graphics/objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/frame_storage.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"

namespace tc {

ObjectState gObjects;

namespace {

Rect WholeScreen() { return {0, 0, gVideo.displayInfo.Width - 1, gVideo.displayInfo.Height - 1}; }

// Layout pixels to screen pixels on a scaled display, truncated toward zero; values beyond the
// 32-bit range are clamped.
int32_t ToScreen(int32_t v) {
  if (!gVideo.displayInfo.Scaled) return v;
  const double s = std::trunc(static_cast<double>(v) * gVideo.displayInfo.Scale);
  // NaN is the one value unequal to itself; clamp would let it through, and converting it to an
  // integer is undefined.
  if (!(s == s)) return 0;
  return static_cast<int32_t>(std::clamp(s, -2147483648.0, 2147483647.0));
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Reads the record as it stands at the call, so callers mark before a change to cover the old
// picture and afterwards to cover the new one.
void Mark(const SpriteObject* object) {
  Rect box = ObjectDrawnBox(object);
  AddDirtyRect(&box);
}

// The sprite record was emptied: objects that showed it show nothing from now on.
void DetachReleasedSprite(const Sprite* sprite) {
  for (SpriteObject& o : gObjects.table)
    if (o.sprite == sprite) o.sprite = nullptr;
}

bool Animated(const SpriteObject* object) {
  return HasFrames(object) && object->sprite->frameCount > 1;
}

void ClampClip(Rect* clip) {
  // Edges are inclusive, hence the minus 1: on a screen 800 wide, x1 = 900 becomes 799. A clip
  // wholly off the screen ends up with its near edge beyond its far one.
  clip->x1 = std::min(clip->x1, gVideo.displayInfo.Width - 1);
  clip->y1 = std::min(clip->y1, gVideo.displayInfo.Height - 1);
  clip->x0 = std::max(clip->x0, 0);
  clip->y0 = std::max(clip->y0, 0);
}

// The render target's byte at y x Width + x, when four bytes from it lie inside the target.
uint8_t* TargetWordAt(int32_t x, int32_t y) {
  const DisplayInfo& d = gVideo.displayInfo;
  uint8_t* t = d.RenderTarget;
  if (t == nullptr) return nullptr;
  int64_t bytes = 0;
  // The size is known for the windowed buffer and the locked surface; with another target bytes
  // stays 0 and the test below refuses every offset.
  if (t == gRenderer.dib)
    bytes = int64_t{d.Width} * d.Height * d.BytesPerPixel;
  else if (t == LockedSurface().bits)
    bytes = int64_t{LockedSurface().pitch} * LockedSurface().height;
  const int64_t at = int64_t{y} * d.Width + x;
  return at >= 0 && at + 4 <= bytes ? t + at : nullptr;
}

}  // namespace

void WriteTargetWord(int32_t x, int32_t y, uint32_t value) {
  if (uint8_t* p = TargetWordAt(x, y)) std::memcpy(p, &value, 4);
}

uint32_t ReadTargetWord(int32_t x, int32_t y) {
  uint32_t v = 0;
  if (const uint8_t* p = TargetWordAt(x, y)) std::memcpy(&v, p, 4);
  return v;
}

// The zero fill drops sprites, depth buffers and callbacks in one go, so it must precede the loop,
// which sets the fields that do not start at zero.
void ClearObjectTable() {
  std::memset(static_cast<void*>(gObjects.table), 0, sizeof gObjects.table);
  for (SpriteObject& o : gObjects.table) {
    o.layer = -1;
    o.loop = 1;
    o.direction = 1;
    o.clip = WholeScreen();
  }
  gSprites.releasedHook = DetachReleasedSprite;
}

bool HasFrames(const SpriteObject* object) {
  return object != nullptr && object->sprite != nullptr && object->sprite->frames != nullptr &&
         object->sprite->frameCount > 0;
}

bool FrameValid(const SpriteObject* object) {
  return HasFrames(object) && object->frame >= 0 && object->frame < object->sprite->frameCount;
}

int GetObjectRect(const SpriteObject* object, Rect* box) {
  if (box == nullptr) return 0;
  *box = {};
  if (!HasFrames(object)) return 0;
  // Every operation keeps the frame in range; an out-of-range one (set directly) reads frame 0
  // instead of memory behind the records.
  const int32_t f = FrameValid(object) ? object->frame : 0;
  const SpriteFrame& fr = object->sprite->frames[f];
  // A transformed object gets its box doubled about the hot spot: with x = 100, hotX = 10 and
  // width 40 it runs from 90 to 130, transformed from 80 to 160. The 64-bit k keeps the sums from
  // overflowing before Clamp32.
  const int64_t k = object->transformed ? 2 : 1;
  const int64_t x0 = object->x - k * fr.hotX, y0 = object->y - k * fr.hotY;
  *box = {Clamp32(x0), Clamp32(y0), Clamp32(x0 + k * fr.width), Clamp32(y0 + k * fr.height)};
  return 1;
}

void AttachSprite(Sprite* sprite, SpriteObject* object) {
  if (object == nullptr || object->sprite == sprite) return;
  if (object->sprite != nullptr) Mark(object);
  object->sprite = sprite;
  // The old frame number may not exist in the new sprite, so it returns to 0 before the second
  // mark measures the box.
  object->frame = 0;
  if (sprite != nullptr) sprite->lastDecoded = -1;
  Mark(object);
}

void PlaceObject(SpriteObject* object, int32_t x, int32_t y, int32_t layer) {
  if (!HasFrames(object)) return;
  x = ToScreen(x);
  y = ToScreen(y);
  // Compared after scaling, so a request that truncates to the same screen pixel and layer marks
  // nothing.
  if (x == object->x && y == object->y && layer == object->layer) return;
  Mark(object);
  object->x = x;
  object->y = y;
  object->layer = layer;
  Mark(object);
}

void HideObject(SpriteObject* object) {
  if (!HasFrames(object) || object->layer < 0) return;
  Mark(object);
  object->layer = -1;
}

void SetObjectLayer(SpriteObject* object, int32_t layer) {
  if (!HasFrames(object) || object->layer == layer) return;
  object->layer = layer;
  Mark(object);
}

void SetObjectFrame(SpriteObject* object, int32_t frame) {
  if (!HasFrames(object) || frame == object->frame || frame < 0 ||
      frame >= object->sprite->frameCount)
    return;
  Mark(object);
  object->frame = frame;
  Mark(object);
}

void SetObjectFrameQuiet(SpriteObject* object, int32_t frame) {
  if (!HasFrames(object) || frame < 0 || frame >= object->sprite->frameCount) return;
  object->frame = frame;
}

// In ping-pong mode three frames run 0, 1, 2, 1, 0, 1: on frame 2 the direction turns to 0 and the
// same call steps to 1. Animated guarantees a second frame, without which the step up from frame 0
// would leave the range.
void NextFrame(SpriteObject* object) {
  if (!Animated(object)) return;
  const int32_t last = object->sprite->frameCount - 1;
  int32_t& f = object->frame;
  Mark(object);
  if (object->loop) {
    f = f < last ? f + 1 : 0;
  } else if (object->direction) {
    if (f < last) {
      ++f;
    } else {
      object->direction = 0;
      if (f >= 1) --f;
    }
  } else if (f >= 1) {
    --f;
  } else {
    object->direction = 1;
    ++f;
  }
  Mark(object);
}

// Walks against direction in ping-pong mode: 1 steps down, 0 steps up. At an end only direction
// flips, so the end frame stays for one more call: from frame 1 with direction 1, three frames
// give 0, 0, 1, 2, 2, 1.
void PrevFrame(SpriteObject* object) {
  if (!Animated(object)) return;
  const int32_t last = object->sprite->frameCount - 1;
  int32_t& f = object->frame;
  Mark(object);
  if (object->loop) {
    f = f >= 1 ? f - 1 : last;
  } else if (!object->direction) {
    if (f < last)
      ++f;
    else
      object->direction = 1;
  } else if (f >= 1) {
    --f;
  } else {
    object->direction = 0;
  }
  Mark(object);
}

void InvalidateObject(SpriteObject* object) {
  if (Animated(object)) Mark(object);
}

void MoveObject(SpriteObject* object, int32_t dx, int32_t dy) {
  if (!HasFrames(object) || (dx == 0 && dy == 0)) return;
  Mark(object);
  // Only the distance is scaled, as the position is already in screen pixels; the sum is formed in
  // 64 bits and clamped instead of overflowing.
  object->x = Clamp32(int64_t{object->x} + ToScreen(dx));
  object->y = Clamp32(int64_t{object->y} + ToScreen(dy));
  Mark(object);
}

void SetObjectLooping(SpriteObject* object) {
  if (object != nullptr) object->loop = 1;
}

void SetObjectPingPong(SpriteObject* object) {
  if (object != nullptr) object->loop = 0;
}

// Leaves clip, loop, direction, the effect values and the draw callback as they were, so a fresh
// record relies on ClearObjectTable for those. Nothing is marked.
void InitObject(SpriteObject* object, Sprite* sprite) {
  if (object == nullptr) return;
  object->x = object->y = 0;
  object->layer = -1;
  object->frame = 0;
  object->zTest = 0;
  object->zbuffer = nullptr;
  object->transformed = object->quad = object->angle = 0;
  object->sprite = sprite;
}

void SetObjectZBuffer(SpriteObject* object, int16_t* zbuffer) {
  if (object == nullptr) return;
  object->zbuffer = zbuffer;
  object->zTest = zbuffer != nullptr ? 1 : 0;
}

void SetObjectClip(SpriteObject* object, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (object == nullptr) return;
  object->clip = {ToScreen(x0), ToScreen(y0), ToScreen(x1), ToScreen(y1)};
  ClampClip(&object->clip);
}

void SetAllObjectsClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Rect clip{x0, y0, x1, y1};
  ClampClip(&clip);
  for (SpriteObject& o : gObjects.table) o.clip = clip;
}

void GetObjectClip(const SpriteObject* object, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  if (object == nullptr || x0 == nullptr || y0 == nullptr || x1 == nullptr || y1 == nullptr) return;
  *x0 = object->clip.x0;
  *y0 = object->clip.y0;
  *x1 = object->clip.x1;
  *y1 = object->clip.y1;
}

void SetObjectTwoPass(SpriteObject* object, int32_t value) {
  if (object != nullptr) object->twoPass = object->auxFlag = value;
}

void SetObjectAuxFlag(SpriteObject* object, int32_t value) {
  if (object != nullptr) object->auxFlag = value;
}

void SetObjectShadowLayer(SpriteObject* object, int32_t value) {
  if (object != nullptr) object->shadowLayer = value;
}

void SetObjectEffect(SpriteObject* object, const int32_t values[7]) {
  if (object != nullptr && values != nullptr) std::copy_n(values, 7, object->effect);
}

// Clearing quad here, and setting both fields in SetObjectQuad, means these setters never leave
// quad on while transformed is off.
void SetObjectRotated(SpriteObject* object, int32_t value) {
  if (object == nullptr) return;
  object->transformed = value;
  object->quad = 0;
}

void SetObjectQuad(SpriteObject* object, int32_t value) {
  if (object != nullptr) object->transformed = object->quad = value;
}

void SetObjectAngle(SpriteObject* object, int32_t angle) {
  if (object == nullptr) return;
  Mark(object);
  object->angle = angle;
}

int DecodeObjectFrame(SpriteObject* object) {
  if (!FrameValid(object)) return 0;
  return DecodeSpriteFrame(*object->sprite, object->frame);
}

int GetObjectPixel(SpriteObject* object, int32_t dx, int32_t dy) {
  if (!DecodeObjectFrame(object)) return -1;
  const SpriteFrame& fr = object->sprite->frames[object->frame];
  // Shifts the offset from the hot spot to the frame's top left corner: with a hot spot of (10,
  // 20), (-10, -20) reads pixel 0. The untransformed frame is read, whatever the object's angle.
  const int64_t px = int64_t{dx} + fr.hotX, py = int64_t{dy} + fr.hotY;
  if (px < 0 || py < 0 || px >= fr.width || py >= fr.height) return -1;
  const uint8_t* pixels = FramePixels(*object->sprite, object->frame);
  if (pixels == nullptr) return -1;
  return pixels[py * fr.width + px];
}

}  // namespace tc
