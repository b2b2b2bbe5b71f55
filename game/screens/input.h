// Window messages into the screens: the widgets' hooks, keys, clicks, hover, the timer tick,
// the cursor and the game's own commands. Positions are in layout coordinates; each handler
// routes its event to the screen that is up.
#pragma once

#include <cstdint>

namespace tc {

constexpr uint32_t kCommandGameMenu = 150;  // the field's menu button opens the in-game menu

// Window pixels to layout coordinates: (int)(v * InvScale + 0.5).
int ToLayout(uint16_t windowPixel);

intptr_t DispatchPanelMouse(uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t DispatchUiMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t OnKeyDown(uintptr_t wParam, intptr_t lParam);
intptr_t OnMouseMove(int x, int y);
intptr_t OnLeftClick(int x, int y);
intptr_t OnLeftButtonUp(int x, int y);
intptr_t OnRightButtonDown(int x, int y);
intptr_t OnRightButtonUp(int x, int y);
void OnTimerTick();
int SetCursorHook();
int OnMenuCommand(uint32_t commandId, intptr_t lParam);  // 1 when consumed

// Per frame: the pointer, the hammer cursor and the hovered cell (after a rest of
// MaxTMouseDelay ms on one cell).
void UpdateHover();
int IsPointOverField(int x, int y);  // a fruit under the point, or a cell near it
int IsKeyHeld(uint8_t virtualKey);   // 1 while the key is down
int IsCtrlDown();

}  // namespace tc
