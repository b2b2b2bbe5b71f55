// The screen flow: start-up and exit hooks, the per-frame screen dispatcher, the intro's tick and
// the flow operations that commands call.
//
// screen_flow.cpp holds the smallest stand-ins that let the program start, run frames and shut
// down in the real order; they are replaced as the screens land, the signatures stay.
#pragma once

#include <cstdint>

namespace tc {

// Start-up and exit.
int StartupHook();       // 0 refuses start-up
int ConfirmExitHook();   // 0 keeps the program running

// Per frame.
void UpdateScreensFrame();
intptr_t TickIntro();

// Flow operations that commands call.
void StopMusic();
void RestartGame();
void RequestNewGame();
void EndGame();
void EnterLevelSelect();
void ShowTopScores();
void ShowAbout();
void ShowOptionsDialog(int fromGame);

}  // namespace tc
