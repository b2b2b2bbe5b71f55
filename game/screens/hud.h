// The heads-up display of play (score digits, lives, goal line, level number, time gauge) and
// the full-screen backdrop behind every screen. Every element is a sprite object with a fixed
// number; a digit changes only by stepping its frames, so a changed number rolls to its value.
#pragma once

#include <cstdint>

namespace tc {

struct ImageBuffer;

constexpr int32_t kDigitSprite = 440, kHeartSprite = 449;
constexpr int32_t kScoreDigitObject = 880, kScoreDigits = 8;
constexpr int32_t kLevelDigitObject = 845, kLevelDigits = 3;
constexpr int32_t kHeartObject = 890, kHearts = 5;
constexpr int32_t kGaugeFrameObject = 848, kWaterObject = 849, kWaterSurfaceObject = 850;
constexpr uint32_t kDigitStepMs = 75;  // a digit off its value steps once it waited longer

struct HudState {
  uint32_t scoreDigitTimers[kScoreDigits] = {};
  uint32_t levelDigitTimers[kLevelDigits] = {};
  int32_t waterStepTimer = 0;
  char goalText[64] = {};                   // the goal line's pixels hold this text
  const uint8_t* goalTextPixels = nullptr;  // of the layer's pixels at that address
};
extern HudState gHud;

constexpr int32_t DigitFrame(int32_t d) { return d == 0 ? 27 : 3 * (d - 1); }  // at rest

void DrawScoreDigits();
void DrawLevelNumber();  // the goal line, the lives, then the level number
void DrawGoalText();
void DrawLives();
void DrawArcadeTimeBar();
// The picture into the background when it has the display's size; 1 when it was copied. Asks
// the tick to place every cell sprite again in any case.
int32_t ShowBackdrop(const ImageBuffer* picture);

}  // namespace tc
