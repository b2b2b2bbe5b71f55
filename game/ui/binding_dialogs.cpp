/*
 * Runs the dialog that lists both players' control bindings and the smaller one that waits for a
 * new key or button. A click on a binding goes through CaptureBinding, which starts the capture in
 * gInput.capture and blocks until that dialog closes; the button's text is then read afresh from
 * gScoreFile. The dialog handles in gDialogs are set when a dialog initialises and zeroed after it
 * returns, so a non-zero handle means that the dialog is up.
 */
#include "game/ui/binding_dialogs.h"

#include "core/input.h"
#include "core/score_file.h"
#include "game/ui/dialogs.h"
#include "resources/strings.h"

namespace tc::ui {
namespace {

constexpr int kPlayers = 2;
constexpr int kBindingTextSize = 96;

// The low word of wParam is the control's id; the high word carries the notification code and is
// cut off.
uint16_t IdOf(uintptr_t wParam) { return static_cast<uint16_t>(wParam & 0xFFFF); }

void ShowBinding(DialogHandle d, int player, int slot) {
  const ControlBinding& b = gScoreFile.controlBindings[player][slot];
  char text[kBindingTextSize];
  FormatBinding(b.device, b.code, text, sizeof text);
  SetDlgItemText(d, BindingButtonId(player, slot), text);
}

void ShowAllBindings(DialogHandle d) {
  for (int player = 0; player < kPlayers; ++player)
    for (int slot = 0; slot < kBindingSlotsShown; ++slot) ShowBinding(d, player, slot);
}

bool IsBindingButton(int id) {
  for (int player = 0; player < kPlayers; ++player)
    for (int slot = 0; slot < kBindingSlotsShown; ++slot)
      if (id == BindingButtonId(player, slot)) return true;
  return false;
}

// The capture reached its end: the dialog closes with what it ended with.
void EndCapture(int command) {
  // The capture can end while no dialog is up, hence the test. Only kCaptureTaken gives the 1 that
  // CaptureBinding reports as success.
  if (gDialogs.captureDialog != 0)
    EndDialog(gDialogs.captureDialog, command == kCaptureTaken ? 1 : 0);
}

intptr_t CaptureDialogProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  const BindingCapture& c = gInput.capture;
  switch (message) {
    case kDialogInit:
      gDialogs.captureDialog = d;
      // Slot and player come from the running capture, so StartBindingCapture must have been
      // called before the dialog opens.
      SetDlgItemText(d, kCaptureActionText, LoadResourceString(kStringActionNames + c.slot));
      SetDlgItemText(d, kCapturePlayerText, LoadResourceString(kStringPlayer1 + c.player));
      CentreDialog(d);
      return 1;
    case kDialogActivate:
      // Whatever brought the dialog forward may still be held: it is learned again first.
      RestartBindingCaptureDelay();
      return 0;
    case kDialogCommand:
      // Enter is not OK here: the key may be the one to bind, and the capture ends the dialog.
      if (IdOf(wParam) == kIdCancel) EndDialog(d, 0);
      return 1;
    default: return 0;
  }
}

}  // namespace

intptr_t BindingsDialogProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == kDialogInit) {
    gDialogs.bindingsDialog = d;
    CentreDialog(d);
    for (int player = 0; player < kPlayers; ++player) {
      SetDlgItemText(d, BindingFrameId(player), LoadResourceString(kStringPlayer1 + player));
      for (int slot = 0; slot < kBindingSlotsShown; ++slot)
        SetDlgItemText(d, BindingLabelId(player, slot),
                       LoadResourceString(kStringActionNames + slot));
    }
    ShowAllBindings(d);
    return 1;
  }
  // 0 leaves a message to the dialog's default handling, 1 marks it as handled.
  if (message != kDialogCommand) return 0;
  const int id = IdOf(wParam);
  if (id == kIdOk || id == kIdCancel) {
    EndDialog(d, id == kIdOk ? 1 : 0);
    return 1;
  }
  if (id == kRestoreBindingsButton) {
    if (ConfirmRestoreBindings() == kIdOk) {
      RestoreDefaultBindings();
      ShowAllBindings(d);
    }
    return 1;
  }
  if (IsBindingButton(id)) {
    // Takes the id apart again: the tens digit is the slot, and a remainder above 100 means the
    // second player. An id of 1130 would give slot 3 of player 1, and 1030 slot 3 of player 0.
    // This has to match the way BindingButtonId builds ids.
    const int slot = (id / 10) % 10;
    const int player = id % 1000 > 100 ? 1 : 0;
    // After a cancelled capture the old text is still right, so nothing is redrawn.
    if (CaptureBinding(player, slot)) ShowBinding(d, player, slot);
    FocusDlgItem(d, id);
    return 1;
  }
  return 0;  // 99, help: there is no help file
}

intptr_t ShowBindingsDialog() {
  const intptr_t r = RunModalDialog(DialogId::Bindings, BindingsDialogProc);
  gDialogs.bindingsDialog = 0;
  return r;
}

// The capture and its callback are set up before DialogBox, which returns only when the dialog has
// closed. Stopping afterwards also covers Cancel, where the capture itself has not ended.
int CaptureBinding(int32_t player, int32_t slot) {
  StartBindingCapture(player, slot);
  gInput.capture.endDialog = EndCapture;
  const intptr_t r = DialogBox(DialogId::CaptureBinding, CaptureDialogProc);
  StopBindingCapture();
  gInput.capture.endDialog = nullptr;
  gDialogs.captureDialog = 0;
  if (gDialogs.bindingsDialog != 0) ActivateDialog(gDialogs.bindingsDialog);
  // Any result other than 1 counts as nothing taken.
  return r == 1 ? 1 : 0;
}

}  // namespace tc::ui
