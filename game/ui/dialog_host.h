// The dialog host: modal dialogs built from the compiled-in templates, the calls a dialog's
// procedure makes on its controls, and the modal loop that runs a dialog to its end while the
// program's timer still ticks and no game frame runs. The platform draws the controls (SDL) or
// answers them from a script (headless); procedures read the same on both.
#pragma once

#include <cstdint>

#include "resources/dialog_templates.h"

namespace tc {

namespace plat {
struct Event;
}

using DialogHandle = int32_t;  // 0: none

// What a procedure is told. The numbers are the conventional ones, so that traces read alike.
constexpr uint32_t kDialogInit = 0x0110;     // the controls are there; return 1
constexpr uint32_t kDialogCommand = 0x0111;  // wParam: low word the control id, high the note
constexpr uint32_t kDialogScroll = 0x0115;   // a trackbar moved; lParam: its id
constexpr uint32_t kDialogActivate = 0x0006;  // the dialog became the active one (also on opening)
// Notes in the high word of a command's wParam.
constexpr uint16_t kNoteClicked = 0;
constexpr uint16_t kNoteTextChanged = 0x0300;
// Results and the ids of the two standard buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

using DialogProc = intptr_t (*)(DialogHandle dialog, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// How a modal dialog reaches the program while it runs; installed by the program at start-up.
struct DialogHooks {
  // Dispatches the posted messages and a due timer tick, never the input; sets *nextTickMs to
  // the time until the next tick. False when the program is quitting.
  bool (*pump)(uint32_t* nextTickMs) = nullptr;
  void (*deliver)(const plat::Event& event) = nullptr;  // not the dialog's (focus changes)
  void (*postClose)() = nullptr;  // a close that came while dialogs were open
};

constexpr int kMaxOpenDialogs = 4;
constexpr int kMaxDialogControls = 96;
constexpr int kControlTextSize = 256;
constexpr int kDialogCaptionPx = 20;  // the caption bar above a dialog's controls

struct DialogControl {
  int16_t id;
  ControlKind kind;
  uint16_t style;
  bool enabled, visible, checked;
  int32_t textLimit;  // edit boxes: the most characters
  int32_t rangeMin, rangeMax, position;
  int32_t x, y, w, h;  // pixels, from the dialog's top left corner
  char text[kControlTextSize];
};

struct OpenDialog {
  const DialogTemplate* layout;
  DialogProc proc;
  int32_t x, y, w, h;  // display pixels, the caption bar included
  DialogControl controls[kMaxDialogControls];
  int32_t count;
  uint32_t instance;  // a number of its own, for the platform to tell dialogs apart
  int32_t focusId;
  uint32_t focusSerial;
  bool ended;
  intptr_t result;
};

// Everything the dialog host changes while it runs.
struct DialogHostState {
  OpenDialog open[kMaxOpenDialogs];
  int32_t depth = 0;             // dialogs open; the handle of open[i] is i + 1
  int32_t modalDialogOpen = 0;   // an outer dialog runs; widgets ignore input
  DialogHooks hooks;
  bool closePending = false;     // a close came while dialogs were open
  int32_t unanswered = 0;        // dialogs that could not be answered and were cancelled
  uint32_t serials = 0;          // the last dialog instance or focus serial given out
};
extern DialogHostState gDialogHost;

// Runs a dialog of the template to its end and returns what it ended with; -1 when there is no
// such template or too many dialogs are open. The caller's frame (below) holds the screen.
intptr_t DialogBox(DialogId id, DialogProc proc);
// The frame of an outer dialog: marks a modal dialog open, hands the screen over, runs the
// dialog, takes the screen back and clears the mark.
intptr_t RunModalDialog(DialogId id, DialogProc proc);
// As RunModalDialog, but the mark counts up and down (never below 0) instead of being set.
intptr_t RunCountedModalDialog(DialogId id, DialogProc proc);

void EndDialog(DialogHandle dialog, intptr_t result);
// Gives the dialog's procedure a command from control `id`, as a click would (even on a control
// the dialog does not have, such as Cancel when it shows no such button).
void SendDlgCommand(DialogHandle dialog, int id);
// Makes an open dialog the active one: its procedure is told so.
void ActivateDialog(DialogHandle dialog);
int IsDlgButtonChecked(DialogHandle dialog, int id);  // 1 checked, 0 not (or no such control)
void CheckDlgButton(DialogHandle dialog, int id, int checked);
// Checks `id` and clears the other buttons of first..last.
void CheckRadioButton(DialogHandle dialog, int first, int last, int id);
// The program's own texts are not held to an edit box's limit (only what the user types is).
void SetDlgItemText(DialogHandle dialog, int id, const char* text);
// Copies at most max - 1 characters and a NUL; returns the characters copied.
int GetDlgItemText(DialogHandle dialog, int id, char* out, int max);
void SetEditLimit(DialogHandle dialog, int id, int characters);  // 0: the largest
void SetTrackbarRange(DialogHandle dialog, int id, int min, int max);
void SetTrackbarPos(DialogHandle dialog, int id, int position);  // kept inside the range
int GetTrackbarPos(DialogHandle dialog, int id);
void EnableDlgItem(DialogHandle dialog, int id, int enable);
int IsDlgItemEnabled(DialogHandle dialog, int id);
void ShowDlgItem(DialogHandle dialog, int id, int show);
int IsDlgItemVisible(DialogHandle dialog, int id);
// The keyboard focus goes to the control; an edit box's text is then selected.
void FocusDlgItem(DialogHandle dialog, int id);
int FocusedDlgItem(DialogHandle dialog);  // -1 when none has the focus

// Where a w x h dialog centred over `ref` goes: true and (*x, *y) when it fits the screen
// (x, y >= 0, right and bottom edges inside screenW x screenH); false leaves it where it is.
struct DialogRect {
  int left, top, right, bottom;
};
bool CentredPosition(const DialogRect& ref, int w, int h, int screenW, int screenH, int* x,
                     int* y);
// Centres the dialog over the dialog below it, or the screen for an outer one.
void CentreDialog(DialogHandle dialog);
DialogRect DialogBounds(DialogHandle dialog);  // display pixels

}  // namespace tc
