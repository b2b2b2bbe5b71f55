/*
 * Animates a lens slot's picture by remapping its palette indices over time. The first
 * CycleColours call for a loaded picture builds the tables; after that, calls add up time, and a
 * due step moves CyclePosition and repaints all pixels. Repainting reads BasePicture, not the
 * pixels on show, so remaps never pile up. Progress is kept in the gLens slot, while the
 * brightness order and the nearest-colour search read gPalette.
 */
#include "graphics/effects/colour_cycle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "graphics/effects/lens.h"
#include "graphics/palette/game_palette.h"

namespace tc {
namespace {

// Lists the indices the picture uses, brightest first, with the ping-pong tail, and makes the
// tables: table k maps each used index to the entry k places after its first place in the list.
int BuildCycleTables(LensSlot& s) {
  if (AllocScreenImage(&s.BasePicture, s.Picture.Width, s.Picture.Height) == 0) return 0;
  std::memcpy(s.BasePicture.Pixels, s.Picture.Pixels, static_cast<size_t>(s.Picture.Size));
  std::memset(s.UsedColours, 0, sizeof s.UsedColours);
  for (int32_t i = 0; i < s.Picture.Size; ++i) s.UsedColours[s.Picture.Pixels[i]] = 1;
  int n = 0;
  for (int c = 0; c < 256; ++c) {
    if (s.UsedColours[c]) s.CycleOrder[n++] = static_cast<uint8_t>(c);
  }
  if (n == 0) return 0;
  std::sort(s.CycleOrder, s.CycleOrder + n,
            [](uint8_t a, uint8_t b) { return CompareColourBrightness(a, b) < 0; });
  int length = n;
  // With four colours A B C D the tail adds D C B, giving length 7; A is left out because the list
  // wraps round to it. From 235 colours up there is no tail.
  if (n > 2) {
    for (int i = n - 1; i >= 1 && length < kCycleMaxLength; --i)
      s.CycleOrder[length++] = s.CycleOrder[i];
  }
  s.CycleLength = length;
  s.CycleTables = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(length) * 256));
  if (s.CycleTables == nullptr) return 0;
  for (int k = 0; k < length; ++k) {
    uint8_t* table = s.CycleTables + k * 256;
    for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
    // Table 0 changes nothing. In the seven-entry example, table 2 sends D (p = 3) to entry 5,
    // which is C.
    for (int p = 0; p < n; ++p) table[s.CycleOrder[p]] = s.CycleOrder[(p + k) % length];
  }
  s.Forward = 1;
  s.CyclePosition = 0;
  return 1;
}

// Turning round uses up a step, so each end holds for two: with length 3 the positions run 0, 1,
// 2, 2, 1, 0, 0, 1.
void Step(LensSlot& s) {
  if (s.Forward) {
    if (s.CyclePosition + 1 >= s.CycleLength) {
      s.CyclePosition = s.CycleLength - 1;
      s.Forward = 0;
    } else {
      ++s.CyclePosition;
    }
  } else if (s.CyclePosition - 1 < 0) {
    s.CyclePosition = 0;
    s.Forward = 1;
  } else {
    --s.CyclePosition;
  }
}

}  // namespace

int CycleColours(uint32_t slot, float dt) {
  if (slot >= kLensSlotCount) return 0;
  LensSlot& s = gLens.slots[slot];
  if (s.Picture.Pixels == nullptr) return 0;
  if (!s.TablesBuilt) {
    // Set before the build, so a failed build is not repeated on later calls; the check below then
    // returns 0.
    s.TablesBuilt = 1;
    if (!BuildCycleTables(s)) return 0;
  }
  if (s.CyclePosition < 0 || s.CyclePosition >= s.CycleLength || s.CycleTables == nullptr ||
      s.BasePicture.Pixels == nullptr || s.BasePicture.Width != s.Picture.Width ||
      s.BasePicture.Height != s.Picture.Height)
    return 0;
  s.Time += dt;
  if (!(s.Time > kCyclePeriod)) return 1;
  s.Time = 0.0f;
  Step(s);
  const uint8_t* table = s.CycleTables + s.CyclePosition * 256;
  for (int32_t i = 0; i < s.Picture.Size; ++i) s.Picture.Pixels[i] = table[s.BasePicture.Pixels[i]];
  return 1;
}

int CompareColourBrightness(uint8_t a, uint8_t b) {
  const uint8_t* ca = gPalette.gamePalette + a * 3;
  const uint8_t* cb = gPalette.gamePalette + b * 3;
  // Each key sorts the greater value first.
  const int keys[][2] = {
      {ca[0] + ca[1] + ca[2], cb[0] + cb[1] + cb[2]}, {ca[1], cb[1]}, {ca[0], cb[0]}, {a, b}};
  // The index is the last key, so two different indices never compare equal and std::sort gets one
  // definite order.
  for (const auto& k : keys) {
    if (k[0] != k[1]) return k[0] > k[1] ? -1 : 1;
  }
  return 0;
}

int NearestFreeColour(const ColourSet& set, int index) {
  const uint8_t* want = gPalette.gamePalette + (index & 255) * 3;
  int best = kFirstGameColour, bestDistance = -1;
  for (int c = kFirstGameColour; c <= kLastGameColour; ++c) {
    if (set.Used[c]) continue;
    const uint8_t* have = gPalette.gamePalette + c * 3;
    const int d =
        std::abs(have[0] - want[0]) + std::abs(have[1] - want[1]) + std::abs(have[2] - want[2]);
    if (bestDistance < 0 || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace tc
