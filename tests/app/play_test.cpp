// The game played end to end on the headless backend, in process: the program restarted ("/R")
// on the data set, frames 50 ms apart, driven by the clicks of a player and read back from the
// game's records and the page shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/program.h"
#include "core/file_layer.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/level_start.h"
#include "game/rules/pieces.h"
#include "game/rules/saved_game.h"
#include "game/screens/hud.h"
#include "game/screens/loading.h"
#include "game/screens/screen_flags.h"
#include "game/ui/button_panels.h"
#include "graphics/objects.h"
#include "graphics/pictures/image.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/keys.h"
#include "tests/app/program_fixture.h"
#include "tests/support/file_bytes.h"

namespace tc::test {
namespace {

constexpr uint32_t kStrideMs = 50;
constexpr uint64_t kLevelStartMs = 2000;

struct HudSeen {
  bool scoreZeroAt977 = false, levelOneAt837 = false, gaugeShown = false;
  int hearts = -1;
  bool digitsDrawn = false;  // the page differs from the backdrop where the score stands
};

HudSeen ReadHud(const plat::Surface& page) {
  HudSeen h;
  const double scale = gVideo.displayInfo.Scale;
  const SpriteObject& units = gObjects.table[kScoreDigitObject];
  h.scoreZeroAt977 = units.layer > 0 && units.x == static_cast<int32_t>(977 * scale) &&
                     units.frame == DigitFrame(0) &&
                     gObjects.table[kScoreDigitObject + 1].layer < 0;
  const SpriteObject& level = gObjects.table[kLevelDigitObject];
  h.levelOneAt837 = level.layer > 0 && level.x == static_cast<int32_t>(837 * scale) &&
                    level.frame == DigitFrame(1);
  h.gaugeShown =
      gObjects.table[kGaugeFrameObject].layer > 0 && gObjects.table[kWaterObject].layer > 0;
  h.hearts = 0;
  for (int32_t i = 0; i < kHearts; ++i) h.hearts += gObjects.table[kHeartObject + i].layer > 0;
  // Ink of the units digit on the page where the title backdrop shows elsewhere.
  const ImageBuffer* title = BackdropPicture(kTitleBackdrop);
  Rect box{};
  if (page.bits != nullptr && title != nullptr && title->Pixels != nullptr &&
      GetObjectRect(&units, &box)) {
    const int bpp = gVideo.displayInfo.BytesPerPixel;
    for (int32_t y = std::max(box.y0, 0); y < std::min(box.y1, page.height) && !h.digitsDrawn; ++y)
      for (int32_t x = std::max(box.x0, 0); x < std::min(box.x1, page.width); ++x) {
        const uint8_t* shown = page.Row(y) + x * bpp;
        const uint8_t* back = title->Pixels + (static_cast<size_t>(y) * title->Width + x) * bpp;
        if (std::memcmp(shown, back, bpp) != 0) {
          h.digitsDrawn = true;
          break;
        }
      }
  }
  return h;
}

class PlayTest : public ProgramTest {
 protected:
  plat::HeadlessConfig PlayConfig(uint64_t budgetMs) const {
    plat::HeadlessConfig c = Config(budgetMs);
    c.flipCrc = false;
    c.frameStrideMs = kStrideMs;
    return c;
  }
  // Every `everyMs` from `fromMs` on, `check` runs between two frames.
  static void Every(ScriptedPlatform& p, uint64_t fromMs, uint64_t toMs, uint64_t everyMs,
                    const std::function<void(uint64_t)>& check) {
    for (uint64_t t = fromMs; t < toMs; t += everyMs) p.At(t, [t, check] { check(t); });
  }
};

// The backdrop shown is the picture: a sample of pixels of the page equals it, taken left of the
// road, below the level select's line and its difficulty button, and above the mascot.
bool PageShows(const plat::Surface& page, const ImageBuffer* picture) {
  if (page.bits == nullptr || picture == nullptr || picture->Pixels == nullptr) return false;
  const int bpp = gVideo.displayInfo.BytesPerPixel;
  for (int32_t y = page.height * 240 / 768; y < page.height * 55 / 100; y += 97)
    for (int32_t x = 5; x < page.width * 200 / 1024; x += 31) {
      const uint8_t* back = picture->Pixels + (static_cast<size_t>(y) * picture->Width + x) * bpp;
      if (std::memcmp(page.Row(y) + x * bpp, back, bpp) != 0) return false;
    }
  return true;
}

TEST_F(PlayTest, TheRestartedGameLeavesTheIntroAndThePickOfPointZeroStartsLevelOne) {
  ScriptedPlatform p(PlayConfig(6000));
  bool introOver = false, selectShown = false, menuBackdrop = false, inPlay = false;
  p.At(kLevelStartMs - 200, [&] {
    introOver = !gScreenFlags.introActive;
    selectShown = gScreenFlags.levelSelectShown && gScreenFlags.menuShown;
    menuBackdrop = PageShows(p.FrontPage(), BackdropPicture(kMenuBackdrop));
  });
  p.At(kLevelStartMs, [&] { p.Click(98 + 15, 456 - 15); });  // within 22 px of the point
  p.At(kLevelStartMs + 2000, [&] {
    const GameState& g = gGameState;
    inPlay = !gScreenFlags.levelSelectShown && !gScreenFlags.menuShown && g.LevelIndex == 0 &&
             g.GameMode == kGameTimed && g.TurnState == kTurnIdle && !gPieces.moveMade;
  });
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  EXPECT_TRUE(introOver) << "the restarted game leaves its intro by itself";
  EXPECT_TRUE(selectShown) << "a fresh profile comes to the level select";
  EXPECT_TRUE(menuBackdrop) << "on the menu backdrop";
  EXPECT_TRUE(inPlay) << "the pick of point 0 starts level 1";
}

// The panels as a player meets them: the difficulty button of the level select shows another
// difficulty's progress on the road and is kept in the score file; in play Escape opens the game
// menu and a click on resume goes back to the field.
TEST_F(PlayTest, TheDifficultyButtonChangesTheRoadAndResumeClosesTheGameMenu) {
  ScriptedPlatform p(PlayConfig(6000));
  constexpr int32_t kPoint5Coin = 2 * 5 + 1, kDifficultyObject = 901, kResumeObject = 900;
  auto escape = [&p] { p.Key(plat::kVkEscape); };
  int32_t coinBefore = -1, coinAfter = -1, faceAfter = -1;
  bool menuOpen = false, resumeShown = false, backInPlay = false;
  p.At(kLevelStartMs - 300, [&] {
    gScoreFile.settings[kSettingBestLevel0 + 1] = 12;  // progress at MEDIUM only
    coinBefore = gObjects.table[kPoint5Coin].frame;
  });
  p.At(kLevelStartMs - 200, [&] { p.Click(100, 125); });
  p.At(kLevelStartMs, [&] {
    coinAfter = gObjects.table[kPoint5Coin].frame;
    faceAfter = gObjects.table[kDifficultyObject].frame;
    p.Click(98 + 15, 456 - 15);
  });
  p.At(kLevelStartMs + 1000, escape);
  p.At(kLevelStartMs + 1300, [&] {
    menuOpen = gScreenFlags.gameMenuShown == 1;
    resumeShown = gObjects.table[kResumeObject].layer > 0;
    p.Click(512, 139);
  });
  p.At(kLevelStartMs + 1600, [&] {
    backInPlay = !gScreenFlags.gameMenuShown && !gScreenFlags.menuShown &&
                 !gScreenFlags.levelSelectShown && gGameState.LevelIndex == 0;
  });
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  EXPECT_EQ(coinBefore, 16 + 5) << "locked at EASY";
  EXPECT_EQ(coinAfter, 8 + 5) << "reached at MEDIUM";
  EXPECT_EQ(faceAfter / 4, 1) << "the button shows MEDIUM (lit: the pointer is still on it)";
  EXPECT_TRUE(menuOpen);
  EXPECT_TRUE(resumeShown);
  EXPECT_TRUE(backInPlay);
  ResetProgram();
  InitGameDefaults(0);  // the game's own reader of the saved-game block
  ASSERT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], 1u) << "kept by the close";
}

TEST_F(PlayTest, AMoveWalksTheTomatoIntoTheGapAndLinesFlyOff) {
  ScriptedPlatform p(PlayConfig(20000));
  std::vector<int32_t> turns;
  bool tomatoThere = false;
  int32_t levelAfter = -1, scoreAfter = -1, lineEmpty = 0;
  p.At(kLevelStartMs, [&] { p.Click(98, 456); });
  p.At(kLevelStartMs + 2000, [&] {
    const Cell& t = gGameState.Board[3][1];
    tomatoThere = t.Kind == kCellFruit && t.Value == kFruitTomato;
    p.Click(CellScreenX(3, 1), CellScreenY(3, 1));
  });
  p.At(kLevelStartMs + 2600, [&] { p.Click(CellScreenX(6, 4), CellScreenY(6, 4)); });
  Every(p, kLevelStartMs + 2000, kLevelStartMs + 6000, 50, [&](uint64_t) {
    if (turns.empty() || turns.back() != gGameState.TurnState)
      turns.push_back(gGameState.TurnState);
  });
  p.At(kLevelStartMs + 4500, [&] {
    for (int32_t r = 2; r <= 6; ++r) lineEmpty += gGameState.Board[r][4].Kind == kCellEmpty;
  });
  p.At(kLevelStartMs + 12000, [&] {
    levelAfter = gGameState.LevelIndex;
    scoreAfter = gGameState.Score;
  });
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  EXPECT_TRUE(tomatoThere);
  EXPECT_EQ(turns, (std::vector<int32_t>{kTurnIdle, kTurnWindUp, kTurnWalk, kTurnIdle}));
  EXPECT_EQ(lineEmpty, 5);
  EXPECT_EQ(levelAfter, 1);
  EXPECT_GT(scoreAfter, 0);
}

// Without the restart switch the intro plays out: the loading road over the title, the title
// words, the second sequence on the menu backdrop from 22,300 ms of frame time, and then the
// level select by itself.
TEST_F(PlayTest, WithoutTheRestartSwitchTheIntroPlaysOutAndEndsInTheLevelSelect) {
  ScriptedPlatform p(PlayConfig(50000));
  bool roadOverTitle = false, wordsUp = false, menuBackdrop = false, selectShown = false;
  uint64_t partTwoMs = 0, endMs = 0;
  p.At(1000, [&] {
    // The road is stamped into the background itself, not only drawn over it.
    const plat::Surface back = BackgroundSurface();
    const ImageBuffer* title = BackdropPicture(kTitleBackdrop);
    const int bpp = gVideo.displayInfo.BytesPerPixel;
    const int32_t roadRow = static_cast<int32_t>(20 * gVideo.displayInfo.Scale);
    roadOverTitle = gScreenFlags.introActive && PageShows(back, title) && back.bits != nullptr &&
                    std::memcmp(back.Row(roadRow), title->Pixels + roadRow * title->Width * bpp,
                                static_cast<size_t>(back.width * bpp)) != 0;
  });
  p.At(20000, [&] {
    wordsUp = true;
    for (int32_t w : {20, 21, 22}) wordsUp = wordsUp && gObjects.table[w].layer == 1550;
  });
  Every(p, 1000, 49000, 50, [&](uint64_t t) {
    if (partTwoMs == 0 && gScreenFlags.introPartTwo) partTwoMs = t;
    if (partTwoMs != 0 && t == partTwoMs + 1000)
      menuBackdrop = PageShows(p.FrontPage(), BackdropPicture(kMenuBackdrop));
    if (endMs == 0 && !gScreenFlags.introActive) {
      endMs = t;
      selectShown = gScreenFlags.levelSelectShown && gScreenFlags.menuShown;
    }
  });
  EXPECT_EQ(RunProgram({}, p), 0);
  // Frame time never runs ahead of the virtual clock; loading and the frames' own sleeps add a
  // little to it.
  EXPECT_GE(partTwoMs, 22300u);
  EXPECT_LT(partTwoMs, 22300u + 2000);
  EXPECT_GE(endMs - partTwoMs, 20300u) << "the second sequence's phases at 50 ms frames";
  EXPECT_LT(endMs - partTwoMs, 20300u + 1000);
  EXPECT_TRUE(roadOverTitle) << "the road tiles stand across the top of the title";
  EXPECT_TRUE(wordsUp) << "the three title words are up";
  EXPECT_TRUE(menuBackdrop) << "the second sequence plays on the menu backdrop";
  EXPECT_TRUE(selectShown) << "a fresh profile comes to the level select";
}

// A player clicking at random (a seeded sequence) over the level select, the field, the preview
// and the HUD, with now and then an Escape, for two virtual minutes: every frame leaves a game
// record that could be saved and continued, and the close still ends the program with 0.
// TC_SOAK_MS and TC_SOAK_SEED make it a long soak by hand with other clicks.
uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// The panel buttons that would end an unattended run: exit, and those that open a dialog.
bool EndsTheRun(int32_t layoutX, int32_t layoutY) {
  const ScreenFlagsState& f = gScreenFlags;
  const int32_t panel = f.gameMenuShown           ? kGameMenuPanel
                        : f.levelSelectPanelShown ? kLevelSelectPanel
                                                  : -1;
  if (panel < 0) return false;
  const double scale = gVideo.displayInfo.Scale;
  const int32_t hit = HitTestButtonPanel(panel, static_cast<int32_t>(layoutX * scale),
                                         static_cast<int32_t>(layoutY * scale));
  if (panel == kLevelSelectPanel) return hit == kLevelSelectExitButton;
  return hit == kNewGameButton || hit == kOptionsButton || hit == kAboutButton ||
         hit == kExitButton;
}

TEST_F(PlayTest, RandomClicksKeepTheGameRecordSound) {
  const uint64_t kRunMs = std::max<uint64_t>(EnvironmentNumber("TC_SOAK_MS", 120'000), 120'000);
  ScriptedPlatform p(PlayConfig(kRunMs));
  std::mt19937 random(static_cast<uint32_t>(EnvironmentNumber("TC_SOAK_SEED", 20270104)));
  int unsound = 0, checks = 0, walks = 0;
  int32_t lastTurn = -1;
  Every(p, 1500, kRunMs - 100, 97, [&](uint64_t) {
    const uint32_t roll = random() % 100;
    if (roll < 3) {
      p.Key(plat::kVkEscape);
    } else if (roll < 60) {
      const int32_t x = static_cast<int32_t>(random() % 1024);
      const int32_t y = static_cast<int32_t>(random() % 768);
      if (!EndsTheRun(x, y)) p.Click(x, y);
    } else if (roll < 90) {  // on the board, where the moves are
      const int32_t x = 290 + static_cast<int32_t>(random() % 490);
      const int32_t y = 90 + static_cast<int32_t>(random() % 550);
      if (!EndsTheRun(x, y)) p.Click(x, y);
    }
  });
  Every(p, 1500, kRunMs - 100, 50, [&](uint64_t) {
    ++checks;
    if (!IsGameStateSound(gGameState)) ++unsound;
    if (gGameState.TurnState == kTurnWalk && lastTurn != kTurnWalk) ++walks;
    lastTurn = gGameState.TurnState;
  });
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  EXPECT_GT(checks, 2000);
  EXPECT_EQ(unsound, 0);
  EXPECT_GT(walks, 0) << "some clicks made moves";
}

// TUMBCROP_SEED stands for the clock as the seed: runs that start at other times deal the same
// board, and without it they do not.
TEST_F(PlayTest, AFixedSeedDealsTheSameBoardWhateverTheClock) {
  auto dealt = [&](uint32_t bootTickMs, const char* seed) {
    if (seed != nullptr)
      setenv("TUMBCROP_SEED", seed, 1);
    else
      unsetenv("TUMBCROP_SEED");
    plat::HeadlessConfig c = PlayConfig(300);
    c.bootTickMs = bootTickMs;
    ScriptedPlatform p(c);
    EXPECT_EQ(RunProgram({}, p), 0);
    unsetenv("TUMBCROP_SEED");
    std::vector<uint8_t> board(sizeof gGameState.Board);
    std::memcpy(board.data(), gGameState.Board, board.size());
    return board;
  };
  EXPECT_TRUE(dealt(1000, "12345") == dealt(987654, "12345"));
  EXPECT_FALSE(dealt(1000, nullptr) == dealt(987654, nullptr));
}

// Level 1 in play shows the HUD of a new game; after a pick the clock runs down, and each
// time-out costs a heart until the last one ends the game in the menu state; the close then
// saves the score file and the program ends with 0.
class PlayLivesTest : public PlayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayLivesTest, EachTimeOutCostsAHeartUntilTheGameEnds) {
  const uint64_t budget = 1'200'000;
  ScriptedPlatform p(PlayConfig(budget));
  HudSeen atStart;
  std::vector<int32_t> livesLost;  // Lives after each loss
  std::vector<uint64_t> lossTimes;
  uint64_t gameOverMs = 0;
  int32_t lastLives = -2, afterGameOver = 0;
  bool selectAfterGameOver = false;
  p.At(kLevelStartMs, [&] { p.Click(98, 456); });
  p.At(kLevelStartMs + 3000, [&] { atStart = ReadHud(p.FrontPage()); });
  const uint64_t firstPickMs = kLevelStartMs + 3500;
  Every(p, firstPickMs, budget, 500, [&](uint64_t t) {
    GameState& g = gGameState;
    if (gameOverMs != 0) {
      // A click on the field of a finished game goes to the level select; then the close.
      if (++afterGameOver == 1) {
        p.Click(512, 384);
      } else if (afterGameOver == 2) {
        selectAfterGameOver = gScreenFlags.levelSelectShown != 0;
        plat::Event close;
        close.type = plat::EventType::Close;
        p.Inject(close);
      }
      return;
    }
    if (lastLives != -2 && g.Lives < lastLives) {
      livesLost.push_back(g.Lives);
      lossTimes.push_back(t);
    }
    lastLives = g.Lives;
    if (gScreenFlags.menuShown && g.TurnState == kTurnGameOver) {
      gameOverMs = t;
      return;
    }
    // The player picks the Tomato: from then on the clock runs.
    if (!gPieces.moveMade) p.Click(CellScreenX(3, 1), CellScreenY(3, 1));
  });
  const int code = RunProgram({"/R", GetParam()}, p);
  EXPECT_EQ(code, 0);

  EXPECT_TRUE(atStart.scoreZeroAt977);
  EXPECT_TRUE(atStart.levelOneAt837);
  EXPECT_EQ(atStart.hearts, 4);
  EXPECT_TRUE(atStart.gaugeShown);
  EXPECT_TRUE(atStart.digitsDrawn) << "the score's digit is on the page";

  EXPECT_EQ(livesLost, (std::vector<int32_t>{2, 1, 0, -1}));
  // A life lost is picked again at once, so every life lasts as long as the first.
  ASSERT_FALSE(lossTimes.empty());
  const uint64_t life = lossTimes[0] - firstPickMs;
  EXPECT_GT(life, 100'000u) << "the clock stands before the first pick";
  // (The restart after a lost life shows the road for 1,750 ms, during which the clock stands.)
  for (size_t i = 1; i < lossTimes.size(); ++i) {
    EXPECT_GE(lossTimes[i] - lossTimes[i - 1] + 1000, life);
    EXPECT_LE(lossTimes[i] - lossTimes[i - 1], life + 1750 + 1000);
  }
  EXPECT_NE(gameOverMs, 0u) << "the last time-out ended the game";
  EXPECT_TRUE(selectAfterGameOver);
  EXPECT_FALSE(ReadFileBytes(dir_ + "/TUMBCROP.SCO").empty()) << "the close saved the score file";
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayLivesTest, ::testing::Values("", "/0"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return i.param[0] == '\0' ? std::string("Default") : std::string("Safe");
                         });

}  // namespace
}  // namespace tc::test
