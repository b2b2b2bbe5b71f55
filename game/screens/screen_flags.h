// The flags that say which screen is up and whether the program runs in the foreground.
// Plain 32-bit words: the core's loop and window procedure read them as well as the screens.
// Screens are tested in a fixed order (see UpdateScreensFrame); at most one is up at a time.
// The flyer's flag is the renderer's (gRenderer.flyerShown), the pick flags of play are the
// rules' (gPieces).
#pragma once

#include <cstdint>

namespace tc {

struct ScreenFlagsState {
  int32_t appActive = 1;         // the program is the active application (frames run)
  int32_t introActive = 1;       // the intro runs
  int32_t menuShown = 1;         // the menu state is over the field (no game on screen)
  int32_t loadingRoadShown = 1;  // the loading screen is up
  int32_t introPartTwo = 0;      // the intro plays its second sequence
  int32_t levelSelectShown = 0;  // the road map of the level select is up
  int32_t gameMenuShown = 0;     // the in-game menu panel is open
  int32_t levelSelectPanelShown = 0;
  uint32_t roadMapTransitionMs = 0;  // left of the road-map transition; non-zero while it shows
  int32_t tearSceneShown = 0, starsSceneShown = 0, storySceneShown = 0;
  int32_t introSkipAllowed = 0;    // the intro may now be ended
  int32_t introSkipRequested = 0;  // Escape or Pause asked to end it
  int32_t introTicks = 0;          // timer ticks seen by the intro
  int32_t clickSoundSlot = 0;      // the widgets' hover and click sound
};
extern ScreenFlagsState gScreenFlags;

}  // namespace tc
