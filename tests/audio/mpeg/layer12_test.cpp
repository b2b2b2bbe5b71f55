#include "audio/mpeg/layer12.h"

#include <gtest/gtest.h>

#include "audio/mpeg/layer12_tables.h"
#include "tests/audio/mpeg/mpeg_test_support.h"

namespace tc {
namespace {

using namespace mpegtest;

// Each code owns three floats, the first sample being its lowest digit: 5 = 2 + 1 * 3 + 0 * 9.
// Digit d of n steps stands for (2d - (n - 1)) / n, so code 26, digits 2, 2, 2, gives 2/3 three
// times.
TEST(Layer12Tables, GroupedCodesGiveTheirTriplesAndInvalidCodesSilence) {
  const float* g3 = kLayer12Tables.group3;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g3[3 * 26 + i], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(g3[3 * 0 + i], -2.0f / 3.0f);
  }
  // Code 5 of 3 steps: digits 2, 1, 0.
  EXPECT_FLOAT_EQ(g3[15], 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(g3[16], 0.0f);
  EXPECT_FLOAT_EQ(g3[17], -2.0f / 3.0f);
  for (int code = 27; code < 32; ++code)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g3[3 * code + i], 0.0f);
  EXPECT_FLOAT_EQ(kLayer12Tables.group5[3 * 124], 4.0f / 5.0f);
  // 729 = 9^3 is the first code past the last triple.
  EXPECT_EQ(kLayer12Tables.group9[3 * 729], 0.0f);
  EXPECT_EQ(kLayer12Tables.scale[63], 0.0f);
  EXPECT_FLOAT_EQ(kLayer12Tables.scale[3], 1.0f);
}

TEST(Layer12Tables, Layer1RequantisationIsSymmetric) {
  for (int a = 1; a < 15; ++a) {
    // The number of valid codes: allocation 1 has 2-bit samples and top = 3, so codes 0 and 2 must
    // be opposite and code 1 zero.
    const float top = static_cast<float>((1 << (a + 1)) - 1);
    const float f = kLayer12Tables.l1Factor[a], o = kLayer12Tables.l1Offset[a];
    EXPECT_NEAR(0 * f + o, -(top - 1) * f - o, 1e-6) << a;   // codes 0 and 2^nb - 2
    EXPECT_NEAR(((top - 1) / 2) * f + o, 0.0, 1e-6) << a;  // the middle code is zero
  }
}

struct WidthCase {
  int version;
  uint32_t t;
  int widths[30];
};

const WidthCase kWidths[] = {
    {1, 6, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2}},
    {1, 1, {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    {0, 6, {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
};

TEST(Layer12Tables, AllocationWidthsBySubband) {
  for (const WidthCase& c : kWidths)
    for (int sb = 0; sb < 30; ++sb) {
      const Layer2Allocation a = Layer2AllocationFor(c.version, c.t, sb);
      EXPECT_EQ(a.width, c.widths[sb]) << c.version << "/" << c.t << " sb " << sb;
      EXPECT_EQ(a.classes[0], nullptr);
      // Every allocation value has a class (no read past a table).
      for (int v = 1; v < (1 << a.width); ++v) ASSERT_NE(a.classes[v], nullptr);
    }
  // The lower sampling frequencies' table has 7 steps as its third class below subband 4
  // (ISO/IEC 13818-3), the MPEG-1 low-bitrate one 9.
  EXPECT_EQ(Layer2AllocationFor(0, 6, 0).classes[3]->bits, 3);
  // The width shows the class: 10 bits group three samples of 9 steps, while 3 bits hold one
  // sample of 2^3 - 1 = 7 steps.
  EXPECT_EQ(Layer2AllocationFor(1, 1, 0).classes[3]->bits, 10);
}

TEST(Layer12Decoder, KindsFollowModeAndIntensityBound) {
  EXPECT_EQ(Layer12Decoder::KindOf(1, 3, 5, 0), BandKind::kLayer1Mono);
  EXPECT_EQ(Layer12Decoder::KindOf(1, 1, 7, 8), BandKind::kLayer1Stereo);
  // The bound itself is the first intensity band, 7 the last stereo one.
  EXPECT_EQ(Layer12Decoder::KindOf(1, 1, 8, 8), BandKind::kLayer1Intensity);
  // Outside joint stereo the bound has no say: 20 lies above 0 and is still stereo.
  EXPECT_EQ(Layer12Decoder::KindOf(2, 2, 20, 0), BandKind::kLayer2Stereo);
  EXPECT_EQ(Layer12Decoder::KindOf(2, 1, 4, 4), BandKind::kLayer2Intensity);
}

// A layer I mono frame at 32 kbit/s, 32 kHz whose subband 0 has the given allocation, scale
// factor index 0 and every sample code `code`.
std::vector<uint8_t> Layer1Frame(int allocation, uint32_t code) {
  BitWriter w;
  w.Put(Header(1, 1, 1, 1, 2, 0, 3, 0), 32);
  w.Put(static_cast<uint32_t>(allocation), 4);
  // The other 31 subbands get allocation 0 and so send no scale factor or samples.
  w.Put(0, 4 * 31);
  if (allocation != 0) {
    w.Put(0, 6);
    for (int i = 0; i < 12; ++i) w.Put(code, allocation + 1);
  }
  w.PadTo(48);
  return w.Bytes();
}

TEST(Layer12Decoder, ForbiddenLayer1AllocationIsSilentAndTheStreamGoesOn) {
  std::vector<uint8_t> s = Layer1Frame(15, 0xFFFF);
  // Code 6 is the highest valid 3-bit sample, so the second frame is loud from a steady value in
  // subband 0.
  Append(&s, Layer1Frame(2, 6));
  const Decoded d = Decode(s);
  ASSERT_EQ(d.result, 1);
  ASSERT_EQ(d.counts.frames, 2);
  ASSERT_EQ(d.samples.size(), 768u);
  for (int i = 0; i < 384; ++i) ASSERT_EQ(d.samples[i], 0) << i;
  int loudest = 0;
  for (int i = 384; i < 768; ++i) loudest = std::max(loudest, std::abs(d.samples[i]));
  EXPECT_GT(loudest, 1000);
}

}  // namespace
}  // namespace tc
