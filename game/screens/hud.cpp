// Stand-ins until the HUD is built.
#include "game/screens/hud.h"

namespace tc {

void DrawScoreDigits() {}
void DrawLevelNumber() {}
void DrawGoalText() {}
void DrawLives() {}
void DrawArcadeTimeBar() {}
int32_t ShowBackdrop(const ImageBuffer*) { return 0; }

}  // namespace tc
