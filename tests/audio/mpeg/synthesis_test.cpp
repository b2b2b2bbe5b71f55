/*
 * Checks the 32-band synthesis filter and the buffer its output goes into. A slow double-precision
 * model of the filter keeps its own 1,024-value history; filter and model must start from zero and
 * take the same inputs in the same order to stay comparable. Single steps are held to the model
 * within 1e-5, and runs of several steps are held to single steps exactly. The last cases count
 * the bytes handed out, to show that channels are interleaved and that values past one frame's
 * room are dropped.
 */
#include "audio/mpeg/synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "audio/mpeg/synthesis_window.h"

namespace tc {
namespace {

// The standard's subband synthesis in double: shift a 1,024-value V by 64, matrix the inputs
// into V[0..63], build U from V and window it with D.
class DirectSynthesis {
 public:
  // The newest block sits at the front of v_, so a result depends on this call and the 15 before
  // it.
  void Step(const float* s, double* out) {
    // Runs downward so that v_[i - 64] is read before it is overwritten; upward, the first block
    // would be copied through the whole history.
    for (int i = 1023; i >= 64; --i) v_[i] = v_[i - 64];
    for (int i = 0; i < 64; ++i) {
      double sum = 0;
      for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64.0) * s[k];
      v_[i] = sum;
    }
    double u[512];
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 32; ++j) {
        // For i = 1 this fills u[64..95] from v_[128..159] and u[96..127] from v_[224..255]; the
        // 64 values between them are skipped.
        u[64 * i + j] = v_[128 * i + j];
        u[64 * i + 32 + j] = v_[128 * i + 96 + j];
      }
    for (int j = 0; j < 32; ++j) {
      double sum = 0;
      for (int i = 0; i < 16; ++i) sum += u[32 * i + j] * SynthesisWindow(32 * i + j);
      out[j] = sum;
    }
  }

 private:
  double v_[1024] = {};
};

TEST(SynthesisWindow, HasTheStandardsValuesAndSymmetry) {
  EXPECT_EQ(SynthesisWindow(0), 0.0);
  EXPECT_NEAR(SynthesisWindow(1), -0.000015259, 5e-10);
  EXPECT_NEAR(SynthesisWindow(256), 1.144989014, 5e-10);
  // Indexes mirror around 256: 64 and 448 have equal values, while 1 and 511, like 212 and 300,
  // differ in sign.
  EXPECT_NEAR(SynthesisWindow(64), 0.003250122, 5e-10);
  EXPECT_NEAR(SynthesisWindow(448), 0.003250122, 5e-10);
  EXPECT_NEAR(SynthesisWindow(511), 0.000015259, 5e-10);
  EXPECT_NEAR(SynthesisWindow(300), -SynthesisWindow(212), 1e-12);
}

TEST(PolyphaseSynthesis, MatchesTheDirectFormulas) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  PolyphaseSynthesis filter;
  filter.InitSynthesis(0, 32768.0f);
  DirectSynthesis direct;
  double worst = 0;
  for (int step = 0; step < 60; ++step) {
    float s[32];
    // Some steps with a single subband, some with all, some silent.
    for (int k = 0; k < 32; ++k)
      s[k] = (step % 3 == 0) ? (k == step % 32 ? 1.0f : 0.0f) : (step % 7 == 0 ? 0.0f : value(rng));
    // Step 33 carries subband 1 alone (33 % 32) and step 7 is all zeros, so the tail of earlier
    // steps is compared too.
    for (int k = 0; k < 32; ++k) filter.SynthesisInputSample(s[k], k);
    float got[32];
    double want[32];
    filter.CalculatePcmSamples(got);
    direct.Step(s, want);
    for (int j = 0; j < 32; ++j) worst = std::max(worst, std::fabs(got[j] - want[j]));
  }
  EXPECT_LT(worst, 1e-5);
}

TEST(PolyphaseSynthesis, ZeroInputGivesZeroAndInputsClearAfterAStep) {
  PolyphaseSynthesis filter;
  filter.InitSynthesis(0, 32768.0f);
  float out[32];
  filter.CalculatePcmSamples(out);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  filter.SynthesisInputSample(0.5f, 3);
  filter.CalculatePcmSamples(out);
  // A step must use up its inputs; a value left here would sound again in the next step.
  for (int k = 0; k < 32; ++k) EXPECT_EQ(filter.InputSamples()[k], 0.0f);
}

// Steps taken several at a time from the layers' layouts (batches of 1..4, strides wider than
// the steps, a history long enough to move back to its start) equal single steps value for value.
TEST(PolyphaseSynthesis, StepsInARowEqualSingleSteps) {
  struct Case {
    int steps, stride;
  };
  const Case cases[] = {{1, 1}, {3, 3}, {4, 4}, {5, 7}, {12, 12}, {18, 18}};
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (const Case& c : cases) {
    PolyphaseSynthesis single, batched;
    single.InitSynthesis(0, 32768.0f);
    batched.InitSynthesis(1, 32768.0f);
    DirectSynthesis direct;
    FrameOutputBuffer out;
    out.InitFrameOutputBuffer(2);
    for (int call = 0; call < 150 / c.steps; ++call) {
      std::vector<float> in(32 * c.stride, 9.0f);  // 9: lanes past the steps, never read
      for (int k = 0; k < 32; ++k)
        for (int s = 0; s < c.steps; ++s) in[k * c.stride + s] = (call + s) % 5 == 0 ? 0.0f : value(rng);
      batched.SynthesizeSteps(in.data(), c.stride, c.steps, &out);
      // The filter writes channel 1 and only complete stereo frames are handed out, so channel 0
      // needs as many zeros.
      out.AppendOutputSamples(0, std::vector<float>(32 * c.steps).data(), 32 * c.steps);
      int bytes = 0;
      const float* got = out.TakeOutputSamples(&bytes);
      ASSERT_EQ(bytes, 2 * 32 * c.steps * 4);
      for (int s = 0; s < c.steps; ++s) {
        float want[32], x[32];
        double exact[32];
        for (int k = 0; k < 32; ++k) x[k] = in[k * c.stride + s];
        for (int k = 0; k < 32; ++k) single.SynthesisInputSample(x[k], k);
        single.CalculatePcmSamples(want);
        direct.Step(x, exact);
        for (int j = 0; j < 32; ++j) {
          // Odd indexes are channel 1. The comparison is exact, so batching may not change even
          // the rounding.
          ASSERT_EQ(got[2 * (32 * s + j) + 1], want[j]) << c.steps << " steps, call " << call;
          ASSERT_NEAR(want[j], exact[j], 1e-5);
        }
      }
    }
  }
  // Steps past one frame's room are dropped, not written past the buffer.
  PolyphaseSynthesis filter;
  filter.InitSynthesis(0, 32768.0f);
  FrameOutputBuffer out;
  out.InitFrameOutputBuffer(1);
  std::vector<float> in(32 * 40, 0.5f);
  // 40 steps would make 1,280 values, more than the buffer takes for one channel.
  filter.SynthesizeSteps(in.data(), 40, 40, &out);
  int bytes = 0;
  out.TakeOutputSamples(&bytes);
  EXPECT_EQ(bytes, FrameOutputBuffer::kMaxSamplesPerChannel * 4);
}

TEST(FrameOutputBuffer, InterleavesChannelsAndDropsValuesPastAFrame) {
  FrameOutputBuffer out;
  out.InitFrameOutputBuffer(2);
  const float ones[3] = {1, 2, 3};
  out.AppendOutputSamples(1, ones, 3);  // the right channel first
  out.AppendOutputSample(0, -1);
  out.AppendOutputSample(0, -2);
  int bytes = 0;
  const float* data = out.TakeOutputSamples(&bytes);
  EXPECT_EQ(bytes, 2 * 2 * 4);  // complete sample frames only
  EXPECT_EQ(data[0], -1);
  EXPECT_EQ(data[1], 1);
  EXPECT_EQ(data[2], -2);
  EXPECT_EQ(data[3], 2);

  out.InitFrameOutputBuffer(1);
  float many[FrameOutputBuffer::kMaxSamplesPerChannel + 100] = {};
  out.AppendOutputSamples(0, many, FrameOutputBuffer::kMaxSamplesPerChannel + 100);
  out.AppendOutputSample(0, 5);
  out.TakeOutputSamples(&bytes);
  EXPECT_EQ(bytes, FrameOutputBuffer::kMaxSamplesPerChannel * 4);
  // Taking the samples empties the buffer, so a second take finds nothing.
  out.TakeOutputSamples(&bytes);
  EXPECT_EQ(bytes, 0);
}

}  // namespace
}  // namespace tc
