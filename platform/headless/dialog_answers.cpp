// Scripted answers to dialogs: each `dialog` line of a script is one thing done to the dialog in
// front, as a user would do it with the mouse and keyboard.
#include <charconv>
#include <string>
#include <string_view>

#include "platform/dialog_view.h"
#include "platform/headless/headless.h"

namespace tc::plat {
namespace {

using Kind = DialogInput::Kind;

// Fields the caller leaves out keep neutral values: id -1, value 0 and empty text.
DialogInput Input(Kind kind, int id = -1, int value = 0, std::string text = {}) {
  DialogInput in;
  in.kind = kind;
  in.id = id;
  in.value = value;
  in.text = std::move(text);
  return in;
}

// why continues the sentence after the quoted answer, as in: answer 'click 9' names no control 9.
DialogInput Refuse(const DialogView& view, const std::string& answer, const std::string& why) {
  return Input(Kind::NoAnswer, -1, 0,
               std::string("dialog ") + view.name + ": answer '" + answer + "' " + why);
}

const DialogControlView* Find(const DialogView& view, int id) {
  for (int i = 0; i < view.count; ++i)
    if (view.controls[i].id == id) return &view.controls[i];
  return nullptr;
}

// The next word of `rest` (moved past it and the blanks after it).
std::string_view Word(std::string_view* rest) {
  // When no blank is left, end is npos and the whole of rest becomes the word. Two blanks in a row
  // would give an empty word, so answers must come with single spaces.
  size_t end = rest->find(' ');
  std::string_view w = rest->substr(0, end);
  *rest = end == std::string_view::npos ? std::string_view{} : rest->substr(end + 1);
  return w;
}

// The whole word has to be a number: "12" and "-3" pass, while "12x", an empty word or a value too
// large for int fail.
bool Number(std::string_view word, int* out) {
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc{} && ptr == word.data() + word.size();
}

// A control that the user can reach: there, shown and enabled.
const DialogControlView* Usable(const DialogView& view, int id, std::string* why) {
  const DialogControlView* c = Find(view, id);
  if (c == nullptr)
    *why = "names no control " + std::to_string(id);
  else if (!c->visible || !c->enabled)
    *why = "names control " + std::to_string(id) + ", which is hidden or disabled";
  return c != nullptr && c->visible && c->enabled ? c : nullptr;
}

// The control's kind is not looked at here, only that it can be reached.
DialogInput Press(const DialogView& view, const std::string& answer, int id) {
  std::string why;
  if (Usable(view, id, &why) == nullptr) return Refuse(view, answer, why);
  return Input(Kind::Click, id);
}

DialogInput Type(const DialogView& view, const std::string& answer, std::string_view text) {
  const DialogControlView* box = Find(view, view.focusId);
  // Typing goes to the focused edit box. If the focus is elsewhere or that box cannot be used, the
  // first usable edit box in control order takes the text.
  if (box == nullptr || box->kind != ControlKind::Edit || !box->visible || !box->enabled) {
    box = nullptr;
    for (int i = 0; i < view.count && box == nullptr; ++i) {
      const DialogControlView& c = view.controls[i];
      if (c.kind == ControlKind::Edit && c.visible && c.enabled) box = &c;
    }
  }
  if (box == nullptr) return Refuse(view, answer, "finds no text box");
  return Input(Kind::Text, box->id, 0, std::string(text));
}

// `set ID VALUE` (value given) or `click ID`.
DialogInput Operate(const DialogView& view, const std::string& answer, int id, bool set,
                    int value) {
  std::string why;
  const DialogControlView* c = Usable(view, id, &why);
  if (c == nullptr) return Refuse(view, answer, why);
  switch (c->kind) {
    // A click reports the opposite of the present state; set reports 1 for any value but 0.
    case ControlKind::CheckBox: return Input(Kind::Check, id, set ? value != 0 : !c->checked);
    // A radio button can only be chosen, so even set with 0 reports 1.
    case ControlKind::Radio: return Input(Kind::Check, id, 1);
    case ControlKind::Trackbar:
      if (set) return Input(Kind::Position, id, value);
      break;
    case ControlKind::Edit:
      // The number is written out again, so "set 5 007" puts "7" into the box.
      if (set) return Input(Kind::Text, id, 0, std::to_string(value));
      break;
    case ControlKind::Button:
      if (!set) return Input(Kind::Click, id);
      break;
    case ControlKind::Text:
      if (!set && (c->style & kStyleNotify) != 0) return Input(Kind::Click, id);
      break;
    case ControlKind::GroupBox: break;
  }
  // Pairs of verb and control kind that make no sense break out of the switch to here.
  return Refuse(view, answer, set ? "cannot set that control" : "cannot click that control");
}

}  // namespace

DialogInput AnswerDialog(const std::string& answer, const DialogView& view) {
  std::string_view rest = answer;
  std::string_view verb = Word(&rest);
  // These words stand for fixed control ids: ok and yes press control 1, no presses control 2. A
  // dialog without a usable control of that id refuses the answer.
  if (verb == "ok" || verb == "yes") return Press(view, answer, 1);
  if (verb == "no") return Press(view, answer, 2);
  if (verb == "cancel") return Input(Kind::Cancel);
  // The rest goes on uncut, so the text may hold blanks; type alone empties the box.
  if (verb == "type") return Type(view, answer, rest);
  int id = 0, value = 0;
  if (verb == "click" && Number(Word(&rest), &id)) return Operate(view, answer, id, false, 0);
  // The && runs left to right, so the first word after set is the id and the second the value.
  if (verb == "set" && Number(Word(&rest), &id) && Number(Word(&rest), &value))
    return Operate(view, answer, id, true, value);
  return Refuse(view, answer, "is not understood");
}

}  // namespace tc::plat
