// The screen flow: start-up and exit hooks, the per-frame screen dispatcher, the music that
// follows the screens, the intro's tick and the operations that move the game from one screen
// to the next.
#pragma once

#include <cstdint>

namespace tc {

// Start-up and exit.
int StartupHook();      // 0 refuses start-up
int ConfirmExitHook();  // 0 keeps the program running

// Per frame.
void UpdateScreensFrame();
void UpdateMusic();    // the track of the screen that is up
intptr_t TickIntro();  // per 50 ms timer tick while the intro runs

// Flow operations.
void ResumeOrEnterMenu();  // the end of the intro: the saved timed game, else the level select
void StartChosenLevel(uint32_t levelIndex);
void ToggleGameMenu();
void OpenFlyerScreen();
void CloseFlyerScreen();
void StopMusic();
void RestartGame();
void RequestNewGame();
void EndGame();
void EnterLevelSelect();
void ShowTopScores();  // the high-score table without a new entry

enum MusicSlot : int32_t { kMusicMenus = 200, kMusicPlay = 201, kMusicStory = 202 };
constexpr uint32_t kCommandLevelSelect = 120;  // posted by a field click in the menu state
constexpr int32_t kIntroSkipTicks = 100;       // 5 s of timer ticks before a skip is allowed
constexpr int32_t kRestartedIntroTicks = 10;   // a restarted program leaves its intro then

// What the screens need of the window that shows them; set when the window is created.
struct ScreenFlowState {
  void (*postCommand)(uint32_t command) = nullptr;  // posts WM_COMMAND to the game window
  void (*presentFrame)() = nullptr;                 // shows the frame drawn so far
  int32_t restarted = 0;                            // started by the program's own restart ("/R")
};
extern ScreenFlowState gScreenFlow;

}  // namespace tc
