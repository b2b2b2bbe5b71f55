// The sprite objects and slots as the screens use them by number, hiding runs of objects as the
// screens do when they change, and the frame's length in the screens' unsigned milliseconds.
#pragma once

#include <cstdint>

namespace tc {

struct Sprite;
struct SpriteObject;

SpriteObject* Object(int32_t n);  // n in 0..1023
Sprite* SpriteSlot(int32_t n);    // n in 0..511
uint32_t FrameMs();               // the frame clock's FrameDeltaMs, 0 when it is not positive

void HideObjects(int32_t first, int32_t count);  // clipped to the object table
void HideAllObjects();

}  // namespace tc
