// The lens warp: four slots of 8-bit SCREEN pictures, and a rotating disc that samples a slot's
// picture around a moving centre and mixes it into an 8-bit target through the renderer's
// 64 KB lens blend table (result index at target x 256 + source). Nothing fills that table in
// the game, so the warp is a facility that callers switch on by filling it.
#pragma once

#include <cstdint>

#include "graphics/effects/canvas.h"
#include "graphics/pictures/screen_picture.h"

namespace tc {

constexpr int kLensSlotCount = 4;
constexpr int kLensTableSize = 128;  // distance table 128 x 128, profile 128 rows

struct LensSlot {
  ScreenImage Picture;  // the slot's current pixels (colour cycling rewrites them)
  int32_t TablesBuilt;
  float Time;  // cycling time gathered since the last step
  int32_t CycleLength;
  uint8_t UsedColours[256];  // 1 for each palette index the picture uses
  uint8_t CycleOrder[256];
  int32_t Forward;  // direction of the ping-pong cycle
  int32_t CyclePosition;
  uint8_t* CycleTables;     // CycleLength tables of 256 bytes (MemAlloc)
  ScreenImage BasePicture;  // the pixels as loaded
};

struct LensParams {
  uint32_t Slot;
  int32_t Radius;
  int32_t CentreX, CentreY;  // target pixel of the disc centre
  float X, Y;                // sampling centre, from the picture's centre
  float Angle;               // radians
};

// Everything the lens module changes while it runs.
struct LensState {
  LensSlot slots[kLensSlotCount];
  Canvas canvas, maskCanvas;  // the target and the source of the last ApplyLens
};
extern LensState gLens;

// D[a][b] = sqrt(a^2 + b^2); P[a][b] = (a / b)^2 + 0.25 in columns 0..127, 0 in 128..255.
// Lookup tables built from constants alone (by the first InitLensSlot), not state.
extern float gLensDistance[kLensTableSize][kLensTableSize];
extern float gLensProfile[kLensTableSize][2 * kLensTableSize];

// Loads a SCREEN picture (no palette) into the slot, freeing what the slot held, and builds the
// two tables. 0 for a slot above 3 or a picture that does not load (the slot is then empty).
int InitLensSlot(uint32_t slot, const char* path);
void FreeLensSlots();  // every slot emptied and zero-filled (the record's release)

// Target and source are width x height bytes; a disc point whose source pixel is skipColour is
// left as it is.
void ApplyLens(const uint8_t* source, uint8_t* target, int32_t width, int32_t height,
               int skipColour, const LensParams& lens);
void WarpLensDisc(const LensParams& lens, int skipColour);

void MoveLensForward(LensParams* lens, float distance);
void MoveLensSideways(LensParams* lens, float distance);
void TurnLens(LensParams* lens, float step);
// Angle into [0, 2pi), X and Y back into half a picture around its centre.
void WrapLensPosition(LensParams* lens, const ScreenImage& picture);

uint8_t GetPicture8Pixel(const ScreenImage& picture, int32_t x, int32_t y);  // 0 outside

}  // namespace tc
