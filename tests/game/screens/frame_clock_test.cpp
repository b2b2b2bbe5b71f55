/*
 * Checks the frame clock against a headless platform whose virtual time moves only when a test
 * advances it. UpdateFrameClock() turns the time since the previous frame into a bounded length in
 * gGameState and gFrameClock, and ResetFrameClock() then makes the current start the previous one.
 * A test that wants to see the previous start as the update computed it has to read it between the
 * two calls.
 */
#include "game/screens/frame_clock.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "game/rules/game_state.h"
#include "platform/headless/headless.h"

namespace tc {
namespace {

class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    plat::SetCurrent(&platform_);
  }
  void TearDown() override {
    // The platform is a member of the fixture and dies with it, so the global pointer to it is
    // cleared first.
    plat::SetCurrent(nullptr);
    ResetProgram();
  }
  // One frame of the message loop around `us` microseconds of virtual time.
  void Frame(uint64_t us) {
    platform_.AdvanceUs(us);
    UpdateFrameClock();
    ResetFrameClock();
  }
  plat::HeadlessPlatform platform_{plat::HeadlessConfig{}};
};

TEST_F(FrameClockTest, EachFrameCountsItsLengthBoundedToOneToFiftyMs) {
  struct Case {
    const char* name;
    uint64_t us;
    int32_t ms;
    double exact;
  };
  const Case cases[] = {
      {"a normal frame rounds up", 16'700, 17, 16.7},
      {"a shorter one rounds down", 16'400, 16, 16.4},
      {"a sliver counts one", 200, 1, 0.2},
      {"no time at all counts one", 0, 1, 0.001},
      {"exactly the bound", 50'000, 50, 50.0},
      {"a stall counts the bound", 3'000'000, 50, 50.0},
  };
  // Without this frame the first case would have no earlier start to measure from.
  Frame(10'000);  // the first frame starts the clock
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double before = gGameState.FrameStartExact;
    Frame(k.us);
    const GameState& g = gGameState;
    EXPECT_EQ(g.FrameDeltaMs, k.ms);
    EXPECT_NEAR(g.FrameDeltaExact, k.exact, 1e-6);
    EXPECT_EQ(gFrameClock.uiFrameMs, static_cast<uint32_t>(k.ms));
    // The clock itself is not bounded: after the 3 s stall the start moves on by 3000 ms although
    // the frame counts 50.
    EXPECT_NEAR(g.FrameStartExact - before, k.us / 1000.0, 1e-6);
    EXPECT_EQ(g.NowMs, static_cast<int32_t>(g.FrameStartExact + 0.5));
    EXPECT_EQ(g.PrevFrameStartExact, g.FrameStartExact);  // after the frame's reset
  }
}

TEST_F(FrameClockTest, AStallMovesTheStartOfTheFrameUpToTheBound) {
  Frame(1'000'000);
  platform_.AdvanceUs(3'000'000);
  // No reset follows, so the previous start is still visible: 1000 + 3000 = 4000 ms now, less the
  // bound of 50 gives 3950.
  UpdateFrameClock();
  const GameState& g = gGameState;
  EXPECT_DOUBLE_EQ(g.FrameStartExact, 4000.0);
  EXPECT_DOUBLE_EQ(g.PrevFrameStartExact, 3950.0);
  EXPECT_EQ(g.NowMs, 4000);
  EXPECT_EQ(g.PrevFrameMs, 3950);
}

// Past 2^32 ms (about 50 days) the rounded members wrap instead of leaving their range.
TEST_F(FrameClockTest, TheRoundedClockWrapsAfterTwoToThe32Ms) {
  Frame(0);
  // Stops 10 ms short of 2^32, which reads as 0xFFFFFFF6 unsigned. The 16 ms that follow carry
  // NowMs across the wrap to 6, while the frame length stays 16.
  platform_.AdvanceUs((uint64_t{1} << 32) * 1000 - 10'000);
  Frame(0);
  EXPECT_EQ(static_cast<uint32_t>(gGameState.NowMs), 0xFFFFFFF6u);
  Frame(16'000);
  EXPECT_EQ(gGameState.NowMs, 6);
  EXPECT_EQ(gGameState.FrameDeltaMs, 16);
  EXPECT_EQ(static_cast<uint32_t>(gGameState.PrevFrameMs), 0xFFFFFFF6u);
}

TEST_F(FrameClockTest, AClockRestoredFromAnotherRunCountsABoundedFrame) {
  struct Case {
    const char* name;
    double now, last;  // as restored with the game
  };
  const Case cases[] = {
      {"now before last", 100.0, 900'000.0},
      {"both far ahead of this run", 900'000.0, 900'000.0},
      {"both behind this run", 5.0, 5.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Frame(0);
    platform_.AdvanceUs(2'000'000);
    // Overwrites the running clock as loading a game would. The length of the frame that follows
    // is only required to stay within its bounds, since neither restored value belongs to this
    // run's time.
    gGameState.FrameStartExact = k.now;
    gGameState.PrevFrameStartExact = k.last;
    UpdateFrameClock();
    EXPECT_GE(gGameState.FrameDeltaMs, 1);
    EXPECT_LE(gGameState.FrameDeltaMs, 50);
    EXPECT_GE(gGameState.FrameDeltaExact, 0.001);
    EXPECT_LE(gGameState.FrameDeltaExact, kMaxFrameDeltaMs);
    ResetFrameClock();
    platform_.AdvanceUs(16'000);
    UpdateFrameClock();  // and the next frame counts normally again
    EXPECT_EQ(gGameState.FrameDeltaMs, 16);
    ResetFrameClock();
  }
}

}  // namespace
}  // namespace tc
