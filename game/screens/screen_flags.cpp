/*
 * Holds the shared screen flags; ResetScreenFlags repeats their starting values, so both lists
 * must stay equal.
 */
#include "game/screens/screen_flags.h"

namespace tc {

int32_t gAppActive = 1;
int32_t gIntroActive = 1;
int32_t gMenuShown = 1;
int32_t gLoadingRoadShown = 1;
int32_t gModalDialogOpen = 0;

void ResetScreenFlags() {
  gAppActive = 1;
  gIntroActive = 1;
  gMenuShown = 1;
  gLoadingRoadShown = 1;
  gModalDialogOpen = 0;
}

}  // namespace tc
