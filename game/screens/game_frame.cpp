// Stand-in until the game tick is built around the rules' steps.
#include "game/screens/game_frame.h"

namespace tc {

void UpdateGameFrame() {}

}  // namespace tc
