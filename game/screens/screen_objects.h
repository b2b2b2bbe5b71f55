// Hiding runs of the sprite objects, as the screens do when they change.
#pragma once

#include <cstdint>

namespace tc {

void HideObjects(int32_t first, int32_t count);  // clipped to the object table
void HideAllObjects();

}  // namespace tc
