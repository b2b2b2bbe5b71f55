// What the screens ask of the widgets: the button panels, the button menu over the field and
// the scores at the end of a game (the dialogs themselves are game/ui/dialogs.h).
#pragma once

#include <cstdint>

#include "game/ui/button_menu.h"  // the field's button menu: LoadButtonMenu, UpdateButtonMenu, ...
#include "game/ui/button_panels.h"  // the panels' buttons, hovering, drawing, difficulty button

namespace tc {

// The field's buttons and every object hidden, the menu backdrop shown, no button pressed or
// hovered; the callers set the screen flags.
void OpenButtonPanel(int32_t panel);
void OnPanelButton(int32_t panel, int32_t button);  // carries out a button (panel_actions.cpp)

// The end of a game (game_over.cpp): banner, high-score entry and report, then the menu state.
void FinishGameScores();

}  // namespace tc
