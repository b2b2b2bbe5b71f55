// The control panel: a screen of typed controls (backdrop and full-screen pictures, push
// buttons, toggles, animated sprite buttons) that tells its owner's callback what the player
// does. Panels stack: a pushed panel covers the current one until it is popped. While one is
// open it takes every mouse message before the button menu and the game. The game itself opens
// none.
#pragma once

#include <cstdint>

namespace tc {

struct ImageBuffer;

constexpr int kPanelControls = 16;

enum PanelControlType : uint32_t {
  kControlEnd = 0,       // ends the list
  kControlBackdrop = 1,  // centred on the screen; its offset moves every later control
  kControlFullScreen = 2,
  kControlButton = 3,
  kControlToggle = 4,
  kControlSprite = 6,  // an animated button; any other type is a plain picture
};

enum ControlPanelEvent : int32_t {
  kPanelPushed = 0,    // argument -1
  kPanelPopped = 1,    // argument -1
  kPanelClicked = 2,   // a button was clicked; its command
  kPanelToggled = 3,   // a toggle changed; its command
  kPanelLeftDown = 4,  // the message's lParam
  kPanelLeftUp = 5,    // the message's lParam
};

struct PanelControl {
  uint32_t type;
  uint32_t pictureSlot;      // SPR24 slot of a picture control (not full-screen or sprite)
  char path[64];             // its file; a picture control without one is skipped
  uint32_t command;          // reported with clicks and toggles; the key of the value calls
  uint32_t value;            // toggle state, a button's latch, a plain picture's frame
  float widthFraction;       // above 0.1: only that much of the width, from the left, answers
  const ImageBuffer* image;  // a full-screen control's picture
  uint32_t spriteSlot, spriteObject;  // a sprite control's sprite and object
  int32_t x, y;                       // its place, layout pixels
  uint32_t baseFrame;                 // its idle frame
  int32_t state;                      // the frame offset last drawn, -1 after a reset
  uint32_t blinkTimer;                // ms counted while highlighted
};

struct ControlPanel {
  PanelControl controls[kPanelControls];
  void (*callback)(ControlPanel* panel, int32_t event, intptr_t argument);  // may be null
  ControlPanel* previous;    // the panel that was current when this one was pushed
  uint32_t blinkPeriod;      // ms
  int32_t pressed, hovered;  // control indices, -1 none
};

struct ControlPanelState {
  ControlPanel* current = nullptr;  // the panel on top
};
extern ControlPanelState gControlPanels;

int32_t LoadControlPanel(ControlPanel& panel);  // 1, or 0 when a picture could not be loaded
void ResetControlPanel(ControlPanel& panel);
int32_t PushControlPanel(ControlPanel& panel);  // 1
int32_t PopControlPanel(ControlPanel& panel);   // 1, or 0 when it is not the current one
void DrawControlPanel(ControlPanel& panel);     // into the frame being built
void DrawActivePanel();                         // the screens skip it in the intro
int32_t HitTestControlPanel(const ControlPanel& panel, int32_t x, int32_t y);  // window pixels
int32_t HitTestControlPanelToggle(const ControlPanel& panel, int32_t x, int32_t y);
intptr_t OnControlPanelMessage(ControlPanel& panel, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);  // 1 when consumed
int32_t SetControlValue(ControlPanel& panel, uint32_t command, uint32_t value);
int32_t GetControlValue(const ControlPanel& panel, uint32_t command, uint32_t* value);

}  // namespace tc
