#include "core/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace tc {
namespace {

// States whose next step gives a chosen RandomNext15 (bits 16..30 of the stepped state).
constexpr uint32_t kStateBefore0xFFFF0000 = 0x701BF641u;  // bit 31 set: 32767
constexpr uint32_t kStateBefore0x8000FFFF = 0x9912C4ECu;  // only bit 31 and the low half: 0
constexpr uint32_t kStateBeforeZero = 0xA170F641u;        // steps to exactly 0: 0

// Keeps the generator's state from leaking between tests.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetRandomState(); }
  void TearDown() override { SetRandomState(saved_); }
  uint32_t saved_ = 0;
};

// The first outputs from given states, and the state after the fifth step.
TEST_F(RandomTest, FirstOutputsFromGivenStates) {
  struct Case { uint32_t state; int32_t first[5]; uint32_t after; };
  const Case cases[] = {
      {0u, {38, 7719, 21238, 2437, 8855}, 2727824503u},
      {1u, {41, 18467, 6334, 26500, 19169}, 3403800452u},
      {127226930u, {4185, 28627, 29119, 8674, 27385}, 3942205697u},  // SeedRandom(0)
      {127239275u, {11731, 7304, 907, 28362, 24358}, 3743839974u},   // SeedRandom(12345)
  };
  for (const Case& c : cases) {
    SetRandomState(c.state);
    for (int32_t want : c.first) EXPECT_EQ(RandomNext15(), want) << c.state;
    EXPECT_EQ(GetRandomState(), c.after) << c.state;
  }
  SetRandomState(0);
  RandomNext15();
  EXPECT_EQ(GetRandomState(), 2531011u);  // one step from 0 is the increment
}

TEST_F(RandomTest, SeedAddsOffsetModulo32Bits) {
  SeedRandom(0);
  EXPECT_EQ(GetRandomState(), 127226930u);
  SeedRandom(12345);
  EXPECT_EQ(GetRandomState(), 127239275u);
  SeedRandom(0xFFFFFFFFu);
  EXPECT_EQ(GetRandomState(), 127226929u);
}

TEST_F(RandomTest, Next15TakesBits16To30Only) {
  SetRandomState(kStateBefore0xFFFF0000);  // bit 31 set must not show
  EXPECT_EQ(RandomNext15(), 32767);
  EXPECT_EQ(GetRandomState(), 0xFFFF0000u);
  SetRandomState(kStateBefore0x8000FFFF);  // nor the low half
  EXPECT_EQ(RandomNext15(), 0);
  EXPECT_EQ(GetRandomState(), 0x8000FFFFu);
}

TEST_F(RandomTest, IntBelowOneGivesZeroWithoutStepping) {
  for (int32_t n : {0, -1, INT32_MIN}) {
    SetRandomState(1234u);
    EXPECT_EQ(RandomInt(n), 0) << n;
    EXPECT_EQ(GetRandomState(), 1234u) << n;
  }
}

TEST_F(RandomTest, IntOneGivesZeroAndSteps) {
  SetRandomState(1234u);
  EXPECT_EQ(RandomInt(1), 0);
  EXPECT_EQ(GetRandomState(), 266623053u);
}

TEST_F(RandomTest, IntIsRemainderOfNext15) {
  // From state 0 the outputs are 38, 7719, 21238, 2437, 8855.
  SetRandomState(0);
  EXPECT_EQ(RandomInt(10), 8);
  EXPECT_EQ(RandomInt(100), 19);
  EXPECT_EQ(RandomInt(21238), 0);
  EXPECT_EQ(RandomInt(2438), 2437);
  EXPECT_EQ(RandomInt(7), 0);
  // The top output: n up to 32768 reaches n - 1; above, the upper values never occur.
  struct Case { int32_t n, want; };
  for (const Case& c : {Case{10, 7}, Case{32768, 32767}, Case{65536, 32767},
                        Case{INT32_MAX, 32767}}) {
    SetRandomState(kStateBefore0xFFFF0000);
    EXPECT_EQ(RandomInt(c.n), c.want) << c.n;
  }
  SetRandomState(99u);
  for (int i = 0; i < 20000; ++i) ASSERT_LT(RandomInt(65536), 32768);
  for (int32_t n : {1, 2, 6, 1000}) {
    for (int i = 0; i < 2000; ++i) {
      const int32_t r = RandomInt(n);
      ASSERT_GE(r, 0) << n;
      ASSERT_LT(r, n) << n;
    }
  }
}

TEST_F(RandomTest, FloatCoversZeroToMaxInclusive) {
  SetRandomState(kStateBefore0xFFFF0000);
  EXPECT_EQ(RandomFloat(1.0f), 1.0f);
  SetRandomState(kStateBeforeZero);
  EXPECT_EQ(RandomFloat(1.0f), 0.0f);
  // Single precision, multiplied left to right: from state 0, 38, 7719 and 21238.
  SetRandomState(0);
  EXPECT_EQ(RandomFloat(1000.5f), 1.1602832f);
  EXPECT_EQ(RandomFloat(0.3f), 0.070671715f);
  EXPECT_EQ(RandomFloat(7.0f), 4.5370646f);
}

TEST_F(RandomTest, SpreadCoversMinusXToX) {
  SetRandomState(kStateBeforeZero);
  EXPECT_EQ(RandomSpread(2.5f), 2.5f);
  SetRandomState(kStateBefore0xFFFF0000);
  EXPECT_FLOAT_EQ(RandomSpread(2.5f), -2.5f);
  SetRandomState(0);  // 38, then 7719
  EXPECT_EQ(RandomSpread(2.5f), 2.4942014f);
  EXPECT_EQ(RandomSpread(3.0f), 1.5865657f);
  SetRandomState(7u);
  for (int i = 0; i < 5000; ++i) {
    const float r = RandomSpread(3.0f);
    ASSERT_GE(r, -3.0f);
    ASSERT_LE(r, 3.0f);
  }
}

// A generator of one's own runs the same sequence and leaves the game's draws alone.
TEST_F(RandomTest, OwnLcgIsApartFromTheGamesGenerator) {
  SetRandomState(0);
  Lcg own{1};
  for (int32_t want : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(own.Next15(), want);
  EXPECT_EQ(own.state, 3403800452u);
  EXPECT_EQ(GetRandomState(), 0u);
  EXPECT_EQ(RandomNext15(), 38);
}

TEST(CrtRandomTest, SeedGivesTickBackAndRepeats) {
  EXPECT_EQ(SeedCrtRandom(4242u), 4242u);
  std::vector<int32_t> first;
  for (int i = 0; i < 16; ++i) first.push_back(CrtRandomInt(1000));
  // Seeding with the same tick must restart the sequence, so the second 16 draws match the first.
  SeedCrtRandom(4242u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(CrtRandomInt(1000), first[i]);
  for (int32_t v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000);
  }
  EXPECT_EQ(CrtRandomInt(0), 0);
  EXPECT_EQ(CrtRandomInt(-3), 0);
}

// An independent model of the four registers, written from their tap lists.
struct LfsrModel {
  uint32_t a, b, c, d;
  explicit LfsrModel(uint32_t tick)
      : a(tick ^ kLfsrSeedXor[0]), b(tick ^ kLfsrSeedXor[1]),
        c(tick ^ kLfsrSeedXor[2]), d(tick ^ kLfsrSeedXor[3]) {}
  static uint32_t Bit(uint32_t v, int n) { return (v >> n) & 1u; }
  int32_t NextBit() {
    // The tapped bits are combined before the shift and enter at the top. The output is bit 0
    // after the shift, which was bit 1 before it.
    const uint32_t in = Bit(a, 31) ^ Bit(a, 6) ^ Bit(a, 4) ^ Bit(a, 2) ^ Bit(a, 1) ^ Bit(a, 0);
    a = in << 31 | a >> 1;
    return static_cast<int32_t>(a & 1u);
  }
  // All three registers step on each call, whichever of c and d is chosen by b's low bit. Stepping
  // only the chosen one would give another sequence.
  int32_t NextSelect() {
    b = (Bit(b, 31) ^ Bit(b, 6) ^ Bit(b, 4) ^ Bit(b, 2) ^ Bit(b, 0)) << 31 | b >> 1;
    c = (Bit(c, 30) ^ Bit(c, 2)) << 30 | c >> 1;
    // Feedback enters d at bit 28, but the seed may have bits 29 to 31 set. These move down and
    // are ORed with the feedback during the first three steps, so the seed must not be masked
    // beforehand.
    d = (Bit(d, 28) ^ Bit(d, 1)) << 28 | d >> 1;
    return static_cast<int32_t>((b & 1u) ? c & 1u : d & 1u);
  }
};

TEST(LfsrTest, RegistersFollowTheirTaps) {
  for (uint32_t tick : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    SeedLfsrRandom(tick);
    LfsrModel model(tick);
    // The first 31 outputs are plain seed bits; a run of 300 also checks the fed-back ones.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(LfsrBit(), model.NextBit()) << tick << " " << i;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(LfsrSelectBit(), model.NextSelect()) << tick << " " << i;
  }
}

TEST(LfsrTest, Bits15PutsFirstBitLowest) {
  // The first outputs of A are its seed bits 1, 2, 3, ... in order.
  const uint32_t tick = 0x12345678u;
  SeedLfsrRandom(tick);
  EXPECT_EQ(LfsrBits15(), static_cast<int32_t>(((tick ^ kLfsrSeedXor[0]) >> 1) & 0x7FFFu));
}

TEST(LfsrTest, SeedThatWouldZeroARegisterKeepsItRunning) {
  // This tick XORs register A to 0, and a zero register would feed itself zeros forever. LfsrModel
  // has no substitute for that case, so it cannot be used with such a tick.
  SeedLfsrRandom(kLfsrSeedXor[0]);
  int32_t ones = 0;
  for (int i = 0; i < 64; ++i) ones += LfsrBit();
  EXPECT_GT(ones, 0);
}

TEST(LfsrTest, DerivedDrawsUseBits15) {
  SeedLfsrRandom(77u);
  const int32_t first = LfsrBits15();
  const int32_t second = LfsrBits15();
  SeedLfsrRandom(77u);
  EXPECT_EQ(LfsrRandomInt(0), 0);  // no step
  EXPECT_EQ(LfsrRandomInt(1000), first % 1000);
  EXPECT_EQ(LfsrRandomFloat(2.0f), static_cast<float>(second) * 2.0f * (1.0f / 32767.0f));
  SeedLfsrRandom(77u);
  // The range is twice 1.5, so the draw is scaled by 3 and taken from 1.5.
  EXPECT_EQ(LfsrRandomSpread(1.5f),
            1.5f - static_cast<float>(first) * 3.0f * (1.0f / 32767.0f));
}

}  // namespace
}  // namespace tc
