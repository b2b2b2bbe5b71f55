/*
 * Builds short MPEG audio streams byte by byte, runs them through the header parser and compares
 * the result with values worked out beforehand. A vector holds the stream, a memory source reads
 * the vector, a bit reader is opened on the source, and FrameHeader pulls the next header from
 * that reader, so vector and source have to stay alive while headers are read. One parser object
 * reads a whole stream, because the first header it accepts decides which later ones count. The
 * checksum is tested on its own, then through the header that holds it.
 */
#include "audio/mpeg/frame_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/audio/mpeg/mpeg_test_support.h"
#include "tests/support/param_name.h"

namespace tc {
namespace {

using namespace mpegtest;

// A stream of one frame with the given header and a zero body.
std::vector<uint8_t> OneFrame(uint32_t header, int bodyBytes) {
  std::vector<uint8_t> s = {static_cast<uint8_t>(header >> 24), static_cast<uint8_t>(header >> 16),
                            static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
  // bodyBytes leaves out the four header bytes, just as frameLength does: 128 kbit/s at 44.1 kHz
  // gives 144 x 128000 / 44100 = 417 whole bytes, and 417 - 4 = 413.
  s.resize(4 + static_cast<size_t>(bodyBytes), 0);
  return s;
}

// In the table slots is nonzero only for layer III: the body less side information and checksum,
// so 413 - 32 = 381 in stereo and two bytes fewer, 379, with a checksum. bound is the first
// subband coded jointly, 4 x (ext + 1), cut to the subband count, and 0 outside joint stereo.
struct HeaderCase {
  const char* what;
  uint32_t header;
  int frameLength, slots, subbands, bound, samples;
  float ms;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }

const HeaderCase kHeaders[] = {
    {"L3 128k 44.1 stereo", Header(1, 3, 1, 9, 0, 0, 0, 0), 413, 381, 27, 0, 1152, 26.122450f},
    {"L3 128k 44.1 with checksum", Header(1, 3, 0, 9, 0, 0, 0, 0), 413, 379, 27, 0, 1152,
     26.122450f},
    {"L3 lower rate 32k 22.05 mono", Header(0, 3, 1, 4, 0, 0, 3, 0), 100, 91, 30, 0, 576,
     26.122450f},
    {"L1 384k 32 stereo", Header(1, 1, 1, 12, 2, 0, 0, 0), 572, 0, 32, 0, 384, 12.0f},
    {"L1 384k 44.1 padded joint ext 1", Header(1, 1, 1, 12, 0, 1, 1, 1), 416, 0, 32, 8, 384,
     8.707483f},
    {"L1 lower rate 22.05", Header(0, 1, 1, 8, 0, 0, 3, 0), 272, 0, 32, 0, 384,
     2.0f * 8.707483f},
    {"L2 192k 32 joint ext 1", Header(1, 2, 1, 10, 2, 0, 1, 1), 860, 0, 30, 8, 1152, 36.0f},
    {"L2 192k 44.1 mono", Header(1, 2, 1, 10, 0, 0, 3, 0), 622, 0, 30, 0, 1152, 26.122450f},
    {"L2 64k 48 mono", Header(1, 2, 1, 4, 1, 0, 3, 0), 188, 0, 27, 0, 1152, 24.0f},
    {"L2 64k 44.1 stereo: bound cut to 8", Header(1, 2, 1, 4, 0, 0, 1, 3), 204, 0, 8, 8, 1152,
     26.122450f},
    {"L2 80k 32 stereo", Header(1, 2, 1, 5, 2, 0, 0, 0), 356, 0, 12, 0, 1152, 36.0f},
    {"L2 384k 32 padded: the longest frame", Header(1, 2, 1, 14, 2, 1, 3, 0), 1725, 0, 30, 0,
     1152, 36.0f},
    {"L2 lower rate 160k 24: not halved", Header(0, 2, 1, 14, 1, 0, 1, 2), 956, 0, 30, 12, 1152,
     48.0f},
};

class HeaderTableTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTableTest, LengthsCountsAndDuration) {
  const HeaderCase& c = GetParam();
  const std::vector<uint8_t> s = OneFrame(c.header, c.frameLength);
  MemoryByteSource source(s.data(), s.size());
  MpegBitstream bits;
  bits.Open(&source, 0);
  FrameHeader h;
  // The pointer starts out set, so a header without a checksum has to null it. Bit 16 of the
  // header is 0 when a checksum follows.
  FrameCrc* crc = &h.crc;
  ASSERT_TRUE(h.ReadFrameHeader(bits, &crc));
  EXPECT_EQ(crc != nullptr, ((c.header >> 16) & 1) == 0);
  EXPECT_EQ(h.frameLength, c.frameLength);
  EXPECT_EQ(h.HeaderSlotCount(), c.slots);
  EXPECT_EQ(h.subbandCount, c.subbands);
  EXPECT_EQ(h.intensityBound, c.bound);
  EXPECT_EQ(h.SamplesPerFrame(), c.samples);
  EXPECT_EQ(h.MsPerFrame(), c.ms);
}

INSTANTIATE_TEST_SUITE_P(Examples, HeaderTableTest, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return test::ParamName(info.param.what); });

TEST(FrameHeader, DurationIsTheFloatFrameCountTimesMsPerFrame) {
  const std::vector<uint8_t> s = OneFrame(Header(1, 3, 1, 9, 0, 0, 0, 0), 413);
  MemoryByteSource source(s.data(), s.size());
  MpegBitstream bits;
  bits.Open(&source, 0);
  FrameHeader h;
  FrameCrc* crc = nullptr;
  ASSERT_TRUE(h.ReadFrameHeader(bits, &crc));
  // 41,700 bytes at 413 + 4 bytes a frame make 100 frames.
  EXPECT_EQ(h.MaxFrameCount(41700), 100u);
  EXPECT_EQ(h.TotalDurationMs(41700), 100.0 * static_cast<double>(26.122450f));
}

// Which of the frames of a stream the header search finds, in order.
std::vector<int> FoundBitrates(const std::vector<uint8_t>& s) {
  MemoryByteSource source(s.data(), s.size());
  MpegBitstream bits;
  bits.Open(&source, 0);
  FrameHeader h;
  FrameCrc* crc = nullptr;
  std::vector<int> found;
  while (h.ReadFrameHeader(bits, &crc)) found.push_back(h.bitrateIndex);
  return found;
}

TEST(FrameHeader, SearchPassesOverJunkRefusedCandidatesAndOtherStreams) {
  const uint32_t first = Header(1, 2, 1, 4, 0, 0, 3, 0);  // 44.1 kHz, mono: locks the pattern
  std::vector<uint8_t> s = {0x00, 0xFF, 0x12, 0xFF};      // junk, a lone 0xFF
  Append(&s, OneFrame(Header(1, 0, 1, 4, 0, 0, 3, 0), 4));    // reserved layer
  Append(&s, OneFrame(Header(1, 2, 1, 0, 0, 0, 3, 0), 4));    // free format
  Append(&s, OneFrame(Header(1, 2, 1, 15, 0, 0, 3, 0), 4));   // bitrate index 15
  Append(&s, OneFrame(first, 204));
  Append(&s, OneFrame(Header(1, 2, 1, 5, 1, 0, 3, 0), 4));    // 48 kHz
  Append(&s, OneFrame(Header(0, 2, 1, 6, 0, 0, 3, 0), 4));    // lower sampling frequency
  Append(&s, OneFrame(Header(1, 2, 1, 7, 0, 0, 0, 0), 4));    // two channels
  Append(&s, {0xFF, 0xF0});
  Append(&s, OneFrame(Header(1, 1, 1, 8, 0, 0, 3, 0), 272));  // layer and bitrate may change
  Append(&s, OneFrame(Header(1, 2, 1, 9, 0, 0, 3, 0), 100));  // cut short: the end
  // Index 4 is found and locks 44.1 kHz mono, index 8 matches that in layer I, and index 9 is lost
  // because 160 kbit/s needs 518 body bytes and only 100 are there.
  EXPECT_EQ(FoundBitrates(s), (std::vector<int>{4, 8}));
}

TEST(FrameHeader, FirstHeaderWithSamplingIndexThreeEndsTheStream) {
  const std::vector<uint8_t> s = OneFrame(Header(1, 2, 1, 4, 3, 0, 3, 0), 300);
  EXPECT_TRUE(FoundBitrates(s).empty());
}

TEST(FrameCrc, IsTheStandardsCrc16) {
  FrameCrc crc;
  for (const char* p = "123456789"; *p; ++p) crc.CrcAddBits(static_cast<uint8_t>(*p), 8);
  EXPECT_EQ(crc.Value(), 0xAEE7);  // polynomial 0x8005, start 0xFFFF, no reflection
  FrameCrc bits;
  bits.CrcAddBits(0x313233u, 24);  // fed at any width, highest bit first
  FrameCrc bytes;
  for (uint32_t b : {0x31u, 0x32u, 0x33u}) bytes.CrcAddBits(b, 8);
  EXPECT_EQ(bits.Value(), bytes.Value());

  FrameHeader h;
  h.crc = bits;
  h.storedChecksum = bits.Value();
  EXPECT_TRUE(h.CrcMatches());
  EXPECT_EQ(h.crc.Value(), 0xFFFF);  // reset by the test
  // The first call put the running value back to its start, so this one compares 0xFFFF with the
  // stored sum.
  EXPECT_FALSE(h.CrcMatches());
}

}  // namespace
}  // namespace tc
