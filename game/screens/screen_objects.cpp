#include "game/screens/screen_objects.h"

#include "graphics/objects.h"

namespace tc {

void HideObjects(int32_t first, int32_t count) {
  if (first < 0) {
    count += first;
    first = 0;
  }
  for (int32_t i = first; i < first + count && i < kObjectCount; ++i)
    HideObject(&gObjects.table[i]);
}

void HideAllObjects() { HideObjects(0, kObjectCount); }

}  // namespace tc
