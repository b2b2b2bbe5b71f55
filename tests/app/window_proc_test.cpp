#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/message_queue.h"
#include "app/program.h"
#include "app/window_proc.h"
#include "core/input.h"
#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/widgets.h"
#include "game/ui/dialogs.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/app/program_fixture.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

struct LayoutCase {
  int width;
  uint16_t pixel;
  int layout;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.width << " wide, pixel " << c.pixel;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, WindowPixelsScaleToTheLayout) {
  ResetProgram();
  gVideo.displayInfo.Width = GetParam().width;
  gVideo.displayInfo.Height = GetParam().width * 3 / 4;
  gVideo.displayInfo.ColourMode = 2;
  InitDisplayInfo(&gVideo.displayInfo);
  EXPECT_EQ(ToLayout(GetParam().pixel), GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutTest,
                         ::testing::Values(LayoutCase{640, 639, 1022}, LayoutCase{640, 479, 766},
                                           LayoutCase{640, 0, 0}, LayoutCase{800, 400, 512},
                                           LayoutCase{800, 300, 384}, LayoutCase{1024, 1023, 1023}));

TEST(ActivationTest, OnlyLaterActivationsSettle) {
  ResetProgram();
  plat::HeadlessPlatform p(plat::HeadlessConfig{});
  plat::SetCurrent(&p);
  uint64_t t0 = p.NowUs();
  OnActivateApp(1);
  EXPECT_EQ(p.NowUs(), t0) << "the first activation does not pause";
  OnActivateApp(0);
  OnActivateApp(1);
  EXPECT_EQ(p.NowUs(), t0 + 20000) << "two 10 ms pauses";
  EXPECT_EQ(gVideo.redrawFrames, 3);
  plat::SetCurrent(nullptr);
}

// The activation steps while dialogs are open (nested, outermost first): a capture is cancelled
// on any change, and an activation brings the first open dialog of a fixed order forward.
using Slot = DialogHandle ui::DialogsState::*;
struct ActivationCase {
  const char* name;
  int active;
  std::vector<Slot> open;
  std::vector<std::string> seen;  // what the dialogs were told meanwhile
};

void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

const ActivationCase* gActivation = nullptr;
std::vector<std::string> gToldDialogs;
bool gActivating = false;

// Opens the next dialog of the case from its own start; the innermost one changes the activation.
intptr_t NestingProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t) {
  if (m == kDialogInit) {
    ui::gDialogs.*gActivation->open[d - 1] = d;
    if (static_cast<size_t>(d) < gActivation->open.size()) {
      DialogBox(DialogId::NewGame, NestingProc);
    } else {
      gActivating = true;
      OnActivateApp(gActivation->active);
      gActivating = false;
    }
    EndDialog(d, 0);
    return 1;
  }
  if (gActivating && m == kDialogActivate) gToldDialogs.push_back(std::to_string(d) + " active");
  if (gActivating && m == kDialogCommand)
    gToldDialogs.push_back(std::to_string(d) + " command " + std::to_string(w & 0xFFFF));
  return 0;
}

class ActivationWithDialogs : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(ActivationWithDialogs, CancelsTheCaptureAndBringsTheFirstForward) {
  ResetProgram();
  plat::HeadlessPlatform p(plat::HeadlessConfig{});
  plat::SetCurrent(&p);
  gActivation = &GetParam();
  gToldDialogs.clear();
  if (GetParam().open.empty()) {
    OnActivateApp(GetParam().active);
  } else {
    DialogBox(DialogId::NewGame, NestingProc);
  }
  EXPECT_EQ(gToldDialogs, GetParam().seen);
  EXPECT_EQ(gScreenFlags.appActive, GetParam().active);
  plat::SetCurrent(nullptr);
  ResetProgram();
}

using D = ui::DialogsState;
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationWithDialogs,
    ::testing::Values(
        ActivationCase{"NoDialog", 1, {}, {}},
        ActivationCase{"Options", 1, {&D::optionsDialog}, {"1 active"}},
        ActivationCase{"OptionsLeft", 0, {&D::optionsDialog}, {}},
        ActivationCase{"NewVideoModeOverOptions", 1, {&D::optionsDialog, &D::newVideoModeDialog},
                       {"2 active"}},
        ActivationCase{"ResetOverHighScores", 1, {&D::highScoreDialog, &D::resetScoresDialog},
                       {"2 active"}},
        ActivationCase{"AboutBeforeYesNo", 1, {&D::yesNoDialog, &D::aboutDialog}, {"2 active"}},
        ActivationCase{"RestoreOverBindings", 1,
                       {&D::bindingsDialog, &D::restoreBindingsDialog}, {"2 active"}},
        ActivationCase{"CaptureOverBindings", 1, {&D::bindingsDialog, &D::captureDialog},
                       {"2 command 2", "2 active"}},
        ActivationCase{"CaptureLeft", 0, {&D::bindingsDialog, &D::captureDialog},
                       {"2 command 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A backend that remembers the text-input switch and holds the keys a test presses.
class WindowPlatform : public plat::HeadlessPlatform {
 public:
  WindowPlatform() : HeadlessPlatform(plat::HeadlessConfig{}) { keys.fill(0); }
  void SetTextInput(bool on) override { textInput.push_back(on); }
  const uint8_t* KeyboardState() override { return keys.data(); }
  std::vector<bool> textInput;
  std::array<uint8_t, 256> keys;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    plat::SetCurrent(&platform);
    gApp.mainWindow = RegisterWindow(MainWindowProc);
    gVideo.displayInfo.Width = 640;
    gVideo.displayInfo.Height = 480;
    gVideo.displayInfo.ColourMode = 2;
    InitDisplayInfo(&gVideo.displayInfo);
  }
  void TearDown() override {
    plat::SetCurrent(nullptr);
    ResetProgram();
  }
  WindowPlatform platform;
};

TEST_F(WindowTest, CreationTurnsTextInputOffAndConnectsTheScreens) {
  gApp.restartedFlag = 1;
  EXPECT_EQ(SendMessage(gApp.mainWindow, WM_CREATE, 0, 0), 0);
  EXPECT_EQ(platform.textInput, std::vector<bool>{false});
  EXPECT_NE(gScreenFlow.presentFrame, nullptr);
  EXPECT_EQ(gScreenFlow.restarted, 1);
  ASSERT_NE(gScreenFlow.postCommand, nullptr);
  gScreenFlow.postCommand(kCmdLevelSelect);
  Message m;
  ASSERT_TRUE(PeekMessage(&m));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(m.wParam, kCmdLevelSelect);
}

// In the menu state a click on the field (window pixels, scaled to the layout) asks for the
// level select through the queue; the command then opens it.
TEST_F(WindowTest, FieldClickInTheMenuStateOpensTheLevelSelect) {
  SendMessage(gApp.mainWindow, WM_CREATE, 0, 0);
  GameState& g = gGameState;
  g.PlaneW = g.PlaneH = 7;
  g.PlaneSquare = 1;
  g.PieceW0 = 40.0f;
  g.PlaneX0 = g.PlaneY0 = 200;
  g.PlaneKY = 1.0f;
  gScreenFlags.introActive = 0;
  const int x = static_cast<int>(CellScreenX(2, 2) * 0.625),
            y = static_cast<int>(CellScreenY(2, 2) * 0.625);
  EXPECT_EQ(MainWindowProc(gApp.mainWindow, WM_LBUTTONDOWN, 0, MakeLParam(x, y)), 0);
  EXPECT_EQ(g.ClickedRow, 2);
  EXPECT_EQ(g.ClickedCol, 2);
  Message m;
  ASSERT_TRUE(PeekMessage(&m));
  ASSERT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(m.wParam, kCmdLevelSelect);
  MainWindowProc(m.window, m.message, m.wParam, m.lParam);
  EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
  EXPECT_EQ(gScreenFlags.menuShown, 1);
}

// The field's menu button: the press is the button's (the game never sees it), and the command
// is carried out inside the release, not queued behind it.
TEST_F(WindowTest, TheFieldMenuButtonOpensTheGameMenuWithinItsRelease) {
  SendMessage(gApp.mainWindow, WM_CREATE, 0, 0);
  test::MakeSprite(52, std::vector<test::FrameShape>(4, {60, 30, 30, 15}),
                   [](int, int, int) { return uint8_t{7}; });
  ASSERT_EQ(LoadButtonMenu(), 1);
  gScreenFlags.introActive = 0;
  gScreenFlags.menuShown = 0;
  GameState& g = gGameState;
  g.TurnState = 1;  // a piece walks: a click the game saw would be queued
  g.QueuedClickRow = g.QueuedClickCol = 77;
  const intptr_t at = MakeLParam(120 * 5 / 8, 670 * 5 / 8);  // the button's place at 640x480
  EXPECT_EQ(MainWindowProc(gApp.mainWindow, WM_LBUTTONDOWN, 0, at), 0);
  EXPECT_EQ(g.QueuedClickRow, 77) << "the press never reached the game's click";
  EXPECT_EQ(gScreenFlags.gameMenuShown, 0);
  EXPECT_EQ(MainWindowProc(gApp.mainWindow, WM_LBUTTONUP, 0, at), 0);
  EXPECT_EQ(gScreenFlags.gameMenuShown, 1);
  Message m;
  EXPECT_FALSE(PeekMessage(&m)) << "nothing was posted";
}

TEST_F(WindowTest, ShellOpenGoesToTheDesktop) {
  EXPECT_EQ(ShellOpen("https://example.org/scores"), 1);
  const auto opened = platform.RecordsOf(plat::Record::Kind::OpenUrl);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text, "https://example.org/scores");
  EXPECT_EQ(ShellOpen(nullptr), 0);
}

TEST_F(WindowTest, ShiftAndCtrlAreReadFromTheKeyState) {
  EXPECT_EQ(IsShiftDown(), 0);
  platform.keys[plat::FindKeyByVk(plat::kVkShift)->scan] = 0x80;
  EXPECT_EQ(IsShiftDown(), 1);
  EXPECT_EQ(IsCtrlDown(), 0);
  platform.keys[plat::FindKeyByVk(plat::kVkControl)->scan] = 0x80;
  EXPECT_EQ(IsCtrlDown(), 1);
}

// A binding capture is polled by the timer tick before anything else of it: the key pressed
// after the capture's start delay becomes the binding.
TEST_F(WindowTest, TimerTickPollsARunningBindingCapture) {
  SendMessage(gApp.mainWindow, WM_CREATE, 0, 0);
  InputInit();
  StartBindingCapture(0, 4);
  for (int i = 0; i < kCaptureStartTicks; ++i) MainWindowProc(gApp.mainWindow, WM_TIMER, 1, 0);
  platform.keys[plat::FindKeyByName("Q")->scan] = 0x80;
  MainWindowProc(gApp.mainWindow, WM_TIMER, 1, 0);
  EXPECT_EQ(gScoreFile.controlBindings[0][4].device, kBindKeyboard);
  EXPECT_EQ(gScoreFile.controlBindings[0][4].code, plat::FindKeyByName("Q")->scan);
}

// The whole program: restarted, it leaves its intro by itself on the 11th timer tick and shows
// the level select of a fresh profile; otherwise the intro is still up after a second.
class IntroRunTest : public test::ProgramTest {};

TEST_F(IntroRunTest, RestartedProgramReachesTheLevelSelect) {
  for (bool restarted : {true, false}) {
    SCOPED_TRACE(restarted);
    plat::HeadlessConfig c = Config();
    std::string error;
    ASSERT_TRUE(plat::ParseScript("wait 1000\nclose\n", &c.script, &error)) << error;
    plat::HeadlessPlatform p(c);
    std::vector<std::string> args;
    if (restarted) args.push_back("/R");
    EXPECT_EQ(RunProgram(args, p), 0);
    EXPECT_EQ(gScreenFlags.introActive, restarted ? 0 : 1);
    EXPECT_EQ(gScreenFlags.levelSelectShown, restarted ? 1 : 0);
    if (restarted) {
      EXPECT_EQ(gScreenFlags.introTicks, 11);
    } else {
      EXPECT_GT(gScreenFlags.introTicks, 11) << "the timer ran on";
    }
  }
}

}  // namespace
}  // namespace tc
