/*
 * Holds the layout of the game's dialogs as constant data and finds one by its DialogId. Simple
 * dialogs are written out as control lists, while confirmations, score tables and the bindings
 * grid are computed at compile time from a few numbers. kTemplates ties each list to its caption,
 * rectangle and control count, and FindDialogTemplate hands out pointers into that table. Controls
 * left with empty text and a real id are placeholders to be addressed by that id, so ids and their
 * spacing matter as much as positions.
 */
#include "resources/dialog_templates.h"

#include <array>
#include <cstddef>

#include "resources/strings.h"

namespace tc {
namespace {

using K = ControlKind;
constexpr uint16_t kCentre = kStyleCentre, kRight = kStyleRight, kDefault = kStyleDefault,
                   kGroup = kStyleGroup;

// The captions Low, Medium and High occur twice, so only the ids tell the two sets apart: 500 to
// 502 for resolution, 600 to 602 for colour depth. kGroup marks the first radio of each set, so
// keep each set together and in this order.
constexpr ControlTemplate kOptions[] = {
    {1001, K::Trackbar, kStyleVertical, "", 24, 19, 27, 76},
    {51, K::CheckBox, 0, "&Game", 18, 97, 42, 10},
    {1000, K::Trackbar, kStyleVertical, "", 69, 19, 27, 76},
    {50, K::CheckBox, 0, "&Music", 63, 97, 38, 10},
    {-1, K::GroupBox, 0, "Sound Volume", 6, 7, 100, 109},
    {500, K::Radio, kGroup, "Low", 129, 32, 50, 13},
    {501, K::Radio, 0, "Medium", 129, 52, 50, 13},
    {502, K::Radio, 0, "High", 129, 72, 50, 13},
    {-1, K::GroupBox, 0, "Resolution", 121, 18, 70, 74},
    {600, K::Radio, kGroup, "Low", 207, 32, 50, 13},
    {601, K::Radio, 0, "Medium", 207, 52, 50, 13},
    {602, K::Radio, 0, "High", 207, 72, 50, 13},
    {-1, K::GroupBox, 0, "Color Depth", 197, 18, 70, 74},
    {-1, K::GroupBox, 0, "Graphics", 113, 7, 162, 109},
    {60, K::CheckBox, 0, "Show Quick Tips", 130, 97, 84, 13},
    {1, K::Button, kDefault, "OK", 186, 125, 41, 14},
    {2, K::Button, 0, "Cancel", 234, 125, 41, 14},
};

// The three confirmations share everything but the caption and the question.
struct Confirmation {
  // The array sits in a struct that MakeConfirmation can return by value, which a plain C array
  // would not allow. Its size of 4 is repeated by hand in the kTemplates entries.
  std::array<ControlTemplate, 4> controls;
};

// Only the pointer to the question is stored, so pass a string literal or something that lives as
// long. y and h place the question inside the frame, which ends at 1 + 48 = 49: a longer text uses
// 14 and 29, ending at 43, a short one 20 and 20, ending at 40.
constexpr Confirmation MakeConfirmation(const char* question, int16_t y, int16_t h) {
  return {{{
      {-1, K::GroupBox, 0, "", 5, 1, 173, 48},
      {200, K::Text, kCentre, question, 18, y, 146, h},
      {1, K::Button, kDefault, "OK", 82, 54, 45, 14},
      {2, K::Button, 0, "Cancel", 133, 54, 45, 14},
  }}};
}

constexpr Confirmation kNewVideoMode = MakeConfirmation(
    "To change Video Mode now press OK. To cancel changes press Cancel.", 14, 29);
constexpr Confirmation kResetScores =
    MakeConfirmation("Are you sure you want to delete all high scores?", 14, 29);
constexpr Confirmation kNewGame =
    MakeConfirmation("This will start a new Tumblecrop game.", 20, 20);

// Yes and No carry ids 1 and 2, the same ids OK and Cancel have in the other dialogs.
constexpr ControlTemplate kSendScore[] = {
    {-1, K::GroupBox, 0, "", 5, 1, 287, 77},
    {200, K::Text, kCentre, "Congratulations!", 13, 14, 273, 12},
    {201, K::Text, kCentre, "You had beaten the first place in your local high score table!", 13,
     29, 273, 12},
    {203, K::Text, kCentre,
     "Do you like to send the Highest Score report to the Offical High Score Table?", 13, 44,
     273, 12},
    {204, K::Text, kCentre, "This will open Internet browser window.", 13, 59, 273, 12},
    {1, K::Button, kDefault, "&Yes", 196, 83, 45, 14},
    {2, K::Button, 0, "&No", 247, 83, 45, 14},
};

// Control 210 is the one text here with kStyleNotify, and it shows the home page address.
constexpr ControlTemplate kAbout[] = {
    {1, K::Button, kDefault, "OK", 247, 168, 45, 14},
    {-1, K::GroupBox, 0, "", 5, 1, 287, 93},
    {-1, K::GroupBox, 0, "", 5, 96, 287, 67},
    {200, K::Text, kCentre, "About Tumblecrop", 12, 14, 273, 11},
    {202, K::Text, kCentre, "Version 1.0", 12, 25, 273, 9},
    {201, K::Text, kCentre, "Copyright (c) the Tumblecrop developers. All rights reserved.", 12,
     38, 273, 8},
    {206, K::Text, kCentre, "Game design, pictures, sounds and code: the Tumblecrop team", 12,
     50, 273, 9},
    {210, K::Text, kCentre | kStyleNotify, kHomePageAddress, 12, 65, 273, 8},
    {203, K::Text, 0,
     "Warning: this program is protected by copyright law and international treaties.", 12,
     106, 273, 17},
    {204, K::Text, 0,
     "Copying it, passing it on or selling it, whole or in part, without the permission of its "
     "makers is not allowed and may be prosecuted to the full extent of the law.",
     12, 129, 273, 26},
};

// Text 100 is empty until a tip is put into it. Checkbox 60 shares its id with the one in kOptions
// but is worded the other way round: a tick here means no tips, a tick there means tips are shown.
constexpr ControlTemplate kQuickTip[] = {
    {100, K::Text, 0, "", 7, 7, 206, 54},
    {60, K::CheckBox, 0, "Do not show tips again", 7, 66, 120, 10},
    {1, K::Button, kDefault, "OK", 120, 78, 45, 14},
    {2, K::Button, 0, "Cancel", 170, 78, 45, 14},
};

// The high-score tables: a table is two headings, four controls per row and its frame; the
// two-table dialog shifts the second table's ids by 1000.
constexpr int kScoreRowCount = 10;
// This comes to 43 and must match what AddScoreTable appends, because the arrays below are sized
// from it.
constexpr int kScoreTableControls = 2 + 4 * kScoreRowCount + 1;
constexpr const char* kRowNumbers[kScoreRowCount] = {"1.", "2.", "3.", "4.", "5.",
                                                     "6.", "7.", "8.", "9.", "10."};

struct ScoreTableLayout {
  int16_t idBase;          // 0 or 1000
  int16_t frameId;         // -1, or the id that gets the table's title
  const char* title;
  int16_t frameX, frameW;  // the frame, from y 0 to 117
  int16_t numberX, nameX, nameW, scoreX, scoreW, headingY;
  const int16_t* rowY;  // kScoreRowCount of them
};

constexpr int16_t kEvenRows[kScoreRowCount] = {24, 33, 42, 51, 60, 69, 78, 87, 96, 105};

// Appends one table to c from index n on and returns the next free index. Since the arrays are
// built at compile time, writing past the end of c is a compile error; a size that is too large
// would instead leave zeroed controls at the end, still counted by the template.
template <std::size_t N>
constexpr int AddScoreTable(std::array<ControlTemplate, N>& c, int n, const ScoreTableLayout& t) {
  c[n++] = {-1, K::Text, kRight, "Score", t.scoreX, t.headingY, t.scoreW, 8};
  c[n++] = {-1, K::Text, 0, "Name", t.nameX, t.headingY, 24, 8};
  for (int i = 0; i < kScoreRowCount; ++i) {
    const int16_t y = t.rowY[i];
    // Row ids come in blocks of ten: with i = 3 the first table gets 33, 43 and 53, the second
    // 1033, 1043 and 1053. An eleventh row would run into the next block, as 30 + 10 is already
    // the first edit's id.
    const auto id = static_cast<int16_t>(t.idBase + i);
    c[n++] = {-1, K::Text, kCentre, kRowNumbers[i], t.numberX, y, 10, 8};
    c[n++] = {static_cast<int16_t>(30 + id), K::Text, 0, "", t.nameX, y, t.nameW, 8};
    // The edit covers exactly the same rectangle as the name text above it, so the two are
    // alternatives for one place.
    c[n++] = {static_cast<int16_t>(40 + id), K::Edit, kStyleAutoScroll, "", t.nameX, y, t.nameW, 8};
    c[n++] = {static_cast<int16_t>(50 + id), K::Text, kRight, "", t.scoreX, y, t.scoreW, 8};
  }
  c[n++] = {t.frameId, K::GroupBox, 0, t.title, t.frameX, 0, t.frameW, 117};
  return n;
}

constexpr int kHighScoreControls = 2 + kScoreTableControls;

constexpr std::array<ControlTemplate, kHighScoreControls> kHighScores = [] {
  std::array<ControlTemplate, kHighScoreControls> c{};
  int n = 0;
  c[n++] = {10, K::Button, 0, "&Reset High Scores", 4, 121, 70, 14};
  c[n++] = {1, K::Button, kDefault, "OK", 136, 121, 38, 14};
  // The table is the last thing added, so the returned index is not needed. Columns follow one
  // another without overlap: names run from 26 to 118 and scores from 119 to 167, inside a frame
  // ending at 174.
  AddScoreTable(c, n, {0, -1, "High Scores", 4, 170, 7, 26, 92, 119, 48, 10, kEvenRows});
  return c;
}();

// Three buttons and two tables of 43 controls make 89.
constexpr int kHighScores2Controls = 3 + 2 * kScoreTableControls;
constexpr int16_t kSecondTableRows[kScoreRowCount] = {24, 33, 41, 51, 60, 69, 78, 86, 96, 105};

constexpr std::array<ControlTemplate, kHighScores2Controls> kHighScores2 = [] {
  std::array<ControlTemplate, kHighScores2Controls> c{};
  int n = 0;
  c[n++] = {1, K::Button, kDefault, "OK", 293, 121, 38, 14};
  c[n++] = {10, K::Button, 0, "&Reset High Scores", 4, 121, 70, 14};
  c[n++] = {1010, K::Button, 0, "&Reset High Scores", 169, 121, 70, 14};
  // The index must be carried on here: the first table fills 3 to 45, and the second starts at 46.
  // Starting from the old n would overwrite the first.
  n = AddScoreTable(c, n, {0, 100, "Mode 1", 4, 161, 7, 26, 84, 120, 40, 10, kEvenRows});
  // The base of 1000 also matches the buttons and frames: reset is 10 or 1010, and the titled
  // frame 100 or 1100.
  AddScoreTable(c, n, {1000, 1100, "Mode 2", 169, 161, 172, 191, 84, 285, 40, 9, kSecondTableRows});
  return c;
}();

// The bindings: per player a frame, and per slot the action's label and the binding's button.
constexpr int kBindingControls = 2 * (1 + 2 * kBindingSlotsShown) + 4;

constexpr std::array<ControlTemplate, kBindingControls> kBindings = [] {
  std::array<ControlTemplate, kBindingControls> c{};
  int n = 0;
  for (int player = 0; player < 2; ++player) {
    // Player 0's frame starts at 5 and player 1's at 150; each is 141 wide, which leaves a gap of
    // 4 between them.
    const auto left = static_cast<int16_t>(5 + 145 * player);
    c[n++] = {static_cast<int16_t>(BindingFrameId(player)), K::GroupBox, 0, "", left, 3, 141,
              118};
    for (int slot = 0; slot < kBindingSlotsShown; ++slot) {
      // Rows are 17 apart and buttons 14 high. The frame ends at 121, so a sixth row still fits,
      // from 101 to 115, while a seventh would end at 132 and need a taller frame.
      const auto y = static_cast<int16_t>(16 + 17 * slot);
      // The label's 3 units of offset centre its height of 8 on the button's 14.
      c[n++] = {static_cast<int16_t>(BindingLabelId(player, slot)), K::Text, 0, "",
                static_cast<int16_t>(left + 6), static_cast<int16_t>(y + 3), 40, 8};
      c[n++] = {static_cast<int16_t>(BindingButtonId(player, slot)), K::Button, 0, "",
                static_cast<int16_t>(left + 48), y, 87, 14};
    }
  }
  // These four are the + 4 in kBindingControls; adding a button means raising that number too.
  c[n++] = {kRestoreBindingsButton, K::Button, 0, "&Restore Defaults", 5, 128, 70, 14};
  c[n++] = {kBindingsHelpButton, K::Button, 0, "&Help", 80, 128, 40, 14};
  c[n++] = {1, K::Button, kDefault, "OK", 196, 128, 45, 14};
  c[n++] = {2, K::Button, 0, "Cancel", 246, 128, 45, 14};
  return c;
}();

// No OK button: the capture ends the dialog itself, and Enter may be what is bound.
constexpr ControlTemplate kCapture[] = {
    {-1, K::GroupBox, 0, "", 5, 1, 170, 50},
    {kCapturePlayerText, K::Text, kCentre, "", 10, 9, 160, 9},
    {kCaptureActionText, K::Text, kCentre, "", 10, 21, 160, 9},
    {-1, K::Text, kCentre, "Press a key or a joypad control (Escape cancels).", 10, 35, 160, 9},
    {2, K::Button, 0, "Cancel", 130, 55, 45, 14},
};

constexpr Confirmation kRestoreBindings =
    MakeConfirmation("Restore the default controls of both players?", 20, 20);

// Takes a C array by reference, so a pointer or a std::array does not compile. That is why the
// generated lists give their counts explicitly.
template <std::size_t N>
constexpr int Count(const ControlTemplate (&)[N]) {
  return static_cast<int>(N);
}

// Each entry holds the id, a name, the caption, x, y, width and height, then the controls and
// their count. The controls are pointed to, not copied, so they have to be objects with static
// lifetime like those above.
const DialogTemplate kTemplates[] = {
    {DialogId::Options, "OPTIONS", "Options", 20, 60, 281, 145, kOptions, Count(kOptions)},
    {DialogId::NewVideoMode, "NEWVIDEOMODE", "New Video Mode", 12, 24, 183, 71,
     kNewVideoMode.controls.data(), 4},
    {DialogId::ResetScores, "RESETSCORE", "Reset High Scores", 12, 24, 183, 71,
     kResetScores.controls.data(), 4},
    {DialogId::NewGame, "NEWGAME", "Tumblecrop", 12, 24, 183, 71, kNewGame.controls.data(), 4},
    {DialogId::SendScore, "SENDSCORE", "Tumblecrop", 12, 24, 297, 101, kSendScore,
     Count(kSendScore)},
    {DialogId::About, "ABOUT", "About Tumblecrop", 12, 24, 297, 186, kAbout, Count(kAbout)},
    {DialogId::QuickTip, "QUICKTIP", "Quick Tip", 12, 24, 220, 96, kQuickTip, Count(kQuickTip)},
    {DialogId::HighScores, "TOPDIALOG", "Tumblecrop", 85, 60, 178, 138, kHighScores.data(),
     kHighScoreControls},
    {DialogId::HighScores2, "TOPDIALOG2", "Tumblecrop High Scores", 85, 60, 334, 138,
     kHighScores2.data(), kHighScores2Controls},
    {DialogId::Bindings, "KEYBOARDDIALOG", "Controls", 20, 40, 296, 146, kBindings.data(),
     kBindingControls},
    {DialogId::CaptureBinding, "KEYSDIALOG", "Define Control", 30, 60, 180, 74, kCapture,
     Count(kCapture)},
    {DialogId::RestoreBindings, "RESTOREKEYS", "Restore Controls", 12, 24, 183, 71,
     kRestoreBindings.controls.data(), 4},
};

}  // namespace

// Returns the address of the table's own entry, valid for the whole run and not to be freed. An id
// without an entry gives nullptr, and if an id were listed twice the first entry would win.
const DialogTemplate* FindDialogTemplate(DialogId id) {
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace tc
