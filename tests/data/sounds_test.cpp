// The staged sound files read back as the game reads them: through the file layer and its keyed
// decode, with the stream properties the decoder relies on (one version, rate and mono-ness a
// file, constant bitrate, nothing but audio frames, an empty reservoir at the first frame).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "audio/mpeg/decoder.h"
#include "audio/sound.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"

namespace tc {
namespace {

// What each file is meant to be: the encoder's layer and stream kind, and its length.
struct SoundCase {
  const char* name;  // the sound table's path
  int layer;
  int version;  // 1 MPEG-1, 0 the lower sampling frequencies
  int rate;
  int channels;
  double minSeconds, maxSeconds;
  bool music;
};

constexpr SoundCase kSounds[] = {
    {"RES\\WAVE\\menuclick.wac", 3, 1, 44100, 1, 0.05, 1.0, false},
    {"RES\\WAVE\\addscore.wac", 3, 1, 44100, 1, 0.2, 1.5, false},
    {"RES\\WAVE\\flight_away.wac", 3, 1, 48000, 2, 0.5, 2.0, false},
    {"RES\\WAVE\\correctmove.wac", 2, 1, 44100, 1, 0.4, 2.0, false},
    {"RES\\WAVE\\emptyclick.wac", 3, 0, 22050, 1, 0.05, 1.0, false},
    {"RES\\WAVE\\newlevel.wac", 3, 1, 32000, 2, 1.0, 3.0, false},
    {"RES\\WAVE\\wrongmove.wac", 2, 0, 22050, 1, 0.3, 1.5, false},
    {"RES\\WAVE\\selpiece.wac", 3, 0, 24000, 1, 0.1, 1.0, false},
    {"RES\\WAVE\\gameover.wac", 2, 1, 48000, 2, 2.0, 4.0, false},
    {"RES\\WAVE\\ball_steps.wac", 3, 0, 16000, 1, 0.15, 1.0, false},
    {"RES\\WAVE\\hammer.wac", 2, 0, 24000, 1, 0.3, 1.5, false},
    {"RES\\WAVE\\lightnin.wac", 3, 1, 44100, 2, 1.0, 3.0, false},
    {"RES\\WAVE\\COUNTRY.WAC", 3, 0, 22050, 1, 30.0, 90.0, true},
    {"RES\\WAVE\\ONWARDS.WAC", 2, 0, 22050, 2, 30.0, 90.0, true},
    {"RES\\WAVE\\SCENES.WAC", 3, 0, 22050, 2, 30.0, 90.0, true},
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

// The test runs in the staging folder, where the file layer finds the files by their paths.
class SoundFilesTest : public ::testing::TestWithParam<SoundCase> {
 protected:
  void SetUp() override {
    CloseAllArchives();
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_ = cwd;
    ASSERT_EQ(chdir(TC_DATA_STAGE_DIR), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

  // The file's bytes as the encoder wrote them (the sound key taken off).
  static std::vector<uint8_t> Unkeyed(const char* name) {
    int32_t size = 0;
    void* data = LoadFileToMemory(name, &size);
    if (data == nullptr) return {};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> bytes(p, p + size);
    MemFree(data);
    for (uint8_t& b : bytes) b ^= formats::kSoundKeyByte;
    return bytes;
  }

 private:
  std::string saved_;
};

// One frame header as written: the raw fields, and the frame's length by the game's rules.
struct RawHeader {
  bool sync = false;
  int versionBits = 0, layer = 0, protection = 0, bitrateIndex = 0, rateIndex = 0, padding = 0,
      mode = 0, length = 0;
};

RawHeader ParseHeader(const uint8_t* p) {
  RawHeader h;
  h.sync = p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
  h.versionBits = (p[1] >> 3) & 3;
  h.layer = 4 - ((p[1] >> 1) & 3);
  h.protection = p[1] & 1;
  h.bitrateIndex = p[2] >> 4;
  h.rateIndex = (p[2] >> 2) & 3;
  h.padding = (p[2] >> 1) & 1;
  h.mode = p[3] >> 6;
  if (h.sync && h.layer >= 1 && h.layer <= 3 && h.bitrateIndex >= 1 && h.bitrateIndex <= 14 &&
      h.rateIndex != 3) {
    FrameHeader f;
    f.layer = h.layer;
    f.version = h.versionBits == 3 ? 1 : 0;
    f.bitrateIndex = h.bitrateIndex;
    f.samplingIndex = h.rateIndex;
    f.paddingBit = h.padding;
    f.protectionBit = h.protection;
    f.mode = h.mode;
    h.length = f.CalculateFrameSize() + 4;
  }
  return h;
}

// The frames that tile the whole file; empty when a header is broken or bytes are left over.
std::vector<RawHeader> WalkFrames(const std::vector<uint8_t>& bytes) {
  std::vector<RawHeader> frames;
  for (size_t at = 0; at < bytes.size();) {
    if (bytes.size() - at < 4) return {};
    const RawHeader h = ParseHeader(&bytes[at]);
    if (h.length <= 4 || bytes.size() - at < static_cast<size_t>(h.length)) return {};
    frames.push_back(h);
    at += static_cast<size_t>(h.length);
  }
  return frames;
}

int SamplesPerFrame(const SoundCase& c) { return c.layer == 3 && c.version == 0 ? 576 : 1152; }

TEST(SoundTableFiles, EveryRowHasItsFileAndNoFileIsSpare) {
  std::set<std::string> rows, made;
  for (const SoundTableEntry& row : kSoundTable)
    if (row.name[0] != '\0') rows.insert(row.name);
  for (const SoundCase& c : kSounds) made.insert(c.name);
  EXPECT_EQ(rows, made);
  EXPECT_EQ(made.size(), 15u);
}

// The decoder meets several layers, versions, rates and channel counts in the game's own data.
TEST_F(SoundFilesTest, TheSetMixesLayersRatesAndChannels) {
  std::set<int> layers, versions, rates, channels;
  for (const SoundCase& c : kSounds) {
    DecodedSoundInfo info;
    ASSERT_EQ(DecodeWacToPcm(c.name, &info, 0), 1) << c.name;
    layers.insert(info.layer);
    versions.insert(info.version);
    rates.insert(info.sampleRate);
    channels.insert(info.channels);
    MemFree(info.pcm);
  }
  EXPECT_EQ(layers, (std::set<int>{2, 3}));
  EXPECT_EQ(versions, (std::set<int>{0, 1}));
  EXPECT_GE(rates.size(), 5u);
  EXPECT_EQ(channels, (std::set<int>{1, 2}));
}

TEST_P(SoundFilesTest, DecodesWithTheKeyToSoundOfItsLength) {
  const SoundCase& c = GetParam();
  const std::vector<RawHeader> frames = WalkFrames(Unkeyed(c.name));
  ASSERT_FALSE(frames.empty());
  DecodedSoundInfo info;
  ASSERT_EQ(DecodeWacToPcm(c.name, &info, 0), 1);
  EXPECT_EQ(info.layer, c.layer);
  EXPECT_EQ(info.version, c.version);
  EXPECT_EQ(info.sampleRate, c.rate);
  EXPECT_EQ(info.channels, c.channels);
  ASSERT_NE(info.pcm, nullptr);

  // Every frame decodes, and the block still ends in at least 128 zero bytes after them.
  const size_t values = frames.size() * SamplesPerFrame(c) * c.channels;
  const double seconds = static_cast<double>(values / c.channels) / c.rate;
  EXPECT_GE(seconds, c.minSeconds);
  EXPECT_LE(seconds, c.maxSeconds);
  const size_t capacity = static_cast<size_t>(info.pcmBytes) / 2;
  ASSERT_GE(capacity, values + 64);
  EXPECT_TRUE(std::all_of(info.pcm + values, info.pcm + capacity, [](int16_t v) { return v == 0; }));

  // Audible: a clear peak and an average level well above the dither; each channel carries sound.
  for (int ch = 0; ch < c.channels; ++ch) {
    double sum = 0;
    int peak = 0;
    for (size_t i = ch; i < values; i += c.channels) {
      sum += static_cast<double>(info.pcm[i]) * info.pcm[i];
      peak = std::max(peak, std::abs(static_cast<int>(info.pcm[i])));
    }
    const double rms = std::sqrt(sum / (values / c.channels));
    EXPECT_GT(peak, 8000) << "channel " << ch;
    EXPECT_GT(rms, 300.0) << "channel " << ch;
  }

  // A looping track fades out, so its restart after the zero tail does not click.
  if (c.music) {
    const size_t quiet = static_cast<size_t>(c.rate / 20) * c.channels;  // the last 50 ms
    const int16_t* end = info.pcm + values;
    EXPECT_TRUE(std::all_of(end - quiet, end, [](int16_t v) { return std::abs(v) < 300; }));
  }
  MemFree(info.pcm);
}

TEST_P(SoundFilesTest, StreamKeepsTheDecodersConstraints) {
  const SoundCase& c = GetParam();
  const std::vector<uint8_t> bytes = Unkeyed(c.name);
  ASSERT_GT(bytes.size(), 4u);
  // Nothing but frames, to the last byte: no leading or trailing tag.
  const std::vector<RawHeader> frames = WalkFrames(bytes);
  ASSERT_FALSE(frames.empty());

  const RawHeader& first = frames[0];
  EXPECT_EQ(first.layer, c.layer);
  EXPECT_EQ(first.versionBits, c.version == 1 ? 3 : 2);  // never the unofficial lowest rates
  EXPECT_EQ(first.mode == 3 ? 1 : 2, c.channels);
  for (const RawHeader& h : frames) {
    EXPECT_EQ(h.layer, first.layer);
    EXPECT_EQ(h.versionBits, first.versionBits);
    EXPECT_EQ(h.rateIndex, first.rateIndex);
    EXPECT_EQ(h.mode == 3, first.mode == 3);
    EXPECT_EQ(h.bitrateIndex, first.bitrateIndex);  // constant bitrate
    if (::testing::Test::HasFailure()) break;
  }

  // The first frame is sound, not an encoder's information frame, and needs no earlier bytes.
  const std::string body(bytes.begin() + 4, bytes.begin() + first.length);
  for (const char* tag : {"Xing", "Info", "LAME", "ID3", "TAG"})
    EXPECT_EQ(body.find(tag), std::string::npos) << tag;
  if (c.layer == 3) {
    const size_t side = first.protection == 0 ? 6 : 4;
    const int mainDataBegin = c.version == 1 ? (bytes[side] << 1) | (bytes[side + 1] >> 7)
                                             : bytes[side];
    EXPECT_EQ(mainDataBegin, 0);
  }
}

// Same recipe, same bytes: each file is made again into a fresh folder and compared.
TEST_P(SoundFilesTest, RebuildGivesTheSameBytes) {
  const SoundCase& c = GetParam();
  std::string file = std::filesystem::path(MapDiskPath(c.name)).filename().string();
  std::string stem = file.substr(0, file.find('.'));
  std::transform(stem.begin(), stem.end(), stem.begin(), ::tolower);
  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("tc_sounds_" + std::to_string(getpid()) + "_" + file);
  const std::string command = std::string("\"") + TC_SOUND_TOOL + "\" \"" + TC_SOUND_RECIPES +
                              "/" + stem + ".txt\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream again(out, std::ios::binary), staged(MapDiskPath(c.name), std::ios::binary);
  const std::vector<char> a{std::istreambuf_iterator<char>(again), {}};
  const std::vector<char> b{std::istreambuf_iterator<char>(staged), {}};
  std::filesystem::remove(out);
  EXPECT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFilesTest, ::testing::ValuesIn(kSounds),
                         [](const auto& info) {
                           std::string n = std::string(info.param.name).substr(9);
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace tc
