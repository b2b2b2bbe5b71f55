// The control bindings' dialogs: both players' bindings, the capture of one binding (the next
// new key or joypad control, taken by the timer tick's poll), and the defaults brought back
// after a question (ConfirmRestoreBindings, dialogs.h). Nothing in the game opens them.
#pragma once

#include <cstdint>

#include "game/ui/dialog_host.h"

namespace tc::ui {

intptr_t ShowBindingsDialog();  // 1 OK, 0 Cancel
// Waits in its dialog until the binding of the player's slot is taken (1) or the capture is
// cancelled (0); the bindings dialog is made active again afterwards.
int CaptureBinding(int32_t player, int32_t slot);

intptr_t BindingsDialogProc(DialogHandle dialog, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);

}  // namespace tc::ui
