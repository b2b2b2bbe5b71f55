#include "game/rules/hero.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/random.h"
#include "fake_host.h"
#include "game/rules/game_state.h"

namespace tc {
namespace {

using test::FakeHost;

class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameStateRecord(&gGameState);
    gHero = HeroState{};
  }
  void TearDown() override {
    gHero = HeroState{};
    InitGameStateRecord(&gGameState);
  }
  // Frames shown over n calls of `seconds` each.
  std::vector<int32_t> Run(int32_t n, float seconds) {
    host.heroFrames.clear();
    for (int32_t i = 0; i < n; ++i) AnimateHero(seconds);
    return host.heroFrames;
  }
  FakeHost host;
};

// Runs of equal frames as the player sees them: (frame, calls of AnimateHero it stayed for).
using Runs = std::vector<std::pair<int32_t, int32_t>>;

Runs RunsOf(const std::vector<int32_t>& frames) {
  Runs runs;
  for (int32_t f : frames) {
    if (runs.empty() || runs.back().first != f) runs.push_back({f, 0});
    ++runs.back().second;
  }
  return runs;
}

// Steps of 1/64 s, exact in single precision: an ordinary frame stays 5 steps (78 ms, the
// first past 70 ms), a hold frame 45 (703 ms, the first past 700 ms). The first frame of an
// action is shown from the first step, so it stays one step less.
constexpr float kStep = 1.0f / 64.0f;
constexpr int32_t kFrameSteps = 5, kHoldSteps = 45;

TEST_F(HeroTest, EachActionShowsItsFramesForTheirTimeThenRests) {
  struct Case {
    const char* name;
    int32_t action;
    int32_t first, last;  // the frames shown, in order
    int32_t hold;         // the frame that stays ten times as long, -1 none
  };
  const Case cases[] = {
      {"first idle action", kHeroIdle1, 0, 11, 7},
      {"second idle action", kHeroIdle2, 11, 21, 17},
      {"third idle action", kHeroIdle3, 21, 36, 33},
      {"a click that cannot be carried out", kHeroCannotMove, 36, 52, -1},
      {"a line", kHeroLine, 52, 67, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InitGameStateRecord(&gGameState);
    gHero = HeroState{};
    SetHeroAction(k.action);
    Runs expected;
    for (int32_t f = k.first; f <= k.last; ++f)
      expected.push_back({f, f == k.hold ? kHoldSteps : kFrameSteps});
    expected.front().second -= 1;
    int32_t steps = 0;
    for (const auto& run : expected) steps += run.second;
    Runs shown = RunsOf(Run(steps + 1, kStep));
    ASSERT_EQ(shown.size(), expected.size() + 1);
    EXPECT_EQ(shown.back(), std::make_pair(0, 1));  // then the hero rests on frame 0
    shown.pop_back();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(gGameState.HeroAction, kHeroIdle);
  }
}

TEST_F(HeroTest, AnUnknownActionShowsTheRestingFrameAndEnds) {
  for (const int32_t action : {6, 63, -1}) {
    SCOPED_TRACE(action);
    InitGameStateRecord(&gGameState);
    gHero = HeroState{};
    SetHeroAction(action);
    EXPECT_EQ(Run(kFrameSteps, kStep), std::vector<int32_t>(kFrameSteps, 0));
    EXPECT_EQ(gGameState.HeroAction, kHeroIdle);
  }
}

TEST_F(HeroTest, AnActionPlaysWhenIdleAndQueuesOtherwise) {
  SetHeroAction(kHeroCannotMove);
  EXPECT_EQ(gGameState.HeroAction, kHeroCannotMove);
  EXPECT_EQ(gGameState.HeroFrame, 36);
  EXPECT_EQ(gGameState.HeroQueuedAction, kHeroIdle);
  SetHeroAction(kHeroIdle2);
  SetHeroAction(kHeroLine);  // replaces the queued one
  EXPECT_EQ(gGameState.HeroAction, kHeroCannotMove);
  EXPECT_EQ(gGameState.HeroFrame, 36);
  EXPECT_EQ(gGameState.HeroQueuedAction, kHeroLine);
}

// 0.08 s a frame: every call steps an ordinary frame; the hold frame needs more than 0.7 s.
TEST_F(HeroTest, FramesStepWaitOnTheHoldFrameAndGoOnToTheQueuedAction) {
  SetHeroAction(kHeroIdle1);
  SetHeroAction(kHeroLine);
  const std::vector<int32_t> toHold = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(Run(7, 0.08f), toHold);
  // The timer restarts on reaching frame 7: eight calls give 0.64 s, the ninth 0.72 s.
  const std::vector<int32_t> holding = {7, 7, 7, 7, 7, 7, 7, 7, 8};  // 0.72 s > 0.7
  EXPECT_EQ(Run(9, 0.08f), holding);
  const std::vector<int32_t> toEnd = {9, 10, 11, 52, 53};  // past frame 11: the line action
  EXPECT_EQ(Run(5, 0.08f), toEnd);
  EXPECT_EQ(gGameState.HeroAction, kHeroLine);
  EXPECT_EQ(gGameState.HeroQueuedAction, kHeroIdle);
  EXPECT_EQ(gGameState.HeroIdleTime, 0.0f);
  // 0.05 s alone does not reach a frame step; the second call does.
  const std::vector<int32_t> slow = {53, 54};
  EXPECT_EQ(Run(2, 0.05f), slow);
  EXPECT_EQ(host.calls.back(), "ShowHeroFrame(54)");
}

TEST_F(HeroTest, IdleForMoreThanFiveSecondsPlaysARandomIdleAction) {
  SeedRandom(4711);
  for (int32_t round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Make the draw in advance, then rewind the generator so that AnimateHero repeats it.
    const uint32_t before = GetRandomState();
    const int32_t expected = 1 + RandomInt(3);
    const uint32_t after = GetRandomState();
    SetRandomState(before);

    Run(5, 1.0f);  // exactly 5 s: not yet
    EXPECT_EQ(gGameState.HeroAction, kHeroIdle);
    EXPECT_EQ(gGameState.HeroIdleTime, 5.0f);
    EXPECT_EQ(GetRandomState(), before);
    // Written directly, because SetHeroAction would start the action at once while the hero is
    // idle.
    gGameState.HeroQueuedAction = kHeroLine;  // dropped when the idle action starts
    AnimateHero(1.0f);
    EXPECT_EQ(gGameState.HeroAction, expected);
    EXPECT_EQ(gGameState.HeroQueuedAction, kHeroIdle);
    EXPECT_EQ(gGameState.HeroIdleTime, 0.0f);
    EXPECT_EQ(GetRandomState(), after);  // one draw
    // Play it out: back to idle, the idle clock held at 0 meanwhile.
    for (int32_t i = 0; i < 200 && gGameState.HeroAction != kHeroIdle; ++i) {
      // The 200-call limit ends the loop even if the action never finishes.
      AnimateHero(0.08f);
      if (gGameState.HeroAction != kHeroIdle) {
        EXPECT_EQ(gGameState.HeroIdleTime, 0.0f);
      }
    }
    EXPECT_EQ(gGameState.HeroAction, kHeroIdle);
    // Clear time gathered since the action ended, so the next round again needs five full seconds.
    gGameState.HeroIdleTime = 0.0f;
  }
}

TEST_F(HeroTest, NoIdleActionWhileTheMenuIsShown) {
  host.menuShown = 1;
  SeedRandom(1);
  const uint32_t before = GetRandomState();
  Run(8, 1.0f);
  EXPECT_EQ(gGameState.HeroAction, kHeroIdle);
  // The idle clock runs on behind the menu; only the start and its random draw wait. Hence 0.01 s
  // is enough once the menu closes.
  EXPECT_EQ(gGameState.HeroIdleTime, 8.0f);
  EXPECT_EQ(GetRandomState(), before);
  host.menuShown = 0;
  AnimateHero(0.01f);
  EXPECT_NE(gGameState.HeroAction, kHeroIdle);
}

}  // namespace
}  // namespace tc
