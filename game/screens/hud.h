// The heads-up display of play (score digits, lives, goal line, level number, time gauge) and
// the full-screen backdrop behind every screen.
#pragma once

#include <cstdint>

namespace tc {

struct ImageBuffer;

void DrawScoreDigits();
void DrawLevelNumber();  // the goal line, the lives, then the level number
void DrawGoalText();
void DrawLives();
void DrawArcadeTimeBar();
// The picture into the background when it has the display's size; 1 when it was copied.
int32_t ShowBackdrop(const ImageBuffer* picture);

}  // namespace tc
