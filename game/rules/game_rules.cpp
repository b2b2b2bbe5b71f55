#include "game/rules/game_rules.h"

#include "core/random.h"

namespace tc {

int32_t gDitherEnabled = 0;
int32_t gVideoModeChangeAllowed = 0;

void InitGameDefaults(uint32_t tickCount) {
  gDitherEnabled = 1;
  SeedLfsrRandom(tickCount);
  gVideoModeChangeAllowed = 1;
}

void NewGame() {}
void UpdateGameFrame() {}

}  // namespace tc
