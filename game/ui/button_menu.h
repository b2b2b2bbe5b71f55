// The button menu: a few buttons that stay over whatever the screen shows, answer the mouse only
// outside the playfield and send a window command when clicked. The game has one, the field's
// high-score and menu buttons. An item is a picture drawn into the background (an SPR24 slot)
// or an animated sprite object; the message handler consumes only the press, so the release
// still reaches the game after the command it sent.
#pragma once

#include <cstdint>

namespace tc {

constexpr int kMenuItems = 16;
constexpr uint32_t kAnimatedItem = 0xFFFFFFFF;  // a picture slot of 256 or more: a sprite item
constexpr uint32_t kFieldScoreCommand = 104;    // the high-score table
constexpr uint32_t kFieldMenuCommand = 150;     // the in-game menu

struct MenuItem {
  uint32_t pictureSlot;  // below 256 a picture item; an empty path there ends the list
  char path[64];         // a picture item's file
  uint32_t command;
  uint32_t spriteSlot, spriteObject;  // an animated item's sprite and object
  int32_t x, y;                       // an animated item's place, layout pixels
  uint32_t baseFrame;                 // its idle frame
  int32_t state;                      // the frame offset last shown, -1 to draw again
  uint32_t blinkTimer;                // ms counted while highlighted
};

struct ButtonMenu {
  int32_t count;
  int32_t firstSelectable;   // items below it are shown, never hovered or clicked
  int32_t offsetX, offsetY;  // layout offset of every picture item
  MenuItem items[kMenuItems];
  uint32_t blinkPeriod;      // ms per highlight frame
  int32_t pressed, hovered;  // item indices, -1 none
};

// The high-score button right of the field, the menu button right of the hero's face.
constexpr ButtonMenu kFieldButtonMenu = {
    .count = 2,
    .firstSelectable = 0,
    .offsetX = 0,
    .offsetY = 0,
    .items = {{kAnimatedItem, "", kFieldScoreCommand, 53, 911, 934, 590, 0, -1, 0},
              {kAnimatedItem, "", kFieldMenuCommand, 52, 910, 120, 670, 0, -1, 0}},
    .blinkPeriod = 100,
    .pressed = 0,
    .hovered = 0,
};

struct ButtonMenuState {
  ButtonMenu field = kFieldButtonMenu;
  ButtonMenu* current = nullptr;  // the menu that gets the messages and the animation
};
extern ButtonMenuState gButtonMenus;

int32_t LoadButtonMenu(ButtonMenu& menu);  // 1, or 0 when a picture could not be loaded
void ResetButtonMenu(ButtonMenu& menu);    // nothing pressed, every item drawn again
void HideButtonMenuSprites(const ButtonMenu& menu);
int32_t HitTestButtonMenu(const ButtonMenu& menu, int32_t x, int32_t y);  // window pixels
intptr_t OnButtonMenuMessage(ButtonMenu& menu, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);  // 1 when consumed
void AnimateButtonMenu(ButtonMenu& menu, int enable, uint32_t ms);

// The field's menu as the screens use it.
int32_t LoadButtonMenu();  // makes it the current menu and loads it
void ResetButtonMenu();    // a new backdrop covered its pictures
void HideButtonMenu();
// The current menu's frame, unless a control panel is open; the screens skip it in the intro.
void UpdateButtonMenu(uint32_t ms);
// The open control panel takes the message, else the current menu; 1 when consumed.
intptr_t DispatchWidgetMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace tc
