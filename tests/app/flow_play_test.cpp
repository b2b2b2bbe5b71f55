// The game's flow end to end on the headless backend, in process, on the data set: the screens a
// player passes through are sampled between frames (50 ms apart) and named, so each test reads
// as the journey it checks. The player is the data set's bot (its strategy shared with the
// data tests) clicking fruits and targets like a person would. TC_FLOW_SHOTS=DIR keeps a shot of
// every screen reached as a BMP file there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/program.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/pieces.h"
#include "game/screens/screen_flags.h"
#include "graphics/objects.h"
#include "platform/headless/headless.h"
#include "resources/road_map_points.h"
#include "tests/app/program_fixture.h"
#include "tests/support/bot_strategy.h"

namespace tc::test {
namespace {

constexpr uint64_t kStrideMs = 50;
constexpr uint64_t kSelectMs = 2000;  // a restarted program shows the level select by then
constexpr int32_t kGameOverBanner = 913;

std::string ScreenName() {
  const ScreenFlagsState& f = gScreenFlags;
  if (f.introActive) return f.introPartTwo ? "intro 2" : "intro 1";
  if (f.roadMapTransitionMs != 0) return "road";
  if (f.tearSceneShown) return "tear";
  if (f.starsSceneShown) return "stars";
  if (f.storySceneShown) return "story";
  if (f.levelSelectShown) return "select";
  if (f.gameMenuShown) return "game menu";
  if (f.menuShown) return "game over";
  return "play " + std::to_string(gGameState.LevelIndex);
}

// The screens in the order they came up, each once per visit; a shot of each when asked for.
class Journey {
 public:
  explicit Journey(ScriptedPlatform& p) : p_(p) {
    const char* dir = std::getenv("TC_FLOW_SHOTS");
    if (dir != nullptr) shots_ = dir;
  }
  void Sample(uint64_t now) {
    const std::string name = ScreenName();
    if (screens.empty() || screens.back() != name) {
      screens.push_back(name);
      since_ = now;
      shot_ = false;
    }
    // A screen's shot once it has stood for a while.
    if (!shots_.empty() && !shot_ && now - since_ >= 600) {
      shot_ = true;
      std::string why;
      const std::string path = shots_ + "/" + std::to_string(screens.size()) + "-" + name + ".bmp";
      EXPECT_TRUE(plat::SaveSurfaceBmp(p_.FrontPage(), p_.Palette(), path, &why)) << why;
    }
  }
  // The visits from the last one named `first` on.
  std::vector<std::string> From(const std::string& first) const {
    for (size_t i = screens.size(); i-- > 0;)
      if (screens[i] == first) return {screens.begin() + static_cast<long>(i), screens.end()};
    return {};
  }
  std::vector<std::string> screens;

 private:
  ScriptedPlatform& p_;
  std::string shots_;
  uint64_t since_ = 0;
  bool shot_ = false;
};

bool Settled() {
  const GameState& g = gGameState;
  return g.TurnState == kTurnIdle && !g.RemovalPending && g.HammerStrikeFrame == 0;
}

// The bot at the field: a click on the fruit its strategy picks, then on the target; a hammer
// in hand goes to the first stone head.
class BotPlayer {
 public:
  explicit BotPlayer(ScriptedPlatform& p) : p_(p) {}
  void Step(uint64_t now) {
    const GameState& g = gGameState;
    if (ScreenName().rfind("play", 0) != 0 || !Settled() || now < next_) return;
    if (windows_ == nullptr || level_ != g.LevelIndex) {
      windows_ = std::make_unique<BotWindows>();
      level_ = g.LevelIndex;
    }
    if (pending_.fr >= 0 && g.SelRow == pending_.fr && g.SelCol == pending_.fc) {
      p_.Click(CellScreenX(pending_.tr, pending_.tc), CellScreenY(pending_.tr, pending_.tc));
      pending_ = {};
      ++moves;
      next_ = now + 300;
      return;
    }
    if (g.Hammers > 0) {
      bool aimed = false;
      ForEachValidCell([&](int32_t r, int32_t c) {
        if (aimed || g.Board[r][c].Kind != kCellStoneHead) return;
        p_.Click(CellScreenX(r, c), CellScreenY(r, c));
        aimed = true;
      });
      if (aimed) {
        next_ = now + 600;
        return;
      }
    }
    pending_ = ChooseBotMove(*windows_);
    if (pending_.fr >= 0) p_.Click(CellScreenX(pending_.fr, pending_.fc), CellScreenY(pending_.fr, pending_.fc));
    next_ = now + 150;
  }
  int moves = 0;

 private:
  ScriptedPlatform& p_;
  std::unique_ptr<BotWindows> windows_;
  int32_t level_ = -1;
  BotMove pending_;
  uint64_t next_ = 0;
};

class FlowPlayTest : public ProgramTest {
 protected:
  plat::HeadlessConfig FlowConfig(uint64_t budgetMs, const std::string& script = {}) const {
    plat::HeadlessConfig c = Config(budgetMs);
    c.flipCrc = false;
    c.frameStrideMs = static_cast<uint32_t>(kStrideMs);
    std::string error;
    EXPECT_TRUE(plat::ParseScript(script, &c.script, &error)) << error;
    return c;
  }
  static void Every(ScriptedPlatform& p, uint64_t fromMs, uint64_t toMs,
                    const std::function<void(uint64_t)>& step) {
    for (uint64_t t = fromMs; t < toMs; t += kStrideMs) p.At(t, [t, step] { step(t); });
  }
  static void Close(ScriptedPlatform& p) {
    plat::Event close;
    close.type = plat::EventType::Close;
    p.Inject(close);
  }
};

// A profile that has reached the last level of the first chapter wins it: the road shows the
// level just done, stops half-way for the story, the night sky and the tear, then shows the new
// level's point and the second chapter's first level is in play.
TEST_F(FlowPlayTest, TheLastLevelOfAChapterWonRunsItsScenesIntoTheNextChapter) {
  constexpr uint64_t kBudgetMs = 900'000;
  ScriptedPlatform p(FlowConfig(kBudgetMs));
  Journey journey(p);
  BotPlayer bot(p);
  uint64_t nextChapterMs = 0;
  p.At(kSelectMs - 500, [] { gScoreFile.settings[kSettingBestLevel0] = 6; });
  p.At(kSelectMs, [&] { p.Click(kRoadMapPoints[6].x, kRoadMapPoints[6].y); });
  Every(p, kSelectMs - 1000, kBudgetMs - 100, [&](uint64_t now) {
    journey.Sample(now);
    bot.Step(now);
    if (journey.screens.back() == "play 7" && nextChapterMs == 0) nextChapterMs = now;
    if (nextChapterMs != 0 && now == nextChapterMs + 1000) Close(p);
  });
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  ASSERT_NE(nextChapterMs, 0u) << "the chapter was never left; screens: "
                               << testing::PrintToString(journey.screens);
  EXPECT_EQ(journey.From("play 6"), (std::vector<std::string>{"play 6", "road", "story", "stars",
                                                               "tear", "road", "play 7"}));
  EXPECT_GT(bot.moves, 0);
  EXPECT_GE(gScoreFile.settings[kSettingBestLevel0], 7u) << "the progress is kept";
}

// The game ends when the last life runs out with a score on the board: the banner comes up, the
// score takes the first row under the default name (the script answers the entry with OK), the
// report is declined, so nothing is opened, and the score file holds the row afterwards.
TEST_F(FlowPlayTest, AGameOverEntersTheScoreAndADeclinedReportOpensNothing) {
  constexpr uint64_t kBudgetMs = 1'200'000;
  ScriptedPlatform p(FlowConfig(kBudgetMs, "dialog ok\ndialog no\n"));
  Journey journey(p);
  int32_t score = -1;
  bool banner = false;
  p.At(kSelectMs, [&] { p.Click(kRoadMapPoints[0].x, kRoadMapPoints[0].y); });
  // Level 1's opening move makes its line: a score, and the next level.
  p.At(kSelectMs + 2000, [&] { p.Click(CellScreenX(3, 1), CellScreenY(3, 1)); });
  p.At(kSelectMs + 2600, [&] { p.Click(CellScreenX(6, 4), CellScreenY(6, 4)); });
  uint64_t overMs = 0;
  Every(p, kSelectMs - 1000, kBudgetMs - 100, [&](uint64_t now) {
    journey.Sample(now);
    if (overMs != 0) {
      if (now == overMs + 2000) Close(p);
      return;
    }
    if (journey.screens.back() == "game over") {
      overMs = now;
      score = gGameState.Score;
      banner = gObjects.table[kGameOverBanner].layer > 0;
      return;
    }
    // On level 2 every life starts its clock with the pick of a fruit, then runs out.
    if (journey.screens.back() == "play 1" && !gPieces.moveMade && now % 500 == 0) {
      bool picked = false;
      ForEachValidCell([&](int32_t r, int32_t c) {
        if (picked || gGameState.Board[r][c].Kind != kCellFruit) return;
        p.Click(CellScreenX(r, c), CellScreenY(r, c));
        picked = true;
      });
    }
  });
  EXPECT_EQ(RunProgram({"/R", "/0"}, p), 0);
  ASSERT_NE(overMs, 0u) << testing::PrintToString(journey.screens);
  EXPECT_TRUE(banner);
  EXPECT_GT(score, 0);
  EXPECT_TRUE(p.RecordsOf(plat::Record::Kind::OpenUrl).empty());
  EXPECT_TRUE(p.RecordsOf(plat::Record::Kind::Minimize).empty());

  ResetProgram();
  InitGameDefaults(0);  // the game's own reader of the saved-game block
  ASSERT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, score);
  EXPECT_STREQ(gScoreFile.highScoreTables[0][0].name, "Player 1");
  EXPECT_STREQ(gScoreFile.playerNames[0], "Player 1");
}

}  // namespace
}  // namespace tc::test
