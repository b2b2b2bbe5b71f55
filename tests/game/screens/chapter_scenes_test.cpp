// The chapter scenes on the virtual clock, on sprites made in memory with the data set's frame
// counts: the chain story -> stars -> tear -> transition -> level, the skips, and the closing
// scene after the last level.
#include "game/screens/chapter_scenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/sound.h"
#include "core/random.h"
#include "core/score_file.h"
#include "game/screens/frame_clock.h"
#include "game/screens/input.h"
#include "game/screens/road_map.h"
#include "game/screens/scenes.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/game/screens/flow_fixture.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

constexpr int32_t kTrackBytes = 4410;  // 0.1 s of 16-bit mono at 22,050 Hz
constexpr uint64_t kFrameUs = 50'000;
constexpr int32_t kGlowObject = 17;
constexpr int32_t kRoadTileSprite = 100;
constexpr uint8_t kRoadTileColour = 9;

class ChapterScenesTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    plat::SetCurrent(&platform);
    gVideo.displayInfo.ColourMode = 0;  // 256 colours: a stamp's palette index is its pixel
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(InitGraphics(), 1);
    ASSERT_EQ(SoundInit(), 1);
    for (int32_t slot : {kMusicMenus, kMusicPlay, kMusicStory})
      ASSERT_EQ(CreateEmptySoundBuffer(slot, kTrackBytes, 0, 0), 1);
    gScoreFile.settings[kSettingMusicOn] = 1;
    gScoreFile.settings[kSettingMusicVolume] = 0;
    // Slot and frames as in the data set.
    const int32_t cast[][2] = {{140, 12}, {141, 30}, {144, 8},  {145, 8},  {146, 19}, {122, 29},
                               {130, 2},  {131, 10}, {132, 10}, {133, 10}, {134, 10}, {135, 25}};
    for (const auto& [slot, frames] : cast)
      test::MakeSprite(slot, std::vector<test::FrameShape>(frames, {4, 4, 0, 0}),
                       [](int, int, int) { return uint8_t{7}; });
    test::MakeSprite(kRoadTileSprite, std::vector<test::FrameShape>(8, {64, 80, 0, 0}),
                     [](int, int, int) { return kRoadTileColour; });
    Frame();  // the clock's first frame
    ASSERT_EQ(gGameState.FrameDeltaMs, 50);
  }
  void TearDown() override {
    ReleaseSound();
    plat::SetCurrent(nullptr);
    ScreensTest::TearDown();
  }
  // One frame of the loop as far as the screens go, `us` of virtual time after the last.
  void Frame(uint64_t us = kFrameUs) {
    platform.AdvanceUs(us);
    UpdateFrameClock();
    UpdateScreensFrame();
    ResetFrameClock();
  }
  static std::string Playing() {
    std::string out;
    for (int32_t slot : {kMusicMenus, kMusicPlay, kMusicStory})
      out += IsSoundPlaying(slot) ? (out.empty() ? "" : " ") + std::to_string(slot) : "";
    return out.empty() ? "none" : out;
  }
  static const SpriteObject& O(int32_t n) { return gObjects.table[n]; }
  static std::vector<int32_t> ShownObjects() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kObjectCount; ++i)
      if (O(i).layer >= 0) out.push_back(i);
    return out;
  }
  size_t LevelStarts() const { return host.CountCalls("DrawFieldBackground"); }
  // What is up, in words: the screen and what moves on it.
  std::vector<std::string> Facts() const {
    const ScreenFlagsState& f = gScreenFlags;
    const ChapterScenesState& c = gChapterScenes;
    std::vector<std::string> out;
    if (f.roadMapTransitionMs != 0) {
      out.push_back("transition");
    } else if (f.tearSceneShown) {
      out.push_back("tear");
      const int32_t frame = O(0).frame;  // its first steps and the frame it holds
      if (O(0).layer > 0 && (frame <= 2 || frame == 28))
        out.push_back("tear frame " + std::to_string(frame));
    } else if (f.starsSceneShown) {
      out.push_back("stars");
      for (int32_t i = 0; i < kStarParticles; ++i)
        if (c.stars[i].active && c.stars[i].flight > 0.0f)
          out.push_back("star " + std::to_string(i));
      if (c.burstSeconds > 0.0f) out.push_back("burst");
    } else if (f.storySceneShown) {
      out.push_back("story phase " + std::to_string(c.story.phase));
    } else if (f.menuShown) {
      out.push_back("menu");
    } else {
      out.push_back("play");
    }
    return out;
  }

  plat::HeadlessPlatform platform{plat::HeadlessConfig{}};
};

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

// From a completed chapter to the next level: every change of what is up, with the milliseconds
// since the story began (50 ms frames, one 3 s stall in the story's first wait and one among the
// stars, each counted as one frame). The start call runs the story's first frame itself.
TEST_F(ChapterScenesTest, ChainRunsStoryStarsTearAndTheRoadToTheLevel) {
  gGameState.LevelIndex = 7;
  StartStoryScene();
  EXPECT_EQ(Playing(), "202") << "the story's music, the others stopped";
  const std::vector<std::string> want = {
      "0 story phase 0",
      "1950 story phase 1",  // 2,000 ms: at least, counting the start call's frame
      "2700 story phase 2",  // five hero steps, each once the timer is above 100 (150 ms)
      "3700 story phase 3",
      "6400 story phase 4",  // eighteen princess steps
      "7400 story phase 5",
      "8150 story phase 6",  // the hero from frame 5 to 10
      "9150 stars",
      "12150 star 0",  // launched at 3 s of the scene's time
      "13100 burst",   // fell for one second, then the glow bursts
      "16150 star 1",  // 7 s
      "17100 burst",
      "20150 star 2",  // 11 s
      "21100 burst",
      "24150 tear",          // 15 s of stars
      "27150 tear frame 0",  // 3 s of the backdrop alone
      "27700 tear frame 1",  // held above 500 ms on the first frame
      "27800 tear frame 2",  // then above 80 ms
      "30400 tear frame 28",
      "30950 transition",  // wrapped back to 0: the road for 1,750 ms
      "32700 play",
  };
  std::vector<std::string> got = {"0 story phase 0"}, last = Facts();
  std::vector<std::string> glowAt;  // the glow's frame at sample times of the stars
  const std::vector<int32_t> glowSamples = {11150, 11400, 11650, 12300, 12650,
                                            13300, 13850, 14100, 14150, 24100};
  uint32_t transitionStart = 0;
  for (int32_t ms = 50; ms <= 40000 && !Has(last, "play"); ms += 50) {
    Frame(ms == 500 || ms == 15000 ? 3'000'000 : kFrameUs);
    const std::vector<std::string> now = Facts();
    for (const std::string& fact : now)
      if (!Has(last, fact)) got.push_back(std::to_string(ms) + " " + fact);
    if (Has(now, "transition") && !Has(last, "transition"))
      transitionStart = gScreenFlags.roadMapTransitionMs;
    for (int32_t t : glowSamples)
      if (ms == t)
        glowAt.push_back(std::to_string(t) + ": " + std::to_string(O(kGlowObject).frame));
    last = now;
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(transitionStart, kRoadMapTransitionUnitMs);
  // Before a launch the glow goes from frame 8 to 0 over 0.7 s; in flight it shows 8 + the
  // tenths of a second rounded; the burst holds 18 for 0.5 s, then goes to 24 over 0.6 s.
  const std::vector<std::string> glowWant = {
      "11150: 6",   // 2.0 s of the scene, star 0 due in 1.05 s: trunc(0.55 / 0.7 * 8)
      "11400: 3",   // due in 0.8 s
      "11650: 0",   // due in 0.55 s
      "12300: 10",  // in flight 0.2 s: 8 + 2
      "12650: 14",  // 0.55 s: 8 + 6
      "13300: 18",  // burst 0.25 s: held
      "13850: 21",  // burst 0.8 s: 18 + trunc(0.3 / 0.6 * 6 + 0.5)
      "14100: 24",  // burst 1.05 s
      "14150: 24",  // burst over: the last frame stays
      "24100: 24",  // the scene's last frame
  };
  EXPECT_EQ(glowAt, glowWant);
}

// The sky keeps the exact frame length, not the rounded milliseconds: at 16.7 ms frames (17 ms
// rounded) the first star falls at 3 s of frame time and the scene ends after 15 s; a stall
// counts one 50 ms frame.
TEST_F(ChapterScenesTest, StarsKeepTheClocksExactTime) {
  struct Case {
    const char* what;
    uint64_t frameUs;
    int launchUpdate, endUpdate;
  };
  const Case cases[] = {
      {"50 ms frames", 50'000, 60, 300},
      {"16.7 ms frames", 16'700, 180, 899},
      {"3 s stalls", 3'000'000, 60, 300},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StartStarsScene();
    int launch = 0, end = 0;
    for (int n = 1; n <= 2000 && end == 0; ++n) {
      Frame(k.frameUs);
      if (launch == 0 && gChapterScenes.stars[0].flight > 0.0f) launch = n;
      if (!gScreenFlags.starsSceneShown) end = n;
    }
    EXPECT_EQ(launch, k.launchUpdate);
    EXPECT_EQ(end, k.endUpdate);
    EXPECT_EQ(gScreenFlags.tearSceneShown, 1);
    EndTearScene(0);
  }
}

// The sky as the scene opens: the moon, the glow, three shooting stars waiting in the upper
// right and thirteen resting ones, each drawn from the generator in the order x, y, frame; the
// resting stars (and the waiting ones) twinkle together, at most every 0.1 s.
TEST_F(ChapterScenesTest, StarsStandWhereTheSkyDrawsThem) {
  struct Box {
    int32_t x0, y0, span_x, span_y;
  };
  const Box boxes[] = {{800, 50, 50, 50}, {720, 90, 50, 50}, {680, 150, 50, 50}};
  const uint32_t seed = 0x1234567u;
  SetRandomState(seed);
  StartStarsScene();
  EXPECT_EQ(ShownObjects().size(), 18u);
  EXPECT_EQ(O(16).x, 862);
  EXPECT_EQ(O(16).y, 111);
  EXPECT_EQ(O(16).sprite, &gSprites.table[130]);
  EXPECT_EQ(O(kGlowObject).sprite, &gSprites.table[135]);
  EXPECT_EQ(O(kGlowObject).frame, 0);
  SetRandomState(seed);
  for (int32_t i = 0; i < kStarParticles; ++i) {
    SCOPED_TRACE(i);
    const Box b = i < 3 ? boxes[i] : Box{50, 50, 950, 300};
    const int32_t x = b.x0 + RandomInt(b.span_x), y = b.y0 + RandomInt(b.span_y);
    const int32_t frame = RandomInt(2);
    EXPECT_EQ(O(i).x, x);
    EXPECT_EQ(O(i).y, y);
    EXPECT_EQ(O(i).frame, frame);
    EXPECT_EQ(O(i).layer, 10 + i);
    EXPECT_EQ(O(i).sprite, &gSprites.table[131 + i % 4]);
  }
  std::vector<int32_t> first(kStarParticles);
  for (int32_t i = 0; i < kStarParticles; ++i) first[i] = O(i).frame;
  int twinkles = 0;
  for (int n = 1; n <= 20; ++n) {  // one second
    const int32_t before = O(5).frame;
    Frame();
    twinkles += O(5).frame != before;
    for (int32_t i = 0; i < kStarParticles; ++i) {
      EXPECT_EQ(O(i).frame == first[i], O(5).frame == first[5]) << "star " << i << ", frame " << n;
    }
  }
  EXPECT_GE(twinkles, 6);
  EXPECT_LE(twinkles, 10);
}

// A star still falling when the 15 s are over does not hold the scene: it ends on time, the
// star and the glow are taken down and the tear follows.
TEST_F(ChapterScenesTest, StarsEndOnTimeEvenMidFlight) {
  StartStarsScene();
  gChapterScenes.stars[2].delay = 14.7f;
  int flyingAtEnd = -1;
  for (int n = 1; n <= 300; ++n) {
    const int flying = gChapterScenes.stars[2].flight > 0.0f && gChapterScenes.stars[2].active;
    Frame();
    if (!gScreenFlags.starsSceneShown) {
      flyingAtEnd = flying;
      EXPECT_EQ(n, 300);
      break;
    }
  }
  EXPECT_EQ(flyingAtEnd, 1);
  EXPECT_EQ(gScreenFlags.tearSceneShown, 1);
  EXPECT_EQ(ShownObjects(), std::vector<int32_t>{}) << "the tear is not up yet either";
  EXPECT_EQ(gChapterScenes.sceneSeconds, 0.0f);
}

// A click, Escape or Pause in any chapter scene takes everything down and starts the level at
// once, with the play music on the next frame, and no later scene follows; other keys do
// nothing. In the closing scene the game ends instead.
TEST_F(ChapterScenesTest, SkipStartsTheLevelAtOnce) {
  const auto click = [] { OnLeftClick(500, 400); };
  const auto escape = [] { OnKeyDown(plat::kVkEscape, 0); };
  const auto pause = [] { OnKeyDown(plat::kVkPause, 0); };
  const auto letter = [] { OnKeyDown('A', 0); };
  struct Case {
    const char* what;
    int32_t level;
    void (*start)();
    int frames;  // before the input
    std::function<void()> input;
    const char* after;  // "level", "scene" (still up), "game over" (with or without the heart)
  };
  const Case cases[] = {
      {"click in the story", 7, StartStoryScene, 60, click, "level"},
      {"Escape in the story", 7, StartStoryScene, 1, escape, "level"},
      {"Escape with a star falling", 17, StartStarsScene, 70, escape, "level"},
      {"Pause before the tear", 35, StartTearScene, 10, pause, "level"},
      {"click on the falling tear", 35, StartTearScene, 100, click, "level"},
      {"another key among the stars", 17, StartStarsScene, 70, letter, "scene"},
      {"another key in the story", 7, StartStoryScene, 10, letter, "scene"},
      {"click in the closing scene", 116, StartStoryScene, 100, click, "game over"},
      {"Escape on the title picture", 116, StartStoryScene, 200, escape, "game over, heart"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gGameState.LevelIndex = k.level;
    k.start();
    for (int i = 0; i < k.frames; ++i) Frame();
    const size_t starts = LevelStarts();
    const std::string before = Playing();
    k.input();
    const ScreenFlagsState& f = gScreenFlags;
    const bool sceneUp = f.storySceneShown || f.starsSceneShown || f.tearSceneShown;
    EXPECT_EQ(sceneUp, std::string(k.after) == "scene");
    EXPECT_EQ(LevelStarts(), starts + (std::string(k.after) == "level"));
    const bool over = std::string(k.after).starts_with("game over");
    EXPECT_EQ(f.menuShown, over);
    if (sceneUp) continue;
    EXPECT_EQ(ShownObjects(), std::string(k.after) == "game over, heart"
                                  ? std::vector<int32_t>{kEndingLoveObject}
                                  : std::vector<int32_t>{});
    if (over) {
      EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
      continue;
    }
    EXPECT_EQ(Playing(), before) << "the music changes with the next frame";
    Frame();
    EXPECT_EQ(Playing(), "201");
    for (int i = 0; i < 700; ++i) Frame();
    EXPECT_EQ(f.storySceneShown + f.starsSceneShown + f.tearSceneShown, 0);
    EXPECT_EQ(f.roadMapTransitionMs, 0u);
    EXPECT_EQ(LevelStarts(), starts + 1);
  }
}

// A scene started again after a skip plays as it did the first time: its timers, phases,
// frames, stars and the tear's 3 s wait start afresh. (Only the stars' twinkle runs on: a
// resting star may show its other twinkle frame.)
TEST_F(ChapterScenesTest, ASceneStartedAgainPlaysAsTheFirstTime) {
  struct Case {
    const char* what;
    int32_t level;
    void (*start)();
    void (*end)(int32_t finished);
    int skipAfter, probeAt;  // frames
    bool twinkles;
  };
  const Case cases[] = {
      {"story", 7, StartStoryScene, EndStoryScene, 100, 90, false},
      {"closing scene", 116, StartStoryScene, EndStoryScene, 200, 170, false},
      {"stars", 17, StartStarsScene, EndStarsScene, 70, 65, true},
      {"tear", 35, StartTearScene, EndTearScene, 80, 75, false},
  };
  // Where the first objects stand and what they show.
  const auto look = [](bool twinkles) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < 18; ++i) {
      const SpriteObject& o = O(i);
      const bool resting = twinkles && i < kStarParticles && o.frame < 2;
      out.push_back(std::to_string(i) + ": " + std::to_string(o.layer) + " " +
                    (resting ? "resting" : std::to_string(o.frame)) + " " + std::to_string(o.x) +
                    "," + std::to_string(o.y));
    }
    return out;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    gGameState.LevelIndex = k.level;
    SetRandomState(1);
    k.start();
    for (int i = 0; i < k.probeAt; ++i) Frame();
    const std::vector<std::string> first = look(k.twinkles);
    SetUp();
    gGameState.LevelIndex = k.level;
    k.start();
    for (int i = 0; i < k.skipAfter; ++i) Frame();
    k.end(0);
    SetRandomState(1);
    k.start();
    for (int i = 0; i < k.probeAt; ++i) Frame();
    EXPECT_EQ(look(k.twinkles), first);
  }
}

// After the last level the closing scene replaces the story: the figures, then the title picture
// with a row of road tiles along its top and the big heart growing, and the game ends with the
// heart still on screen and no star scene.
TEST_F(ChapterScenesTest, ClosingSceneEndsTheGameOnTheBigHeart) {
  gGameState.LevelIndex = kClosingSceneLevel;
  StartStoryScene();
  const ChapterScenesState& c = gChapterScenes;
  std::vector<std::string> phases;
  int32_t phase = c.ending.phase, ms = 0;
  std::vector<int32_t> onTitle;
  while (gScreenFlags.storySceneShown && ms < 30000) {
    ms += 50;
    Frame();
    if (c.ending.phase != phase) {
      phase = c.ending.phase;
      phases.push_back(std::to_string(ms) + " phase " + std::to_string(phase));
      if (phase == 5) onTitle = ShownObjects();
    }
  }
  const std::vector<std::string> want = {
      "1950 phase 1",  "2700 phase 2", "3700 phase 3",
      "4900 phase 4",   // eight princess steps
      "7900 phase 5",   // 3 s, then the title
      "11500 phase 6",  // eighteen heart steps, each once its timer is above 150 (200 ms)
      "14500 phase 7",
  };
  EXPECT_EQ(phases, want);
  EXPECT_EQ(onTitle, std::vector<int32_t>{kEndingLoveObject});
  EXPECT_EQ(gScreenFlags.starsSceneShown, 0);
  EXPECT_EQ(gScreenFlags.menuShown, 1);
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
  EXPECT_EQ(ShownObjects(), std::vector<int32_t>{kEndingLoveObject});
  const SpriteObject& love = O(kEndingLoveObject);
  EXPECT_EQ(love.sprite, &gSprites.table[146]);
  EXPECT_EQ(love.frame, 18);
  EXPECT_EQ(love.layer, 102);
  EXPECT_EQ(love.x, 0);
  EXPECT_EQ(love.y, 0);
  // The tiles from x -2 (clipped) every 62 px, 80 px high from y 2, the last one clipped at the
  // right edge.
  const plat::Surface bg = BackgroundSurface();
  ASSERT_NE(bg.bits, nullptr);
  const auto painted = [&bg](int x, int y) { return bg.Row(y)[x] == kRoadTileColour; };
  for (const auto& [x, y, want] : {std::tuple{0, 2, true},
                                   {1023, 81, true},
                                   {0, 1, false},
                                   {500, 82, false},
                                   {1023, 82, false}})
    EXPECT_EQ(painted(x, y), want) << x << ", " << y;
}

}  // namespace
}  // namespace tc
