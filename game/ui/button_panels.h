// The two button panels: full-screen menus of sprite buttons over the menu backdrop. The in-game
// menu (resume, restart for a life, new game, options, flyer, About, exit) and the level
// select's pair (exit, difficulty). While a panel is open it takes the mouse: it tracks the
// button under the pointer and the one pressed, plays the click sound, and reports a button as
// carried out when the left button goes up over the button it went down on. What a button does
// is the screens' business (they sit above this layer).
#pragma once

#include <cstdint>

#include "game/ui/widget_host.h"

namespace tc {

enum ButtonPanel : int32_t { kGameMenuPanel = 0, kLevelSelectPanel = 1 };
constexpr int32_t kButtonPanels = 2;
constexpr int32_t kPanelRows = 16;  // rows of a panel, its end row included

enum GameMenuButton : int32_t {
  kResumeButton,
  kRestartButton,
  kNewGameButton,
  kOptionsButton,
  kFlyerButton,
  kAboutButton,
  kExitButton,
};
enum LevelSelectButton : int32_t { kLevelSelectExitButton, kDifficultyButton };

constexpr int32_t kDifficultyFramesPerStep = 4;  // the difficulty button's frames per level

// A row with a sprite slot of 512 or more or an object of 1024 or more ends a panel's list.
struct PanelButton {
  uint32_t spriteSlot;
  uint32_t object;
  int32_t x, y;         // layout pixels
  int32_t baseFrame;    // idle; + 2 and + 3 blink while highlighted (+ 1 without a period)
  uint32_t blinkTimer;  // ms counted while highlighted
};

struct PanelRecord {
  int32_t count;
  PanelButton buttons[kPanelRows];
  uint32_t blinkPeriod;  // ms per highlight frame
  int32_t layer;
  int32_t pressed;  // the button the left button went down on, -1 none
  int32_t hovered;  // the button under the pointer, -1 none
};

// The two panels as they start (button_panels.cpp).
extern const PanelRecord kGameMenuPanelStart, kLevelSelectPanelStart;

struct ButtonPanelsState {
  PanelRecord panels[kButtonPanels] = {kGameMenuPanelStart, kLevelSelectPanelStart};
};
extern ButtonPanelsState gButtonPanels;

// Null for a panel number that is not one of the two.
PanelRecord* FindButtonPanel(int32_t panel);

// No button pressed or hovered: the state of a panel that has just opened.
void ResetButtonPanel(int32_t panel);
// Every button's object hidden; no button pressed or hovered.
void HideButtonPanel(int32_t panel);
// Per frame while the panel is open: each button's object shows its frame, the highlighted one
// blinking by frameMs. In the in-game menu, resume shows only in play (menuShown clear) while
// the game is not over, and restart also needs a life left.
void DrawButtonPanel(int32_t panel, uint32_t frameMs, int32_t menuShown);
// The button whose object covers the window point, or -1. A hidden button answers in the box
// it had when it was last shown.
int32_t HitTestButtonPanel(int32_t panel, int32_t x, int32_t y);

struct PanelMouseResult {
  intptr_t consumed = 0;    // 1: the game's own handlers do not see the message
  int32_t carriedOut = -1;  // the button to carry out, -1 none
};
// One window message; nothing while a modal dialog runs. Points are window pixels in lParam.
PanelMouseResult OnPanelMouse(int32_t panel, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A difficulty of 3 or more becomes 0; the level select's difficulty button shows it.
void UpdateDifficultyButton();
// The difficulty button to layout y (125 on a 1024x768 display).
void SetDifficultyButtonY(int32_t y);

}  // namespace tc
