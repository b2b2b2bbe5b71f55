// The window icon, drawn from a few shapes at start-up (no image file needed).
#pragma once

#include <cstdint>

namespace tc {

constexpr int kIconSize = 32;

// kIconSize x kIconSize pixels of 0xAARRGGBB.
const uint32_t* WindowIcon();

}  // namespace tc
