// The intro on the virtual clock: the loading road stamped from its sprite file, the first
// sequence's travellers and title words at sample times, the hand-over to the second sequence,
// its end by itself or by Escape, and the story line on the main text layer.
#include "game/screens/intro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/rules/saved_game.h"
#include "game/screens/frame_clock.h"
#include "game/screens/game_frame.h"
#include "game/screens/input.h"
#include "game/screens/loading.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "graphics/text/text_layers.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/game/screens/flow_fixture.h"
#include "tests/graphics/object_fixture.h"
#include "tests/graphics/sprite_files.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

constexpr int32_t kHorse = 18, kCart = 19;
constexpr int32_t kWords[] = {20, 21, 22};

const SpriteObject& O(int32_t n) { return gObjects.table[n]; }
bool Shown(int32_t n) { return O(n).sprite != nullptr && O(n).layer > 0; }

// The intro's sprites with the frame counts of the data set, and the main text layer in a font
// whose only glyphs are the capitals, one pixel wide, so that only upper-cased text leaves ink.
class IntroFlowTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    plat::SetCurrent(&platform_);
    elapsedMs_ = 0;
    gScreenFlags.introActive = 1;
    gScreenFlags.menuShown = 1;
    gVideo.displayInfo.Width = width_;
    gVideo.displayInfo.Height = width_ * 3 / 4;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(InitGraphics(), 1);
    const int32_t frames[][2] = {{100, 8}, {101, 8},  {102, 8},  {103, 3},  {104, 2},
                                 {105, 2}, {140, 12}, {141, 30}, {142, 14}, {143, 10}};
    for (const auto& [slot, count] : frames)
      test::MakeSprite(slot, std::vector<test::FrameShape>(count, {4, 4, 0, 0}),
                       [](int, int, int) { return uint8_t{9}; });
    ASSERT_NO_FATAL_FAILURE(UseTextLayer());
  }
  void TearDown() override {
    plat::SetCurrent(nullptr);
    ScreensTest::TearDown();
  }
  void UseTextLayer() {
    for (int c = 0; c < 26; ++c) glyphs_[c] = {static_cast<uint8_t>('A' + c), 1};
    glyphs_[26] = {0, 0};
    font_ = {};
    font_.lineHeight = 2;
    font_.spaceWidth = 1;
    font_.letterSpacing = 1;
    font_.glyphList = glyphs_;
    BuildCharTable(glyphs_, font_.charTable);
    font_.stripWidth = 26;
    font_.stripHeight = 2;
    strip_.assign(52, 7);
    font_.stripPixels = strip_.data();
    layer_ = &gText.mainTextLayer;
    layer_->font = &font_;
    layer_->width = gVideo.displayInfo.Width;
    layer_->height = gVideo.displayInfo.Height;
    ASSERT_EQ(CreateTextLayer(layer_), 1);
  }
  // The ink of the main text layer: its rows, and the first inked column of the first row.
  struct Ink {
    std::vector<int32_t> rows;
    int32_t left = -1;
  };
  Ink TextInk() const {
    Ink ink;
    const TextLayer& l = *layer_;
    for (int32_t y = 0; y < l.height; ++y)
      for (int32_t x = 0; x < l.width; ++x)
        if (l.pixels[y * l.width + x] != 0) {
          if (ink.rows.empty()) ink.left = x;
          ink.rows.push_back(y);
          break;
        }
    return ink;
  }
  // Ink where the story line stands (the level select writes its own line at the top).
  bool StoryLineInk() const {
    for (int32_t row : TextInk().rows)
      if (row >= 200) return true;
    return false;
  }

  // One frame of the message loop's clock around the game tick, after `us` of virtual time.
  void Frame(uint64_t us = 50'000) {
    platform_.AdvanceUs(us);
    UpdateFrameClock();
    UpdateGameFrame();
    ResetFrameClock();
    elapsedMs_ += 50;
  }
  // 50 ms frames until `ms` of intro time have passed.
  void RunTo(int32_t ms) {
    while (elapsedMs_ < ms) Frame();
  }
  // Frames until the intro ends; the intro time it ended at, 0 when not within a minute.
  int32_t RunToEnd() {
    while (gScreenFlags.introActive && elapsedMs_ < 60'000) Frame();
    return gScreenFlags.introActive ? 0 : elapsedMs_;
  }

  plat::HeadlessPlatform platform_{plat::HeadlessConfig{}};
  int width_ = 1024;  // of the display
  int32_t elapsedMs_ = 0;
  GlyphRow glyphs_[27] = {};
  Font font_ = {};
  std::vector<uint8_t> strip_;
  TextLayer* layer_ = nullptr;
};

TEST_F(IntroFlowTest, TravellersWalkTwoLegsAndRoundTowardZeroOnTheWay) {
  struct Sample {
    int32_t ms, x, y, layer;  // the cart; the horse stands 70 px to its right
  };
  const Sample samples[] = {
      {50, 100, 113, 1400},                             // 99.5 rounds up to 100; 112.7 to 113
      {2500, 75, 0, 1400},     {5000, 50, -114, 1600},  // the second leg's start: -114.5 rounds up
      {10000, -49, -39, 1600},                          // -49.5 and -39.5 round up (toward zero)
      {15000, -149, 35, 1600},                          // the end point (-150, 35)
      {22000, -149, 35, 1600},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.ms);
    RunTo(s.ms);
    EXPECT_EQ(O(kCart).x, s.x);
    EXPECT_EQ(O(kCart).y, s.y);
    EXPECT_EQ(O(kHorse).x, s.x + 70);
    EXPECT_EQ(O(kHorse).y, s.y);
    EXPECT_EQ(O(kCart).layer, s.layer);
    EXPECT_EQ(O(kHorse).layer, s.layer);
  }
}

TEST_F(IntroFlowTest, RoadAndTravellersStepOnlyAfterMoreThanFiftyMs) {
  Frame();
  for (int32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(O(i).x, 62 * i - 2) << i;
    EXPECT_EQ(O(i).y, -38) << i;
    EXPECT_EQ(O(i).layer, 1500 + i) << i;
  }
  // 50 ms frames: a step every second frame; the 8 frames of the tiles wrap.
  const int32_t framesAfter[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0};
  for (int32_t want : framesAfter) {
    for (int32_t n : {0, 16, kHorse, kCart}) EXPECT_EQ(O(n).frame, want) << "object " << n;
    Frame();
  }
}

TEST_F(IntroFlowTest, TitleWordsAppearOneAfterAnotherAndPartTwoFollowsAt22300Ms) {
  struct Sample {
    int32_t ms;
    int32_t wordsShown;  // of objects 20, 21, 22
    int32_t firstWordFrame;
    int32_t partTwo;
  };
  const Sample samples[] = {
      {14950, 0, 0, 0}, {15000, 1, 0, 0}, {15450, 1, 0, 0}, {15500, 1, 1, 0}, {15800, 1, 2, 0},
      {16800, 2, 2, 0}, {17800, 3, 2, 0}, {22250, 3, 2, 0}, {22300, 3, 2, 1},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.ms);
    RunTo(s.ms);
    int32_t shown = 0;
    for (int32_t w : kWords) {
      if (!Shown(w)) continue;
      ++shown;
      EXPECT_EQ(O(w).x, 0);
      EXPECT_EQ(O(w).y, 0);
      EXPECT_EQ(O(w).layer, 1550);
    }
    EXPECT_EQ(shown, s.wordsShown);
    if (shown > 0) {
      EXPECT_EQ(O(20).frame, s.firstWordFrame);
    }
    EXPECT_EQ(gScreenFlags.introPartTwo, s.partTwo);
  }
  Frame();
  EXPECT_FALSE(Shown(kCart)) << "the second sequence starts on an empty screen";
  EXPECT_TRUE(Shown(0));
}

TEST_F(IntroFlowTest, AStallAdvancesTheIntroByOneFrameOfFiftyMs) {
  Frame();
  Frame(3'000'000);
  EXPECT_EQ(O(kCart).x, 99) << "the place of 100 ms, not of 3 s";
  EXPECT_EQ(O(kCart).y, 110);
}

// With the strict step timers a 100 ms step takes three 50 ms frames and a 200 ms one five,
// so the second sequence's phases add up to 20,300 ms after the hand-over.
TEST_F(IntroFlowTest, SecondSequenceEndsByItselfInTheLevelSelectOrTheSavedGame) {
  struct Case {
    const char* what;
    bool saved;
  };
  for (const Case& k : {Case{"fresh profile", false}, Case{"saved timed game", true}}) {
    SCOPED_TRACE(k.what);
    SetUp();
    if (k.saved) {
      gSavedGame.state = gGameState;
      gSavedGame.state.GameMode = kGameTimed;
      gSavedGame.state.TurnState = kTurnIdle;
      gSavedGame.state.LevelIndex = 5;
      gSavedGame.state.Board[3][3].Kind = kCellFruit;
      gSavedGame.state.Board[3][3].Value = kFruitTomato;
    }
    RunTo(22300);
    ASSERT_EQ(gScreenFlags.introPartTwo, 1);
    EXPECT_EQ(RunToEnd(), 22300 + 20300);
    EXPECT_EQ(gScreenFlags.introPartTwo, 0);
    EXPECT_FALSE(StoryLineInk()) << "the story line is wiped";
    for (int32_t n = 0; n < 4; ++n) EXPECT_FALSE(Shown(n)) << n;
    EXPECT_EQ(gScreenFlags.levelSelectShown, k.saved ? 0 : 1);
    EXPECT_EQ(gScreenFlags.menuShown, k.saved ? 0 : 1);
    if (k.saved) {
      EXPECT_EQ(gGameState.LevelIndex, 5);
    }
    TearDown();
  }
}

TEST_F(IntroFlowTest, SecondSequenceFiguresHeartAndFarmerAtSampleTimes) {
  RunTo(22300);
  struct Sample {
    int32_t ms;  // after the hand-over
    int32_t object, x, y, layer;
  };
  // The phases: wait 2,000 ms; the hero to frame 5 (750 ms); the heart flies 2,500 ms; the
  // princess to 18 (2,700); wait 1,000; the hero to 10 (750); the farmer walks in 2,000 ms;
  // the princess to 24, wait, the farmer to 13, wait, then the story line at her next step.
  const Sample samples[] = {
      {50, 0, 0, 0, 100},       {50, 1, 50, 0, 101},
      {50, 2, 1000, 0, 102},    {2800, 3, -292, 310, 105},  // -292.82 truncates toward zero
      {4000, 3, 23, 200, 105},  {9750, 2, 1950, 0, 100},
      {10700, 2, 1000, 0, 100}, {11700, 2, 0, 0, 100},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.ms);
    RunTo(22300 + s.ms);
    EXPECT_EQ(O(s.object).x, s.x);
    EXPECT_EQ(O(s.object).y, s.y);
    EXPECT_EQ(O(s.object).layer, s.layer);
  }
  RunTo(22300 + 5300);
  EXPECT_FALSE(Shown(3)) << "the heart is put away after its flight";
  EXPECT_TRUE(TextInk().rows.empty());
  RunTo(22300 + 16750);
  EXPECT_TRUE(TextInk().rows.empty());
  RunTo(22300 + 16800);
  EXPECT_FALSE(TextInk().rows.empty()) << "the story line comes with the princess's last steps";
  EXPECT_TRUE(Shown(layer_->objectIndex));
}

TEST_F(IntroFlowTest, StoryLineIsCentredUpperCasedAndScaledWithTheDisplay) {
  struct Case {
    int width;
    int32_t top, left;
  };
  // The first line, 28 capitals and 6 spaces, is 62 pixels wide with the letter spacing.
  for (const Case& k : {Case{1024, 350, 512 - 31}, Case{800, 343, 400 - 31}}) {
    SCOPED_TRACE(k.width);
    width_ = k.width;
    SetUp();
    ShowStoryText();
    const Ink ink = TextInk();
    ASSERT_EQ(ink.rows.size(), 4u) << "two lines of two rows";
    EXPECT_EQ(ink.rows[0], k.top);
    EXPECT_EQ(ink.left, k.left);
    EXPECT_TRUE(Shown(layer_->objectIndex));
    ShowStoryText();
    EXPECT_EQ(TextInk().rows.size(), 4u) << "written afresh, not over itself";
  }
}

// Escape once the skip is allowed: whichever sequence runs, the next tick leaves none of the
// intro's objects and no story line on screen.
TEST_F(IntroFlowTest, EscapeLeavesNothingOfTheIntroBehind) {
  for (int32_t skipAt : {16000, 22300 + 17000}) {
    SCOPED_TRACE(skipAt);
    SetUp();
    RunTo(skipAt);
    if (skipAt > 22300) {
      ASSERT_FALSE(TextInk().rows.empty());
    }
    gScreenFlags.introSkipAllowed = 1;
    OnKeyDown(plat::kVkEscape, 0);
    ASSERT_EQ(gScreenFlags.introActive, 0);
    Frame();
    EXPECT_EQ(gScreenFlags.introPartTwo, 0);
    for (int32_t n = 0; n <= 22; ++n) EXPECT_FALSE(Shown(n)) << n;
    EXPECT_FALSE(StoryLineInk());
    EXPECT_EQ(gScreenFlags.levelSelectShown, 1);
    TearDown();
  }
}

// The loading road from its sprite file: 17 tiles stamped into the background across the top,
// the objects left hidden, three frames presented, and nothing more while loading lasts.
class LoadingRoadTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder_.Enter("tc-loading-road");
    ASSERT_NO_FATAL_FAILURE(test::UseScatteredGamePalette());
    test::UseSpriteDisplay(1024, 4);
    ASSERT_EQ(InitGraphics(), 1);
    gLoading.present = [] { ++presents(); };
    presents() = 0;
  }
  void TearDown() override {
    EngineTest::TearDown();
    folder_.Leave();
  }
  static int& presents() {
    static int n = 0;
    return n;
  }
  static void WriteRoadTile() {
    std::filesystem::create_directories("RES/CHARS");
    SpriteFileContents c;
    for (int f = 0; f < 8; ++f)
      c.frames.push_back(test::Frame(64, 80, 0, 0, [](size_t) { return 20; }));
    c.palettes = {test::ScatteredColours(3)};
    std::string error;
    ASSERT_TRUE(WriteSpriteFile("RES/CHARS/ROAD_M.IMG", c, &error)) << error;
  }
  static bool RowInked(int32_t y) {
    const plat::Surface bg = BackgroundSurface();
    for (int32_t x = 0; x < bg.width; ++x) {
      uint32_t px = 0;
      std::memcpy(&px, bg.bits + y * bg.pitch + x * 4, 4);
      if (px == 0) return false;
    }
    return true;
  }
  static bool RowEmpty(int32_t y) {
    const plat::Surface bg = BackgroundSurface();
    for (int32_t x = 0; x < bg.width * 4; ++x)
      if (bg.bits[y * bg.pitch + x] != 0) return false;
    return true;
  }
  test::CurrentTempFolder folder_;
};

TEST_F(LoadingRoadTest, SeventeenTilesAreStampedAcrossTheTopOnce) {
  ASSERT_NO_FATAL_FAILURE(WriteRoadTile());
  ASSERT_EQ(gScreenFlags.loadingRoadShown, 1);
  ASSERT_EQ(gScreenFlags.introActive, 1);
  UpdateGameFrame();  // the loading screen's one game tick
  EXPECT_EQ(gSprites.table[100].frameCount, 8);
  for (int32_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(O(i).sprite, &gSprites.table[100]);
    EXPECT_EQ(O(i).x, 62 * i - 2);
    EXPECT_EQ(O(i).y, -38);
    EXPECT_EQ(O(i).layer, -1);
    EXPECT_GT(gRenderer.restoreCounters[i], 0) << "stamped";
  }
  EXPECT_EQ(gRenderer.restoreCounters[17], 0);
  // The tiles are 80 rows high from y -38 and overlap by 2 pixels: rows 0..41 are covered.
  EXPECT_TRUE(RowInked(0));
  EXPECT_TRUE(RowInked(41));
  EXPECT_TRUE(RowEmpty(42));
  EXPECT_EQ(presents(), 3);

  UpdateGameFrame();
  EXPECT_EQ(presents(), 3) << "drawn once";
  EXPECT_EQ(O(kHorse).sprite, nullptr) << "the first sequence waits for the loading's end";
}

}  // namespace
}  // namespace tc
