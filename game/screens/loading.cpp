// Stand-in until the resource loading is built: the tuning keys, their level-line hook and the
// sounds, no pictures, no loading screen.
#include "game/screens/loading.h"

#include <cstdio>

#include "audio/sound.h"
#include "core/tuning.h"
#include "game/rules/levels.h"
#include "graphics/pictures/spr24.h"
#include "graphics/renderer.h"

namespace tc {

int LoadResources() {
  gRenderer.backgroundRedrawHook = [](const plat::Surface& page) { RedrawMarkedSpr24Slots(page); };
  // The tuning keys and the level lines of the tuning file; the file itself is read by the
  // program entry after the resources.
  gTuning.unknownKeyHook = TuningLevelLineHook;
  if (!RegisterTuningKeys()) {
    std::fprintf(stderr, "tumblecrop: cannot register the tuning keys\n");
    return 0;
  }
  SoundInit();
  LoadAllSounds(&TickLoadingScreen);
  return 1;
}
void TickLoadingScreen() {}
void FinishLoadingScreen() {}

}  // namespace tc
