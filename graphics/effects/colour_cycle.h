// Colour cycling of a lens slot's picture: the palette indices it uses, sorted by brightness,
// form a ping-pong cycle, and each step rewrites the picture from its loaded copy through one
// of the cycle's tables.
#pragma once

#include <cstdint>

namespace tc {

constexpr float kCyclePeriod = 0.01f;  // in the caller's time unit
constexpr int kCycleMaxLength = 235;   // the ping-pong tail stops short of this length

// Adds dt to the slot's time and steps the cycle once when it passes the period (the time then
// starts again at 0). Builds the tables on the first call. 1, or 0 for a slot above 3, a slot
// without a picture, or tables that could not be made.
int CycleColours(uint32_t slot, float dt);

// Sort order of two palette indices by their game-palette colours: -1 when a comes first (the
// brighter: larger R + G + B, then larger G, larger R, larger index), 1 when b does, 0 if equal.
int CompareColourBrightness(uint8_t a, uint8_t b);

struct ColourSet {
  uint32_t Words[3];
  uint8_t Used[256];
};
// The unused game colour (10..245) nearest to index's colour by the sum of channel differences,
// the first of equals; 10 when all are used.
int NearestFreeColour(const ColourSet& set, int index);

}  // namespace tc
