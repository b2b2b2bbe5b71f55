#include "game/rules/game_rules.h"

#include "core/random.h"
#include "graphics/video/video.h"

namespace tc {

int32_t gDitherEnabled = 0;
int32_t gVideoModeChangeAllowed = 0;

void InitGameDefaults(uint32_t tickCount) {
  gLayoutWidth = 1024;
  gLayoutHeight = 768;
  gBackBufferCount = 1;
  gDitherEnabled = 1;
  SeedLfsrRandom(tickCount);
  gVideoModeChangeAllowed = 1;
}

void NewGame() {}
void UpdateGameFrame() {}

}  // namespace tc
