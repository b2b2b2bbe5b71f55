// Window messages into the screens: the widgets' hooks, keys, clicks, hover, the timer tick,
// the cursor and the game's own commands. Positions are in layout coordinates.
#pragma once

#include <cstdint>

namespace tc {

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
int OnMenuCommand(uint32_t commandId, intptr_t lParam);

}  // namespace tc
