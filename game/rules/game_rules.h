// What the core asks of the game rules: their defaults at start-up (a new game is NewGame of
// level_start.h; the game tick is the screens' UpdateGameFrame around game_tick.h).
#pragma once

#include <cstdint>

namespace tc {

// Start-up defaults of the game: dithering on, the shift-register generators seeded from the
// tick count, the score file's game-state hooks installed, video-mode changes allowed. (The
// engine's share, the 1024x768 layout and one back buffer, is set by the program entry beside
// this call, so the rules need no graphics.)
void InitGameDefaults(uint32_t tickCount);

struct GameRulesState {  // the game's share of the display settings
  int32_t ditherEnabled = 0;
  int32_t videoModeChangeAllowed = 0;
};
extern GameRulesState gGameRules;

}  // namespace tc
