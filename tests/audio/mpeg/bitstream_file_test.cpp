// A bitstream that opens its file by name: keyed reads through the file layer, the frame count
// estimates of the first header on whole and cut streams, and the reset that lets the file go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/mpeg/bitstream.h"
#include "audio/mpeg/frame_header.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "tests/audio/mpeg/mpeg_test_support.h"
#include "tests/support/current_temp_folder.h"
#include "tests/support/param_name.h"

namespace tc {
namespace {

using namespace mpegtest;

void WriteKeyed(const char* path, std::vector<uint8_t> bytes) {
  for (uint8_t& b : bytes) b ^= formats::kSoundKeyByte;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// What a bitstream gives frame by frame: the first header's estimates and every body read.
struct Frames {
  uint32_t maxCount = 0, minCount = 0;
  std::vector<std::vector<uint8_t>> bodies;
};

Frames ReadAll(MpegBitstream& bits) {
  Frames out;
  FrameHeader h;
  FrameCrc* crc = nullptr;
  while (h.ReadFrameHeader(bits, &crc)) {
    if (out.bodies.empty()) {
      out.maxCount = h.MaxFrameCount(bits.Length());
      out.minCount = h.MinFrameCount(bits.Length());
    }
    std::vector<uint8_t> body(static_cast<size_t>(bits.BodyBytes()));
    bits.GetBytes(body.data(), bits.BodyBytes());
    out.bodies.push_back(std::move(body));
  }
  return out;
}

class BitstreamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAllArchives();
    folder_.Enter("tc_bitstream_file");
  }
  void TearDown() override { folder_.Leave(); }

 private:
  test::CurrentTempFolder folder_;
};

struct StreamCase {
  const char* file;
  uint32_t frames, maxCount, minCount;              // the whole stream
  uint32_t halfFrames, halfMaxCount, halfMinCount;  // its first half (cut inside a frame)
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.file; }

// Frames whole in the stream, and length / (first frame's unpadded bytes, + 1 for the least).
// The estimates miss streams whose bitrate changes (he_) and layer I's four-byte padding.
const StreamCase kStreams[] = {
    {"M2L3_compl24.bit", 212, 212, 211, 106, 106, 105},
    {"l1-fl1.bit", 49, 49, 48, 24, 24, 24},
    {"l1-fl2.bit", 49, 48, 48, 24, 24, 24},
    {"l1-fl3.bit", 49, 49, 48, 24, 24, 24},
    {"l2-fl10.bit", 49, 49, 48, 24, 24, 24},
    {"l2-fl11.bit", 49, 49, 48, 24, 24, 24},
    {"l2-fl12.bit", 49, 49, 48, 24, 24, 24},
    {"l3-compl.bit", 216, 216, 215, 108, 108, 107},
    {"l3-gen-js44.bit", 45, 45, 44, 22, 22, 22},
    {"l3-gen-lsf16m.bit", 41, 41, 40, 20, 20, 20},
    {"l3-gen-lsf22.bit", 57, 57, 56, 28, 28, 28},
    {"l3-gen-lsf24.bit", 62, 62, 61, 31, 31, 30},
    {"l3-gen-s32.bit", 27, 27, 26, 13, 13, 13},
    {"l3-gen-s48.bit", 41, 41, 40, 20, 20, 20},
    {"l3-he_32khz.bit", 150, 665, 660, 112, 332, 330},
    {"l3-he_48khz.bit", 150, 665, 658, 112, 332, 329},
    {"l3-si.bit", 118, 118, 117, 59, 59, 58},
    {"l3-si_block.bit", 64, 64, 63, 32, 32, 31},
    {"l3-si_huff.bit", 75, 75, 74, 37, 37, 37},
};

class StreamTableTest : public BitstreamFileTest,
                        public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamTableTest, OpenedByNameReadsTheKeyedFileAsTheRawBytesAndCountsItsFrames) {
  const StreamCase& c = GetParam();
  const std::vector<uint8_t> raw = ReadFixture(c.file);
  ASSERT_FALSE(raw.empty());
  const std::vector<uint8_t> half(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(raw.size() / 2));
  struct Part {
    const std::vector<uint8_t>* bytes;
    uint32_t frames, maxCount, minCount;
  };
  for (const Part& p : {Part{&raw, c.frames, c.maxCount, c.minCount},
                        Part{&half, c.halfFrames, c.halfMaxCount, c.halfMinCount}}) {
    SCOPED_TRACE(p.bytes == &raw ? "whole" : "first half");
    WriteKeyed("s.wac", *p.bytes);
    MpegBitstream fromFile("s.wac");
    ASSERT_TRUE(fromFile.IsOpen());
    EXPECT_EQ(fromFile.Length(), static_cast<int64_t>(p.bytes->size()));
    const Frames got = ReadAll(fromFile);
    EXPECT_EQ(got.bodies.size(), p.frames);
    EXPECT_EQ(got.maxCount, p.maxCount);
    EXPECT_EQ(got.minCount, p.minCount);

    MemoryByteSource source(p.bytes->data(), p.bytes->size());
    MpegBitstream fromMemory;
    fromMemory.Open(&source, 0);
    EXPECT_TRUE(ReadAll(fromMemory).bodies == got.bodies);
  }
}

INSTANTIATE_TEST_SUITE_P(Compliance, StreamTableTest, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return test::ParamName(info.param.file); });

TEST_F(BitstreamFileTest, StreamsCutBeforeTheirFirstWholeFrameGiveNoFrame) {
  const std::vector<uint8_t> raw = ReadFixture("l3-compl.bit");  // 192-byte frames
  for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{191}}) {
    SCOPED_TRACE(cut);
    WriteKeyed("cut.wac", std::vector<uint8_t>(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(cut)));
    MpegBitstream bits("cut.wac");
    ASSERT_TRUE(bits.IsOpen());
    FrameHeader h;
    FrameCrc* crc = nullptr;
    EXPECT_FALSE(h.ReadFrameHeader(bits, &crc));
    // Below one frame of bytes the estimates are no frames, not a division gone wrong.
    EXPECT_EQ(h.MinFrameCount(bits.Length()), 0u);
  }
  FrameHeader fresh;  // no header read: nothing to divide by but the header's own bytes
  EXPECT_EQ(fresh.MaxFrameCount(41700), 41700u / 4);
  EXPECT_EQ(fresh.MinFrameCount(41700), 41700u / 5);
  EXPECT_EQ(fresh.MinFrameCount(-1), 0u);
}

TEST_F(BitstreamFileTest, MissingFileGivesABitstreamThatReadsNothing) {
  const size_t before = OpenDescriptors();
  MpegBitstream bits("no such.wac");
  EXPECT_FALSE(bits.IsOpen());
  EXPECT_EQ(bits.Length(), 0);
  FrameHeader h;
  FrameCrc* crc = nullptr;
  EXPECT_FALSE(h.ReadFrameHeader(bits, &crc));
  EXPECT_FALSE(bits.ReadFrameBody(0));
  EXPECT_EQ(OpenDescriptors(), before);
  MpegBitstream none(nullptr);
  EXPECT_FALSE(none.IsOpen());
}

TEST_F(BitstreamFileTest, ResetClosesTheFileAndRereadsOnlyTheBodyInHand) {
  const std::vector<uint8_t> raw = ReadFixture("l2-fl10.bit");
  WriteKeyed("s.wac", raw);
  const size_t before = OpenDescriptors();
  MpegBitstream bits("s.wac");
  ASSERT_TRUE(bits.IsOpen());
  EXPECT_EQ(OpenDescriptors(), before + 1);
  FrameHeader h;
  FrameCrc* crc = nullptr;
  ASSERT_TRUE(h.ReadFrameHeader(bits, &crc));
  ASSERT_NE(crc, nullptr);  // the body starts with the checksum the header announced
  const uint32_t first = bits.GetBits(16);
  bits.GetBits(11);

  bits.ResetBitstream();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(bits.IsOpen());
  EXPECT_EQ(bits.Length(), 0);
  EXPECT_EQ(bits.BitPosition(), 0);
  EXPECT_EQ(bits.GetBits(16), h.storedChecksum);
  EXPECT_EQ(bits.GetBits(16), first);
  EXPECT_FALSE(h.ReadFrameHeader(bits, &crc));
  bits.ResetBitstream();  // twice is harmless

  // Opened again, it reads from the new source.
  MemoryByteSource source(raw.data(), raw.size());
  bits.Open(&source, 0);
  FrameHeader again;
  EXPECT_TRUE(again.ReadFrameHeader(bits, &crc));
  EXPECT_EQ(bits.GetBits(16), first);
}

TEST_F(BitstreamFileTest, OpeningAnotherSourceLetsTheOwnFileGo) {
  WriteKeyed("s.wac", ReadFixture("l1-fl1.bit"));
  const size_t before = OpenDescriptors();
  {
    MpegBitstream bits("s.wac");
    ASSERT_TRUE(bits.IsOpen());
    const uint8_t none = 0;
    MemoryByteSource source(&none, 0);
    bits.Open(&source, 0);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(bits.Length(), 0);
  }
  {
    MpegBitstream bits("s.wac");  // and so does the end of the bitstream
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace tc
