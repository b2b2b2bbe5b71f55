/*
 * Runs modal dialogs on a fixed stack, gDialogHost.open, where a dialog's handle is its place
 * counted from 1. DialogBox fills the next entry from a template, sends the procedure its init and
 * activate messages, then loops: pump the program, show the platform a view of all open dialogs,
 * apply the inputs that come back. Apply updates the control first and calls the procedure second,
 * so the procedure reads the new state through the accessors below. EndDialog only sets a flag;
 * the loop sees it and DialogBox pops the entry. A procedure may call DialogBox itself, which
 * nests a second loop inside the first.
 */
#include "game/ui/dialog_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/video/video.h"
#include "platform/dialog_view.h"
#include "platform/platform.h"

namespace tc {

DialogHostState gDialogHost;

namespace {

using Input = plat::DialogInput;

// Dialog units to pixels: a quarter of the base width 6, an eighth of the base height 13.
int UnitsToX(int units) { return units * 6 / 4; }
// Multiplying before dividing keeps the fraction until the end: 5 units give 65 / 8 = 8 pixels,
// where 5 * (13 / 8) would give 5.
int UnitsToY(int units) { return units * 13 / 8; }

constexpr uint32_t kDefaultWaitMs = 50;

// Gives null for 0, for negative handles and for those above the current depth, so a handle goes
// stale once its dialog is popped. The next dialog at that depth gets the same number again.
OpenDialog* Find(DialogHandle dialog) {
  if (dialog < 1 || dialog > gDialogHost.depth) return nullptr;
  return &gDialogHost.open[dialog - 1];
}

// Null when either the dialog or the control is missing. If two controls share an id, the first in
// template order wins.
DialogControl* FindControl(DialogHandle dialog, int id) {
  OpenDialog* d = Find(dialog);
  if (d == nullptr) return nullptr;
  for (int i = 0; i < d->count; ++i)
    if (d->controls[i].id == id) return &d->controls[i];
  return nullptr;
}

// `limit` leaves out the terminator, so `out` needs limit + 1 bytes. A null text gives an empty
// string.
void CopyText(char* out, const char* text, size_t limit) {
  size_t n = text == nullptr ? 0 : std::min(std::strlen(text), limit);
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

// Packs as the procedures unpack: note 0x0300 from control 40 gives 0x03000028. The cast to 16
// bits keeps a negative id from spilling into the note.
uintptr_t CommandParam(int id, uint16_t note) {
  return (static_cast<uintptr_t>(note) << 16) | static_cast<uint16_t>(id);
}

// Does not look for the control, so an id without a control still reaches the procedure.
void Command(DialogHandle dialog, int id, uint16_t note = kNoteClicked) {
  if (OpenDialog* d = Find(dialog)) d->proc(dialog, kDialogCommand, CommandParam(id, note), 0);
}

bool Usable(const DialogControl* c) { return c != nullptr && c->enabled && c->visible; }

// Checks a radio button and clears the others of its group: the run of radio buttons around
// it, from the one that starts the group.
void CheckInGroup(OpenDialog& d, int index) {
  // Example: radios 0 to 4, with the group style on 0 and 3. For index 2 this walks back to 0, the
  // loop below clears 0 and 1 and checks 2, and stops at 3, which starts the next group. The
  // control at `index` must itself be a radio button.
  int first = index;
  while (first > 0 && (d.controls[first].style & kStyleGroup) == 0 &&
         d.controls[first - 1].kind == ControlKind::Radio)
    --first;
  for (int i = first; i < d.count && d.controls[i].kind == ControlKind::Radio; ++i) {
    if (i > first && (d.controls[i].style & kStyleGroup) != 0) break;
    d.controls[i].checked = i == index;
  }
}

void Report(const std::string& what) {
  std::fprintf(stderr, "tumblecrop: %s; the dialog is cancelled\n", what.c_str());
  ++gDialogHost.unanswered;
}

// Cancels the dialog as Escape would; one whose procedure stays open is ended all the same.
void ForceCancel(DialogHandle dialog) {
  // The procedure hears of the cancel first, so it can tidy up and choose its own result;
  // kIdCancel is the result only if it did not end the dialog.
  Command(dialog, kIdCancel);
  OpenDialog* d = Find(dialog);
  if (d != nullptr && !d->ended) EndDialog(dialog, kIdCancel);
}

void Apply(DialogHandle dialog, const Input& in) {
  // The dialog must still be open. The reference stays good even if the procedure opens another
  // dialog, because the stack is a fixed array.
  OpenDialog& d = *Find(dialog);
  DialogControl* c = FindControl(dialog, in.id);
  switch (in.kind) {
    case Input::Kind::Click:
      // Input for a missing, disabled or hidden control is dropped, here and in the next three
      // cases.
      if (Usable(c)) Command(dialog, in.id);
      break;
    case Input::Kind::Check:
      if (!Usable(c)) break;
      // The button shows its new state before its command arrives.
      if (c->kind == ControlKind::Radio)
        CheckInGroup(d, static_cast<int>(c - d.controls));
      else if (c->kind == ControlKind::CheckBox)
        c->checked = in.value != 0;
      else
        break;
      Command(dialog, in.id);
      break;
    case Input::Kind::Text:
      if (!Usable(c) || c->kind != ControlKind::Edit) break;
      // The typed text is cut to the control's own limit before the procedure hears of the change.
      CopyText(c->text, in.text.c_str(), static_cast<size_t>(c->textLimit));
      Command(dialog, in.id, kNoteTextChanged);
      break;
    case Input::Kind::Position:
      if (!Usable(c) || c->kind != ControlKind::Trackbar) break;
      // The position is clamped to the range before the scroll message, which carries only the id;
      // the procedure fetches the value with GetTrackbarPos.
      SetTrackbarPos(dialog, in.id, in.value);
      d.proc(dialog, kDialogScroll, 0, in.id);
      break;
    case Input::Kind::Default: {
      // The first button with the default style gets the command. Without one, kIdOk is sent; if
      // that button is disabled or hidden, nothing happens.
      const DialogControl* button = nullptr;
      for (int i = 0; i < d.count && button == nullptr; ++i)
        if (d.controls[i].kind == ControlKind::Button && (d.controls[i].style & kStyleDefault))
          button = &d.controls[i];
      if (button == nullptr)
        Command(dialog, kIdOk);
      else if (Usable(button))
        Command(dialog, button->id);
      break;
    }
    case Input::Kind::Cancel:
      // Unlike ForceCancel, this leaves the decision to the procedure, which may keep the dialog
      // open.
      Command(dialog, kIdCancel);
      break;
    case Input::Kind::Event:
      if (in.event.type == plat::EventType::Close) {
        // The dialog in front goes; the close itself waits for the last dialog to end.
        gDialogHost.closePending = true;
        ForceCancel(dialog);
      } else if (gDialogHost.hooks.deliver != nullptr) {
        gDialogHost.hooks.deliver(in.event);
      }
      break;
    case Input::Kind::NoAnswer:
      Report(in.text);
      ForceCancel(dialog);
      break;
  }
}

struct Views {
  plat::DialogView dialogs[kMaxOpenDialogs];
  plat::DialogControlView controls[kMaxOpenDialogs][kMaxDialogControls];
};

// Views run from the outermost dialog to the front one. Control positions, stored relative to
// their dialog, become display pixels here, so moving a dialog needs no change to its controls.
void BuildViews(Views* v) {
  for (int i = 0; i < gDialogHost.depth; ++i) {
    const OpenDialog& d = gDialogHost.open[i];
    plat::DialogView& view = v->dialogs[i];
    view.name = d.layout->name;
    view.caption = d.layout->caption;
    view.x = d.x;
    view.y = d.y;
    view.w = d.w;
    view.h = d.h;
    view.captionHeight = kDialogCaptionPx;
    view.controls = v->controls[i];
    view.count = d.count;
    view.instance = d.instance;
    view.focusId = d.focusId;
    view.focusSerial = d.focusSerial;
    for (int k = 0; k < d.count; ++k) {
      const DialogControl& c = d.controls[k];
      plat::DialogControlView& cv = v->controls[i][k];
      cv.id = c.id;
      cv.kind = c.kind;
      cv.style = c.style;
      cv.enabled = c.enabled;
      cv.visible = c.visible;
      cv.checked = c.checked;
      cv.text = c.text;
      cv.textLimit = c.textLimit;
      cv.rangeMin = c.rangeMin;
      cv.rangeMax = c.rangeMax;
      cv.position = c.position;
      cv.x = d.x + c.x;
      cv.y = d.y + c.y;
      cv.w = c.w;
      cv.h = c.h;
    }
  }
}

void RunUntilEnded(DialogHandle dialog) {
  Views views;
  // Each nested loop has its own list, so a dialog opened while an input is applied cannot disturb
  // the one being walked below.
  std::vector<Input> inputs;
  while (!Find(dialog)->ended) {
    uint32_t waitMs = kDefaultWaitMs;
    if (gDialogHost.hooks.pump != nullptr && !gDialogHost.hooks.pump(&waitMs)) {
      ForceCancel(dialog);  // the program is quitting
      break;
    }
    // The pump runs program code that may have ended this dialog, in which case it is not shown
    // again.
    if (Find(dialog)->ended) break;
    plat::Platform* p = plat::Current();
    if (p == nullptr) {
      Report(std::string("dialog ") + Find(dialog)->layout->name + ": nothing can show it");
      ForceCancel(dialog);
      break;
    }
    BuildViews(&views);
    inputs.clear();
    p->DialogStep(views.dialogs, gDialogHost.depth, waitMs, &inputs);
    for (const Input& in : inputs) {
      Apply(dialog, in);
      // Inputs left in the batch are dropped once the dialog has ended, so its procedure gets no
      // commands from them.
      if (Find(dialog)->ended) break;
    }
  }
}

void Fill(OpenDialog* d, const DialogTemplate& t, DialogProc proc, int originX, int originY) {
  *d = OpenDialog{};
  // Only the template's address is kept, so the template must outlive the dialog.
  d->layout = &t;
  d->proc = proc;
  d->x = originX + UnitsToX(t.x);
  d->y = originY + UnitsToY(t.y);
  d->w = UnitsToX(t.w);
  d->h = UnitsToY(t.h) + kDialogCaptionPx;
  d->focusId = -1;
  // Instance and focus numbers come from one counter, which moves on with each one given out.
  d->instance = ++gDialogHost.serials;
  // Template controls beyond the array's size are left out.
  d->count = std::min(t.count, kMaxDialogControls);
  for (int i = 0; i < d->count; ++i) {
    const ControlTemplate& ct = t.controls[i];
    DialogControl& c = d->controls[i];
    c.id = ct.id;
    c.kind = ct.kind;
    c.style = ct.style;
    c.enabled = c.visible = true;
    c.textLimit = kControlTextSize - 1;
    // With rangeMin zeroed above, a trackbar starts with the range 0 to 100 until the procedure
    // sets another.
    c.rangeMax = 100;
    c.x = UnitsToX(ct.x);
    c.y = kDialogCaptionPx + UnitsToY(ct.y);
    c.w = UnitsToX(ct.w);
    c.h = UnitsToY(ct.h);
    CopyText(c.text, ct.text, kControlTextSize - 1);
  }
}

}  // namespace

intptr_t DialogBox(DialogId id, DialogProc proc) {
  const DialogTemplate* t = FindDialogTemplate(id);
  // On -1 the procedure has received no message at all, so callers cannot count on its cleanup.
  if (t == nullptr || proc == nullptr || gDialogHost.depth >= kMaxOpenDialogs) return -1;
  int ox = 0, oy = 0;
  // A nested dialog's template position counts from the corner of the dialog below; an outer one's
  // counts from the screen's corner.
  if (gDialogHost.depth > 0) {
    ox = gDialogHost.open[gDialogHost.depth - 1].x;
    oy = gDialogHost.open[gDialogHost.depth - 1].y;
  }
  Fill(&gDialogHost.open[gDialogHost.depth], *t, proc, ox, oy);
  // The entry is filled before the depth grows, as Find accepts the handle only from here on.
  const DialogHandle dialog = ++gDialogHost.depth;
  proc(dialog, kDialogInit, 0, 0);
  // A dialog that ends itself during init is never activated, and the loop below does not run for
  // it.
  if (!Find(dialog)->ended) proc(dialog, kDialogActivate, 0, 0);
  RunUntilEnded(dialog);
  // Read before the depth falls, after which Find would return null for this handle.
  const intptr_t result = Find(dialog)->result;
  --gDialogHost.depth;
  if (gDialogHost.depth == 0 && gDialogHost.closePending) {
    // The flag is cleared before the hook runs, so one held-back close is passed on once, after
    // the outermost dialog.
    gDialogHost.closePending = false;
    if (gDialogHost.hooks.postClose != nullptr) gDialogHost.hooks.postClose();
  }
  return result;
}

intptr_t RunModalDialog(DialogId id, DialogProc proc) {
  gDialogHost.modalDialogOpen = 1;
  SuspendVideoForGdi(1);
  intptr_t result = DialogBox(id, proc);
  SuspendVideoForGdi(0);
  gDialogHost.modalDialogOpen = 0;
  return result;
}

intptr_t RunCountedModalDialog(DialogId id, DialogProc proc) {
  ++gDialogHost.modalDialogOpen;
  SuspendVideoForGdi(1);
  intptr_t result = DialogBox(id, proc);
  SuspendVideoForGdi(0);
  // A RunModalDialog inside this one leaves the mark at 0; the subtraction then gives -1, which is
  // held at 0.
  gDialogHost.modalDialogOpen = std::max(gDialogHost.modalDialogOpen - 1, 0);
  return result;
}

// Safe to call from inside the procedure: the controls stay readable until DialogBox pops the
// entry. A second call replaces the result.
void EndDialog(DialogHandle dialog, intptr_t result) {
  if (OpenDialog* d = Find(dialog)) {
    d->ended = true;
    d->result = result;
  }
}

void SendDlgCommand(DialogHandle dialog, int id) { Command(dialog, id); }

void ActivateDialog(DialogHandle dialog) {
  if (OpenDialog* d = Find(dialog)) d->proc(dialog, kDialogActivate, 0, 0);
}

int IsDlgButtonChecked(DialogHandle dialog, int id) {
  const DialogControl* c = FindControl(dialog, id);
  return c != nullptr && c->checked ? 1 : 0;
}

void CheckDlgButton(DialogHandle dialog, int id, int checked) {
  if (DialogControl* c = FindControl(dialog, id)) c->checked = checked != 0;
}

// Goes by id range, not by the template's groups, and sends no command. With 500 to 502 and id
// 501, 501 is checked and the others cleared; an id outside the range clears them all.
void CheckRadioButton(DialogHandle dialog, int first, int last, int id) {
  OpenDialog* d = Find(dialog);
  if (d == nullptr) return;
  for (int i = 0; i < d->count; ++i)
    if (d->controls[i].id >= first && d->controls[i].id <= last)
      d->controls[i].checked = d->controls[i].id == id;
}

void SetDlgItemText(DialogHandle dialog, int id, const char* text) {
  if (DialogControl* c = FindControl(dialog, id)) CopyText(c->text, text, kControlTextSize - 1);
}

int GetDlgItemText(DialogHandle dialog, int id, char* out, int max) {
  if (out == nullptr || max <= 0) return 0;
  const DialogControl* c = FindControl(dialog, id);
  CopyText(out, c != nullptr ? c->text : "", static_cast<size_t>(max - 1));
  return static_cast<int>(std::strlen(out));
}

// A limit of 10 stays 10, while 0 or 256 becomes 255, the most the buffer holds. Text already in
// the control is not shortened.
void SetEditLimit(DialogHandle dialog, int id, int characters) {
  if (DialogControl* c = FindControl(dialog, id))
    c->textLimit = characters <= 0 || characters >= kControlTextSize ? kControlTextSize - 1
                                                                     : characters;
}

void SetTrackbarRange(DialogHandle dialog, int id, int min, int max) {
  DialogControl* c = FindControl(dialog, id);
  if (c == nullptr) return;
  c->rangeMin = min;
  // A maximum below the minimum is raised to it, since std::clamp needs an ordered range. The
  // position is then pulled inside: 40 becomes 9 in a range of 0 to 9.
  c->rangeMax = std::max(min, max);
  c->position = std::clamp(c->position, c->rangeMin, c->rangeMax);
}

void SetTrackbarPos(DialogHandle dialog, int id, int position) {
  if (DialogControl* c = FindControl(dialog, id))
    c->position = std::clamp(position, c->rangeMin, c->rangeMax);
}

int GetTrackbarPos(DialogHandle dialog, int id) {
  const DialogControl* c = FindControl(dialog, id);
  return c != nullptr ? c->position : 0;
}

void EnableDlgItem(DialogHandle dialog, int id, int enable) {
  if (DialogControl* c = FindControl(dialog, id)) c->enabled = enable != 0;
}

int IsDlgItemEnabled(DialogHandle dialog, int id) {
  const DialogControl* c = FindControl(dialog, id);
  return c != nullptr && c->enabled ? 1 : 0;
}

void ShowDlgItem(DialogHandle dialog, int id, int show) {
  if (DialogControl* c = FindControl(dialog, id)) c->visible = show != 0;
}

int IsDlgItemVisible(DialogHandle dialog, int id) {
  const DialogControl* c = FindControl(dialog, id);
  return c != nullptr && c->visible ? 1 : 0;
}

void FocusDlgItem(DialogHandle dialog, int id) {
  OpenDialog* d = Find(dialog);
  if (d == nullptr || FindControl(dialog, id) == nullptr) return;
  d->focusId = id;
  // The serial changes even when the same control is focused again, so a repeated request can be
  // told from an old one.
  d->focusSerial = ++gDialogHost.serials;
}

int FocusedDlgItem(DialogHandle dialog) {
  const OpenDialog* d = Find(dialog);
  return d != nullptr ? d->focusId : -1;
}

bool CentredPosition(const DialogRect& ref, int w, int h, int screenW, int screenH, int* x,
                     int* y) {
  // A 300 wide dialog over a reference from 100 to 300 gives (200 - 300) / 2 = -50, so x is 50 and
  // the right edge 350: a dialog may overhang its reference as long as it stays on the screen.
  const int halfW = (ref.right - ref.left - w) / 2;
  const int halfH = (ref.bottom - ref.top - h) / 2;
  const int cx = ref.left + halfW;
  const int cy = ref.top + halfH;
  if (cx < 0 || cy < 0 || ref.right - halfW > screenW || ref.bottom - halfH > screenH)
    return false;
  *x = cx;
  *y = cy;
  return true;
}

DialogRect DialogBounds(DialogHandle dialog) {
  const OpenDialog* d = Find(dialog);
  if (d == nullptr) return {0, 0, 0, 0};
  return {d->x, d->y, d->x + d->w, d->y + d->h};
}

void CentreDialog(DialogHandle dialog) {
  OpenDialog* d = Find(dialog);
  if (d == nullptr) return;
  const int screenW = gVideo.displayInfo.Width, screenH = gVideo.displayInfo.Height;
  // Handles count up from the outermost dialog, so dialog - 1 is the one directly below.
  const DialogRect ref = dialog > 1 ? DialogBounds(dialog - 1) : DialogRect{0, 0, screenW, screenH};
  int x = 0, y = 0;
  if (CentredPosition(ref, d->w, d->h, screenW, screenH, &x, &y)) {
    d->x = x;
    d->y = y;
  }
}

}  // namespace tc
