// A second opinion on layer III: libmpg123's float output, rounded the same way, against ours on
// the compliance streams and on encoder-made streams that carry what the compliance streams do
// not (mid/side joint stereo, short blocks at 32 and 48 kHz, lower rates in stereo and mono).
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <string>

#include "tests/audio/mpeg/mpeg_test_support.h"
#include "tests/support/param_name.h"

namespace tc {
namespace {

using namespace mpegtest;

// libmpg123's decode of the whole stream as 16-bit values rounded half up, like ours.
std::vector<int16_t> PeerDecode(const std::vector<uint8_t>& stream, long rate, int channels) {
  std::vector<int16_t> out;
  mpg123_init();
  int err = 0;
  mpg123_handle* m = mpg123_new(nullptr, &err);
  if (m == nullptr) return out;
  mpg123_param(m, MPG123_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
  mpg123_param(m, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(m);
  mpg123_format(m, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_open_feed(m);
  mpg123_feed(m, stream.data(), stream.size());
  std::vector<unsigned char> buf(1 << 16);
  for (;;) {
    size_t got = 0;
    const int rc = mpg123_read(m, buf.data(), buf.size(), &got);
    const float* f = reinterpret_cast<const float*>(buf.data());
    for (size_t i = 0; i < got / sizeof(float); ++i) {
      double v = std::trunc(f[i] * 32768.0 + 500000.5) - 500000;
      v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
      out.push_back(static_cast<int16_t>(v));
    }
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(m);
  return out;
}

class Layer3PeerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Layer3PeerTest, MatchesLibmpg123) {
  const std::vector<uint8_t> stream = ReadFixture(std::string(GetParam()) + ".bit");
  ASSERT_FALSE(stream.empty());
  const Decoded ours = Decode(stream);
  ASSERT_EQ(ours.result, 1);
  ASSERT_EQ(ours.info.layer, 3);
  const std::vector<int16_t> peer = PeerDecode(stream, ours.info.sampleRate, ours.info.channels);
  ASSERT_EQ(ours.samples.size(), peer.size());
  const Difference diff = Compare(ours.samples, peer, peer.size());
  EXPECT_GT(diff.psnr, 96.0);
  EXPECT_LE(diff.maxAbs, 1);
}

INSTANTIATE_TEST_SUITE_P(Streams, Layer3PeerTest,
                         ::testing::Values("l3-gen-js44", "l3-gen-s32", "l3-gen-s48",
                                           "l3-gen-lsf22", "l3-gen-lsf24", "l3-gen-lsf16m",
                                           "l3-compl", "l3-si", "l3-si_block", "l3-si_huff",
                                           "l3-he_32khz", "l3-he_48khz", "M2L3_compl24"),
                         [](const auto& info) { return test::ParamName(info.param); });

}  // namespace
}  // namespace tc
