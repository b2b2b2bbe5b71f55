// The layer I and II compliance streams of ISO/IEC 11172-4 against their reference PCM (16-bit,
// which runs on past the streams' end: only the decoded length is compared).
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/mpeg/decoder.h"
#include "core/format_constants.h"
#include "tests/audio/mpeg/mpeg_test_support.h"
#include "tests/support/current_temp_folder.h"
#include "tests/support/param_name.h"

namespace tc {
namespace {

using namespace mpegtest;

struct ComplianceCase {
  const char* stream;
  int frames;
  int samplesPerFrame;
  int rate;
};
void PrintTo(const ComplianceCase& c, std::ostream* os) { *os << c.stream; }

// Every mode is there: stereo, joint stereo with each mode extension, each rate; every frame
// carries a checksum, so a frame lost to a checksum mismatch shows in the count.
const ComplianceCase kCases[] = {
    {"l1-fl1", 49, 384, 32000},   {"l1-fl2", 49, 384, 44100},   {"l1-fl3", 49, 384, 48000},
    {"l2-fl10", 49, 1152, 32000}, {"l2-fl11", 49, 1152, 44100}, {"l2-fl12", 49, 1152, 48000},
};

class ComplianceTest : public ::testing::TestWithParam<ComplianceCase> {};

TEST_P(ComplianceTest, RoundedOutputMatchesTheReference) {
  const ComplianceCase& c = GetParam();
  const std::vector<uint8_t> stream = ReadFixture(std::string(c.stream) + ".bit");
  const std::vector<int16_t> reference = ReadReferencePcm(std::string(c.stream) + ".pcm");
  ASSERT_FALSE(stream.empty());
  const Decoded d = Decode(stream);
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.info.sampleRate, c.rate);
  EXPECT_EQ(d.info.channels, 2);
  EXPECT_EQ(d.counts.frames, c.frames);
  ASSERT_EQ(d.samples.size(), static_cast<size_t>(c.frames) * c.samplesPerFrame * 2);
  ASSERT_GE(reference.size(), d.samples.size());
  const Difference diff = Compare(d.samples, reference, d.samples.size());
  EXPECT_GT(diff.psnr, 96.0);
  EXPECT_LE(diff.maxAbs, 1);
  // The block holds at least the stream and is silent after it.
  for (size_t i = d.samples.size(); i < d.block.size(); ++i) ASSERT_EQ(d.block[i], 0) << i;
}

TEST_P(ComplianceTest, DitherStaysWithinOneStepOfRounding) {
  const ComplianceCase& c = GetParam();
  const std::vector<uint8_t> stream = ReadFixture(std::string(c.stream) + ".bit");
  const Decoded plain = Decode(stream);
  SeedRandomUnit(1234);
  const Decoded dithered = Decode(stream, 0, 1.0);
  ASSERT_EQ(dithered.samples.size(), plain.samples.size());
  size_t changed = 0;
  for (size_t i = 0; i < plain.samples.size(); ++i) {
    const int e = dithered.samples[i] - plain.samples[i];
    ASSERT_LE(std::abs(e), 1) << i;
    changed += e != 0;
  }
  // A triangular dither of +-1 step moves about a quarter of the values.
  EXPECT_GT(changed, plain.samples.size() / 8);
  EXPECT_LT(changed, plain.samples.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Streams, ComplianceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test::ParamName(info.param.stream); });

// The game's path: a keyed file through the file layer, dithered.
TEST(DecodeWacToPcm, ReadsAKeyedFileThroughTheFileLayer) {
  test::CurrentTempFolder folder;
  folder.Enter("mpeg-wac");
  std::vector<uint8_t> stream = ReadFixture("l2-fl11.bit");
  const Decoded plain = Decode(stream);
  for (uint8_t& b : stream) b ^= formats::kSoundKeyByte;
  std::FILE* f = std::fopen("sound.wac", "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), f), stream.size());
  std::fclose(f);

  DecodedSoundInfo info{};
  ASSERT_EQ(DecodeWacToPcm("sound.wac", &info, 0), 1);
  ASSERT_NE(info.pcm, nullptr);
  EXPECT_EQ(info.layer, 2);
  EXPECT_EQ(info.sampleRate, 44100);
  ASSERT_GE(info.pcmBytes / 2, static_cast<int32_t>(plain.samples.size()));
  for (size_t i = 0; i < plain.samples.size(); ++i)
    ASSERT_LE(std::abs(info.pcm[i] - plain.samples[i]), 1) << i;
  MemFree(info.pcm);

  DecodedSoundInfo missing{};
  missing.channels = 7;
  EXPECT_EQ(DecodeWacToPcm("absent.wac", &missing, 0), 0);
  EXPECT_EQ(missing.pcm, nullptr);
  EXPECT_EQ(missing.channels, 0);
  folder.Leave();
}

}  // namespace
}  // namespace tc
