// The game's dialogs: options (with the video-mode change), the confirmations, the score-report
// question, About, the quick tip and the high-score tables with their name entry (the bindings'
// dialogs are binding_dialogs.h). Each runs in the dialog host (game/ui/dialog_host.h); the outer
// ones in the frame that holds the screen.
#pragma once

#include <cstdint>

#include "game/ui/dialog_host.h"

namespace tc::ui {

constexpr int kQuickTipTextSize = 256;

// Everything the dialogs change while they run.
struct DialogsState {
  // The handle of each open dialog, 0 while it is closed.
  DialogHandle aboutDialog = 0, optionsDialog = 0, resetScoresDialog = 0,
               newVideoModeDialog = 0, yesNoDialog = 0, highScoreDialog = 0;
  DialogHandle bindingsDialog = 0, captureDialog = 0, restoreBindingsDialog = 0;
  // The options' working copy of the video mode: settings words 0 and 1, and the colour class
  // of the depth (0 256 colours, 1 high colour, 2 true colour).
  uint32_t videoResolution = 0, videoDepth = 0, videoClass = 0;
  int32_t videoChangeAllowed = 0;      // 0 disables the video radio buttons
  int32_t restartOnExit = 0;  // a new video mode was confirmed: save, close, restart
  char quickTipText[kQuickTipTextSize] = {};
  int32_t newScoreRow = -1;  // the table row of the new entry, -1 for none
  int32_t newScoreValue = 0;
  int32_t newScoreTable = 0;  // the two-table dialog: the table (0, 1) of the new row
};
extern DialogsState gDialogs;

// Options: switches and volumes act at once; OK saves, and a new video mode (confirmed) sets
// restartOnExit. OK applies the radio buttons only while the game's defaults allow mode changes
// (gGameRules.videoModeChangeAllowed).
void ShowOptionsDialog(int allowVideoChange);
int ConfirmNewVideoMode();  // over the options: 1 OK, 2 Cancel
int ConfirmResetScores();   // over the high scores: 1 OK, 2 Cancel
int ConfirmRestoreBindings();  // over the bindings: 1 OK, 2 Cancel
int ConfirmNewGame();       // 1 OK, 2 Cancel
int ShowSendScore();        // 1 Yes, 2 No
int ShowSendScore2();       // the same, counting the modal mark up and down
intptr_t ShowAbout();
// 0 without a dialog (tips are off, or there is no such text).
intptr_t ShowQuickTip(int stringId);
// The table with the new entry at `row` (0..9) and its name box; -1 shows the table only; a row
// above 9 shows nothing.
void ShowHighScores(int row, int32_t score);
// Both tables side by side ("Arcade" 0, "Classic" 1), the new entry in `table`; nothing when the
// table is neither or the row above 9.
void ShowHighScores2(int table, int row, int32_t score);

// The open dialog an activation brings forward, 0 when none is open.
DialogHandle FirstOpenDialog();

// The procedures, for tests that drive a dialog directly.
intptr_t OptionsDialogProc(DialogHandle dialog, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);
intptr_t HighScoreDialogProc(DialogHandle dialog, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
intptr_t HighScoreDialog2Proc(DialogHandle dialog, uint32_t message, uintptr_t wParam,
                              intptr_t lParam);
void UpdateVideoModeRadios(DialogHandle dialog, uint32_t resolution, uint32_t colourClass);

}  // namespace tc::ui
