// Stand-ins for the screens (see screen_flow.h). Each does the least that keeps start-up, the
// loop and shut-down honest: hooks grant, handlers consume nothing, loading succeeds with
// nothing loaded.
#include "game/screens/screen_flow.h"

#include <cstdio>

#include "audio/sound.h"
#include "core/tuning.h"
#include "game/rules/levels.h"
#include "game/screens/screen_flags.h"
#include "graphics/pictures/spr24.h"
#include "graphics/renderer.h"

namespace tc {

int StartupHook() { return 1; }
int ConfirmExitHook() { return 1; }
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

void UpdateScreensFrame() {}

intptr_t DispatchPanelMouse(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t DispatchUiMessage(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t OnKeyDown(uintptr_t, intptr_t) { return 0; }
intptr_t OnMouseMove(int, int) { return 0; }
intptr_t OnLeftClick(int, int) { return 0; }
intptr_t OnLeftButtonUp(int, int) { return 0; }
intptr_t OnRightButtonDown(int, int) { return 0; }
intptr_t OnRightButtonUp(int, int) { return 0; }
void OnTimerTick() {}
intptr_t TickIntro() { return 0; }
int SetCursorHook() { return 0; }
int OnMenuCommand(uint32_t, intptr_t) { return 0; }

void StopMusic() {}
void RestartGame() {}
void RequestNewGame() {}
void EndGame() {}
void EnterLevelSelect() {}
void ShowTopScores() {}
void ShowAbout() {}
void ShowOptionsDialog(int) {}
void DrawFieldBackground() {}
void DrawScoreDigits() {}
void DrawLevelNumber() {}
void DrawArcadeTimeBar() {}

}  // namespace tc
