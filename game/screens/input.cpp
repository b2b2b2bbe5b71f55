// Stand-ins until the input dispatch is built: nothing is consumed.
#include "game/screens/input.h"

namespace tc {

intptr_t DispatchPanelMouse(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t DispatchUiMessage(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t OnKeyDown(uintptr_t, intptr_t) { return 0; }
intptr_t OnMouseMove(int, int) { return 0; }
intptr_t OnLeftClick(int, int) { return 0; }
intptr_t OnLeftButtonUp(int, int) { return 0; }
intptr_t OnRightButtonDown(int, int) { return 0; }
intptr_t OnRightButtonUp(int, int) { return 0; }
void OnTimerTick() {}
int SetCursorHook() { return 0; }
int OnMenuCommand(uint32_t, intptr_t) { return 0; }

}  // namespace tc
