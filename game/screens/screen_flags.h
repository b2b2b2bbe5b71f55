// The flags that say which screen is up and whether the program runs in the foreground.
// Plain 32-bit words: the core's loop and window procedure read them as well as the screens.
#pragma once

#include <cstdint>

namespace tc {

extern int32_t gAppActive;        // the program is the active application (frames run)
extern int32_t gIntroActive;      // the intro runs
extern int32_t gMenuShown;        // the menu state is over the field (no game on screen)
extern int32_t gLoadingRoadShown; // the loading screen is up
extern int32_t gModalDialogOpen;  // a dialog runs; widgets ignore input

void ResetScreenFlags();

}  // namespace tc
