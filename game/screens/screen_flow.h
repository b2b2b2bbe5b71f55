// What the core asks of the front end: start-up and exit hooks, resource loading and the
// loading screen, the per-frame screen update, input handlers, commands and dialogs.
//
// The screens are not built yet: screen_flow.cpp holds the smallest stand-ins that let the
// program start, run frames and shut down in the real order. They are replaced one by one as the
// screens land; the signatures stay.
#pragma once

#include <cstdint>

namespace tc {

// Start-up and exit.
int StartupHook();       // 0 refuses start-up
int ConfirmExitHook();   // 0 keeps the program running
int LoadResources();     // 0: start-up ends (the message has been printed)
void TickLoadingScreen();
void FinishLoadingScreen();

// Per frame.
void UpdateScreensFrame();

// Window messages, in layout coordinates where they carry a position.
intptr_t DispatchPanelMouse(uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t DispatchUiMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t OnKeyDown(uintptr_t wParam, intptr_t lParam);
intptr_t OnMouseMove(int x, int y);
intptr_t OnLeftClick(int x, int y);
intptr_t OnLeftButtonUp(int x, int y);
intptr_t OnRightButtonDown(int x, int y);
intptr_t OnRightButtonUp(int x, int y);
void OnTimerTick();
intptr_t TickIntro();
int SetCursorHook();
int OnMenuCommand(uint32_t commandId, intptr_t lParam);

// Flow operations that commands call.
void StopMusic();
void RestartGame();
void RequestNewGame();
void EndGame();
void EnterLevelSelect();
void ShowTopScores();
void ShowAbout();
void ShowOptionsDialog(int fromGame);
void DrawFieldBackground();
void DrawScoreDigits();
void DrawLevelNumber();
void DrawArcadeTimeBar();

}  // namespace tc
