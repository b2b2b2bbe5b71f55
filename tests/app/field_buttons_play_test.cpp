// The field's two buttons in the real program on the data set, in a large and a small mode: a
// click on the menu button opens the in-game menu; a click on the score button shows the
// high-score table, whose dialog the script answers. Clicks go where the button is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.h"
#include "game/screens/screen_flags.h"
#include "graphics/objects.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "resources/road_map_points.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

constexpr uint64_t kSelectMs = 2000;  // a restarted program shows the level select by then
constexpr uint64_t kPlayMs = 4000;
constexpr int32_t kScoreObject = 911, kMenuObject = 910;

class FieldButtonsPlayTest : public ProgramTest, public testing::WithParamInterface<bool> {
 protected:
  // A press and a release in the middle of the object's box (display pixels).
  static void ClickObject(ScriptedPlatform& p, int32_t object) {
    Rect box{};
    ASSERT_EQ(GetObjectRect(&gObjects.table[object], &box), 1);
    plat::Event e;
    e.button = plat::kMouseLeft;
    e.x = (box.x0 + box.x1) / 2;
    e.y = (box.y0 + box.y1) / 2;
    for (plat::EventType t :
         {plat::EventType::MouseMove, plat::EventType::MouseDown, plat::EventType::MouseUp}) {
      e.type = t;
      p.Inject(e);
    }
  }
  static void Key(ScriptedPlatform& p, uint8_t vk) {
    plat::Event e;
    e.type = plat::EventType::KeyDown;
    e.vk = vk;
    p.Inject(e);
    e.type = plat::EventType::KeyUp;
    p.Inject(e);
  }
};

TEST_P(FieldButtonsPlayTest, MenuOpensTheGameMenuAndScoreTheTable) {
  plat::HeadlessConfig c = Config(12'000);
  c.frameStrideMs = 50;
  std::string error;
  ASSERT_TRUE(plat::ParseScript("dialog ok\n", &c.script, &error)) << error;
  ScriptedPlatform p(c);
  int32_t menuShown = -1, menuLit = -1, answered = -1;
  p.At(kSelectMs, [&] { p.Click(kRoadMapPoints[0].x, kRoadMapPoints[0].y); });
  p.At(kPlayMs, [&] {
    ASSERT_EQ(gScreenFlags.menuShown, 0) << "the level is in play";
    ASSERT_EQ(gScreenFlags.gameMenuShown, 0);
    menuLit = gObjects.table[kMenuObject].layer;
    ClickObject(p, kMenuObject);
  });
  p.At(kPlayMs + 500, [&] {
    menuShown = gScreenFlags.gameMenuShown;
    Key(p, plat::kVkEscape);
  });
  p.At(kPlayMs + 1000, [&] {
    ASSERT_EQ(gScreenFlags.gameMenuShown, 0);
    ClickObject(p, kScoreObject);  // the script's answer waits queued until a dialog takes it
  });
  p.At(kPlayMs + 1500, [&] {
    std::string answer;
    answered = p.NextDialogAnswer(&answer) ? 0 : 1;
    plat::Event close;
    close.type = plat::EventType::Close;
    p.Inject(close);
  });
  std::vector<std::string> args{"/R"};
  if (GetParam()) args.push_back("/0");
  EXPECT_EQ(RunProgram(args, p), 0);
  EXPECT_EQ(menuLit, 1) << "the menu button is shown in play";
  EXPECT_EQ(menuShown, 1) << "the menu button opened the game menu";
  EXPECT_EQ(answered, 1) << "the score button's table took the script's answer";
  EXPECT_EQ(gScreenFlags.menuShown, 0) << "the table leaves the game in play";
}

INSTANTIATE_TEST_SUITE_P(Modes, FieldButtonsPlayTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "Small" : "Default";
                         });

}  // namespace
}  // namespace tc::test
