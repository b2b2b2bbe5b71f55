// The field's button menu on sprites made in memory: which messages it takes, which commands it
// sends and when against the release, the hover sound, where the playfield wins, and the frames
// its items show by the two clocks.
#include "game/ui/button_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/ui/control_panel.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"
#include "tests/game/ui/widget_fixture.h"

namespace tc {
namespace {

// Slots of the field menu's two buttons in the object table. The tests read the shown sprite,
// place, frame and layer from there.
constexpr int32_t kScoreObject = 911, kMenuObject = 910;

// Every test starts with the field menu freshly loaded. Commands and message results go into the
// one probe.log, so comparing it checks their order as well as their content.
class ButtonMenuTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Sprites 52 and 53 are made before the load, because the load attaches them to the menu and
    // score objects.
    MakeButtonSprite(52);
    MakeButtonSprite(53);
    ASSERT_EQ(LoadButtonMenu(), 1);
  }
  // Sends the message with the point and notes what came back after what the menu sent.
  intptr_t Send(const char* name, uint32_t message, int32_t x, int32_t y) {
    const intptr_t r = OnButtonMenuMessage(field, message, 0, Point(x, y));
    probe.log.push_back(std::string(name) + " -> " + std::to_string(r));
    return r;
  }
  static const SpriteObject& O(int32_t n) { return gObjects.table[n]; }
  // A reference to the global menu, not a copy: what a test sets here is also what
  // UpdateButtonMenu() and HideButtonMenu(), which are given no menu, work on.
  ButtonMenu& field = gButtonMenus.field;
};

// Window points: the middle of each button (boxes 886..982 x 566..614 and 72..168 x 646..694),
// a place with neither, and the score button's left edge, which the test's playfield claims.
constexpr int32_t kScoreX = 934, kScoreY = 590, kMenuX = 120, kMenuY = 670;
constexpr int32_t kOffX = 500, kOffY = 700, kEdgeX = 888;

TEST_F(ButtonMenuTest, LoadingPlacesTheButtonsHiddenAndMakesTheFieldMenuCurrent) {
  EXPECT_EQ(gButtonMenus.current, &gButtonMenus.field);
  EXPECT_EQ(O(kScoreObject).sprite, &gSprites.table[53]);
  EXPECT_EQ(O(kMenuObject).sprite, &gSprites.table[52]);
  EXPECT_EQ(O(kScoreObject).x, 934);
  EXPECT_EQ(O(kMenuObject).y, 670);
  EXPECT_EQ(O(kScoreObject).layer, -1) << "hidden until the first frame";
  EXPECT_EQ(field.pressed, -1);
  EXPECT_EQ(field.hovered, 0) << "the reset leaves the hover as it was";
  UpdateButtonMenu(16);
  EXPECT_EQ(O(kScoreObject).layer, 1);
  EXPECT_EQ(O(kMenuObject).layer, 1);
  HideButtonMenu();
  EXPECT_EQ(O(kScoreObject).layer, -1);
  EXPECT_EQ(O(kMenuObject).layer, -1);
}

// A command goes out only when the release lands on the button that took the press, and it is
// logged before the release's own result. Only a press that lands on a usable button returns 1;
// moves and releases return 0 even when they send something.
TEST_F(ButtonMenuTest, MessageSequencesConsumeOnlyThePressAndSendOnTheRelease) {
  struct Step {
    const char* name;
    uint32_t message;
    int32_t x, y;
  };
  const Step downMenu{"down", kWidgetLeftDown, kMenuX, kMenuY};
  const Step upMenu{"up", kWidgetLeftUp, kMenuX, kMenuY};
  const Step downScore{"down", kWidgetLeftDown, kScoreX, kScoreY};
  const Step upScore{"up", kWidgetLeftUp, kScoreX, kScoreY};
  const Step moveOff{"move", kWidgetMouseMove, kOffX, kOffY};
  const Step moveMenu{"move", kWidgetMouseMove, kMenuX, kMenuY};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> log;
    // A press that is taken adds one sound, a release that sends its command adds one, and so does
    // moving back onto a button. Pressed, off and back, released therefore makes 3, while a
    // release on the other button leaves it at 1.
    size_t sounds;
    // Items with a smaller index take no press. With 1 the score button, item 0, is passed over.
    int32_t firstSelectable = 0;
    int32_t dialogUp = 0;
  };
  const Case cases[] = {
      {"a click on menu", {downMenu, upMenu}, {"down -> 1", "command 150", "up -> 0"}, 2},
      {"a click on score", {downScore, upScore}, {"down -> 1", "command 104", "up -> 0"}, 2},
      {"pressed, moved off, released off",
       {downMenu, moveOff, {"up", kWidgetLeftUp, kOffX, kOffY}},
       {"down -> 1", "move -> 0", "up -> 0"},
       1},
      {"pressed, off and back, released",
       {downMenu, moveOff, moveMenu, upMenu},
       {"down -> 1", "move -> 0", "move -> 0", "command 150", "up -> 0"},
       3},
      {"pressed on one, released on the other", {downScore, upMenu}, {"down -> 1", "up -> 0"}, 1},
      {"a release without a press", {upMenu}, {"up -> 0"}, 0},
      {"a press beside the buttons", {{"down", kWidgetLeftDown, kOffX, kOffY}}, {"down -> 0"}, 0},
      {"a press where the playfield reaches",
       {{"down", kWidgetLeftDown, kEdgeX, kScoreY}, {"up", kWidgetLeftUp, kEdgeX, kScoreY}},
       {"down -> 0", "up -> 0"},
       0},
      {"the activation lost between",
       {downMenu, {"activate", kWidgetActivateApp, 0, 0}, upMenu},
       {"down -> 1", "activate -> 0", "up -> 0"},
       1},
      {"other messages",
       {{"key", 0x0100, kMenuX, kMenuY}, {"command", 0x0111, kMenuX, kMenuY}},
       {"key -> 0", "command -> 0"},
       0},
      {"an item below the first selectable", {downScore, upScore}, {"down -> 0", "up -> 0"}, 0, 1},
      {"a dialog is up",
       {downMenu, moveOff, moveMenu, upMenu},
       {"down -> 0", "move -> 0", "move -> 0", "up -> 0"},
       0,
       0,
       1},
  };
  // This playfield overlaps the score button's box in x 886..890. The edge point 888 lies in both
  // and goes to the playfield, while the button's middle at 934 is outside it and can be clicked
  // as usual.
  probe.field = {880, 0, 890, 767};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetButtonMenu(field);
    // The reset clears the press but keeps the hover, so the hover is set by hand. Otherwise a
    // case would start with the button the one before it ended on.
    field.hovered = -1;
    field.firstSelectable = c.firstSelectable;
    gDialogHost.modalDialogOpen = c.dialogUp;
    probe.log.clear();
    host.sounds.clear();
    for (const Step& s : c.steps) Send(s.name, s.message, s.x, s.y);
    EXPECT_EQ(probe.log, c.log);
    EXPECT_EQ(Sounds(), c.sounds);
    if (c.dialogUp == 0) {
      EXPECT_EQ(field.pressed, -1) << "nothing stays pressed";
    }
  }
}

TEST_F(ButtonMenuTest, TheHoverClicksOncePerNewButtonAcrossTimerTicksAndMoves) {
  // A timer message carries no point: the menu polls the cursor of the current platform. The
  // headless one lets the test put that cursor where it wants.
  plat::HeadlessPlatform platform{plat::HeadlessConfig{}};
  plat::SetCurrent(&platform);
  struct Step {
    bool timer;  // the polled cursor, else a mouse move to the point
    int32_t x, y;
    int32_t hovered;
    size_t sounds;
  };
  // The sound count rises only when the hover changes to a button. Moving 20 pixels within the
  // menu button adds nothing and neither does leaving it, but the score button counts again after
  // the pointer was off, and going straight from one button to the other counts too.
  const Step steps[] = {
      {true, kScoreX, kScoreY, 0, 0},  // the score button is the hovered one after loading
      {true, kMenuX, kMenuY, 1, 1},       {true, kMenuX, kMenuY, 1, 1},
      {false, kMenuX + 20, kMenuY, 1, 1}, {true, kOffX, kOffY, -1, 1},
      {true, kOffX, kOffY, -1, 1},        {false, kScoreX, kScoreY, 0, 2},
      {true, kScoreX, kScoreY, 0, 2},     {true, kMenuX, kMenuY, 1, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.x << ", " << s.y << (s.timer ? " timer" : " move"));
    if (s.timer) {
      platform.WarpCursor(s.x, s.y);
      EXPECT_EQ(OnButtonMenuMessage(field, kWidgetTimer, 1, 0), 0);
    } else {
      EXPECT_EQ(OnButtonMenuMessage(field, kWidgetMouseMove, 0, Point(s.x, s.y)), 0);
    }
    EXPECT_EQ(field.hovered, s.hovered);
    EXPECT_EQ(Sounds(), s.sounds);
  }
  ASSERT_FALSE(host.sounds.empty());
  EXPECT_EQ(host.sounds[0].slot, kWidgetClickSound);
  EXPECT_EQ(host.sounds[0].restart, 0);
  EXPECT_EQ(host.sounds[0].loop, 0);
  // The platform is a local of this test, so it must not stay current after the test returns.
  plat::SetCurrent(nullptr);
}

// The display size is set in the constructor because gtest builds the fixture before it calls
// SetUp, where the buttons are loaded and placed.
class ScaledButtonMenuTest : public ButtonMenuTest {
 protected:
  ScaledButtonMenuTest() {
    width = 640;
    height = 480;
    colourMode = 2;
  }
};

// On a scaled display the playfield is asked in layout coordinates, the buttons in window pixels.
TEST_F(ScaledButtonMenuTest, ThePlayfieldIsAskedInLayoutPointsBeforeTheButtonsInWindowPixels) {
  // 934 x 0.625 is 583.75 and 590 x 0.625 is 368.75; both are cut to whole pixels.
  ASSERT_EQ(O(kScoreObject).x, 583);  // 934 x 0.625
  ASSERT_EQ(O(kScoreObject).y, 368);
  EXPECT_EQ(HitTestButtonMenu(field, 583, 368), 0);
  // Only the button's centre is scaled: its box still reaches 48 pixels sideways and 24 down, as
  // at 1024. The edge itself is a hit, one pixel further is not.
  EXPECT_EQ(HitTestButtonMenu(field, 583 + 48, 368 + 24), 0) << "the box's far corner counts";
  EXPECT_EQ(HitTestButtonMenu(field, 583 + 49, 368), -1);
  // The way back to layout points is rounded: 583 / 0.625 = 932.8 gives 933 and 368 / 0.625 =
  // 588.8 gives 589, where cutting would give 932 and 588.
  EXPECT_EQ(probe.fieldAsked.front(), std::make_pair(933, 589));
  // A playfield of a single layout point, its edges inclusive. It can only win if the question is
  // asked in layout coordinates, since the window point 583, 368 is far outside it.
  probe.field = {933, 589, 933, 589};
  EXPECT_EQ(HitTestButtonMenu(field, 583, 368), -1) << "a point of the playfield is its own";
}

// Sprite items blink by the widgets' frame clock, picture items by the time they are given.
TEST_F(ButtonMenuTest, ItemsBlinkByTheirOwnClocks) {
  test::WidgetTest::MakePicture(7, 10, 10, 8, 8, 3);
  ButtonMenu menu{};
  menu.count = 2;
  menu.items[0] = {7, "PICTURE.IMG", 1, 0, 0, 0, 0, 0, -1, 0};
  // kAnimatedItem in the first place marks a sprite item, which names its sprite, object and
  // centre. A picture item has its picture slot there instead.
  menu.items[1] = {kAnimatedItem, "", 2, 53, 911, 500, 300, 0, -1, 0};
  menu.blinkPeriod = 100;
  menu.pressed = -1;
  struct Tick {
    uint32_t ms, uiMs;
    int32_t picture, sprite;  // frames shown while each is the hovered item
  };
  // With a period of 100 the picture's time runs 40, 80, 120, 160, 200: frame 1 below 100, frame 2
  // from there, and at 200 it starts again from 0. The sprite's time runs 60, 120, 180, 240, 300
  // and keeps the excess: 240 is 40 into the next round, so frame 2 shows, and 300 brings frame 3
  // again.
  const Tick ticks[] = {
      {40, 60, 1, 2}, {40, 60, 1, 3}, {40, 60, 2, 3},
      {40, 60, 2, 2}, {40, 60, 1, 3},  // the picture's timer starts again at twice the period
      {40, 0, 1, 3},  {0, 100, 1, 2},
  };
  for (int32_t item : {0, 1}) {
    SCOPED_TRACE(item);
    menu.hovered = item;
    // Both runs must start from zero, or the second would begin in the middle of a blink and miss
    // the table.
    for (MenuItem& i : menu.items) i.blinkTimer = 0;
    for (const Tick& t : ticks) {
      probe.uiFrameMs = t.uiMs;
      AnimateButtonMenu(menu, 1, t.ms);
      if (item == 0)
        EXPECT_EQ(gSpr24.slots[7].CurrentFrame, t.picture);
      else
        EXPECT_EQ(O(911).frame, t.sprite);
    }
  }
}

TEST_F(ButtonMenuTest, TheHighlightFollowsThePressAndThePointer) {
  struct Case {
    int32_t pressed, hovered;
    uint32_t period;
    int32_t frame;  // of the score button, base 0
  };
  // The button is lit when the pointer is on it and no other button is pressed. Being pressed is
  // not enough: with the pointer off it, frame 0 shows.
  const Case cases[] = {
      {-1, -1, 100, 0}, {-1, 0, 100, 2}, {0, 0, 100, 2},
      {0, -1, 100, 0},  {1, 0, 100, 0},  // pressed on the other button: this one is not lit
      {-1, 0, 0, 1},                     // no blink period: the plain highlight frame
      {-1, 1, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressed << " " << c.hovered << " " << c.period);
    field.pressed = c.pressed;
    field.hovered = c.hovered;
    field.blinkPeriod = c.period;
    // Zeroed so that a lit case always shows the first blink frame, 2, and not 3 from time left by
    // earlier cases.
    field.items[0].blinkTimer = 0;
    AnimateButtonMenu(field, 1, 16);
    EXPECT_EQ(O(kScoreObject).frame, c.frame);
    EXPECT_EQ(field.items[0].state, c.frame);
  }
  field.hovered = 0;
  // Hidden first, so that layer -1 afterwards proves the disabled call did not bring the button
  // back, even though it is hovered.
  HideButtonMenu();
  AnimateButtonMenu(field, 0, 16);
  EXPECT_EQ(O(kScoreObject).layer, -1) << "a disabled menu draws nothing";
}

TEST_F(ButtonMenuTest, SteadyButtonsMarkNothing) {
  test::WidgetTest::MakePicture(7, 10, 10, 8, 8, 3);
  field.count = 3;
  field.items[2] = {7, "PICTURE.IMG", 1, 0, 0, 0, 0, 0, -1, 0};
  // With nothing hovered no item blinks, so later frames have no change of their own to paint.
  field.hovered = -1;
  UpdateButtonMenu(16);
  ASSERT_FALSE(test::DirtyRects().empty()) << "the first frame shows them";
  ClearDirtyList();
  for (int i = 0; i < 3; ++i) UpdateButtonMenu(16);
  EXPECT_TRUE(test::DirtyRects().empty());
  ResetButtonMenu();  // a new backdrop: the picture is drawn again, the sprites stand
  UpdateButtonMenu(16);
  EXPECT_EQ(test::DirtyRects(), (std::vector<Rect>{{10, 10, 18, 18}}));
}

TEST_F(ButtonMenuTest, APictureThatCannotLoadFailsTheMenuButTheListGoesOnToItsEnd) {
  ButtonMenu menu{};
  menu.count = 4;
  menu.items[0] = {5, "RES\\UI\\NOSUCH.IMG", 1, 0, 0, 0, 0, 0, 0, 0};
  menu.items[1] = {kAnimatedItem, "", 2, 53, 700, 300, 200, 0, 0, 0};
  // An all-zero row stops the load before the count of 4 is reached, which is why object 701 never
  // gets a sprite. The failed picture in row 0 only turns the result to 0; row 1 is still loaded.
  menu.items[2] = {0, "", 0, 0, 0, 0, 0, 0, 0, 0};  // ends the list
  menu.items[3] = {kAnimatedItem, "", 3, 52, 701, 300, 300, 0, 0, 0};
  EXPECT_EQ(LoadButtonMenu(menu), 0);
  EXPECT_EQ(O(700).sprite, &gSprites.table[53]);
  EXPECT_EQ(O(701).sprite, nullptr) << "nothing after the end row";
  EXPECT_EQ(menu.items[0].state, -1);
}

TEST_F(ButtonMenuTest, PictureItemsAreMovedByTheMenuOffset) {
  ButtonMenu menu{};
  menu.count = 1;
  menu.offsetX = 30;
  menu.offsetY = 40;
  menu.items[0] = {9, "", 1, 0, 0, 0, 0, 0, 0, 0};
  std::snprintf(menu.items[0].path, sizeof menu.items[0].path, "%s",
                WritePicture("ITEM.J24", 40, 20, 5, 6, 3).c_str());
  EXPECT_EQ(LoadButtonMenu(menu), 1);
  // The picture's own place 5, 6 plus the menu's offset 30, 40. It is 40 x 20, so its inclusive
  // far corner is 75, 66.
  EXPECT_EQ(gSpr24.slots[9].X, 35);
  EXPECT_EQ(gSpr24.slots[9].Y, 46);
  EXPECT_EQ(HitTestButtonMenu(menu, 75, 66), 0) << "the moved picture's far corner";
  EXPECT_EQ(HitTestButtonMenu(menu, 34, 46), -1);
}

// An open control panel takes every message and stops the menu's frames.
TEST_F(ButtonMenuTest, AnOpenControlPanelTakesTheMessagesAndTheFrames) {
  ControlPanel panel{};
  PushControlPanel(panel);
  EXPECT_EQ(DispatchWidgetMessage(kWidgetLeftDown, 0, Point(kMenuX, kMenuY)), 1);
  // The 1 shows that the panel took the release: the menu answers a release with 0, as it does
  // below once the panel is gone.
  EXPECT_EQ(DispatchWidgetMessage(kWidgetLeftUp, 0, Point(kMenuX, kMenuY)), 1);
  EXPECT_TRUE(probe.log.empty()) << "no command";
  UpdateButtonMenu(16);
  EXPECT_EQ(O(kMenuObject).layer, -1);
  PopControlPanel(panel);
  EXPECT_EQ(DispatchWidgetMessage(kWidgetLeftDown, 0, Point(kMenuX, kMenuY)), 1);
  EXPECT_EQ(DispatchWidgetMessage(kWidgetLeftUp, 0, Point(kMenuX, kMenuY)), 0);
  // The log was not cleared in between, so a single command also shows that the click under the
  // panel left nothing behind.
  EXPECT_EQ(probe.log, std::vector<std::string>{"command 150"});
  // With no current menu and no panel a press is simply not taken, even on a button's place.
  gButtonMenus.current = nullptr;
  EXPECT_EQ(DispatchWidgetMessage(kWidgetLeftDown, 0, Point(kMenuX, kMenuY)), 0);
}

}  // namespace
}  // namespace tc
