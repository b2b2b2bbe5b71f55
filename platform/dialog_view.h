// What a backend is shown of the open dialogs, and what it reports back. The program keeps the
// dialogs' controls; a backend draws them over the handed-over screen (SDL) or answers them from
// its script (headless), and reports the user's doings as inputs that the program applies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "resources/dialog_templates.h"

namespace tc::plat {

struct DialogControlView {
  int id = -1;
  ControlKind kind = ControlKind::Text;
  uint16_t style = 0;  // ControlStyle bits
  bool enabled = true;
  bool visible = true;
  bool checked = false;    // check boxes and radio buttons
  const char* text = "";   // Windows-1252
  int textLimit = 0;       // edit boxes: the most characters
  int rangeMin = 0, rangeMax = 100, position = 0;  // trackbars
  int x = 0, y = 0, w = 0, h = 0;  // display pixels
};

struct DialogView {
  const char* name = "";     // the template's name, for reports
  const char* caption = "";  // Windows-1252
  int x = 0, y = 0, w = 0, h = 0;  // the whole dialog, its caption bar included, display pixels
  int captionHeight = 0;           // the bar across its top
  const DialogControlView* controls = nullptr;
  int count = 0;
  uint32_t instance = 0;     // differs for every dialog opened in a run
  int focusId = -1;          // the control with the keyboard focus, -1 for none
  uint32_t focusSerial = 0;  // moves on when the program gives the focus (its text is selected)
};

struct DialogInput {
  enum class Kind : uint8_t {
    Click,     // id: a push button or a notifying text was clicked
    Check,     // id, value: a check box set to value, or a radio button chosen
    Text,      // id, text: an edit box now holds text (Windows-1252)
    Position,  // id, value: a trackbar moved to value
    Default,   // Enter: the default push button
    Cancel,    // Escape
    Event,     // event: something for the program, not for the dialog (focus, paint, close)
    NoAnswer,  // text: the dialog cannot be answered (a script holds no answer that fits)
  };
  Kind kind = Kind::Cancel;
  int id = -1;
  int value = 0;
  std::string text;
  Event event;
};

}  // namespace tc::plat
