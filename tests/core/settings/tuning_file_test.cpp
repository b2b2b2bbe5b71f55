/*
 * Checks which tuning file LoadTuningFile picks in the current folder and what the registered
 * variables hold afterwards. The tests register their keys first, then write plain text, turn it
 * into a container with SaveCDataFile and load it. The fixture supplies a fresh current folder and
 * resets the settings module around a test, so neither files nor registrations carry over to the
 * next case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/cdata.h"
#include "core/format_constants.h"
#include "core/tuning.h"
#include "tests/core/settings/temp_folder.h"

namespace tc::test {
namespace {

// Which tuning files the folder holds: none, a container, or a container whose payload was
// altered after it was written.
enum class Dac { None, Good, Damaged };

struct FileCase {
  const char* name;
  Dac top;  // "TUMBCROP.DAC"
  Dac res;  // "RES/TUMBCROP.DAC"
  int result;
  int32_t count;  // the top file sets 3, the one in RES 4; 9 stays when neither is read
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class TuningFileTest : public TempFolderTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  void Place(Dac kind, const std::string& path, const std::string& text) {
    if (kind == Dac::None) return;
    WriteText(Path("plain.txt"), text);
    std::filesystem::create_directories(std::filesystem::path(Path(path)).parent_path());
    ASSERT_EQ(SaveCDataFile(Path("plain.txt").c_str(), Path(path).c_str(),
                            formats::kCDataDefaultKey, 0),
              1);
    if (kind == Dac::Damaged) {
      Bytes b = ReadBytes(Path(path));
      ASSERT_GT(b.size(), 24u);
      // The header takes 20 bytes, so offset 22 is the third payload byte. Flipping one bit there
      // breaks the stored CRC while magic, mode and key stay valid.
      b[22] ^= 0x01;
      WriteBytes(Path(path), b);
    }
  }
};

TEST_P(TuningFileTest, ReadsTheFirstFileThatLoads) {
  const FileCase& c = GetParam();
  // 9 lies inside the range 0 to 100 and differs from both files' values, so it shows that nothing
  // was set.
  int32_t count = 9;
  ASSERT_EQ(RegisterTuningInt("COUNT", &count, 0, 100), 1);
  Place(c.top, "TUMBCROP.DAC", "// top\nCOUNT 3\n");
  Place(c.res, "RES/TUMBCROP.DAC", "// res\nCOUNT 4\n");
  EXPECT_EQ(LoadTuningFile(), c.result);
  EXPECT_EQ(count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TuningFileTest,
    ::testing::Values(FileCase{"Neither", Dac::None, Dac::None, 0, 9},
                      FileCase{"TopFolder", Dac::Good, Dac::None, 1, 3},
                      FileCase{"TopFolderWins", Dac::Good, Dac::Good, 1, 3},
                      FileCase{"ResFolder", Dac::None, Dac::Good, 1, 4},
                      FileCase{"DamagedTopFallsBack", Dac::Damaged, Dac::Good, 1, 4},
                      FileCase{"BothDamaged", Dac::Damaged, Dac::Damaged, 0, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempFolderTest, TuningFileStoppedByALongLineKeepsWhatCameBefore) {
  int32_t a = 0, b = 0;
  ASSERT_EQ(RegisterTuningInt("A", &a, 0, 100), 1);
  ASSERT_EQ(RegisterTuningInt("B", &b, 0, 100), 1);
  // The 300-character line is over the reader's limit of 250, so reading stops there: A is already
  // 5, B is never reached, and the load reports 0 without undoing A.
  WriteText(Path("plain.txt"), "A 5\n" + std::string(300, 'x') + "\nB 6\n");
  ASSERT_EQ(SaveCDataFile(Path("plain.txt").c_str(), Path("TUMBCROP.DAC").c_str(),
                          formats::kCDataDefaultKey, 1),
            1);
  EXPECT_EQ(LoadTuningFile(), 0);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace tc::test
