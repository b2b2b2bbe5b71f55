// The control panel on pictures and sprites made in memory: what each message does and reports
// to the owner, the narrowed hit boxes, the stack of panels, the frames the controls show.
#include "game/ui/control_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/video/video.h"
#include "tests/game/ui/widget_fixture.h"

namespace tc {
namespace {

// Places in panel.controls, which are also what the hit tests return and what pressed and hovered
// hold. They are not the commands 7, 8 and 9, which the owner is told and which SetControlValue
// looks up.
constexpr int32_t kToggle = 0, kButton = 1, kSprite = 2;

// Starts a test with a toggle, a button and a sprite on the pushed panel and an empty log. Their
// rectangles do not overlap, so a point names one control at most: 110,110 lies on the toggle,
// 210,110 on the button, 400,300 on the sprite and 500,500 on none of them.
class ControlPanelTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    MakeButtonSprite(53);
    panel.controls[kToggle] = Control(kControlToggle, 10, 7);
    panel.controls[kButton] = Control(kControlButton, 11, 8);
    panel.controls[kSprite] = Control(kControlSprite, 0, 9);
    panel.controls[kSprite].spriteSlot = 53;
    panel.controls[kSprite].spriteObject = 911;
    panel.controls[kSprite].x = 400;
    panel.controls[kSprite].y = 300;  // 352..448 x 276..324
    // The lambda captures nothing, so it reaches the fixture through gWidgetProbe. A line reads
    // "event:argument": "3:7" is the toggle's command, "2:8" the button's, and events 4 and 5
    // carry the point of a press or a release.
    panel.callback = [](ControlPanel*, int32_t event, intptr_t argument) {
      test::gWidgetProbe->log.push_back(std::to_string(event) + ":" + std::to_string(argument));
    };
    panel.blinkPeriod = 100;
    LoadControlPanel(panel);                // the pictures have no files; the sprite is placed
    MakePicture(10, 100, 100, 40, 20, 2);   // the toggle: 100..140 x 100..120
    MakePicture(11, 200, 100, 100, 20, 3);  // the button: 200..300 x 100..120
    PushControlPanel(panel);
    // The push has already reported "0:-1" through the callback; with the log cleared, a test sees
    // only what it causes itself.
    probe.log.clear();
  }
  static PanelControl Control(uint32_t type, uint32_t slot, uint32_t command) {
    PanelControl c{};
    c.type = type;
    c.pictureSlot = slot;
    std::snprintf(c.path, sizeof c.path, "RES\\UI\\C%u.IMG", command);
    c.command = command;
    // -1 is no frame number, so a frame found here later was written by DrawControlPanel.
    c.state = -1;
    return c;
  }
  ControlPanel panel{};
};

// Packs a point the way events 4 and 5 report it, x in the low 16 bits and y above: 110,110 gives
// 110 + 110 * 65536 = 7209070. A negative x would spill its sign bits over y.
std::string Pt(int32_t x, int32_t y) { return std::to_string(x | (y << 16)); }

TEST_F(ControlPanelTest, MessagesAreTakenAndReportedToTheOwner) {
  struct Step {
    uint32_t message;
    int32_t x, y;
    intptr_t consumed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
    // Counted over all steps of the case: a button pressed and released on itself gives 2, one
    // released elsewhere gives 1, and a toggle gives none.
    size_t sounds;
    uint32_t toggleValue;
  };
  const Case cases[] = {
      {"a toggle flips on the press",
       {{kWidgetLeftDown, 110, 110, 1}},
       {"4:" + Pt(110, 110), "3:7"},
       0,
       1},
      {"and not on the release",
       {{kWidgetLeftDown, 110, 110, 1}, {kWidgetLeftUp, 110, 110, 1}},
       {"4:" + Pt(110, 110), "3:7", "5:" + Pt(110, 110)},
       0,
       1},
      {"twice is back",
       {{kWidgetLeftDown, 110, 110, 1}, {kWidgetLeftDown, 110, 110, 1}},
       {"4:" + Pt(110, 110), "3:7", "4:" + Pt(110, 110), "3:7"},
       0,
       0},
      {"a button clicks on the release",
       {{kWidgetLeftDown, 210, 110, 1}, {kWidgetLeftUp, 210, 110, 1}},
       {"4:" + Pt(210, 110), "5:" + Pt(210, 110), "2:8"},
       2,
       0},
      {"released elsewhere",
       {{kWidgetLeftDown, 210, 110, 1}, {kWidgetLeftUp, 500, 500, 1}},
       {"4:" + Pt(210, 110), "5:" + Pt(500, 500)},
       1,
       0},
      {"a sprite button",
       {{kWidgetLeftDown, 400, 300, 1}, {kWidgetLeftUp, 440, 320, 1}},
       {"4:" + Pt(400, 300), "5:" + Pt(440, 320), "2:9"},
       2,
       0},
      {"moves are taken, hover clicks once",
       {{kWidgetMouseMove, 210, 110, 1},
        {kWidgetMouseMove, 220, 110, 1},
        {kWidgetMouseMove, 500, 500, 1}},
       {},
       1,
       0},
      {"the rest passes",
       {{kWidgetActivateApp, 0, 0, 0}, {kWidgetTimer, 0, 0, 0}, {0x0100, 0, 0, 0}},
       {},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expectations are the same with the mark at 0 and at 1, so each case simply runs twice.
    for (int32_t dialog : {0, 1}) {
      gDialogHost.modalDialogOpen = dialog;  // a panel does not look at it
      // A case may end with a button still hovered or held, which would change the sounds and
      // events of the next one. The toggle's value is put back separately, because toggleValue is
      // counted from 0.
      ResetControlPanel(panel);
      panel.controls[kToggle].value = 0;
      probe.log.clear();
      host.sounds.clear();
      for (const Step& s : c.steps)
        EXPECT_EQ(OnControlPanelMessage(panel, s.message, 0, Point(s.x, s.y)), s.consumed);
      EXPECT_EQ(probe.log, c.events);
      EXPECT_EQ(Sounds(), c.sounds);
      EXPECT_EQ(panel.controls[kToggle].value, c.toggleValue);
    }
  }
}

TEST_F(ControlPanelTest, AWidthFractionAboveATenthNarrowsTheHitBoxFromTheLeft) {
  struct Case {
    float fraction;
    int32_t x;  // on the button's row; it spans 200..300
    int32_t hit;
  };
  // The left edge stays at 200 and the right edge, itself included, moves to 200 + 100 * fraction:
  // 0.5 answers up to 250 and 0.11 up to 211. A fraction of exactly 0.1 still leaves the full
  // width up to 300, as 0 does.
  const Case cases[] = {
      {0.0f, 300, kButton}, {0.0f, 301, -1},       {0.1f, 300, kButton},
      {0.5f, 250, kButton}, {0.5f, 251, -1},       {0.5f, 200, kButton},
      {0.5f, 199, -1},      {0.11f, 211, kButton}, {0.11f, 212, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fraction << " at " << c.x);
    panel.controls[kButton].widthFraction = c.fraction;
    EXPECT_EQ(HitTestControlPanel(panel, c.x, 110), c.hit);
  }
  panel.controls[kToggle].widthFraction = 0.5f;  // toggles too: 100..120 answers
  EXPECT_EQ(HitTestControlPanelToggle(panel, 120, 110), kToggle);
  EXPECT_EQ(HitTestControlPanelToggle(panel, 121, 110), -1);
  EXPECT_EQ(HitTestControlPanel(panel, 110, 110), -1) << "a toggle is no button";
}

TEST_F(ControlPanelTest, PanelsStackAndOnlyTheCurrentOnePops) {
  ControlPanel over{};
  over.callback = panel.callback;
  // Anything but -1 will do here: it lets the end of the test see that popping the upper panel
  // resets the one below.
  panel.pressed = panel.hovered = kButton;
  PushControlPanel(over);
  EXPECT_EQ(gControlPanels.current, &over);
  EXPECT_EQ(over.previous, &panel);
  // Zeroed before each pop, so that the 3 read afterwards can only come from that pop.
  gVideo.redrawFrames = 0;
  EXPECT_EQ(PopControlPanel(panel), 0) << "not the current one";
  EXPECT_EQ(gVideo.redrawFrames, 3) << "a full redraw all the same";
  EXPECT_EQ(gControlPanels.current, &over);
  EXPECT_EQ(probe.log, std::vector<std::string>{"0:-1"}) << "only the push was reported";
  gVideo.redrawFrames = 0;
  EXPECT_EQ(PopControlPanel(over), 1);
  EXPECT_EQ(gVideo.redrawFrames, 3);
  EXPECT_EQ(gControlPanels.current, &panel);
  EXPECT_EQ(panel.pressed, -1) << "the panel below comes back reset";
  EXPECT_EQ(panel.hovered, -1);
  EXPECT_EQ(PopControlPanel(panel), 1);
  EXPECT_EQ(gControlPanels.current, nullptr);
  // One push and the two pops that succeeded; the refused pop adds no line.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"0:-1", "1:-1", "1:-1"}));
}

TEST_F(ControlPanelTest, FramesFollowTheLatchTheHighlightAndTheWidgetClock) {
  struct Case {
    int32_t frames;  // of the button's picture
    uint32_t value;
    int32_t hovered;
    uint32_t uiMs;
    int32_t frame;
  };
  // The cases run in order on one panel and share its blink clock, so they cannot be reordered.
  // The fourth case leaves the clock at 60 and shows frame 1; the next two bring it to 120 and
  // 180, past the period of 100, and show frame 2; 240 is past two periods and shows frame 1
  // again.
  const Case cases[] = {
      {4, 1, -1, 60, 2},      {4, 1, kButton, 60, 3},  // latched
      {3, 1, -1, 60, 0},      {3, 1, kButton, 60, 1},  // three frames: no latch look
      {3, 0, kButton, 60, 2}, {3, 0, kButton, 60, 2},  // the blink: 120, then 180
      {3, 0, kButton, 60, 1},                          // 240: from the start again
      {2, 0, kButton, 60, 1},                          // two frames do not blink
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.frames << " frames, value " << c.value << ", hovered " << c.hovered);
    // The picture is made anew for each case because its number of frames decides which looks the
    // button has.
    MakePicture(11, 200, 100, 100, 20, c.frames);
    panel.controls[kButton].value = c.value;
    panel.hovered = c.hovered;
    probe.uiFrameMs = c.uiMs;
    DrawControlPanel(panel);
    // The frame must agree in two places, the picture slot and the control's own state.
    EXPECT_EQ(gSpr24.slots[11].CurrentFrame, c.frame);
    EXPECT_EQ(panel.controls[kButton].state, c.frame);
  }
  EXPECT_EQ(gObjects.table[911].layer, -1) << "the sprite is drawn straight and hidden again";
}

TEST_F(ControlPanelTest, ValuesAreSetAndReadByCommand) {
  EXPECT_EQ(SetControlValue(panel, 8, 1), 1);
  // Starts at a value that no control holds, so the checks below prove that the call wrote to it.
  // A command that is not found writes 0.
  uint32_t v = 99;
  EXPECT_EQ(GetControlValue(panel, 8, &v), 1);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(SetControlValue(panel, 42, 1), 0);
  EXPECT_EQ(GetControlValue(panel, 42, &v), 0);
  EXPECT_EQ(v, 0u);
  // Now two controls share command 8; the button stands earlier in the array, so it takes the 5
  // and the sprite keeps 0.
  panel.controls[kSprite].command = 8;  // the first control with the command answers
  EXPECT_EQ(SetControlValue(panel, 8, 5), 1);
  EXPECT_EQ(panel.controls[kButton].value, 5u);
  EXPECT_EQ(panel.controls[kSprite].value, 0u);
}

TEST_F(ControlPanelTest, LoadingPlacesSpritesHiddenAndReportsAMissingPicture) {
  // The sprite stands after both pictures in the array, so finding it placed shows that a failed
  // picture lowers the result to 0 without ending the load.
  EXPECT_EQ(LoadControlPanel(panel), 0) << "the pictures have no files";
  EXPECT_EQ(gObjects.table[911].sprite, &gSprites.table[53]);
  EXPECT_EQ(gObjects.table[911].x, 400);
  EXPECT_EQ(gObjects.table[911].layer, -1);
}

// A backdrop is centred on the screen, and its offset moves every control after it.
TEST_F(ControlPanelTest, ABackdropCentresItselfAndMovesTheControlsAfterIt) {
  // The order in the array is what is tested: one button before the backdrop, a button and a
  // sprite after it.
  ControlPanel p{};
  p.controls[0] = Control(kControlButton, 20, 1);  // before the backdrop: not moved
  p.controls[1] = Control(kControlBackdrop, 21, 2);
  p.controls[2] = Control(kControlButton, 22, 3);
  p.controls[3] = Control(kControlSprite, 0, 4);
  p.controls[3].spriteSlot = 53;
  p.controls[3].spriteObject = 700;
  p.controls[3].x = 100;
  p.controls[3].y = 50;
  std::snprintf(p.controls[0].path, sizeof p.controls[0].path, "%s",
                WritePicture("B0.J24", 40, 20, 5, 6, 1).c_str());
  std::snprintf(p.controls[1].path, sizeof p.controls[1].path, "%s",
                WritePicture("BACK.J24", 400, 300, 0, 0, 1).c_str());
  std::snprintf(p.controls[2].path, sizeof p.controls[2].path, "%s",
                WritePicture("B2.J24", 40, 20, 10, 20, 4).c_str());
  EXPECT_EQ(LoadControlPanel(p), 1);
  EXPECT_EQ(gSpr24.slots[20].X, 5);
  EXPECT_EQ(gSpr24.slots[21].X, 312);  // (1024 - 400) / 2
  EXPECT_EQ(gSpr24.slots[21].Y, 234);  // (768 - 300) / 2
  // The backdrop's corner is added to the place stored with the picture, 312 + 10 and 234 + 20.
  // The sprite's own x and y move the same way: 312 + 100 and 234 + 50.
  EXPECT_EQ(gSpr24.slots[22].X, 322);
  EXPECT_EQ(gSpr24.slots[22].Y, 254);
  EXPECT_EQ(gObjects.table[700].x, 412);
  EXPECT_EQ(gObjects.table[700].y, 284);
  EXPECT_EQ(gObjects.table[700].layer, -1);
}

}  // namespace
}  // namespace tc
