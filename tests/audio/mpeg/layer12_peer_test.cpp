// Layer I and II streams generated here, with every mode and table the compliance streams do not
// reach (intensity stereo in layer II, the low-bitrate and lower-sampling-frequency tables),
// decoded by this decoder and by libmpg123 as a second opinion.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <random>

#include "audio/mpeg/layer12_tables.h"
#include "tests/audio/mpeg/mpeg_test_support.h"

namespace tc {
namespace {

using namespace mpegtest;

// Lets the parser itself supply frame length, subband count and bound, so the generator lays its
// frames out by the same geometry. The 2,000 bytes leave room for the longest body, 1,725 bytes,
// so that the header is not taken for one of a frame cut short.
FrameHeader Parse(uint32_t header) {
  BitWriter w;
  w.Put(header, 32);
  w.PadTo(2000);
  MemoryByteSource src(w.Bytes().data(), w.Bytes().size());
  MpegBitstream bits;
  bits.Open(&src, 0);
  FrameHeader h;
  FrameCrc* crc = nullptr;
  EXPECT_TRUE(h.ReadFrameHeader(bits, &crc));
  return h;
}

// One frame of valid random content: allocations dropped until the frame's bits suffice.
std::vector<uint8_t> RandomFrame(std::mt19937& rng, uint32_t header) {
  const FrameHeader h = Parse(header);
  const int channels = h.Channels();
  const int bands = h.subbandCount;
  // Only mode 1, joint stereo, has an intensity bound. From that subband up both channels share
  // one allocation and one set of samples, while their scale factors stay separate.
  const int bound = h.mode == 1 ? h.intensityBound : bands;
  int alloc[32][2] = {}, scfsi[32][2] = {};
  auto coded = [&](int sb) { return (channels == 2 && sb < bound) ? 2 : 1; };
  auto width = [&](int sb) {
    return h.layer == 1 ? 4 : Layer2AllocationFor(h.version, h.PerChannelIndex(), sb).width;
  };
  auto cls = [&](int sb, int a) { return Layer2AllocationFor(h.version, h.PerChannelIndex(), sb).classes[a]; };
  for (int sb = 0; sb < bands; ++sb)
    for (int c = 0; c < coded(sb); ++c) {
      // Layer I's four-bit allocation code 15 is forbidden, so 14 is the highest; layer II may use
      // each code that its table's width allows.
      const int top = h.layer == 1 ? 14 : (1 << width(sb)) - 1;
      alloc[sb][c] = (rng() % 3 == 0) ? 0 : 1 + static_cast<int>(rng() % static_cast<uint32_t>(top));
      scfsi[sb][c] = static_cast<int>(rng() % 4);
    }
  auto cost = [&]() {
    int bits = 32;
    for (int sb = 0; sb < bands; ++sb)
      for (int c = 0; c < coded(sb); ++c) {
        bits += width(sb);
        const int a = alloc[sb][c];
        if (a == 0) continue;
        const int scfChannels = coded(sb) == 1 && channels == 2 ? 2 : 1;
        if (h.layer == 1) {
          bits += 6 * scfChannels + 12 * (a + 1);
        } else {
          // Scale factors sent for each scfsi value. The writing code below has to use the same
          // counts, or the cost would not match the bits written.
          const int scf[4] = {3, 2, 1, 2};
          for (int k = 0; k < scfChannels; ++k) bits += 2 + 6 * scf[scfsi[sb][k == 0 ? c : 1]];
          const Layer2Class* q = cls(sb, a);
          // Twelve groups of three samples: a grouped class packs three into one code (5 bits, 60
          // in all), an ungrouped one writes each sample (3 bits, 108 in all).
          bits += 12 * (q->group ? q->bits : 3 * q->bits);
        }
      }
    return bits;
  };
  // PadTo at the end would cut off an overlong frame, so allocations are zeroed at random until
  // the cost fits.
  while (cost() > 8 * (h.frameLength + 4)) {
    const int sb = static_cast<int>(rng() % static_cast<uint32_t>(bands));
    alloc[sb][rng() % static_cast<uint32_t>(coded(sb))] = 0;
  }
  // An intensity band's second scfsi goes with its one allocation.
  BitWriter w;
  w.Put(header, 32);
  // From here the format fixes the order: allocations, scfsi in layer II only, scale factors, then
  // samples. A band whose allocation is 0 gets nothing beyond that code.
  for (int sb = 0; sb < bands; ++sb)
    for (int c = 0; c < coded(sb); ++c) w.Put(static_cast<uint32_t>(alloc[sb][c]), width(sb));
  auto sharedAlloc = [&](int sb, int c) { return coded(sb) == 2 ? alloc[sb][c] : alloc[sb][0]; };
  if (h.layer == 2)
    for (int sb = 0; sb < bands; ++sb)
      for (int c = 0; c < channels; ++c)
        if (sharedAlloc(sb, c)) w.Put(static_cast<uint32_t>(scfsi[sb][c]), 2);
  for (int sb = 0; sb < bands; ++sb)
    for (int c = 0; c < channels; ++c) {
      if (!sharedAlloc(sb, c)) continue;
      const int n = h.layer == 1 ? 1 : (scfsi[sb][c] == 0 ? 3 : scfsi[sb][c] == 2 ? 1 : 2);
      // Index 63 is not a valid scale factor, so the draw stops at 62.
      for (int k = 0; k < n; ++k) w.Put(rng() % 63, 6);
    }
  for (int g = 0; g < 12; ++g)
    for (int sb = 0; sb < bands; ++sb)
      for (int c = 0; c < coded(sb); ++c) {
        const int a = alloc[sb][c];
        if (a == 0) continue;
        if (h.layer == 1) {
          // The all-ones code is not a legal sample: for a = 3 the draw is 0 to 14 in four bits.
          w.Put(rng() % ((1u << (a + 1)) - 1), a + 1);
          continue;
        }
        const Layer2Class* q = cls(sb, a);
        if (q->group != nullptr) {
          // Three samples of 3, 5 or 9 levels form one number below 27, 125 or 729, which fits 5,
          // 7 or 10 bits.
          const uint32_t levels = q->bits == 5 ? 3 : q->bits == 7 ? 5 : 9;
          w.Put(rng() % (levels * levels * levels), q->bits);
        } else {
          for (int i = 0; i < 3; ++i) w.Put(rng() % ((1u << q->bits) - 1), q->bits);
        }
      }
  w.PadTo(static_cast<size_t>(h.frameLength + 4));
  return w.Bytes();
}

std::vector<int16_t> PeerDecode(const std::vector<uint8_t>& s, long rate, int channels) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  EXPECT_NE(mh, nullptr);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, rate, channels, MPG123_ENC_FLOAT_32);
  mpg123_open_feed(mh);
  mpg123_feed(mh, s.data(), s.size());
  std::vector<float> out;
  float buffer[4608];
  for (;;) {
    size_t done = 0;
    const int r = mpg123_read(mh, buffer, sizeof buffer, &done);
    out.insert(out.end(), buffer, buffer + done / sizeof(float));
    // The whole stream was fed beforehand, so libmpg123 asking for more data ends the loop. A
    // new-format report only announces the output format and must not end it.
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(mh);
  std::vector<float> scaled(out.size());
  for (size_t i = 0; i < out.size(); ++i) scaled[i] = out[i] * 32768.0f;
  std::vector<int16_t> pcm(out.size());
  DitherToPcm16(pcm.data(), scaled.data(), static_cast<int>(scaled.size()), 1, 0.0);
  return pcm;
}

struct PeerCase {
  const char* what;
  int version, layer, bitrate, rate, mode, ext;
};
void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.what; }

const PeerCase kPeerCases[] = {
    {"l1_joint_ext0", 1, 1, 10, 0, 1, 0},    {"l1_mono_48", 1, 1, 6, 1, 3, 0},
    {"l2_joint_ext0", 1, 2, 11, 0, 1, 0},    {"l2_joint_ext3", 1, 2, 9, 1, 1, 3},
    {"l2_low_44k_stereo", 1, 2, 5, 0, 1, 1}, {"l2_low_32k_mono", 1, 2, 2, 2, 3, 0},
    {"l2_27_bands_mono", 1, 2, 4, 0, 3, 0},  {"l2_dual", 1, 2, 12, 2, 2, 0},
    {"lsf_l2_24k_joint", 0, 2, 12, 1, 1, 1}, {"lsf_l2_16k_mono", 0, 2, 8, 2, 3, 0},
    {"lsf_l2_22k_stereo", 0, 2, 14, 0, 0, 0}, {"lsf_l1_22k_joint", 0, 1, 9, 0, 1, 2},
};

class PeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerTest, MatchesTheSecondOpinion) {
  const PeerCase& c = GetParam();
  // Seeded from the case, so a failure repeats: the first row gives 10 x 131 + 1 x 7 + 1 = 1318.
  std::mt19937 rng(static_cast<uint32_t>(c.bitrate * 131 + c.mode * 7 + c.layer));
  const uint32_t header = Header(c.version, c.layer, 1, c.bitrate, c.rate, 0, c.mode, c.ext);
  std::vector<uint8_t> s;
  const int frames = 12;
  for (int i = 0; i < frames; ++i) Append(&s, RandomFrame(rng, header));
  const Decoded ours = Decode(s);
  ASSERT_EQ(ours.counts.frames, frames);
  const std::vector<int16_t> peer = PeerDecode(s, ours.info.sampleRate, ours.info.channels);
  ASSERT_GT(peer.size(), ours.samples.size() / 2);
  const size_t n = std::min(peer.size(), ours.samples.size());
  const Difference d = Compare(ours.samples, peer, n);
  // 96 dB is an RMS error of about 0.52; with no error above 1, roughly 27% of the values may be
  // off by one.
  EXPECT_GT(d.psnr, 96.0);
  EXPECT_LE(d.maxAbs, 1);
}

INSTANTIATE_TEST_SUITE_P(Generated, PeerTest, ::testing::ValuesIn(kPeerCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tc
