/*
 * Checks three random sources: a linear congruential generator with readable and settable state, a
 * seeded CRT wrapper, and a set of shift registers. The first is driven backwards: the tests
 * compute the state that steps to a wanted value, store it, and then check what the draw functions
 * make of that value. The registers are compared bit by bit with a separate model seeded from the
 * same tick. State outlives a call in all three, so a test seeds or sets it before relying on
 * exact values.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace tc {
namespace {

constexpr uint32_t kMul = 214013u;
constexpr uint32_t kAdd = 2531011u;

// The state that steps to `next`, through the inverse of the multiplier modulo 2^32.
uint32_t StateBefore(uint32_t next) {
  uint32_t inverse = kMul;  // Newton's iteration doubles the correct low bits each round
  // An odd number is its own inverse modulo 8, so the start already has 3 correct low bits. The
  // rounds raise that to 6, 12, 24 and 48, past the 32 needed, and the fifth changes nothing.
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMul * inverse;
  // A step multiplies and then adds, so undoing it subtracts first. Unsigned wraparound supplies
  // the modulo 2^32.
  return (next - kAdd) * inverse;
}

// Keeps the generator's state from leaking between tests.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetRandomState(); }
  void TearDown() override { SetRandomState(saved_); }
  // The next RandomNext15 then gives `value` (bits 16..30 of the stepped state).
  static void QueueNext15(int32_t value) {
    // The value must lie in 0..32767, since a larger one would spill into bit 31, which the draw
    // ignores.
    SetRandomState(StateBefore(static_cast<uint32_t>(value) << 16));
  }
  uint32_t saved_ = 0;
};

TEST_F(RandomTest, SequenceFromZero) {
  SetRandomState(0);
  // From state 0 the step leaves just the addend, and 2531011 >> 16 is 38.
  EXPECT_EQ(RandomNext15(), 38);
  EXPECT_EQ(GetRandomState(), 2531011u);
  for (int32_t expected : {7719, 21238, 2437, 8855}) EXPECT_EQ(RandomNext15(), expected);
}

TEST_F(RandomTest, SeedAddsOffsetModulo32Bits) {
  SeedRandom(0);
  EXPECT_EQ(GetRandomState(), 127226930u);
  // Adding 2^32 - 1 wraps to one less than the offset, hence the final 9 in place of 30's 0.
  SeedRandom(0xFFFFFFFFu);
  EXPECT_EQ(GetRandomState(), 127226929u);
}

TEST_F(RandomTest, Next15TakesBits16To30Only) {
  SetRandomState(StateBefore(0xFFFF0000u));  // bit 31 set must not show
  EXPECT_EQ(RandomNext15(), 32767);
  SetRandomState(StateBefore(0x8000FFFFu));  // nor the low half
  EXPECT_EQ(RandomNext15(), 0);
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
  // Even though the result can only be 0, exactly one step is taken, so later draws depend on
  // whether n was below 1.
  EXPECT_EQ(GetRandomState(), 1234u * kMul + kAdd);
}

TEST_F(RandomTest, IntIsRemainderOfNext15) {
  struct Case { int32_t next15, n, want; };
  const Case cases[] = {
      {32767, 10, 7}, {32767, 32768, 32767}, {12345, 100, 45}, {5, 7, 5},
      // n above 32768: the upper values are never reached.
      {32767, 65536, 32767}, {32767, INT32_MAX, 32767},
  };
  for (const Case& c : cases) {
    QueueNext15(c.next15);
    EXPECT_EQ(RandomInt(c.n), c.want) << c.next15 << " % " << c.n;
  }
  SetRandomState(99u);
  for (int i = 0; i < 20000; ++i) ASSERT_LT(RandomInt(65536), 32768);
}

TEST_F(RandomTest, FloatCoversZeroToMaxInclusive) {
  QueueNext15(32767);
  EXPECT_EQ(RandomFloat(1.0f), 1.0f);
  QueueNext15(0);
  EXPECT_EQ(RandomFloat(1.0f), 0.0f);
  // Single precision, multiplied left to right.
  for (int32_t v : {1, 12345, 32766}) {
    for (float max : {0.3f, 7.0f, 1000.5f}) {
      QueueNext15(v);
      EXPECT_EQ(RandomFloat(max), static_cast<float>(v) * max * (1.0f / 32767.0f));
    }
  }
}

TEST_F(RandomTest, SpreadCoversMinusXToX) {
  QueueNext15(0);
  // The draw is subtracted from the upper end, so the lowest draw gives +x and the highest gives
  // -x.
  EXPECT_EQ(RandomSpread(2.5f), 2.5f);
  QueueNext15(32767);
  EXPECT_FLOAT_EQ(RandomSpread(2.5f), -2.5f);
  SetRandomState(7u);
  for (int i = 0; i < 5000; ++i) {
    const float r = RandomSpread(3.0f);
    ASSERT_GE(r, -3.0f);
    ASSERT_LE(r, 3.0f);
  }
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
