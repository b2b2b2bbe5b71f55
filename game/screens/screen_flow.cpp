// Stand-ins for the screen flow (see screen_flow.h): hooks grant, nothing else happens.
#include "game/screens/screen_flow.h"

namespace tc {

int StartupHook() { return 1; }
int ConfirmExitHook() { return 1; }

void UpdateScreensFrame() {}
intptr_t TickIntro() { return 0; }

void StopMusic() {}
void RestartGame() {}
void RequestNewGame() {}
void EndGame() {}
void EnterLevelSelect() {}
void ShowTopScores() {}
void ShowAbout() {}
void ShowOptionsDialog(int) {}

}  // namespace tc
