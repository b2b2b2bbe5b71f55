// What the screens ask of the widgets: the button panels, the button menu over the field, the
// confirmation dialogs and the scores at the end of a game.
#pragma once

#include <cstdint>

#include "game/ui/button_menu.h"  // the field's button menu: LoadButtonMenu, UpdateButtonMenu, ...

namespace tc {

enum ButtonPanel : int32_t { kGameMenuPanel = 0, kLevelSelectPanel = 1 };

void OpenButtonPanel(int32_t panel);  // every object hidden, the menu backdrop, the panel's buttons
void HideButtonPanel(int32_t panel);
void DrawButtonPanel(int32_t panel);  // per frame while it is open
void UpdateDifficultyButton();
// The level-select panel's difficulty button to layout y (from 125, its place on a 1024x768
// display; the level select moves it under its two-line text on the scaled displays).
void SetDifficultyButtonY(int32_t y);

// The new-game confirmation: 1 OK, 2 cancelled.
int32_t ConfirmNewGame();

// The high-score table with a new entry at `row` (0..9) for `score`, whose name box starts with
// the current player name and leaves the typed name there; row -1 shows the table only, a row
// above 9 shows nothing.
void ShowHighScores(int32_t row, int32_t score);
// The offer to report a new first place: 1 yes, 0 no.
int32_t ShowSendScore();

// The end of a game (game_over.cpp): banner, high-score entry and report, then the menu state.
void FinishGameScores();

}  // namespace tc
