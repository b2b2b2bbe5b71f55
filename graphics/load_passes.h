// The passes LoadSprite runs over a freshly read sprite, in this order: the transparent index
// becomes 0, indices the screen palette reserves are replaced, on 8-bit displays every colour
// moves to the game palette, and on scaled displays every frame is resampled. Each pass unpacks
// a packed sprite first and packs it again in its mode afterwards (that result is returned);
// 0 on failure, the sprite then left unpacked.
#pragma once

#include "graphics/sprite.h"

namespace tc {

constexpr int kFrameTableSize = 256;  // frames the edge and radius tables measure

// Everything the load passes change while they run: the resampling settings (the layout point
// frames are scaled about, how many key samples keep a destination pixel transparent, the value
// key samples take in the mix, nearest-sample mode), the lens settings of layered sprites
// (centre and radius in screen pixels, the measuring point in layout pixels, whether the main
// file is trimmed to the lens disc, the key replacement of shadow files) and the per-frame
// measures.
struct LoadPassState {
  int rescaleOriginX = 0, rescaleOriginY = 0, rescaleKeyThreshold = 1, rescaleKeyReplacement = 0,
      rescaleNearest = 0;
  int lensCentreX = 26, lensCentreY = 33, lensPointX = 26, lensPointY = 33, lensRadius = 21;
  int layeredLensTrim = 1, shadowKeyReplacement = 0;
  int32_t frameEdgeTable[kFrameTableSize] = {};
  int32_t frameRadiusTable[kFrameTableSize] = {};
};
extern LoadPassState gLoadPasses;

// Pixels equal to index take the colour cube's index for its colour, then the old key's
// pixels become index, which is the frame's new key.
int SetKeyColour(Sprite* sprite, int index);
// Indices below 10 and from 246 up (not the key) take the cube's index for their colour.
int RemapStaticColours(Sprite* sprite);
// With gPalette.remapToGamePalette: every non-key pixel takes the game colour (10..245) nearest
// to its colour by the sum of absolute differences, the first on ties; the lut follows the game
// palette.
int RemapToCommonPalette(Sprite* sprite);
// On scaled displays: each frame resampled bilinearly about the origin, bounds and hot spot
// scaled and truncated; any key sample keeps a pixel transparent. 1 untouched when not scaled.
int RescaleSprite(Sprite* sprite);

void SetRescaleOrigin(int x, int y);                         // the layout point frames scale about
void SetKeyReplacements(int rescaleValue, int shadowValue);  // key samples' value in the mix

}  // namespace tc
