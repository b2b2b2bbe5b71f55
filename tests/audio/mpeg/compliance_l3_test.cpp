// The layer III compliance streams of ISO/IEC 11172-4 (and the lower-rate one) against their
// reference PCM, and damaged frames that must be passed over without losing the rest.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "audio/mpeg/decoder.h"
#include "tests/audio/mpeg/mpeg_test_support.h"
#include "tests/support/param_name.h"

namespace tc {
namespace {

using namespace mpegtest;

struct Layer3Case {
  const char* stream;
  int frames;
  int samplesPerFrame;
  int rate;
  int extraFrames;  // frames decoded beyond the reference's length
};
void PrintTo(const Layer3Case& c, std::ostream* os) { *os << c.stream; }

const Layer3Case kLayer3Cases[] = {
    {"l3-compl", 216, 1152, 48000, 0},         // last frame cut
    {"M2L3_compl24", 212, 576, 24000, 0},      // lower sampling frequency
    {"l3-he_32khz", 150, 1152, 32000, 1},      // bitrate switching
    {"l3-he_48khz", 150, 1152, 48000, 1},
    {"l3-si", 118, 1152, 44100, 1},
    {"l3-si_block", 64, 1152, 44100, 1},       // every block type, mixed blocks
    {"l3-si_huff", 75, 1152, 44100, 1},        // every Huffman table, clipping
};

class Layer3ComplianceTest : public ::testing::TestWithParam<Layer3Case> {};

TEST_P(Layer3ComplianceTest, RoundedOutputMatchesTheReference) {
  const Layer3Case& c = GetParam();
  const std::vector<uint8_t> stream = ReadFixture(std::string(c.stream) + ".bit");
  const std::vector<int16_t> reference = ReadReferencePcm(std::string(c.stream) + ".pcm");
  ASSERT_FALSE(stream.empty());
  ASSERT_FALSE(reference.empty());
  const Decoded d = Decode(stream);
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.info.layer, 3);
  EXPECT_EQ(d.info.sampleRate, c.rate);
  EXPECT_EQ(d.counts.frames, c.frames);
  ASSERT_EQ(d.samples.size(), static_cast<size_t>(c.frames) * c.samplesPerFrame * d.info.channels);
  EXPECT_EQ(reference.size(),
            static_cast<size_t>(c.frames - c.extraFrames) * c.samplesPerFrame * d.info.channels);
  const size_t n = std::min(reference.size(), d.samples.size());
  const Difference diff = Compare(d.samples, reference, n);
  EXPECT_GT(diff.psnr, 96.0);
  EXPECT_LE(diff.maxAbs, 1);
}

INSTANTIATE_TEST_SUITE_P(Streams, Layer3ComplianceTest, ::testing::ValuesIn(kLayer3Cases),
                         [](const auto& info) { return test::ParamName(info.param.stream); });

// Byte offsets of the frames of an MPEG-1 layer III stream without junk between frames.
std::vector<size_t> Mpeg1Layer3Frames(const std::vector<uint8_t>& s) {
  static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRate[4] = {44100, 48000, 32000, 0};
  std::vector<size_t> offsets;
  for (size_t off = 0; off + 4 <= s.size();) {
    offsets.push_back(off);
    const int kbps = kKbps[s[off + 2] >> 4], rate = kRate[(s[off + 2] >> 2) & 3];
    if (kbps == 0 || rate == 0) break;
    off += 144 * kbps * 1000 / rate + ((s[off + 2] >> 1) & 1);
  }
  return offsets;
}

// Sets n bits at bit position `bit` of the bytes to value.
void SetBits(std::vector<uint8_t>& s, size_t bit, int n, uint32_t value) {
  for (int i = 0; i < n; ++i, ++bit) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    if ((value >> (n - 1 - i)) & 1) s[bit / 8] |= mask;
    else s[bit / 8] &= static_cast<uint8_t>(~mask);
  }
}

// A damaged frame yields nothing and is passed over; the decode goes on, and two frames after
// it (once its missing overlap has played out) the output is the reference's again.
TEST(Layer3DamagedFrames, ArePassedOverAndTheRestDecodes) {
  struct Case {
    const char* what;
    size_t frame;
    bool reservedBlock;  // else main_data_begin beyond the reservoir
  } cases[] = {
      {"first frame's main data before the stream", 0, false},
      {"main data begun before what the reservoir holds", 100, false},
      {"reserved block type", 100, true},
  };
  const std::vector<uint8_t> original = ReadFixture("l3-compl.bit");  // single channel
  const std::vector<int16_t> reference = ReadReferencePcm("l3-compl.pcm");
  const std::vector<size_t> frames = Mpeg1Layer3Frames(original);
  ASSERT_GE(frames.size(), 216u);
  for (const Case& c : cases) {
    std::vector<uint8_t> s = original;
    const size_t side = 8 * (frames[c.frame] + 4);  // no checksums in this stream
    if (c.reservedBlock) {
      // Granule 0: window switching on with block type 0. Both layouts of the fields that
      // follow are 22 bits wide, so only the block type is wrong.
      SetBits(s, side + 18 + 33, 3, 0b100);
    } else {
      SetBits(s, side, 9, 511);
    }
    const Decoded d = Decode(s);
    ASSERT_EQ(d.result, 1) << c.what;
    ASSERT_EQ(d.counts.frames, 215) << c.what;
    // Our frame k + 1 is the reference's frame k + 2 from the damaged one on.
    const size_t from = (c.frame + 2) * 1152;
    ASSERT_GT(d.samples.size(), from);
    if (c.frame > 0) {
      const Difference before = Compare(d.samples, reference, c.frame * 1152);
      EXPECT_LE(before.maxAbs, 1) << c.what;
    }
    std::vector<int16_t> ours(d.samples.begin() + static_cast<long>(from - 1152), d.samples.end());
    std::vector<int16_t> ref(reference.begin() + static_cast<long>(from), reference.end());
    const Difference diff = Compare(ours, ref, std::min(ours.size(), ref.size()));
    EXPECT_GT(diff.psnr, 96.0) << c.what;
  }
}

// Random damage to the side information and main data of every stream: no crash, no read out
// of bounds (under the sanitizers), output bounded by the frames found.
TEST(Layer3DamagedFrames, RandomDamageStaysBounded) {
  std::mt19937 rng(2024);
  for (const Layer3Case& c : kLayer3Cases) {
    const std::vector<uint8_t> original = ReadFixture(std::string(c.stream) + ".bit");
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<uint8_t> s = original;
      // Keep the first header so the stream opens; damage everything after it.
      for (int k = 0; k < 300; ++k) s[4 + rng() % (s.size() - 4)] = static_cast<uint8_t>(rng());
      const Decoded d = Decode(s);
      ASSERT_EQ(d.result, 1) << c.stream;
      EXPECT_LE(d.samples.size(), static_cast<size_t>(d.counts.frames) * 1152 * 2) << c.stream;
    }
  }
}

}  // namespace
}  // namespace tc
