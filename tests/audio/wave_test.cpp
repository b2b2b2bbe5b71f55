// The WAVE header walk on hand-built files, and WAVE files loaded into slots through the file
// layer and played back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/wave.h"
#include "core/file_layer.h"
#include "tests/audio/sound_fixture.h"
#include "tests/support/current_temp_folder.h"

namespace tc::test {
namespace {

// Chunk() reads this value as "use the body's size", so no case can state 0xFFFFFFFF itself; the
// oversized cases use 0xFFFFFFF8 and 0xFFFFFFF0 instead.
constexpr uint32_t kAsBuilt = 0xFFFFFFFFu;  // a chunk's stated size is its real size

// Builds a RIFF WAVE file: the format chunk, then the chunks in order.
class WaveBuilder {
 public:
  // Only stores the fields, and Bytes() writes them, so a later call replaces an earlier one.
  // Nothing is checked for agreement, which lets a case build a contradictory format such as two
  // 16-bit channels with a block of 2.
  WaveBuilder& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t block,
                      uint16_t bits, uint32_t formatSize = 16) {
    tag_ = tag;
    channels_ = channels;
    rate_ = rate;
    block_ = block;
    bits_ = bits;
    formatSize_ = formatSize;
    return *this;
  }
  // Appends at once, so call order is file order. A different stated size changes only the size
  // field; the body is still written whole. No pad byte follows an odd body: 3 bytes move the next
  // chunk by 8 + 3 = 11.
  WaveBuilder& Chunk(const char* id, std::vector<uint8_t> body, uint32_t stated = kAsBuilt) {
    Tag(&chunks_, id);
    U32(&chunks_, stated == kAsBuilt ? static_cast<uint32_t>(body.size()) : stated);
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    return *this;
  }
  WaveBuilder& Riff(const char* tag) {
    riff_ = tag;
    return *this;
  }
  // The RIFF header takes 12 bytes and a 16-byte format chunk 24, so the first added chunk starts
  // at 36 and its body at 44.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    Tag(&b, riff_);
    // Holds the place of the RIFF size, which is known only once all chunks are in.
    U32(&b, 0);
    Tag(&b, "WAVE");
    Tag(&b, "fmt ");
    U32(&b, formatSize_);
    U16(&b, tag_);
    U16(&b, channels_);
    U32(&b, rate_);
    // Derived rather than set by the caller: 44100 frames of 4 bytes give 176400 bytes per second.
    U32(&b, rate_ * block_);
    U16(&b, block_);
    U16(&b, bits_);
    // A format chunk that claims more than a file could hold gets no padding.
    if (formatSize_ > 16 && formatSize_ < 4096) b.resize(b.size() + formatSize_ - 16, 0xEE);
    b.insert(b.end(), chunks_.begin(), chunks_.end());
    // The RIFF size leaves out the tag and the size field itself: a file of 48 bytes states 40.
    const uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riffSize, 4);
    return b;
  }

 private:
  // Copies exactly four characters without the NUL, so a tag needs its full width, as in "fmt "
  // with the space.
  static void Tag(std::vector<uint8_t>* b, const char* t) { b->insert(b->end(), t, t + 4); }
  static void U16(std::vector<uint8_t>* b, uint16_t v) {
    b->push_back(static_cast<uint8_t>(v));
    b->push_back(static_cast<uint8_t>(v >> 8));
  }
  static void U32(std::vector<uint8_t>* b, uint32_t v) {
    // Lowest byte first, whatever the host's order: 22050 (0x5622) becomes 22 56 00 00.
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  const char* riff_ = "RIFF";
  uint16_t tag_ = 1, channels_ = 1, block_ = 2, bits_ = 16;
  uint32_t rate_ = 22050, formatSize_ = 16;
  std::vector<uint8_t> chunks_;
};

// Turns samples into little-endian 16-bit bytes: -100 is 0xFF9C and becomes 9C FF.
std::vector<uint8_t> Samples(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> b;
  for (int16_t v : values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return b;
}

// Returned by value, so chunks chained onto it in one case do not reach another.
WaveBuilder Mono() { return WaveBuilder().Format(1, 1, 22050, 2, 16); }

// The offset and size are compared only when the result is Ok; refused cases hold 0 there.
struct WaveCase {
  const char* what;
  std::vector<uint8_t> bytes;
  WaveResult result;
  size_t dataOffset;
  uint32_t dataBytes;
};

std::vector<WaveCase> WaveCases() {
  const std::vector<uint8_t> four = Samples({1, 2});
  std::vector<uint8_t> cut = Mono().Chunk("data", four).Bytes();
  // The format body starts at byte 20, so 10 of its 16 bytes are left.
  cut.resize(30);
  // Accepted offsets build on 44: a 10-byte LIST adds 18 and gives 62, a 3-byte note adds 11 and
  // gives 55, and an 18-byte format chunk adds 2 and gives 46. The sizes near 4 GiB catch 32-bit
  // wrapping: the LIST body starts at 44, and 44 + 0xFFFFFFF8 wraps to 36, the LIST header again,
  // so a wrapping walk would never get past it.
  return {
      {"plain mono", Mono().Chunk("data", four).Bytes(), WaveResult::Ok, 44, 4},
      {"a chunk between format and data",
       Mono().Chunk("LIST", std::vector<uint8_t>(10, 'x')).Chunk("data", four).Bytes(),
       WaveResult::Ok, 62, 4},
      {"odd chunk skipped by its stated size only",
       Mono().Chunk("note", std::vector<uint8_t>(3, 'x')).Chunk("data", four).Bytes(),
       WaveResult::Ok, 55, 4},
      {"longer format chunk", WaveBuilder().Format(1, 2, 44100, 4, 16, 18).Chunk("data", four)
                                  .Bytes(),
       WaveResult::Ok, 46, 4},
      {"empty data chunk", Mono().Chunk("data", {}).Bytes(), WaveResult::Ok, 44, 0},
      {"format tag 3", WaveBuilder().Format(3, 1, 22050, 4, 32).Chunk("data", four).Bytes(),
       WaveResult::NotPcm, 0, 0},
      {"format tag 0xFFFE", WaveBuilder().Format(0xFFFE, 1, 22050, 2, 16).Chunk("data", four)
                                .Bytes(),
       WaveResult::NotPcm, 0, 0},
      {"8-bit", WaveBuilder().Format(1, 1, 22050, 1, 8).Chunk("data", four).Bytes(),
       WaveResult::Unplayable, 0, 0},
      {"three channels", WaveBuilder().Format(1, 3, 22050, 6, 16).Chunk("data", four).Bytes(),
       WaveResult::Unplayable, 0, 0},
      {"block not channels x 2", WaveBuilder().Format(1, 2, 22050, 2, 16).Chunk("data", four)
                                     .Bytes(),
       WaveResult::Unplayable, 0, 0},
      {"rate 0", WaveBuilder().Format(1, 1, 0, 2, 16).Chunk("data", four).Bytes(),
       WaveResult::Unplayable, 0, 0},
      {"format chunk of 14 bytes", WaveBuilder().Format(1, 1, 22050, 2, 16, 14).Bytes(),
       WaveResult::FormatTooShort, 0, 0},
      {"not RIFF", Mono().Riff("RIFX").Chunk("data", four).Bytes(), WaveResult::NotWave, 0, 0},
      {"cut inside the header", std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0}, 
       WaveResult::Truncated, 0, 0},
      {"cut inside the format", cut, WaveResult::Truncated, 0, 0},
      {"no data chunk", Mono().Chunk("LIST", four).Bytes(), WaveResult::Truncated, 0, 0},
      {"data longer than the file", Mono().Chunk("data", four, 5).Bytes(),
       WaveResult::Truncated, 0, 0},
      {"chunk size near 4 GiB", Mono().Chunk("LIST", four, 0xFFFFFFF8u).Chunk("data", four)
                                    .Bytes(),
       WaveResult::Truncated, 0, 0},
      {"format size near 4 GiB", WaveBuilder().Format(1, 1, 22050, 2, 16, 0xFFFFFFF0u).Bytes(),
       WaveResult::Truncated, 0, 0},
  };
}

TEST(WaveParseTest, FindsTheDataOrSaysWhyNot) {
  for (const WaveCase& c : WaveCases()) {
    SCOPED_TRACE(c.what);
    WaveInfo info;
    EXPECT_EQ(ParseWave(c.bytes.data(), c.bytes.size(), &info), c.result);
    if (c.result != WaveResult::Ok) continue;
    EXPECT_EQ(info.dataOffset, c.dataOffset);
    EXPECT_EQ(info.dataBytes, c.dataBytes);
    // A caller copies this span, so it must lie inside the file even if both expected numbers were
    // mistyped.
    EXPECT_LE(info.dataOffset + info.dataBytes, c.bytes.size());
  }
  WaveInfo info;
  // With length 0 the answer must come from the length alone, as there is no byte to read.
  EXPECT_EQ(ParseWave(nullptr, 0, &info), WaveResult::Truncated);
}

// An empty data chunk is enough for Ok, so the test depends on the format fields alone.
TEST(WaveParseTest, ReadsTheFormatFields) {
  std::vector<uint8_t> bytes = WaveBuilder().Format(1, 2, 44100, 4, 16).Chunk("data", {}).Bytes();
  WaveInfo info;
  ASSERT_EQ(ParseWave(bytes.data(), bytes.size(), &info), WaveResult::Ok);
  EXPECT_EQ(info.format.formatTag, 1);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_EQ(info.format.rate, 44100u);
  EXPECT_EQ(info.format.bytesPerSecond, 176400u);
  EXPECT_EQ(info.format.blockAlign, 4);
  EXPECT_EQ(info.format.bits, 16);
}

class WaveSlotTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Archives are searched before the disk, so one left open could hide the files written here.
    CloseAllArchives();
    folder_.Enter("tc_wave");
    // Write() opens a stream, which does not create folders.
    std::filesystem::create_directories("SND");
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp.
    folder_.Leave();
    SoundTest::TearDown();
  }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a test loads it.
  static void Write(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  CurrentTempFolder folder_;
};

TEST_F(WaveSlotTest, FileWithAnExtraChunkLoadsAndPlays) {
  Write("SND/EXTRA.WAV", WaveBuilder()
                             .Format(1, 2, 22050, 4, 16)
                             .Chunk("LIST", std::vector<uint8_t>(7, 'x'))
                             .Chunk("data", Samples({100, -100, 200, -200, 300, -300}))
                             .Bytes());
  // The backslash and the lower-case name must still find SND/EXTRA.WAV on disk.
  ASSERT_EQ(LoadWaveFile("SND\\extra.wav", 50, 0, 0), 1);
  EXPECT_EQ(gSound.slots[50].stereo, 1);
  // Three frames of two 2-byte samples; the 7 LIST bytes are not counted.
  EXPECT_EQ(gSound.slots[50].bufferBytes, 12);
  PlaySoundRaw(50, 0, 0, 0, 0);
  // One frame more than the file holds, so index 3 shows the silence after its end.
  Mix mix = Run(4);
  EXPECT_EQ(mix.Left(2), 300);
  EXPECT_EQ(mix.Right(2), -300);
  EXPECT_EQ(mix.Left(3), 0);

  // A reload takes the name kept for the slot.
  ASSERT_EQ(LoadSoundSlot("SND\\EXTRA.WAV", 51, 0, 0), 1);
  ASSERT_EQ(LoadSoundSlot(nullptr, 51, 1, 0), 1);
  // Slot 52 was never loaded, so there is no kept name to reload from.
  EXPECT_EQ(LoadSoundSlot(nullptr, 52, 1, 0), 0);
}

// The names cover a refused format, a data chunk that states 400 bytes but has 4, a missing file
// and a folder. They share slot 60, so a buffer left by one would also show up in the next.
TEST_F(WaveSlotTest, RefusedFilesLeaveTheSlotSilent) {
  Write("SND/FLOAT.WAV",
        WaveBuilder().Format(3, 1, 22050, 4, 32).Chunk("data", Samples({1, 2})).Bytes());
  Write("SND/SHORT.WAV", Mono().Chunk("data", Samples({1, 2}), 400).Bytes());
  for (const char* name : {"SND\\FLOAT.WAV", "SND\\SHORT.WAV", "SND\\MISSING.WAV", "SND"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadWaveFile(name, 60, 0, 0), 0);
    EXPECT_EQ(gSound.slots[60].buffer, nullptr);
  }
  EXPECT_EQ(LoadWaveFile(nullptr, 60, 0, 0), 0);
}

}  // namespace
}  // namespace tc::test
