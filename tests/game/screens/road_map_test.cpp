// The road map on sprites made in memory: which dot and coin each point shows in the level select
// and in the transition between levels, the transition's timeline on 50 ms frames, the mascot's
// frames, the level-select line, and that a steady level-select frame repaints nothing.
#include "game/screens/road_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"
#include "tests/game/screens/flow_fixture.h"
#include "tests/game/screens/glyph_text.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

constexpr int32_t kMascotFaceSprite = 111, kMascotFigureSprite = 112;

// What a point shows: the current point's coin blinks without a dot, a reached point has its
// dot and reached coin, a locked point only its locked coin.
enum Kind : char { kCurrent = 'C', kReached = 'R', kLocked = 'L' };
struct Span {
  Kind kind;
  int32_t first, last;
};
struct Layers {
  int32_t dot, coin, current;
};
constexpr Layers kSelectLayers = {2, 4, 6}, kTransitionLayers = {1, 2, 4};

class RoadMapTest : public test::ScreensTest {
 protected:
  void SetUp() override { Restart(1024); }
  // A fresh program on a display of that width (4:3) with the road's and the mascot's sprites.
  void Restart(int32_t width) {
    ScreensTest::SetUp();
    UseDisplay(width);
  }
  void UseDisplay(int32_t width) {
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = width * 3 / 4;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(InitGraphics(), 1);
    gVideo.redrawFrames = 0;
    Make(kRoadDotSprite, 6, 16);
    Make(kRoadCoinSprite, 24, 32);
    Make(kMascotFaceSprite, 2, 100);
    Make(kMascotFigureSprite, 21, 100);
    // Start-up gives the mascot its objects once.
    AttachSprite(&gSprites.table[kMascotFaceSprite], &O(kMascotObject));
    AttachSprite(&gSprites.table[kMascotFigureSprite], &O(kMascotFigureObject));
  }
  static void Make(int32_t slot, int frames, int size) {
    test::MakeSprite(slot, std::vector<test::FrameShape>(frames, {size, size, size / 2, size / 2}),
                     [](int, int, int) { return uint8_t{7}; });
  }
  static SpriteObject& O(int32_t n) { return gObjects.table[n]; }
  static void SetProgress(uint32_t difficulty, uint32_t best0, uint32_t best1, uint32_t best2) {
    uint32_t* s = gScoreFile.settings;
    s[kSettingDifficulty] = difficulty;
    s[kSettingBestLevel0] = best0;
    s[kSettingBestLevel0 + 1] = best1;
    s[kSettingBestLevel0 + 2] = best2;
  }

  // The points that do not show what the spans say, one line each; empty when all do.
  static std::string Mismatches(const std::vector<Span>& spans, const Layers& layers,
                                int32_t phase) {
    std::ostringstream out;
    const double scale = gVideo.displayInfo.Scale;
    for (const Span& span : spans)
      for (int32_t i = span.first; i <= span.last; ++i) {
        const SpriteObject& dot = O(2 * i);
        const SpriteObject& coin = O(2 * i + 1);
        const int32_t x = static_cast<int32_t>(kRoadMapPoints[i].x * scale);
        const int32_t y = static_cast<int32_t>(kRoadMapPoints[i].y * scale);
        bool ok = coin.sprite == &gSprites.table[kRoadCoinSprite] && coin.x == x && coin.y == y;
        switch (span.kind) {
          case kCurrent:
            ok = ok && dot.layer < 0 && coin.layer == layers.current && coin.frame == phase;
            break;
          case kLocked:
            ok = ok && dot.layer < 0 && coin.layer == layers.coin && coin.frame == 16 + i % 8;
            break;
          case kReached:
            ok = ok && dot.sprite == &gSprites.table[kRoadDotSprite] && dot.x == x && dot.y == y &&
                 dot.layer == layers.dot && dot.frame == 2 * (i % 3) && coin.layer == layers.coin &&
                 coin.frame == 8 + i % 8;
            break;
        }
        if (!ok)
          out << "point " << i << " (" << static_cast<char>(span.kind) << "): dot layer "
              << dot.layer << " frame " << dot.frame << ", coin layer " << coin.layer << " frame "
              << coin.frame << " at " << coin.x << "," << coin.y << "\n";
      }
    return out.str();
  }

  // The point whose coin blinks in the transition (on layer 4), -1 when none does.
  static int32_t BlinkingPoint() {
    int32_t found = -1;
    for (int32_t i = 0; i < kRoadMapPointCount; ++i)
      if (O(2 * i + 1).layer == kTransitionLayers.current) found = found == -1 ? i : -2;
    return found;
  }
};

TEST_F(RoadMapTest, LevelSelectShowsTheProgressOfTheChosenDifficulty) {
  struct Case {
    const char* what;
    uint32_t difficulty, best[3];
    std::vector<Span> road;
  };
  // In this order: each case redraws over the road the one before left.
  const Case cases[] = {
      {"a fresh profile", 0, {0, 0, 0}, {{kCurrent, 0, 0}, {kLocked, 1, 116}}},
      {"best 12 at difficulty 1",
       1,
       {3, 12, 0},
       {{kReached, 0, 11}, {kCurrent, 12, 12}, {kLocked, 13, 116}}},
      {"every level done at difficulty 2", 2, {3, 12, 117}, {{kCurrent, 0, 0}, {kReached, 1, 116}}},
      {"a stored difficulty 5 reads as 0",
       5,
       {4, 12, 117},
       {{kReached, 0, 3}, {kCurrent, 4, 4}, {kLocked, 5, 116}}},
      {"a restored best far beyond the road",
       0,
       {4000000000u, 0, 0},
       {{kCurrent, 0, 0}, {kReached, 1, 116}}},
  };
  gGameState.FrameDeltaMs = 0;  // the blink holds its phase
  gRoadMap.blinkPhase = 3;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetProgress(k.difficulty, k.best[0], k.best[1], k.best[2]);
    UpdateRoadMap();
    EXPECT_EQ(Mismatches(k.road, kSelectLayers, 3), "");
  }
  EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], 0u) << "the bad difficulty is mended";
}

TEST_F(RoadMapTest, TheCurrentCoinStepsOnceItsTimerPassesFiftyAndWrapsAfterSeven) {
  gGameState.FrameDeltaMs = 25;
  std::vector<int32_t> frames;
  for (int n = 0; n < 27; ++n) {
    UpdateRoadMap();
    frames.push_back(O(1).frame);
  }
  // 25 and 50 ms hold the phase, 75 steps it and starts the count again.
  const std::vector<int32_t> want = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4,
                                     5, 5, 5, 6, 6, 6, 7, 7, 7, 0, 0, 0, 1};
  EXPECT_EQ(frames, want);
}

TEST_F(RoadMapTest, TheTransitionLocksTheRoadByTheLevelIndex) {
  SetProgress(0, 50, 0, 0);  // stored progress far ahead: not what the transition shows
  gGameState.LevelIndex = 8;
  gGameState.FrameDeltaMs = 50;
  gRoadMap.blinkPhase = 5;
  gRoadMap.blinkTimer = 0;
  StartRoadMapTransition(2);
  UpdateRoadMapTransition();  // timer 50: the phase holds
  EXPECT_EQ(
      Mismatches({{kReached, 0, 6}, {kCurrent, 7, 7}, {kLocked, 8, 116}}, kTransitionLayers, 5),
      "");
  while (gScreenFlags.roadMapTransitionMs > kRoadMapTransitionUnitMs) UpdateRoadMapTransition();
  gRoadMap.blinkPhase = 5;
  gRoadMap.blinkTimer = 0;
  UpdateRoadMapTransition();
  EXPECT_EQ(
      Mismatches({{kReached, 0, 7}, {kCurrent, 8, 8}, {kLocked, 9, 116}}, kTransitionLayers, 5),
      "");
}

TEST_F(RoadMapTest, TransitionTimelinesOnFiftyMillisecondFrames) {
  struct Case {
    const char* what;
    int32_t levelIndex;  // after the level that ended
    uint32_t units;
    int skipAt;                                     // the frame before which a click skips, 0 none
    std::vector<std::pair<int32_t, int>> blinking;  // point, frames (-1: none blinks)
    int frames;                                     // frames run until it ended
    int32_t story, levelAfter;
  };
  const Case cases[] = {
      {"level 6 done: the story at the half-way mark", 7, 2, 0, {{6, 34}}, 35, 1, 7},
      {"level 7 done: both halves, then level 8", 8, 2, 0, {{7, 34}, {8, 35}}, 70, 0, 8},
      {"a lost life at a chapter's first level never stops", 7, 1, 0, {{7, 34}}, 35, 0, 7},
      {"the last level done: the story at the half-way mark", 117, 2, 0, {{116, 34}}, 35, 1, 117},
      {"a skip starts the level and no story follows", 17, 2, 11, {{16, 10}}, 10, 0, 17},
      {"a restored level index is clamped as the level starts", 900, 2, 0, {{-1, 69}}, 70, 0, 511},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gGameState.LevelIndex = k.levelIndex;
    gGameState.FrameDeltaMs = 50;
    StartRoadMapTransition(k.units);
    const size_t starts = host.CountCalls("DrawFieldBackground");
    std::vector<std::pair<int32_t, int>> blinking;
    int frames = 0;
    while (gScreenFlags.roadMapTransitionMs != 0 && frames < 1000) {
      if (frames + 1 == k.skipAt) {
        EndRoadMapTransition();  // what a click or Escape does
        break;
      }
      UpdateScreensFrame();
      ++frames;
      if (gScreenFlags.roadMapTransitionMs == 0) break;
      const int32_t p = BlinkingPoint();
      if (blinking.empty() || blinking.back().first != p)
        blinking.push_back({p, 1});
      else
        ++blinking.back().second;
    }
    for (int n = 0; n < 50; ++n) UpdateScreensFrame();  // nothing comes of it later
    EXPECT_EQ(blinking, k.blinking);
    EXPECT_EQ(frames, k.frames);
    EXPECT_EQ(gScreenFlags.storySceneShown, k.story);
    EXPECT_EQ(host.CountCalls("DrawFieldBackground"), starts + 1) << "the level started once";
    EXPECT_EQ(gGameState.LevelIndex, k.levelAfter);
    EXPECT_EQ(BlinkingPoint(), -1) << "the road is hidden";
  }
}

TEST_F(RoadMapTest, MascotHoldsItsFirstFrameFiveSecondsItsFourteenthOneAndOthersFiftyMs) {
  gScreenFlags.levelSelectShown = 1;
  gGameState.FrameDeltaMs = 50;
  std::vector<std::pair<int32_t, int>> runs;  // frame, calls shown
  for (int n = 0; n < 100 + 12 * 2 + 21 + 6 * 2 + 101 + 2; ++n) {
    AnimateMascot();
    const int32_t f = O(kMascotFigureObject).frame;
    if (runs.empty() || runs.back().first != f)
      runs.push_back({f, 1});
    else
      ++runs.back().second;
  }
  std::vector<std::pair<int32_t, int>> want = {{1, 100}};  // from a fresh timer: 50 .. 5,000
  for (int32_t f = 2; f <= 20; ++f) want.push_back({f, f == 14 ? 21 : 2});
  want.push_back({1, 101});
  want.push_back({2, 2});
  EXPECT_EQ(runs, want);
  EXPECT_EQ(O(kMascotObject).frame, 1);
  EXPECT_EQ(O(kMascotObject).layer, 50);
  EXPECT_EQ(O(kMascotFigureObject).layer, 50);
}

TEST_F(RoadMapTest, MascotShowsOnlyUnderTheMenusAndTheTransition) {
  struct Case {
    const char* what;
    int32_t gameMenu, levelSelect;
    uint32_t transitionMs;
    int32_t menuState;
    bool shown;
  };
  // In this order, so that each case changes what the one before showed.
  const Case cases[] = {
      {"play", 0, 0, 0, 0, false},
      {"the in-game menu", 1, 0, 0, 0, true},
      {"the menu state", 0, 0, 0, 1, false},
      {"the level select", 0, 1, 0, 1, true},
      {"a scene after the road", 0, 0, 0, 0, false},
      {"the transition", 0, 0, 1750, 0, true},
  };
  gGameState.FrameDeltaMs = 50;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScreenFlagsState& f = gScreenFlags;
    f.gameMenuShown = k.gameMenu;
    f.levelSelectShown = k.levelSelect;
    f.roadMapTransitionMs = k.transitionMs;
    f.menuShown = k.menuState;
    AnimateMascot();
    EXPECT_EQ(O(kMascotObject).layer, k.shown ? 50 : -1);
    EXPECT_EQ(O(kMascotFigureObject).layer, k.shown ? 50 : -1);
  }
}

TEST_F(RoadMapTest, LevelSelectLineIsUpperCasedAndBreaksOnScaledDisplays) {
  struct Case {
    int32_t width;
    std::vector<int32_t> rows;
    std::vector<std::vector<int32_t>> glyphs;  // where each line's C glyphs begin
  };
  // Only 'C' has a glyph: "CHOOSE DIFFICULTY AND CLICK", spaces one pixel, letters one apart.
  const Case cases[] = {
      {1024, {20, 21}, {{20, 24, 29, 32}}},
      {800, {20, 21, 26, 27}, {{20, 24}, {20, 23}}},
      {640, {20, 21, 26, 27}, {{20, 24}, {20, 23}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    Restart(k.width);
    test::GlyphText text;
    text.Create();
    gScreenFlags.menuShown = 0;
    EnterLevelSelect();
    const ScreenFlagsState& f = gScreenFlags;
    EXPECT_EQ(f.menuShown, 1);
    EXPECT_EQ(f.levelSelectShown, 1);
    EXPECT_EQ(f.levelSelectPanelShown, 1);
    EXPECT_EQ(f.gameMenuShown, 0);
    EXPECT_EQ(text.InkedRows(), k.rows);
    for (size_t line = 0; line < k.glyphs.size(); ++line)
      EXPECT_EQ(text.GlyphStarts(k.rows[2 * line]), k.glyphs[line]) << "line " << line;
    EXPECT_EQ(O(static_cast<int32_t>(text.layer->objectIndex)).layer, text.layer->depth)
        << "shown over the panel";
  }
}

TEST_F(RoadMapTest, ASteadyLevelSelectFrameRepaintsNothing) {
  for (int32_t width : {1024, 640}) {
    SCOPED_TRACE(width);
    Restart(width);
    SetProgress(0, 12, 0, 0);  // reached, current and locked points all on the road
    EnterLevelSelect();
    gGameState.FrameDeltaMs = 20;
    for (int n = 0; n < 3; ++n) {
      UpdateRoadMap();
      AnimateMascot();
    }
    gVideo.redrawFrames = 0;
    ClearDirtyList();
    gRoadMap.blinkTimer = 0;
    UpdateRoadMap();
    AnimateMascot();
    EXPECT_EQ(test::DirtyRects().size(), 0u) << "a steady frame";
    gRoadMap.blinkTimer = kRoadMapBlinkPeriodMs;  // this frame steps the blink
    UpdateRoadMap();
    Rect coin{};
    ASSERT_EQ(GetObjectRect(&O(2 * 12 + 1), &coin), 1);
    EXPECT_EQ(test::DirtyRects(), std::vector<Rect>{coin}) << "only the current coin";
  }
}

}  // namespace
}  // namespace tc
