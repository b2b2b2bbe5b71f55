#include "game/rules/game_rules.h"

namespace tc {

void UpdateGameFrame() {}

}  // namespace tc
