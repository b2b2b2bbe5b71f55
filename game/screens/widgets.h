// What the screens ask of the widgets: the button panels, the button menu over the field and
// the scores at the end of a game (the dialogs themselves are game/ui/dialogs.h).
#pragma once

#include <cstdint>

namespace tc {

enum ButtonPanel : int32_t { kGameMenuPanel = 0, kLevelSelectPanel = 1 };

void OpenButtonPanel(int32_t panel);  // every object hidden, the menu backdrop, the panel's buttons
void HideButtonPanel(int32_t panel);
void DrawButtonPanel(int32_t panel);  // per frame while it is open
void UpdateDifficultyButton();
// The level-select panel's difficulty button to layout y (from 125, its place on a 1024x768
// display; the level select moves it under its two-line text on the scaled displays).
void SetDifficultyButtonY(int32_t y);

int32_t LoadButtonMenu();  // the field's button menu; 1 when loaded
void UpdateButtonMenu(uint32_t frameMs);
void HideButtonMenu();

// The end of a game (game_over.cpp): banner, high-score entry and report, then the menu state.
void FinishGameScores();

}  // namespace tc
