// The chapter scenes in the real program on the data set, at 1024x768 in 32 bits and 640x480 in
// 256 colours: after level 1 has started the chain of a chapter end runs (story, stars, tear,
// road, level), then the closing scene, and the page shown is read at moments of each: every
// figure's ink is on the page over its backdrop, the falling star, the tear and the big heart
// too. TC_SCENE_SHOTS=DIR keeps the pages as BMP files there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/program.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/rules/game_state.h"
#include "game/screens/chapter_scenes.h"
#include "game/screens/loading.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "graphics/objects.h"
#include "graphics/pictures/image.h"
#include "graphics/video/video.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

constexpr uint64_t kChainMs = 4000;    // level 1 is in play by then
constexpr uint64_t kEndingMs = 40000;  // the chain is over and the next level in play
constexpr int kInk = 10;               // pixels that make a drawing seen

struct Mode {
  const char* name;
  uint32_t resolution, depth;  // as the settings store them
  int32_t width;
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

// Pixels of the object's box on the page that differ from the picture behind it; -1 when the
// object is hidden or off the page.
int InkPixels(const plat::Surface& page, const ImageBuffer* picture, int32_t object) {
  const SpriteObject& o = gObjects.table[object];
  Rect box{};
  if (o.layer < 0 || picture == nullptr || picture->Pixels == nullptr || !GetObjectRect(&o, &box))
    return -1;
  const int bpp = gVideo.displayInfo.BytesPerPixel;
  const int32_t x0 = std::max(box.x0, 0), x1 = std::min(box.x1, page.width);
  const int32_t y0 = std::max(box.y0, 0), y1 = std::min(box.y1, page.height);
  if (x0 >= x1 || y0 >= y1) return -1;
  int64_t differ = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const uint8_t* back = picture->Pixels + (static_cast<size_t>(y) * picture->Width + x) * bpp;
      differ += std::memcmp(page.Row(y) + x * bpp, back, bpp) != 0;
    }
  return static_cast<int>(differ);
}

class ChapterScenesPlayTest : public ProgramTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A fresh profile whose only change is the video mode, written by the game's own writer.
    InitGameDefaults(1);
    ResetScoreFile();
    gScoreFile.settings[kSettingResolution] = GetParam().resolution;
    gScoreFile.settings[kSettingColourDepth] = GetParam().depth;
    SaveScoreFile();
    ResetProgram();
  }
};

TEST_P(ChapterScenesPlayTest, EveryFigureIsOnThePage) {
  plat::HeadlessConfig c = Config(kEndingMs + 16000);
  c.flipCrc = false;
  c.frameStrideMs = 50;
  if (const char* dir = std::getenv("TC_SCENE_SHOTS")) c.framesDir = dir;
  struct Look {
    uint64_t at;  // ms after the scene's start
    const char* name;
    Backdrop backdrop;
    std::vector<int32_t> objects;  // whose ink must show
  };
  // The chain from a chapter end; the story starts at kChainMs.
  const std::vector<Look> chain = {
      {1000, "story", kMenuBackdrop, {0, 1, 2}},
      {7000, "story_waves", kMenuBackdrop, {0, 1, 2}},
      {9150 + 2000, "stars", kStarsBackdrop, {3, 5, 8, 16}},
      {9150 + 3300, "stars_falling", kStarsBackdrop, {0}},
      {9150 + 4400, "stars_burst", kStarsBackdrop, {17}},
      {24150 + 4000, "tear", kTearBackdrop, {0}},
  };
  // The closing scene; it starts at kEndingMs.
  const std::vector<Look> ending = {
      {1000, "ending", kMenuBackdrop, {0, 1, 2}},
      {8500, "ending_title", kTitleBackdrop, {3}},
      {14000, "ending_heart", kTitleBackdrop, {3}},
  };
  std::vector<std::string> want;
  for (const auto& [start, looks] : {std::pair{kChainMs, &chain}, std::pair{kEndingMs, &ending}})
    for (const Look& l : *looks) {
      plat::ScriptEvent shot;
      shot.atMs = start + l.at;
      shot.kind = plat::ScriptEvent::Kind::Shot;
      shot.text = std::string(l.name) + "_" + GetParam().name;
      c.script.push_back(shot);
      std::string line = l.name;
      for (int32_t o : l.objects) line += " " + std::to_string(o) + ":ink";
      want.push_back(line);
    }
  ScriptedPlatform p(c);
  std::vector<std::string> seen;
  for (const auto& [start, looks] : {std::pair{kChainMs, &chain}, std::pair{kEndingMs, &ending}})
    for (const Look& l : *looks)
      p.At(start + l.at, [&p, &seen, &l] {
        std::string line = l.name;
        for (int32_t o : l.objects)
          line +=
              " " + std::to_string(o) + ":" +
              (InkPixels(p.FrontPage(), BackdropPicture(l.backdrop), o) >= kInk ? "ink" : "none");
        seen.push_back(line);
      });
  bool levelAfterChain = false, gameOver = false;
  p.At(kChainMs - 2000, [&p] {  // level 1 from the level select
    p.Click(98, 456);  // point 0: level 1
  });
  p.At(kChainMs, [] {
    gGameState.LevelIndex = 7;  // the first level of the second chapter
    StartStoryScene();
  });
  p.At(kEndingMs - 500, [&levelAfterChain] {
    const ScreenFlagsState& f = gScreenFlags;
    levelAfterChain = !f.storySceneShown && !f.starsSceneShown && !f.tearSceneShown &&
                      f.roadMapTransitionMs == 0 && !f.menuShown && gGameState.LevelIndex == 7;
  });
  p.At(kEndingMs, [] {
    gGameState.LevelIndex = kClosingSceneLevel;
    StartStoryScene();
  });
  p.At(kEndingMs + 15000, [&gameOver] {
    gameOver = gScreenFlags.menuShown && gGameState.TurnState == kTurnGameOver &&
               gObjects.table[kEndingLoveObject].layer > 0;
  });
  ASSERT_EQ(RunProgram({"/R"}, p), 0);
  EXPECT_EQ(gVideo.displayInfo.Width, GetParam().width) << "the score file picked the mode";
  EXPECT_EQ(seen, want);
  EXPECT_TRUE(levelAfterChain);
  EXPECT_TRUE(gameOver) << "the closing scene ends the game on the big heart";
}

INSTANTIATE_TEST_SUITE_P(Modes, ChapterScenesPlayTest,
                         ::testing::Values(Mode{"1024x768x32", 2, 4, 1024},
                                           Mode{"640x480x8", 0, 0, 640}),
                         [](const ::testing::TestParamInfo<Mode>& i) {
                           return std::string(i.param.name) == "640x480x8" ? "Small" : "Large";
                         });

}  // namespace
}  // namespace tc::test
