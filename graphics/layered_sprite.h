// Layered sprites: a main SPRITE file and up to three files of the same frame count (a shadow and
// two effect layers) laid over each other by their hot spots into one sprite whose frames carry
// the extra layers as planes 0..2 and, in plane 3, where any layer is opaque. A lens displacement
// table goes with sprites that have a second layer. The lens settings live in gLoadPasses.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

constexpr int32_t kLayeredMaxFrames = 1024;
// Bounds on what hot spots and frame sizes read from files may ask for: a composed frame (four
// times the layout's area) and a lens table (the layout's area, twice over).
constexpr int64_t kLayeredMaxFramePixels = int64_t{4096} * 3072;
constexpr int64_t kLensTableMaxEntries = int64_t{2048} * 1536;

// The lens centre and radius in screen pixels (scaled on a scaled display) and the measuring
// point in layout pixels.
void SetLensParams(int x, int y, int radius);
// A table of the largest frame width W by the largest height, each entry the displacement (in
// pixels of a W-wide buffer) from a point to where the lens shows it. MemAlloc'd, the caller's;
// null without frames, for more than kLensTableMaxEntries entries, or when memory is short.
uint32_t* BuildLensTable(const Sprite* sprite);
// Loads main, shadow, second and third (null or "" for absent; every present file must have the
// main file's frame count, at most 1,024) into one sprite. 1, or 0 with the sprite empty (also
// when a composed frame would exceed kLayeredMaxFramePixels).
int LoadLayeredSprite(Sprite* sprite, const char* main, const char* shadow, const char* second,
                      const char* third);

}  // namespace tc
