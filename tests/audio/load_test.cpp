// Loading the sound table from keyed .wac files on disk: every row into its slot, the menu
// music started at once, and missing or broken files leaving only their own slots silent.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_decodes.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "tests/audio/sound_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/current_temp_folder.h"

namespace tc::test {
namespace {

// Counts the callbacks made by LoadAllSounds. SetUp zeroes it, since the tests expect exact
// totals.
int gTicks = 0;
void CountTick() { ++gTicks; }

// "RES\WAVE\x.wac" -> "RES/WAVE/x.wac"
std::string DiskPath(const char* name) {
  std::string p = name;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Takes the bytes by value, so one plain stream can be passed again for the next row. XOR undoes
// itself: applying the same key byte once more gives the plain stream back.
void WriteKeyed(const std::string& path, std::vector<uint8_t> bytes) {
  for (uint8_t& b : bytes) b ^= formats::kSoundKeyByte;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // anything loads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Skips rows with an empty name. The pointers refer to the table itself, so they outlive the
// returned vector.
std::vector<const SoundTableEntry*> Rows() {
  std::vector<const SoundTableEntry*> rows;
  for (const SoundTableEntry& row : kSoundTable)
    if (row.name[0] != '\0') rows.push_back(&row);
  return rows;
}

class LoadTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    CloseAllArchives();
    // Must come before the directories are made, because their path is relative to the current
    // folder.
    folder_.Enter("tc_sound_load");
    std::filesystem::create_directories("RES/WAVE");
    gTicks = 0;
  }
  void TearDown() override {
    folder_.Leave();
    SoundTest::TearDown();
  }

  // Every file of the table holds the same compliance stream, keyed as the game stores it.
  static void WriteAllFiles() {
    const std::vector<uint8_t> stream = test::ReadFileBytes(std::string(TC_MPEG_FIXTURES) + "/l1-fl3.bit");
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_FALSE(stream.empty());
    for (const SoundTableEntry* row : Rows()) WriteKeyed(DiskPath(row->name), stream);
  }

 private:
  CurrentTempFolder folder_;
};

TEST_F(LoadTest, TableHoldsEighteenRowsOfFifteenFiles) {
  std::set<std::string> files;
  std::set<int> slots;
  for (const SoundTableEntry* row : Rows()) {
    files.insert(row->name);
    slots.insert(row->slot);
    EXPECT_EQ(row->decode, 1) << row->name;
    EXPECT_EQ(row->threeD, 0) << row->name;
  }
  EXPECT_EQ(Rows().size(), 18u);
  EXPECT_EQ(files.size(), 15u);
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 200, 201,
                                  202}));
}

TEST_F(LoadTest, EveryRowDecodesIntoItsSlotAndTheMenuMusicStarts) {
  WriteAllFiles();
  ASSERT_EQ(gSound.create3DBuffers, 1);
  EXPECT_EQ(LoadAllSounds(&CountTick), 1);
  EXPECT_EQ(gTicks, 18);
  // The rows' buffers are made as their 3-D flag says; buffers made later may be placed.
  EXPECT_EQ(gSound.create3DBuffers, 1);
  for (const SoundTableEntry* row : Rows()) {
    SCOPED_TRACE(row->slot);
    const SoundSlot& s = gSound.slots[row->slot];
    ASSERT_NE(s.buffer, nullptr);
    ASSERT_NE(s.decoded.pcm, nullptr);
    EXPECT_EQ(s.bufferBytes, s.decoded.pcmBytes);
    EXPECT_EQ(s.stereo, s.decoded.channels > 1 ? 1 : 0);
    EXPECT_EQ(s.sampleRate, s.decoded.sampleRate);
    EXPECT_EQ(std::memcmp(s.buffer, s.decoded.pcm, static_cast<size_t>(s.bufferBytes)), 0);
    EXPECT_EQ(IsSoundPlaying(row->slot), row->slot == kMenuMusicSlot ? 1 : 0);
    EXPECT_EQ(s.threeD, 0);
  }
  // The ball steps decode the same file into four slots of their own.
  EXPECT_NE(gSound.slots[10].buffer, gSound.slots[11].buffer);
}

TEST_F(LoadTest, MissingFilesLeaveTheirSlotsSilentAndTheGameGoesOn) {
  EXPECT_EQ(LoadAllSounds(&CountTick), 0);
  EXPECT_EQ(gTicks, 18);
  for (const SoundTableEntry* row : Rows()) {
    EXPECT_EQ(gSound.slots[row->slot].buffer, nullptr) << row->slot;
    EXPECT_EQ(PlaySoundRaw(row->slot, 0, 0, 0, 0), 1);
    EXPECT_EQ(IsSoundPlaying(row->slot), 0);
  }
  EXPECT_EQ(Run(32).Left(31), 0);
}

TEST_F(LoadTest, OneBrokenOrMissingFileSpoilsOnlyItsSlot) {
  WriteAllFiles();
  std::filesystem::remove("RES/WAVE/hammer.wac");
  WriteKeyed("RES/WAVE/gameover.wac", std::vector<uint8_t>(3000, 0x5A));  // no frame in it
  EXPECT_EQ(LoadAllSounds(), 0);
  EXPECT_EQ(gSound.slots[15].buffer, nullptr);
  EXPECT_EQ(gSound.slots[8].buffer, nullptr);
  EXPECT_NE(gSound.slots[7].buffer, nullptr);
  EXPECT_NE(gSound.slots[200].buffer, nullptr);
  EXPECT_EQ(IsSoundPlaying(200), 1);
}

TEST_F(LoadTest, DecodesStartedAheadGiveEachSlotThePcmOfTheRowsInTurn) {
  // Streams of different lengths and layers by row, so that rows dithered out of turn would
  // draw other values; then one file without a frame, and one missing file (nothing is decoded
  // ahead then).
  const std::vector<std::string> fixtures = {"l1-fl3.bit", "l2-fl10.bit", "M2L3_compl24.bit",
                                             "l1-fl1.bit"};
  enum Spoilt { kNone, kFrameless, kMissing };
  for (Spoilt spoilt : {kNone, kFrameless, kMissing}) {
    SCOPED_TRACE(spoilt);
    size_t n = 0;
    for (const SoundTableEntry* row : Rows()) {
      const std::string stream = std::string(TC_MPEG_FIXTURES) + "/" + fixtures[n++ % 4];
      WriteKeyed(DiskPath(row->name), test::ReadFileBytes(stream));
    }
    if (spoilt == kFrameless) WriteKeyed("RES/WAVE/hammer.wac", std::vector<uint8_t>(3000, 0x5A));
    if (spoilt == kMissing) std::filesystem::remove("RES/WAVE/hammer.wac");

    auto load = [&](bool ahead) {
      Start(plat::HeadlessFaults{});
      SeedRandomUnit(1234);
      if (ahead) StartSoundDecodes();
      const int ok = LoadAllSounds();
      EXPECT_EQ(gSound.decodeJobs, nullptr);
      std::vector<std::vector<int16_t>> pcm;
      for (const SoundTableEntry* row : Rows()) {
        const DecodedSoundInfo& d = gSound.slots[row->slot].decoded;
        pcm.emplace_back(d.pcm, d.pcm + (d.pcm != nullptr ? d.pcmBytes / 2 : 0));
      }
      return std::make_pair(ok, pcm);
    };
    const auto inTurn = load(false);
    const double next = RandomUnit();
    const auto ahead = load(true);
    EXPECT_EQ(RandomUnit(), next);
    EXPECT_EQ(ahead.first, spoilt == kNone ? 1 : 0);
    EXPECT_EQ(ahead.first, inTurn.first);
    for (size_t i = 0; i < inTurn.second.size(); ++i)
      ASSERT_EQ(ahead.second[i], inTurn.second[i]) << "row " << i;
    // The ball steps' rows decode one file, yet each draws its own dither.
    EXPECT_NE(ahead.second[9], ahead.second[10]);
  }
}

TEST_F(LoadTest, WithoutADeviceTheFilesAreStillDecodedButNothingPlays) {
  plat::HeadlessFaults faults;
  faults.noAudio = true;
  Start(faults);
  WriteAllFiles();
  EXPECT_EQ(LoadAllSounds(), 1);
  EXPECT_NE(gSound.slots[200].decoded.pcm, nullptr);
  EXPECT_EQ(gSound.slots[200].buffer, nullptr);
  EXPECT_EQ(IsSoundPlaying(200), 0);
}

}  // namespace
}  // namespace tc::test
