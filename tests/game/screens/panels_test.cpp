// The two button panels on sprites made in memory, on a 1024x768 display (window pixels are
// layout pixels): message sequences and what they consume and carry out, hover sounds, the
// highlight frames, which in-game menu buttons show and where hidden ones still answer, the
// restart for a life, the difficulty button and the road behind it, and the dialogs the menu
// opens, answered by script.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/screens/input.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/widgets.h"
#include "game/ui/button_panels.h"
#include "game/ui/dialog_host.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"
#include "tests/game/screens/flow_fixture.h"
#include "tests/graphics/object_fixture.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

// Feeds window messages to the in-game menu and the level select at chosen window pixels, then
// checks what was consumed, which commands were posted, which sounds played and what the object
// table holds. A panel is drawn before it is clicked, because a button answers in the box its
// object had when last drawn. Some tests skip the hit test and call OnPanelButton directly. State
// lives in globals such as gScreenFlags, gGameState and gScoreFile, which the fixture prepares
// before a test. Dialogs and the polled cursor need a headless platform, which the fixture owns
// and UseDialogScript installs.
static_assert(kWidgetActivateApp == WM_ACTIVATEAPP && kWidgetTimer == WM_TIMER &&
                  kWidgetMouseMove == WM_MOUSEMOVE && kWidgetLeftDown == WM_LBUTTONDOWN &&
                  kWidgetLeftUp == WM_LBUTTONUP,
              "the panels read the window's messages");

// Sprite slots the fixture fills with made-up frames before a test runs.
constexpr int32_t kMenuSprite = 50, kDifficultySprite = 51;
// The first two objects serve both panels: resume and restart, or exit and difficulty.
constexpr int32_t kResumeObject = 900, kRestartObject = 901;
// The same two numbers as above, so whichever panel was drawn last decides where these objects
// stand. Other menu buttons are found as kResumeObject plus the button index.
constexpr int32_t kSelectExitObject = 900, kDifficultyObject = 901;

// A position in window pixels, which at the default width of 1024 are also layout pixels.
struct Point {
  int32_t x, y;
};
// Button centres: the in-game menu's column at x 512, the level select's two corners.
constexpr Point MenuButton(int32_t i) { return {512, 139 + 70 * i}; }
// Button index 2, for example, is centred at 139 + 70 * 2 = 279. The boxes are 60 high and 70
// apart, which leaves gaps of 10 pixels between neighbours.
constexpr Point kOptions = MenuButton(kOptionsButton), kExit = MenuButton(kExitButton);
// Off the in-game menu, whose boxes span x 352 to 672. It is no empty spot on the level select,
// where the difficulty button covers y 97 to 153 at this x.
constexpr Point kOffButtons = {100, 100};
// These centres hold at width 1024; the difficulty button takes another layout height on the 640
// display tested at the end.
constexpr Point kSelectExit = {810, 690}, kDifficulty = {100, 125};

class PanelTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The size is stored before InitDisplayInfo is called on the same record. The height follows
    // at 4:3, so 1024 gives 768 and 640 gives 480.
    gVideo.displayInfo.Width = DisplayWidth();
    gVideo.displayInfo.Height = DisplayWidth() * 3 / 4;
    InitDisplayInfo(&gVideo.displayInfo);
    // A fatal failure here ends the set-up, and GoogleTest then skips the test body.
    ASSERT_EQ(InitGraphics(), 1);
    // Start from zero, so that a count read later belongs to the test's own actions.
    gVideo.redrawFrames = 0;
    Make(kMenuSprite, 28, 320, 60);
    // Twelve frames are three difficulties with four frames each, matching the base frames 0, 4
    // and 8.
    Make(kDifficultySprite, 12, 200, 56);
    Make(kRoadDotSprite, 6, 16, 16);
    // Room for frames 8 + 5 and 16 + 5, which the road test expects on coin 5 when reached and
    // when locked.
    Make(kRoadCoinSprite, 24, 32, 32);
    // More than zero, or the restart button would be hidden by default.
    gGameState.Lives = 3;
  }
  void TearDown() override {
    // platform_ is destroyed with the fixture, after this method, so the current platform must
    // stop pointing at it first.
    plat::SetCurrent(nullptr);
    ScreensTest::TearDown();
  }
  // Called from SetUp, when the derived fixture is fully constructed, so an override takes effect.
  // Called from the base constructor, it would not.
  virtual int32_t DisplayWidth() const { return 1024; }
  // The anchor is the middle of the frame, so an object's position is its button's centre. All
  // frames share one size, so a change of frame leaves the box as it was.
  static void Make(int32_t slot, int frames, int w, int h) {
    test::MakeSprite(slot, std::vector<test::FrameShape>(frames, {w, h, w / 2, h / 2}),
                     [](int, int, int) { return uint8_t{7}; });
  }
  // The in-game menu over play (or over the menu state), drawn once so its buttons have boxes.
  static void OpenGameMenu(int32_t menuShown = 0) {
    // Set before the menu opens and is drawn, because it decides whether resume and restart show.
    gScreenFlags.menuShown = menuShown;
    ToggleGameMenu();
    DrawButtonPanel(kGameMenuPanel, 0, menuShown);
  }
  // Drawing moves objects 900 and 901 to the two corners, away from any place the in-game menu
  // gave them.
  static void OpenLevelSelect() {
    EnterLevelSelect();
    DrawButtonPanel(kLevelSelectPanel, 0, 1);
  }
  // The position travels in lParam, as in a real mouse message, and the result is 1 when the panel
  // consumed it.
  static intptr_t Send(uint32_t message, Point at) {
    return DispatchPanelMouse(message, 0, MakeLParam(at.x, at.y));
  }
  static intptr_t Click(Point at) { return Send(WM_LBUTTONDOWN, at) & Send(WM_LBUTTONUP, at); }
  // Pressing, hovering and carrying out share one sound slot, so the count covers all three.
  int Clicks() const {
    int n = 0;
    for (const test::PlayedSound& s : host.sounds) n += s.slot == kWidgetClickSound;
    return n;
  }
  // A headless backend whose dialogs take the script's answers.
  void UseDialogScript(const std::string& script) {
    // The script is parsed into the configuration before the platform is built from it. The
    // function returns void because ASSERT_TRUE requires that.
    plat::HeadlessConfig config;
    std::string error;
    ASSERT_TRUE(plat::ParseScript(script, &config.script, &error)) << error;
    platform_ = std::make_unique<plat::HeadlessPlatform>(std::move(config));
    plat::SetCurrent(platform_.get());
  }
  static SpriteObject& O(int32_t n) { return gObjects.table[n]; }
  static const PanelRecord& Panel(int32_t p) { return gButtonPanels.panels[p]; }

  // Owns the platform that plat::SetCurrent knows only by raw pointer. It stays null in tests that
  // need neither dialogs nor a cursor.
  std::unique_ptr<plat::HeadlessPlatform> platform_;
};

// --- message sequences ----------------------------------------------------------------------

struct Step {
  uint32_t message;
  Point at;
  // The expected result of DispatchPanelMouse. In the table below, moves give 0 even over a
  // button, and a press on a button gives 1 unless a dialog is up.
  intptr_t consumed;
};
struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<uint32_t> commands;  // what the buttons carried out posted
  // A press on a button, a release that carries it out and the pointer coming onto a new button
  // sound once each. Pressing, leaving, coming back and releasing therefore makes 1 + 1 + 1 = 3.
  int clicks;
  // Defaults to false, so just the dialog case has to spell it out.
  bool dialogUp = false;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter without a second ::testing::Test base, which PanelTest
// already brings.
class PanelSequenceTest : public PanelTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(PanelSequenceTest, ConsumesAndCarriesOut) {
  const SequenceCase& c = GetParam();
  OpenGameMenu();
  // Set after the menu is open and drawn, so the buttons have their boxes and the dialog alone can
  // stop the messages.
  gDialogHost.modalDialogOpen = c.dialogUp ? 1 : 0;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    // EXPECT rather than ASSERT, so the remaining steps still run and the totals below are checked
    // too.
    EXPECT_EQ(Send(s.message, s.at), s.consumed) << "step " << i;
  }
  EXPECT_EQ(commands(), c.commands);
  EXPECT_EQ(Clicks(), c.clicks);
  // Holds for every sequence, since neither options nor exit closes the menu.
  EXPECT_EQ(gScreenFlags.gameMenuShown, 1);
}

constexpr uint32_t kDown = WM_LBUTTONDOWN, kUp = WM_LBUTTONUP, kMove = WM_MOUSEMOVE;
// What the buttons post as commands. The level select's exit posts the same number as the in-game
// menu's.
constexpr uint32_t kOptionsCommand = 103, kExitCommand = 107;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    GameMenu, PanelSequenceTest,
    ::testing::Values(
        SequenceCase{"PressAndReleaseOnAButton",
                     {{kDown, kOptions, 1}, {kUp, kOptions, 1}}, {kOptionsCommand}, 2},
        SequenceCase{"ReleaseOnAnotherButton",
                     {{kDown, kOptions, 1}, {kUp, kExit, 0}}, {}, 1},
        SequenceCase{"ReleaseOffEveryButton",
                     {{kDown, kOptions, 1}, {kUp, kOffButtons, 0}}, {}, 1},
        SequenceCase{"PressOffEveryButton",
                     {{kDown, kOffButtons, 0}, {kUp, kOptions, 0}}, {}, 0},
        SequenceCase{"AReleaseElsewhereClearsThePress",
                     {{kDown, kOptions, 1}, {kUp, kExit, 0}, {kUp, kOptions, 0}}, {}, 1},
        SequenceCase{"OffAndBackWhilePressed",
                     {{kDown, kOptions, 1}, {kMove, kOffButtons, 0}, {kMove, kOptions, 0},
                      {kUp, kOptions, 1}},
                     {kOptionsCommand}, 3},
        SequenceCase{"ASecondPressTakesOver",
                     {{kDown, kOptions, 1}, {kDown, kExit, 1}, {kUp, kExit, 1}},
                     {kExitCommand}, 3},
        SequenceCase{"HoverClicksOncePerNewButton",
                     {{kMove, kOptions, 0}, {kMove, {kOptions.x + 40, kOptions.y + 9}, 0},
                      {kMove, kExit, 0}, {kMove, kOffButtons, 0}, {kMove, kExit, 0}},
                     {}, 3},
        SequenceCase{"LosingTheForegroundDropsThePress",
                     {{kDown, kOptions, 1}, {WM_ACTIVATEAPP, {}, 0}, {kUp, kOptions, 0}}, {}, 1},
        SequenceCase{"OtherMessagesPassThrough",
                     {{WM_RBUTTONDOWN, kOptions, 0}, {WM_KEYDOWN, kOptions, 0},
                      {WM_COMMAND, kOptions, 0}},
                     {}, 0},
        SequenceCase{"NothingWhileADialogIsUp",
                     {{kMove, kExit, 0}, {kDown, kOptions, 0}, {kUp, kOptions, 0}}, {}, 0,
                     true}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });
// clang-format on

TEST_F(PanelTest, NoPanelNoIntroNoMessages) {
  OpenGameMenu();
  // Just the flag is cleared. The objects keep their boxes, so the click fails because no panel is
  // open and not because it misses.
  gScreenFlags.gameMenuShown = 0;
  EXPECT_EQ(Click(kOptions), 0) << "no panel open: the field's buttons take over";
  gScreenFlags.gameMenuShown = 1;
  // The menu is marked open again, which leaves the intro as the sole reason for refusing the
  // click.
  gScreenFlags.introActive = 1;
  EXPECT_EQ(Click(kOptions), 0) << "the intro takes no clicks";
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(Clicks(), 0);
}

// The timer tick hovers from the polled cursor, and the highlighted button blinks by frame time.
TEST_F(PanelTest, TimerHoversAndTheHoveredButtonBlinks) {
  // The timer reads the cursor from the current platform, so one has to be installed before
  // WarpCursor.
  UseDialogScript("");
  OpenGameMenu();
  SpriteObject& options = O(kResumeObject + kOptionsButton);
  // Read from the panel record, so the checks below are offsets: 0 unlit, 2 and 3 the two blink
  // frames.
  const int32_t base = Panel(kGameMenuPanel).buttons[kOptionsButton].baseFrame;
  platform_->WarpCursor(kOptions.x, kOptions.y);
  // The tick carries no position. Its lParam is 0, and the hover comes from the warped cursor.
  EXPECT_EQ(DispatchPanelMouse(WM_TIMER, 0, 0), 0);
  EXPECT_EQ(DispatchPanelMouse(WM_TIMER, 0, 0), 0);
  EXPECT_EQ(Clicks(), 1) << "one click for the new button, none while it stays";
  // Blink time adds up over the draws: 60, 120, then 210 ms. That fits steps of 100 ms, where 60 /
  // 100 = 0 and 210 / 100 = 2 show the first frame and 120 / 100 = 1 the second.
  DrawButtonPanel(kGameMenuPanel, 60, 0);
  EXPECT_EQ(options.frame, base + 2);
  DrawButtonPanel(kGameMenuPanel, 60, 0);
  EXPECT_EQ(options.frame, base + 3) << "120 ms: the second blink frame";
  DrawButtonPanel(kGameMenuPanel, 90, 0);
  EXPECT_EQ(options.frame, base + 2) << "210 ms";
  EXPECT_EQ(O(kResumeObject + kExitButton).frame,
            Panel(kGameMenuPanel).buttons[kExitButton].baseFrame);

  // Pressed on options, pointer on exit: neither lights; back on options lights it again.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, kOptions), 1);
  EXPECT_EQ(Send(WM_MOUSEMOVE, kExit), 0);
  // Frames change when the panel is drawn, so the effect of the move can be read only after this
  // call.
  DrawButtonPanel(kGameMenuPanel, 10, 0);
  EXPECT_EQ(options.frame, base);
  EXPECT_EQ(O(kResumeObject + kExitButton).frame,
            Panel(kGameMenuPanel).buttons[kExitButton].baseFrame);
  platform_->WarpCursor(kOffButtons.x, kOffButtons.y);
  DispatchPanelMouse(WM_TIMER, 0, 0);
  // -1 stands for no button under the pointer, even though the press on options has not been
  // released.
  EXPECT_EQ(Panel(kGameMenuPanel).hovered, -1);
}

// A steady panel repaints nothing; a blink step repaints only the lit button.
TEST_F(PanelTest, ASteadyPanelMarksNothing) {
  OpenGameMenu();
  // One more draw lets the opened panel settle before the lists are cleared and the steady frame
  // is measured.
  DrawButtonPanel(kGameMenuPanel, 20, 0);
  gVideo.redrawFrames = 0;
  ClearDirtyList();
  DrawButtonPanel(kGameMenuPanel, 20, 0);
  EXPECT_EQ(test::DirtyRects().size(), 0u) << "a steady frame";

  Send(WM_MOUSEMOVE, kOptions);
  DrawButtonPanel(kGameMenuPanel, 20, 0);  // lit: 20 ms
  // Drops what lighting the button marked, so the next check sees the second lit frame alone.
  ClearDirtyList();
  DrawButtonPanel(kGameMenuPanel, 60, 0);  // 80 ms: the same blink frame
  EXPECT_EQ(test::DirtyRects().size(), 0u);
  DrawButtonPanel(kGameMenuPanel, 40, 0);  // 120 ms: the next
  Rect options{};
  ASSERT_EQ(GetObjectRect(&O(kResumeObject + kOptionsButton), &options), 1);
  // Exactly one rectangle, the button's own box. The box can be read after the step because both
  // blink frames have the same size.
  EXPECT_EQ(test::DirtyRects(), std::vector<Rect>{options});
}

// --- which buttons show, and where hidden ones answer ---------------------------------------

struct ShownCase {
  const char* name;
  int32_t menuShown, turnState, lives;
  // Expected visibility. Resume needs play that is not over; restart needs that and at least one
  // life.
  bool resume, restart;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class PanelShownTest : public PanelTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(PanelShownTest, ResumeAndRestartFollowTheGame) {
  const ShownCase& c = GetParam();
  gGameState.TurnState = c.turnState;
  gGameState.Lives = c.lives;
  OpenGameMenu(c.menuShown);
  // A shown object has a positive layer and a hidden one a negative layer.
  EXPECT_EQ(O(kResumeObject).layer > 0, c.resume);
  EXPECT_EQ(O(kRestartObject).layer > 0, c.restart);
  // The remaining buttons stand at the same place in all five cases. The loop relies on the button
  // numbers running from new game to exit without resume or restart among them.
  for (int32_t i = kNewGameButton; i <= kExitButton; ++i) {
    EXPECT_EQ(O(kResumeObject + i).layer, 1000) << "button " << i;
    EXPECT_EQ(O(kResumeObject + i).x, 512);
    EXPECT_EQ(O(kResumeObject + i).y, MenuButton(i).y);
  }
}

// A life count of 1 is the boundary: restart still shows there and disappears at 0.
INSTANTIATE_TEST_SUITE_P(
    GameMenu, PanelShownTest,
    ::testing::Values(ShownCase{"InPlay", 0, kTurnIdle, 3, true, true},
                      ShownCase{"InPlayDuringAWalk", 0, kTurnWalk, 1, true, true},
                      ShownCase{"NoLifeLeft", 0, kTurnIdle, 0, true, false},
                      ShownCase{"GameOver", 0, kTurnGameOver, 3, false, false},
                      ShownCase{"MenuState", 1, kTurnIdle, 3, false, false}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

// Objects 900 and 901 also serve the level select: a hidden resume button answers in the box
// its object had last, here the level select's exit button, and enters the level select.
TEST_F(PanelTest, HiddenButtonsAnswerWhereTheirObjectWasLast) {
  OpenLevelSelect();
  // Cleared so that the 1 checked at the end can come only from the click.
  gScreenFlags.levelSelectShown = 0;
  // In the menu state resume is hidden and not placed, so object 900 keeps the box around (810,
  // 690) from the level select.
  OpenGameMenu(1);
  ASSERT_LT(O(kResumeObject).layer, 0);
  EXPECT_EQ(Click(MenuButton(kResumeButton)), 0) << "nothing where the button would stand";
  EXPECT_EQ(Click(kSelectExit), 1);
  EXPECT_TRUE(commands().empty()) << "not the level select's exit";
  EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
  EXPECT_EQ(gScreenFlags.levelSelectPanelShown, 1);
  EXPECT_EQ(gScreenFlags.gameMenuShown, 0);
}

// With no life left the restart button is hidden, yet still answers where it was drawn: the
// game is over once play resumes, and the menu stays.
TEST_F(PanelTest, RestartWithoutALifeEndsTheGame) {
  GameState& g = gGameState;
  // One life for the first draw, so restart is shown and its object gets a box in the menu column.
  // The second draw, at zero lives, hides it.
  g.Lives = 1;
  OpenGameMenu();
  g.Lives = 0;
  DrawButtonPanel(kGameMenuPanel, 0, 0);
  ASSERT_LT(O(kRestartObject).layer, 0);
  EXPECT_EQ(Click(MenuButton(kRestartButton)), 1);
  EXPECT_EQ(g.TurnState, kTurnGameOver);
  // The life is taken even from zero, so the count ends at -1.
  EXPECT_EQ(g.Lives, -1);
  EXPECT_EQ(g.LifeLostTimer, kLifeLostAnimMs);
  EXPECT_EQ(gScreenFlags.gameMenuShown, 1);
  // No road transition starts and no sound has played yet, unlike a restart that still has a life
  // to spend.
  EXPECT_EQ(gScreenFlags.roadMapTransitionMs, 0u);
  EXPECT_FALSE(Played(kSoundGameOver));
}

TEST_F(PanelTest, RestartForALifeReplaysTheLevel) {
  GameState& g = gGameState;
  test::SetBoard({"T.", ".."});
  g.SelRow = g.SelCol = 0;
  // The start time over the maximum gives the bar: 90 / 120 = 75 percent. The 12 seconds left are
  // replaced by the 90.
  g.ArcadeTime0 = 90.0f;
  g.ArcadeTimeMax = 120.0f;
  g.ArcadeTime = 12.0f;
  // Both flags start at 1, so the checks can tell the one that is cleared from the one that is
  // kept.
  gPieces.moveMade = 1;
  gPieces.goalTextSteady = 1;
  OpenGameMenu();
  EXPECT_EQ(Click(MenuButton(kRestartButton)), 1);
  EXPECT_EQ(g.Lives, 2);
  EXPECT_FLOAT_EQ(g.ArcadeTime, 90.0f);
  EXPECT_FLOAT_EQ(g.BarPercent, 75.0f);
  EXPECT_FLOAT_EQ(g.ShownBarPercent, 75.0f);
  EXPECT_TRUE(Played(kSoundGameOver));
  EXPECT_EQ(g.LifeLostTimer, kLifeLostAnimMs);
  EXPECT_EQ(gPieces.moveMade, 0);
  EXPECT_EQ(gPieces.goalTextSteady, 1) << "the goal line keeps its state";
  // The selected piece at row 0, column 0 gets its deselect animation queued before the selection
  // becomes -1, -1.
  EXPECT_EQ(g.Board[0][0].QueuedAnim, kAnimDeselect);
  EXPECT_EQ(g.SelRow, -1);
  EXPECT_EQ(g.SelCol, -1);
  EXPECT_EQ(gScreenFlags.gameMenuShown, 0);
  EXPECT_EQ(gScreenFlags.roadMapTransitionMs, kRoadMapTransitionUnitMs) << "one road unit";
  EXPECT_LT(O(kResumeObject + kExitButton).layer, 0);
}

// --- what the in-game menu's buttons do ------------------------------------------------------

TEST_F(PanelTest, MenuStateButtonsEnterTheLevelSelect) {
  for (int32_t button : {kResumeButton, kRestartButton, kNewGameButton}) {
    SCOPED_TRACE(button);
    // The previous button closed the menu, so it is opened anew for each one, and the level select
    // flag is lowered again.
    OpenGameMenu(1);
    gScreenFlags.levelSelectShown = 0;
    OnPanelButton(kGameMenuPanel, button);
    EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
    EXPECT_EQ(gScreenFlags.levelSelectPanelShown, 1);
    EXPECT_EQ(gScreenFlags.gameMenuShown, 0);
    EXPECT_EQ(gGameState.Lives, 3) << "no life spent";
  }
}

TEST_F(PanelTest, PlayButtonsResumeOrShowTheFlyer) {
  OpenGameMenu();
  OnPanelButton(kGameMenuPanel, kResumeButton);
  EXPECT_EQ(gScreenFlags.gameMenuShown, 0);
  EXPECT_EQ(gScreenFlags.menuShown, 0) << "play goes on";
  // Closing the menu asks for three whole redraws; the fixture had set the count to 0.
  EXPECT_EQ(gVideo.redrawFrames, 3);
  // The buttons are put away by the close itself, with no draw in between.
  EXPECT_LT(O(kResumeObject).layer, 0);

  OpenGameMenu();
  OnPanelButton(kGameMenuPanel, kFlyerButton);
  EXPECT_EQ(gScreenFlags.gameMenuShown, 0);
  EXPECT_EQ(gRenderer.flyerShown, 1);
}

TEST_F(PanelTest, OptionsAndExitGoToTheWindowAndTheMenuStays) {
  OpenGameMenu();
  OnPanelButton(kGameMenuPanel, kOptionsButton);
  OnPanelButton(kGameMenuPanel, kExitButton);
  // The two commands arrive in the order in which the buttons were carried out.
  EXPECT_EQ(commands(), (std::vector<uint32_t>{kOptionsCommand, kExitCommand}));
  EXPECT_EQ(gScreenFlags.gameMenuShown, 1);
}

struct DialogCase {
  const char* name;
  int32_t button;
  // The word placed after "dialog" in the script line, for example "dialog ok".
  const char* answer;
  bool levelSelect;  // the new game was confirmed
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// The temporary folder is entered before the base set-up and left after the base tear-down, so the
// whole life of the fixture's engine falls inside it.
class PanelDialogTest : public PanelTest, public ::testing::WithParamInterface<DialogCase> {
 protected:
  void SetUp() override {
    folder_.Enter("tc-panels");
    PanelTest::SetUp();
  }
  void TearDown() override {
    PanelTest::TearDown();
    folder_.Leave();
  }
  test::CurrentTempFolder folder_;
};

TEST_P(PanelDialogTest, TheAnswerDecides) {
  const DialogCase& c = GetParam();
  UseDialogScript(std::string("dialog ") + c.answer + "\n");
  OpenGameMenu();
  OnPanelButton(kGameMenuPanel, c.button);
  // One recorded answer means the button opened one dialog, neither none nor two.
  EXPECT_EQ(platform_->RecordsOf(plat::Record::Kind::DialogAnswer).size(), 1u);
  // Must be back at 0, because the panels ignore the mouse while it is set.
  EXPECT_EQ(gDialogHost.modalDialogOpen, 0);
  const ScreenFlagsState& f = gScreenFlags;
  // A confirmed new game leads to the level select in the menu state and closes the menu.
  // Otherwise play and the open menu stay as they were.
  EXPECT_EQ(f.levelSelectShown, c.levelSelect ? 1 : 0);
  EXPECT_EQ(f.menuShown, c.levelSelect ? 1 : 0);
  EXPECT_EQ(f.gameMenuShown, c.levelSelect ? 0 : 1);
}

// About is answered with ok as well, which shows that ok alone does not start a new game.
INSTANTIATE_TEST_SUITE_P(
    GameMenu, PanelDialogTest,
    ::testing::Values(DialogCase{"NewGameConfirmed", kNewGameButton, "ok", true},
                      DialogCase{"NewGameCancelled", kNewGameButton, "cancel", false},
                      DialogCase{"About", kAboutButton, "ok", false}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// --- the level select's panel ------------------------------------------------------------------

TEST_F(PanelTest, LevelSelectExitLeavesTheProgram) {
  OpenLevelSelect();
  EXPECT_EQ(Click(kSelectExit), 1);
  EXPECT_EQ(commands(), (std::vector<uint32_t>{kExitCommand}));
}

struct DifficultyCase {
  uint32_t before, after;
};
void PrintTo(const DifficultyCase& c, std::ostream* os) { *os << c.before << " -> " << c.after; }

class DifficultyStepTest : public PanelTest,
                           public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(DifficultyStepTest, StepsAndShows) {
  const DifficultyCase& c = GetParam();
  gScoreFile.settings[kSettingDifficulty] = c.before;
  OnPanelButton(kLevelSelectPanel, kDifficultyButton);
  EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], c.after);
  // Four frames per difficulty, so a step from 1 to 2 moves the base from 4 to 8.
  EXPECT_EQ(Panel(kLevelSelectPanel).buttons[kDifficultyButton].baseFrame,
            static_cast<int32_t>(4 * c.after));
}

// Values past 2 go to 0 and are not taken modulo 3: (3 + 1) % 3 would give 1 and (7 + 1) % 3 would
// give 2. UINT32_MAX covers the top of the range.
INSTANTIATE_TEST_SUITE_P(LevelSelect, DifficultyStepTest,
                         ::testing::Values(DifficultyCase{0, 1}, DifficultyCase{1, 2},
                                           DifficultyCase{2, 0}, DifficultyCase{3, 0},
                                           DifficultyCase{7, 0}, DifficultyCase{UINT32_MAX, 0}));

// The button shows the stored difficulty (an out-of-range one as EASY), and a click on it
// redraws the road with the new difficulty's progress on the next frame.
TEST_F(PanelTest, DifficultyButtonChangesTheRoad) {
  uint32_t* s = gScoreFile.settings;
  // Out of range on purpose. Opening the level select writes 0 back to the setting, not just to
  // the button.
  s[kSettingDifficulty] = 5;
  s[kSettingBestLevel0] = 0;
  // Progress is stored per difficulty, at kSettingBestLevel0 plus the difficulty: none for 0,
  // level 12 for 1.
  s[kSettingBestLevel0 + 1] = 12;
  OpenLevelSelect();
  EXPECT_EQ(s[kSettingDifficulty], 0u);
  UpdateScreensFrame();
  // Coin n of the road is object 2 * n + 1, so this is object 11. The reference stays valid and
  // shows the new frame after the next update.
  const SpriteObject& coin5 = O(2 * 5 + 1);
  EXPECT_EQ(coin5.frame, 16 + 5) << "locked at EASY";
  EXPECT_EQ(O(kDifficultyObject).frame, 0);

  EXPECT_EQ(Click(kDifficulty), 1);
  EXPECT_EQ(s[kSettingDifficulty], 1u);
  EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
  // The click changes the setting, and this update brings the coin from frame 21 to 13.
  UpdateScreensFrame();
  EXPECT_EQ(coin5.frame, 8 + 5) << "reached at MEDIUM";
  EXPECT_EQ(O(kDifficultyObject).frame, 4) << "the MEDIUM face, not highlighted";
}

class ScaledPanelTest : public PanelTest {
 protected:
  int32_t DisplayWidth() const override { return 640; }
};

TEST_F(ScaledPanelTest, DifficultyButtonMovesDown) {
  OpenLevelSelect();
  // On this display the layout height is 200 instead of 125, while the exit keeps 690. The cast
  // cuts the fraction: at a scale of 0.625, 690 becomes 431.25 and then 431.
  EXPECT_EQ(O(kDifficultyObject).y, static_cast<int32_t>(200 * gVideo.displayInfo.Scale));
  EXPECT_EQ(O(kSelectExitObject).y, static_cast<int32_t>(690 * gVideo.displayInfo.Scale));
}

}  // namespace
}  // namespace tc
