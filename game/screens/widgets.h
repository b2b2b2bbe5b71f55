// What the screens ask of the widgets: the button panels, the button menu over the field, the
// confirmation dialogs and the scores at the end of a game.
#pragma once

#include <cstdint>

#include "game/ui/button_menu.h"  // the field's button menu: LoadButtonMenu, UpdateButtonMenu, ...
#include "game/ui/button_panels.h"  // the panels' buttons, hovering, drawing, difficulty button

namespace tc {

// The field's buttons and every object hidden, the menu backdrop shown, no button pressed or
// hovered; the callers set the screen flags.
void OpenButtonPanel(int32_t panel);
void OnPanelButton(int32_t panel, int32_t button);  // carries out a button (panel_actions.cpp)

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
