// The flags that say which screen is up and whether the program runs in the foreground.
// Plain 32-bit words: the core's loop and window procedure read them as well as the screens.
#pragma once

#include <cstdint>

namespace tc {

struct ScreenFlagsState {
  int32_t appActive = 1;         // the program is the active application (frames run)
  int32_t introActive = 1;       // the intro runs
  int32_t menuShown = 1;         // the menu state is over the field (no game on screen)
  int32_t loadingRoadShown = 1;  // the loading screen is up
  int32_t modalDialogOpen = 0;   // a dialog runs; widgets ignore input
};
extern ScreenFlagsState gScreenFlags;

}  // namespace tc
