// The layouts of the game's dialogs: captions, controls, texts and rectangles in dialog units
// (a quarter of the base width, an eighth of the base height). Data only; game/ui builds its
// controls from them.
#pragma once

#include <cstdint>

namespace tc {

enum class ControlKind : uint8_t {
  Text,      // a static text
  GroupBox,  // a frame with a title
  CheckBox,  // toggles itself when clicked
  Radio,     // checks itself and clears the others of its group when clicked
  Button,    // a push button
  Edit,      // a one-line text box
  Trackbar,  // a slider
};

// Control style bits.
enum ControlStyle : uint16_t {
  kStyleCentre = 1 << 0,      // text centred
  kStyleRight = 1 << 1,       // text right-aligned
  kStyleDefault = 1 << 2,     // the default push button (Enter presses it)
  kStyleGroup = 1 << 3,       // starts a group of radio buttons
  kStyleNotify = 1 << 4,      // a static text that sends its id when clicked
  kStyleVertical = 1 << 5,    // a vertical trackbar
  kStyleAutoScroll = 1 << 6,  // an edit box that scrolls sideways as the text grows
};

struct ControlTemplate {
  int16_t id;  // -1: a control nobody addresses
  ControlKind kind;
  uint16_t style;
  const char* text;  // Windows-1252
  int16_t x, y, w, h;
};

enum class DialogId : uint8_t {
  Options,
  NewVideoMode,
  ResetScores,
  NewGame,
  SendScore,
  About,
  QuickTip,
  HighScores,
  HighScores2,     // two tables side by side
  Bindings,        // both players' control bindings
  CaptureBinding,  // waits for the key or joypad control of one binding
  RestoreBindings,
};

// The bindings dialog's controls: a button per player and slot showing the binding, a label
// beside it naming the action, a frame per player, and the buttons below.
constexpr int kBindingSlotsShown = 6;
constexpr int BindingButtonId(int player, int slot) { return 1001 + 100 * player + 10 * slot; }
constexpr int BindingLabelId(int player, int slot) { return BindingButtonId(player, slot) + 1; }
constexpr int BindingFrameId(int player) { return 1000 + 100 * player; }
constexpr int kRestoreBindingsButton = 4;
constexpr int kBindingsHelpButton = 99;
// The capture dialog's two texts: the action, and the player.
constexpr int kCaptureActionText = 100;
constexpr int kCapturePlayerText = 101;

struct DialogTemplate {
  DialogId id;
  const char* name;  // as reports name it
  const char* caption;
  int16_t x, y, w, h;
  const ControlTemplate* controls;
  int count;
};

// The template of a dialog; nullptr for an id without one.
const DialogTemplate* FindDialogTemplate(DialogId id);

}  // namespace tc
