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
};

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
