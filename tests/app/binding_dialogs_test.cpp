// The bindings dialog inside the running program, answered by script: a binding button opens
// the capture, which the timer tick's poll ends with the next new key; the restore asks first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/message_queue.h"
#include "core/input.h"
#include "core/score_file.h"
#include "game/ui/binding_dialogs.h"
#include "game/ui/dialogs.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

struct BindingCase {
  const char* name;
  const char* script;  // the bindings dialog opens at 1000 ms
  int player, slot;    // the binding looked at
  ControlBinding after;
  const char* shown;  // its button's text when the dialog is closed with OK
  std::vector<std::string> answered;
};

void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

constexpr ControlBinding kOdd{kBindJoypad2, 5};  // what every looked-at slot holds first

struct Seen {
  int player = 0, slot = 0;
  std::string shownOnOk;
};
Seen gSeen;

intptr_t WatchingProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t l) {
  if (m == kDialogCommand && (w & 0xFFFF) == kIdOk) {
    char text[96];
    GetDlgItemText(d, BindingButtonId(gSeen.player, gSeen.slot), text, sizeof text);
    gSeen.shownOnOk = text;
  }
  return ui::BindingsDialogProc(d, m, w, l);
}

class BindingDialog : public ProgramTest, public testing::WithParamInterface<BindingCase> {};

TEST_P(BindingDialog, CapturesCancelsAndRestores) {
  const BindingCase& c = GetParam();
  plat::HeadlessConfig config = Config(8000);
  std::string error;
  ASSERT_TRUE(plat::ParseScript(c.script, &config.script, &error)) << error;
  ScriptedPlatform p(QuickFrames(config));
  intptr_t result = -1;
  bool captureLeftRunning = true;
  p.At(1000, [&] {
    gSeen = Seen{c.player, c.slot, ""};
    gScoreFile.controlBindings[c.player][c.slot] = kOdd;
    result = RunModalDialog(DialogId::Bindings, WatchingProc);
    captureLeftRunning = gInput.capture.running != 0;
    const ControlBinding& b = gScoreFile.controlBindings[c.player][c.slot];
    EXPECT_EQ(b.device, c.after.device);
    EXPECT_EQ(b.code, c.after.code);
    PostMessage(gApp.mainWindow, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(captureLeftRunning);
  EXPECT_EQ(gSeen.shownOnOk, c.shown);
  std::vector<std::string> answered;
  for (const plat::Record& r : p.RecordsOf(plat::Record::Kind::DialogAnswer))
    answered.push_back(r.text);
  EXPECT_EQ(answered, c.answered);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scripts, BindingDialog,
    testing::Values(
        // Player 1's third slot (button 1021); the key comes well after the opening delay.
        BindingCase{"KeyTaken",
                    "at 2000\ndialog click 1021\n"
                    "at 2600\nkey down A\nat 2700\nkey up A\nat 3000\ndialog ok",
                    0, 2, {kBindKeyboard, 30}, "Keyboard 'A'",
                    {"KEYBOARDDIALOG: click 1021", "KEYBOARDDIALOG: ok"}},
        // Player 2's sixth slot (button 1151); Enter is a key like any other there.
        BindingCase{"EnterIsBoundNotTakenForOk",
                    "at 2000\ndialog click 1151\n"
                    "at 2600\nkey down RETURN\nat 2700\nkey up RETURN\nat 3000\ndialog ok",
                    1, 5, {kBindKeyboard, 28}, "Keyboard 'Enter'",
                    {"KEYBOARDDIALOG: click 1151", "KEYBOARDDIALOG: ok"}},
        // Pressed while the capture opens: learned as held, and so never taken.
        BindingCase{"KeyHeldWhileItOpensIsNotTaken",
                    "at 1900\nkey down A\nat 2000\ndialog click 1001\nat 2600\nkey up A\n"
                    "key down S\nat 2700\nkey up S\nat 3000\ndialog ok",
                    0, 0, {kBindKeyboard, 31}, "Keyboard 'S'",
                    {"KEYBOARDDIALOG: click 1001", "KEYBOARDDIALOG: ok"}},
        BindingCase{"EscapeCancels",
                    "at 2000\ndialog click 1001\nat 2600\nkey ESCAPE\n"
                    "at 2700\nkey down A\nat 2800\nkey up A\nat 3000\ndialog ok",
                    0, 0, kOdd, "Joypad 2 'Button 6'",
                    {"KEYBOARDDIALOG: click 1001", "KEYBOARDDIALOG: ok"}},
        // Losing the foreground cancels the capture; the bindings dialog stays.
        BindingCase{"FocusLostCancels",
                    "at 2000\ndialog click 1001\nat 2400\nfocus lost\nat 2500\nfocus gained\n"
                    "at 2600\nkey down A\nat 2700\nkey up A\nat 3000\ndialog ok",
                    0, 0, kOdd, "Joypad 2 'Button 6'",
                    {"KEYBOARDDIALOG: click 1001", "KEYBOARDDIALOG: ok"}},
        BindingCase{"RestoreAsksFirst",
                    "at 2000\ndialog click 4\ndialog cancel\nat 3000\ndialog ok",
                    1, 5, kOdd, "Joypad 2 'Button 6'",
                    {"KEYBOARDDIALOG: click 4", "RESTOREKEYS: cancel", "KEYBOARDDIALOG: ok"}},
        BindingCase{"RestoreBringsTheDefaultsBack",
                    "at 2000\ndialog click 4\ndialog ok\nat 3000\ndialog ok",
                    1, 5, kDefaultBindings[1][5], "Keyboard 'Shift'",
                    {"KEYBOARDDIALOG: click 4", "RESTOREKEYS: ok", "KEYBOARDDIALOG: ok"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The dialog as the game would open it: in the frame, its slot cleared afterwards; Cancel is 0.
TEST_F(ProgramTest, BindingsDialogCancelled) {
  plat::HeadlessConfig config = Config(4000);
  std::string error;
  ASSERT_TRUE(plat::ParseScript("at 1500\ndialog cancel", &config.script, &error)) << error;
  ScriptedPlatform p(QuickFrames(config));
  intptr_t result = -1;
  p.At(1000, [&] {
    result = ui::ShowBindingsDialog();
    EXPECT_EQ(ui::gDialogs.bindingsDialog, 0);
    EXPECT_EQ(gDialogHost.modalDialogOpen, 0);
    PostMessage(gApp.mainWindow, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(RunProgram({}, p), 0);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tc::test
