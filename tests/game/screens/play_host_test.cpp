// The screen host: the rules' calls reach the objects, the effects, the flags and the record.
#include "game/screens/screen_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rules/game_state.h"
#include "game/screens/screen_flags.h"
#include "graphics/effects/effect_pool.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

class PlayHostTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StartEngine(1024, 768, 4);
    InstallScreenHost();
  }
};

// An object shown through the host reads back where its frame's corner stands, which pixels are
// ink, and its layer; a hidden one is on no layer.
TEST_F(PlayHostTest, ObjectsShownReadBackTheirCornerPixelsAndLayer) {
  test::MakeSprite(30, std::vector<test::FrameShape>(2, {6, 4, 2, 3}),
                   [](int f, int x, int) { return static_cast<uint8_t>(x == 5 ? 0 : 9 + f); });
  GameHost& host = CurrentGameHost();
  host.ShowObject(17, 30, 100, 200, 201);
  int32_t x = 0, y = 0;
  host.ObjectPosition(17, &x, &y);
  EXPECT_EQ(x, 98);
  EXPECT_EQ(y, 197);
  EXPECT_EQ(host.ObjectLayer(17), 201);
  EXPECT_EQ(host.ObjectPixel(17, 0, 0), 9);
  EXPECT_EQ(host.ObjectPixel(17, 5, 0), 0) << "the key is not ink";
  EXPECT_LE(host.ObjectPixel(17, 6, 0), 0) << "outside the frame";
  host.SetObjectFrame(17, 1);
  EXPECT_EQ(host.ObjectPixel(17, 0, 0), 10);
  host.HideObject(17);
  EXPECT_LT(host.ObjectLayer(17), 0);
  EXPECT_LT(host.ObjectLayer(5000), 0) << "no such object";
  host.HideObject(-1);  // and nothing happens for it
}

TEST_F(PlayHostTest, TheGameOverBringsUpTheMenuStateAndThePointerIsTheRecords) {
  GameHost& host = CurrentGameHost();
  gScreenFlags.menuShown = 0;
  gGameState.TurnState = kTurnIdle;
  gVideo.redrawFrames = 0;
  EXPECT_EQ(host.MenuShown(), 0);
  host.FinishGame();
  EXPECT_EQ(host.MenuShown(), 1);
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
  EXPECT_EQ(gVideo.redrawFrames, 3);
  gGameState.MouseX = 321;
  gGameState.MouseY = 654;
  int32_t x = 0, y = 0;
  host.PointerPosition(&x, &y);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 654);
  EXPECT_EQ(host.DisplayScale(), 1.0);
}

TEST_F(PlayHostTest, EffectsOfUnusableKindsOrBadIndicesAreNone) {
  GameHost& host = CurrentGameHost();
  EXPECT_EQ(host.SpawnEffect(-1, 0, 0, 50000, 0), -1);
  EXPECT_EQ(host.SpawnEffect(6, 0, 0, 50000, 0), -1) << "no sprite list loaded: kind unusable";
  EXPECT_EQ(host.IsEffectActive(-1), 0);
  EXPECT_EQ(host.EffectFrame(-1), -1);
  EXPECT_EQ(host.IsEffectKindActive(-3), 0);
}

}  // namespace
}  // namespace tc
