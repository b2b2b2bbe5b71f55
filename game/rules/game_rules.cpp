#include "game/rules/game_rules.h"

namespace tc {

void NewGame() {}
void UpdateGameFrame() {}

}  // namespace tc
