/*
 * Gives the screens numbered access to the global sprite and object tables.
 */
#include "game/screens/screen_objects.h"

#include "game/rules/game_state.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"

namespace tc {

// Unlike HideObjects, these two check no range: the caller keeps n inside the table.
SpriteObject* Object(int32_t n) { return &gObjects.table[n]; }
Sprite* SpriteSlot(int32_t n) { return &gSprites.table[n]; }

uint32_t FrameMs() {
  const int32_t ms = gGameState.FrameDeltaMs;
  return ms > 0 ? static_cast<uint32_t>(ms) : 0;
}

void HideObjects(int32_t first, int32_t count) {
  // A negative start shortens the run: first -3 with count 10 hides objects 0 to 6.
  if (first < 0) {
    count += first;
    first = 0;
  }
  for (int32_t i = first; i < first + count && i < kObjectCount; ++i)
    HideObject(&gObjects.table[i]);
}

void HideAllObjects() { HideObjects(0, kObjectCount); }

}  // namespace tc
