/*
 * Tests the message queue, the window table and the clock on a headless platform with virtual
 * time. The fixture resets the program and registers one recording window that also takes input;
 * its tests post, send, set timers or inject platform events, and mostly read the outcome through
 * PeekMessage. The clock test stands apart and swaps platforms itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/message_queue.h"
#include "app/program.h"
#include "core/clock.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace tc {
namespace {

std::vector<Message> gSeen;

// The result 42 lets a test see that SendMessage hands back the procedure's own return value,
// against 0 for an unknown window.
intptr_t RecordingProc(Window w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  gSeen.push_back(Message{w, msg, wp, lp});
  return 42;
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    gSeen.clear();
    platform_ = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessConfig{});
    plat::SetCurrent(platform_.get());
    window_ = RegisterWindow(RecordingProc);
    SetInputWindow(window_);
  }
  void TearDown() override { plat::SetCurrent(nullptr); }

  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> out;
    Message m;
    while (PeekMessage(&m)) out.push_back(m.message);
    return out;
  }

  std::unique_ptr<plat::HeadlessPlatform> platform_;
  Window window_ = 0;
};

// The quit carries its exit code in wParam, so the 3 in the result is the quit: it comes after 1
// and 2 and ahead of the 4 posted later.
TEST_F(QueueTest, PostedMessagesComeInOrderAndQuitFollowsThem) {
  PostMessage(window_, WM_COMMAND, 1, 0);
  PostMessage(window_, WM_COMMAND, 2, 0);
  PostQuitMessage(3);
  PostMessage(window_, WM_COMMAND, 4, 0);
  Message m;
  std::vector<uintptr_t> params;
  while (PeekMessage(&m)) params.push_back(m.wParam);
  EXPECT_EQ(params, (std::vector<uintptr_t>{1, 2, 3, 4}));
}

TEST_F(QueueTest, SendCallsTheProcedureAtOnce) {
  EXPECT_EQ(SendMessage(window_, WM_COMMAND, 5, 6), 42);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].wParam, 5u);
  EXPECT_EQ(SendMessage(window_ + 7, WM_COMMAND, 5, 6), 0) << "unknown window";
  EXPECT_FALSE(PostMessage(0, WM_COMMAND, 0, 0));
}

// Six 50 ms periods pass in the stall, yet one WM_TIMER comes out, and after the command although
// it was due first. The next is due at 350 ms: nothing at 349, one at 350.
TEST_F(QueueTest, TimerIsCoalescedAndComesLast) {
  SetTimer(window_, 1, 50);
  platform_->AdvanceUs(300000);  // a 300 ms stall
  PostMessage(window_, WM_COMMAND, 0, 0);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_COMMAND, WM_TIMER}));
  platform_->AdvanceUs(49000);
  EXPECT_TRUE(Drain().empty());
  platform_->AdvanceUs(1000);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_TIMER}));
}

TEST_F(QueueTest, WaitingWakesAtEachTickTwentyTimesASecond) {
  SetTimer(window_, 1, 50);
  int ticks = 0;
  while (platform_->NowUs() <= 1000000) {
    Message m;
    if (PeekMessage(&m)) {
      ticks += m.message == WM_TIMER;
      continue;
    }
    // Waiting moves the virtual clock to the next tick; without it the loop would not end. Ticks
    // fall every 50 ms up to 1000, and the <= above lets that last one count, which makes 20.
    WaitMessage();
  }
  EXPECT_EQ(ticks, 20);
}

TEST_F(QueueTest, PlatformEventsBecomeWindowMessages) {
  auto key = [&](uint8_t vk, bool alt, bool down) {
    plat::Event e;
    e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
    e.vk = vk;
    e.scanCode = plat::FindKeyByVk(vk)->scan;
    e.alt = alt;
    platform_->Inject(e);
  };
  key('A', false, true);
  key('A', false, false);
  key(plat::kVkF10, false, true);
  key(plat::FindKeyByName("F4")->vk, true, true);
  plat::Event move;
  move.type = plat::EventType::MouseMove;
  move.x = 639;
  move.y = 479;
  platform_->Inject(move);
  plat::Event down = move;
  down.type = plat::EventType::MouseDown;
  down.button = plat::kMouseRight;
  platform_->Inject(down);
  plat::Event lost;
  lost.type = plat::EventType::FocusLost;
  platform_->Inject(lost);

  std::vector<Message> got;
  Message m;
  while (PeekMessage(&m)) got.push_back(m);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0].message, WM_KEYDOWN);
  EXPECT_EQ(got[0].wParam, uintptr_t{'A'});
  EXPECT_EQ(HiWord(got[0].lParam) & 0xFF, 30) << "scan code in bits 16..23";
  EXPECT_EQ(got[1].message, WM_KEYUP);
  EXPECT_EQ(got[2].message, WM_SYSKEYDOWN) << "F10 is a system key";
  EXPECT_EQ(got[3].message, WM_SYSKEYDOWN) << "Alt combinations are system keys";
  EXPECT_EQ(got[4].message, WM_MOUSEMOVE);
  EXPECT_EQ(LoWord(got[4].lParam), 639);
  EXPECT_EQ(HiWord(got[4].lParam), 479);
  EXPECT_EQ(got[5].message, WM_RBUTTONDOWN);
  EXPECT_EQ(got[5].wParam, MK_RBUTTON);
  EXPECT_EQ(got[6].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[6].wParam, 0u);
}

// The queues are fixed arrays: a full posted queue refuses more but still takes the quit, and
// input beyond a full queue waits in the platform instead of being lost.
TEST_F(QueueTest, FullQueuesLoseNeitherTheQuitNorInput) {
  uint32_t accepted = 0;
  while (accepted <= kQueueCapacity && PostMessage(window_, WM_COMMAND, accepted, 0)) ++accepted;
  // One slot is held back for the quit, so the drain below yields kQueueCapacity messages: the
  // accepted posts and then WM_QUIT.
  EXPECT_EQ(accepted, kQueueCapacity - 1);
  PostQuitMessage(9);
  std::vector<uint32_t> posted = Drain();
  ASSERT_EQ(posted.size(), kQueueCapacity);
  EXPECT_EQ(posted.back(), WM_QUIT);

  // More than two full queues, so PeekMessage has to fetch from the platform again as room
  // appears. The running x values show up a lost or swapped move.
  const uint32_t moves = kQueueCapacity * 2 + 5;
  plat::Event move;
  move.type = plat::EventType::MouseMove;
  for (uint32_t i = 0; i < moves; ++i) {
    move.x = static_cast<int>(i % 1000);
    platform_->Inject(move);
  }
  Message m;
  uint32_t got = 0;
  while (PeekMessage(&m)) {
    if (m.message != WM_MOUSEMOVE) continue;
    EXPECT_EQ(LoWord(m.lParam), got % 1000) << "in order";
    ++got;
  }
  EXPECT_EQ(got, moves);
}

// The fixture already holds window_, so the loop takes the handles after it up to kMaxWindows.
// Unregistering the last one does not make room for another.
TEST_F(QueueTest, WindowsBeyondTheTableAreRefused) {
  for (uint32_t w = window_ + 1; w <= kMaxWindows; ++w) EXPECT_EQ(RegisterWindow(RecordingProc), w);
  EXPECT_EQ(RegisterWindow(RecordingProc), 0u);
  UnregisterWindow(kMaxWindows);
  EXPECT_EQ(RegisterWindow(RecordingProc), 0u) << "handles are not reused";
  EXPECT_FALSE(IsWindowRegistered(kMaxWindows));
  EXPECT_FALSE(IsWindowRegistered(kMaxWindows + 1));
}

TEST(ClockTest, CounterGivesMillisecondsAndTheFallbackIsKept) {
  ResetProgram();
  plat::HeadlessPlatform withCounter(plat::HeadlessConfig{});
  plat::SetCurrent(&withCounter);
  withCounter.AdvanceUs(1500);
  EXPECT_DOUBLE_EQ(GetTimeMs(), 1.5);

  // The time source is chosen at the first GetTimeMs and kept until a reset, so the second half
  // needs one to reach the fallback.
  ResetProgram();
  plat::HeadlessConfig c;
  c.faults.noCounter = true;
  c.bootTickMs = 4000000000u;  // near the wrap of the boot-relative count
  plat::HeadlessPlatform noCounter(c);
  plat::SetCurrent(&noCounter);
  EXPECT_EQ(GetTimeMs(), 0.0) << "the fallback counts from the first call";
  noCounter.AdvanceUs(300000000);  // past the 32-bit wrap of the tick count
  EXPECT_EQ(GetTimeMs(), 300000.0);
  // This platform still stands at 1.5 ms, so reading its counter would give exactly 1.5.
  plat::SetCurrent(&withCounter);  // a counter appearing later does not change the choice
  EXPECT_NE(GetTimeMs(), 1.5);
  plat::SetCurrent(nullptr);
  ResetProgram();
}

}  // namespace
}  // namespace tc
