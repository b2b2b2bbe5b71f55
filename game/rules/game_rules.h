// What the core asks of the game rules: defaults at start-up, a new game, and the game tick.
// The rules land with the game-rules work; game_rules.cpp holds stand-ins until then.
#pragma once

#include <cstdint>

namespace tc {

// Start-up defaults: layout 1024x768, one back buffer, dithering on, the shift-register
// generators seeded from the tick count, video-mode changes allowed.
void InitGameDefaults(uint32_t tickCount);
void NewGame();
void UpdateGameFrame();

extern int32_t gDitherEnabled;
extern int32_t gVideoModeChangeAllowed;

}  // namespace tc
