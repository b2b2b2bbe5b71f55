#include "audio/mpeg/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "tests/audio/mpeg/mpeg_test_support.h"

namespace tc {
namespace {

using namespace mpegtest;

TEST(DitherToPcm16, WithoutDitherRoundsHalfUpAndClips) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float in[] = {0.5f, -0.5f, 1.49f, -1.5f, -1.51f, 32767.4f, 32767.6f, -32768.0f,
                      -40000.0f, 1e30f, nan};
  const int16_t want[] = {1, 0, 1, -1, -2, 32767, 32767, -32768, -32768, 32767, 0};
  int16_t out[11];
  DitherToPcm16(out, in, 11, 1, 0.0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

// The rounding works in float steps; it must equal trunc(x + 500000.5) - 500000 in double on
// the floats next to every half step (where a float sum would round the wrong way) and at
// random across the range, long enough for the vector loop and its remainder.
TEST(DitherToPcm16, WithoutDitherEqualsTheDoubleFormulaNextToEveryHalfStep) {
  std::vector<float> in;
  for (int k = -33000; k <= 33000; k += 7) {
    const float half = static_cast<float>(k) + 0.5f;
    in.push_back(half);
    in.push_back(std::nextafter(half, -1e9f));
    in.push_back(std::nextafter(half, 1e9f));
  }
  in.push_back(std::nextafter(0.5f, 0.0f));
  in.push_back(std::nextafter(-0.5f, -1.0f));
  in.push_back(-0.0f);
  in.push_back(std::numeric_limits<float>::infinity());
  in.push_back(-std::numeric_limits<float>::infinity());
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(-34000.0f, 34000.0f);
  for (int i = 0; i < 5001; ++i) in.push_back(value(rng) / static_cast<float>(1 << (i % 17)));
  std::vector<int16_t> out(in.size());
  DitherToPcm16(out.data(), in.data(), static_cast<int>(in.size()), 1, 0.0);
  for (size_t i = 0; i < in.size(); ++i) {
    const double x = std::clamp(static_cast<double>(in[i]), -40000.0, 40000.0);
    const double want = std::clamp(std::trunc(x + 500000.5) - 500000.0, -32768.0, 32767.0);
    ASSERT_EQ(out[i], static_cast<int16_t>(want)) << "x = " << in[i];
  }
}

TEST(DitherToPcm16, DitherIsTriangularWithinOneStepAndSeedable) {
  SeedRandomUnit(1);
  EXPECT_DOUBLE_EQ(RandomUnit(), 41.0 * static_cast<double>(static_cast<float>(1.0 / 32767.0)));
  std::vector<float> in(20000, 100.25f);
  std::vector<int16_t> a(in.size()), b(in.size());
  SeedRandomUnit(99);
  DitherToPcm16(a.data(), in.data(), static_cast<int>(in.size()), 0, 1.0);
  SeedRandomUnit(99);
  DitherToPcm16(b.data(), in.data(), static_cast<int>(in.size()), 1, 1.0);
  EXPECT_EQ(a, b);  // same seed, same values, whatever the stereo flag
  double mean = 0;
  for (int16_t v : a) {
    ASSERT_GE(v, 99);
    ASSERT_LE(v, 101);
    mean += v;
  }
  EXPECT_NEAR(mean / static_cast<double>(a.size()), 100.25, 0.02);  // unbiased
}

// 100 silent layer III frames of 104 bytes: single channel, 22,050 Hz, 32 kbit/s.
TEST(DecodeStreamToPcm, CapacityOfTheSilentLowRateExample) {
  std::vector<uint8_t> s;
  for (int i = 0; i < 100; ++i) {
    BitWriter w;
    w.Put(Header(0, 3, 1, 4, 0, 0, 3, 0), 32);
    w.PadTo(104);
    Append(&s, w.Bytes());
  }
  ASSERT_EQ(s.size(), 10400u);
  const Decoded d = Decode(s);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.info.sampleRate, 22050);
  EXPECT_EQ(d.info.channels, 1);
  EXPECT_EQ(d.info.version, 0);
  EXPECT_EQ(d.info.frameBytes, 100);
  EXPECT_EQ(d.info.durationMs, 100.0 * static_cast<double>(26.122450f));  // 2,612.24...
  EXPECT_EQ(d.info.pcmBytes, 115328);
  EXPECT_EQ(d.counts.frames, 100);
  EXPECT_EQ(d.counts.values, 57600);
  for (int16_t v : d.block) ASSERT_EQ(v, 0);
}

TEST(DecodeStreamToPcm, NoStreamLeavesTheRecordZero) {
  for (const std::vector<uint8_t>& s :
       {std::vector<uint8_t>{}, std::vector<uint8_t>(5000, 0x00), std::vector<uint8_t>{0xFF, 0xFB}}) {
    const Decoded d = Decode(s);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.info.pcmBytes, 0);
    EXPECT_EQ(d.info.sampleRate, 0);
    EXPECT_TRUE(d.block.empty());
  }
}

// A layer I mono frame at 44.1 kHz with a tone in subband 1.
std::vector<uint8_t> ToneFrame(int bitrateIndex, int bytes) {
  BitWriter w;
  w.Put(Header(1, 1, 1, bitrateIndex, 0, 0, 3, 0), 32);
  w.Put(0, 4);
  w.Put(1, 4);  // subband 1: 2-bit samples
  w.Put(0, 4 * 30);
  w.Put(10, 6);
  for (int i = 0; i < 12; ++i) w.Put(i % 3, 2);
  w.PadTo(static_cast<size_t>(bytes));
  return w.Bytes();
}

TEST(DecodeStreamToPcm, BlockGrowsWhenTheStreamOutrunsTheEstimate) {
  // The estimate counts frames of the first one's length: one long frame, then short ones.
  std::vector<uint8_t> s = ToneFrame(14, 484);
  for (int i = 0; i < 40; ++i) Append(&s, ToneFrame(1, 32));
  const Decoded d = Decode(s);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.counts.frames, 41);
  ASSERT_EQ(d.counts.values, 41 * 384);
  EXPECT_GE(d.info.pcmBytes, 2 * 41 * 384);
  for (size_t i = d.samples.size(); i < d.block.size(); ++i) ASSERT_EQ(d.block[i], 0);
  // Every frame is the same tone: once the filter has settled, frames after the growth match
  // the ones before.
  for (int i = 384 * 3; i < 41 * 384; ++i) ASSERT_EQ(d.samples[i], d.samples[i - 384]) << i;
  EXPECT_NE(d.samples[1000], 0);
}

class DamagedStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_ = ReadFixture("l1-fl1.bit");  // 49 protected frames of 576 bytes
    ASSERT_EQ(stream_.size(), 49u * 576u);
    clean_ = Decode(stream_);
    ASSERT_EQ(clean_.counts.frames, 49);
  }
  std::vector<uint8_t> stream_;
  Decoded clean_;
};

TEST_F(DamagedStreamTest, FrameWithBadChecksumIsSkippedAndTheRestDecoded) {
  stream_[10 * 576 + 6] ^= 0x10;  // an allocation bit of frame 10
  const Decoded d = Decode(stream_);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.counts.frames, 48);
  for (int i = 0; i < 10 * 384 * 2; ++i) ASSERT_EQ(d.samples[i], clean_.samples[i]) << i;
}

TEST_F(DamagedStreamTest, JunkBetweenFramesIsPassedOver) {
  std::vector<uint8_t> s(stream_.begin(), stream_.begin() + 5 * 576);
  Append(&s, {0x00, 0xFF, 0x00, 0xFF, 0xF0, 0x12, 0x34, 0x56, 0x78, 0x9A});
  s.insert(s.end(), stream_.begin() + 5 * 576, stream_.end());
  const Decoded d = Decode(s);
  EXPECT_EQ(d.counts.frames, 49);
  EXPECT_EQ(d.samples, clean_.samples);
}

TEST_F(DamagedStreamTest, CutStreamKeepsItsWholeFrames) {
  stream_.resize(stream_.size() - 300);
  const Decoded d = Decode(stream_);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.counts.frames, 48);
  EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), clean_.samples.begin()));
}

// Valid headers with random bodies ask for more bits than the frames hold, grouped codes past
// their tables and every allocation value: decoding stays inside its buffers and gives one
// bounded frame of output per frame.
TEST(DecodeStreamToPcm, RandomFrameBodiesDecodeBoundedly) {
  std::mt19937 rng(11);
  struct Kind {
    int version, layer, bitrate, rate, mode;
  };
  const Kind kinds[] = {{1, 1, 3, 0, 1}, {1, 2, 4, 0, 1}, {1, 2, 14, 2, 3}, {1, 2, 10, 1, 2},
                        {0, 2, 8, 1, 1}, {0, 1, 2, 2, 0}, {1, 2, 1, 2, 0}};
  for (const Kind& k : kinds) {
    std::vector<uint8_t> s;
    int frames = 0;
    for (int i = 0; i < 30; ++i) {
      FrameHeader h;
      const uint32_t header = Header(k.version, k.layer, i % 2, k.bitrate, k.rate, 0, k.mode,
                                     static_cast<int>(rng() % 4));
      BitWriter w;
      w.Put(header, 32);
      // The frame length from the decoder's own header reader.
      std::vector<uint8_t> probe = w.Bytes();
      probe.resize(4000, 0);
      MemoryByteSource src(probe.data(), probe.size());
      MpegBitstream bits;
      bits.Open(&src, 0);
      FrameCrc* crc = nullptr;
      ASSERT_TRUE(h.ReadFrameHeader(bits, &crc));
      for (int b = 0; b < h.frameLength; ++b) w.Put(rng() & 0x7F, 8);  // no sync bytes
      Append(&s, w.Bytes());
      ++frames;
    }
    const Decoded d = Decode(s);
    EXPECT_EQ(d.result, 1);
    EXPECT_LE(d.counts.frames, frames);
    EXPECT_LE(d.counts.values, static_cast<int64_t>(frames) * 1152 * 2);
  }
}

TEST(DecodeStreamToPcm, HalfRateSumsPairsOfSampleFrames) {
  const std::vector<uint8_t> s = ReadFixture("l2-fl11.bit");
  const Decoded full = Decode(s);
  const Decoded half = Decode(s, 0, 0.0, 1);
  EXPECT_EQ(half.info.sampleRate, 22050);
  ASSERT_EQ(half.samples.size(), full.samples.size() / 2);
  for (size_t i = 0; i + 1 < half.samples.size(); i += 2) {
    const int l = full.samples[2 * i] + full.samples[2 * i + 2];
    const int r = full.samples[2 * i + 1] + full.samples[2 * i + 3];
    ASSERT_LE(std::abs(half.samples[i] - std::clamp(l, -32768, 32767)), 1) << i;
    ASSERT_LE(std::abs(half.samples[i + 1] - std::clamp(r, -32768, 32767)), 1) << i;
  }
}

TEST(DecodeStreamToPcm, KeyedStreamDecodesAsTheRawOne) {
  std::vector<uint8_t> s = ReadFixture("l1-fl3.bit");
  const Decoded raw = Decode(s);
  for (uint8_t& b : s) b ^= 0x5C;
  const Decoded keyed = Decode(s, 0x5C);
  EXPECT_EQ(keyed.counts.frames, 49);
  EXPECT_EQ(keyed.samples, raw.samples);
}

TEST(DecodeStreamToPcm, TwoStepDecodeGivesTheSamePcmAndDraws) {
  // Layers I, II, LSF III, a block that must grow, and a stream with no frame at all; dithered
  // (drawing from the shared generator) and plain, at full and half rate.
  std::vector<uint8_t> growing = ToneFrame(14, 484);
  for (int i = 0; i < 40; ++i) Append(&growing, ToneFrame(1, 32));
  const std::vector<std::vector<uint8_t>> streams = {
      ReadFixture("l1-fl1.bit"), ReadFixture("l2-fl10.bit"), ReadFixture("M2L3_compl24.bit"),
      growing, std::vector<uint8_t>(3000, 0x5A)};
  struct Case {
    double dither;
    int halfRate;
  };
  const Case cases[] = {{1.0, 0}, {0.0, 0}, {1.0, 1}, {0.0, 1}};
  for (size_t n = 0; n < streams.size(); ++n)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stream " << n << ", dither " << c.dither << ", half "
                                      << c.halfRate);
      SeedRandomUnit(77);
      const Decoded plain = Decode(streams[n], 0, c.dither, c.halfRate);
      const double after = RandomUnit();

      MemoryByteSource source(streams[n].data(), streams[n].size());
      DecodedFrames frames;
      ASSERT_EQ(DecodeStreamFrames(&source, 0, &frames), 1);
      SeedRandomUnit(77);
      Decoded stepped;
      stepped.result = PcmFromDecodedFrames(frames, &stepped.info, c.halfRate, c.dither,
                                            &stepped.counts);
      EXPECT_EQ(RandomUnit(), after);  // as many draws, so the next stream's dither matches
      FreeDecodedFrames(&frames);
      EXPECT_EQ(frames.values, nullptr);
      EXPECT_EQ(stepped.result, plain.result);
      EXPECT_EQ(stepped.counts.frames, plain.counts.frames);
      EXPECT_EQ(stepped.info.sampleRate, plain.info.sampleRate);
      EXPECT_EQ(stepped.info.channels, plain.info.channels);
      EXPECT_EQ(stepped.info.durationMs, plain.info.durationMs);
      ASSERT_EQ(stepped.info.pcmBytes, plain.info.pcmBytes);
      if (stepped.info.pcm != nullptr) {
        stepped.block.assign(stepped.info.pcm, stepped.info.pcm + stepped.info.pcmBytes / 2);
        MemFree(stepped.info.pcm);
      }
      EXPECT_EQ(stepped.block, plain.block);
    }
}

}  // namespace
}  // namespace tc
