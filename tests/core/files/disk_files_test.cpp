// Data paths on the disk: the case-insensitive mapping and the folder and existence helpers.
#include <sys/stat.h>

#include <filesystem>

#include "core/file_layer.h"
#include "tests/core/files/files_fixture.h"

namespace tc::test {
namespace {

// Needs a case-sensitive file system, since three folders differ only in case. The path is
// resolved part by part: an exact name wins, otherwise the match that sorts first in byte order,
// where capitals come before small letters.
TEST_F(FilesTest, DataPathsMapToTheDiskExactFirstThenFirstInByteOrder) {
  Write("data/x", "");
  Write("Data/x", "");
  Write("DATA/x", "");
  Write("RES/TABLES/P_FIELD.PAL", "");
  Write("Mixed/one", "");
  struct Case {
    const char* path;
    const char* mapped;
  };
  const Case cases[] = {
      {"Data\\x", "Data/x"},   // exact wins
      {"dAtA\\x", "DATA/x"},   // "DATA" < "Data" < "data"
      {"res\\tables\\p_field.pal", "RES/TABLES/P_FIELD.PAL"},
      {"MIXED\\ONE", "Mixed/one"},
      {"MIXED\\NEW\\FILE", "Mixed/NEW/FILE"},  // a missing part stays as written
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MapDiskPath(c.path), c.mapped) << c.path;
  // An absolute path with '/' separators is mapped the same way.
  EXPECT_EQ(MapDiskPath((dir_ + "/mixed/ONE").c_str()), dir_ + "/Mixed/one");
}

// The result tells whether the last folder was created, not whether it exists: a repeated call
// gives 0. Parts that exist in another case are reused, so "res" does not add a second folder
// beside RES.
TEST_F(FilesTest, MakeDirectoriesCreatesEveryFolderOfThePath) {
  Write("RES/x", "");
  EXPECT_EQ(MakeDirectories("res\\LEVELS\\DEEP"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/RES/LEVELS/DEEP")) << "existing case kept";
  EXPECT_EQ(MakeDirectories("RES\\LEVELS\\DEEP"), 0) << "the last folder existed";
  EXPECT_EQ(MakeDirectories(""), 0);
}

// Returns 1 when a file is there afterwards, whether found or created. A found file keeps its
// contents. Parent folders are not created, and a folder of that name does not count as a file.
TEST_F(FilesTest, EnsureFileExistsCreatesOnlyWhatIsMissing) {
  Write("HERE.TXT", "keep");
  EXPECT_EQ(EnsureFileExists("here.txt"), 1);
  EXPECT_EQ(Read("HERE.TXT"), "keep");
  EXPECT_EQ(EnsureFileExists("NEW.TXT"), 1);
  EXPECT_TRUE(Exists("NEW.TXT"));
  EXPECT_EQ(Read("NEW.TXT"), "");
  // '*' is legal in a Linux file name, so without a refusal this would create a file literally
  // called "*.TXT".
  EXPECT_EQ(EnsureFileExists("*.TXT"), 0);
  EXPECT_FALSE(Exists("*.TXT"));
  EXPECT_EQ(EnsureFileExists("NO-FOLDER\\F.TXT"), 0);
  std::filesystem::create_directory(dir_ + "/DIR");
  EXPECT_EQ(EnsureFileExists("DIR"), 0);
}

TEST(HasWildcardsTest, StarOrQuestionMark) {
  EXPECT_EQ(HasWildcards("RES\\*.PAL"), 1);
  EXPECT_EQ(HasWildcards("LEVEL?.SCC"), 1);
  EXPECT_EQ(HasWildcards("RES\\LEVEL.SCC"), 0);
  EXPECT_EQ(HasWildcards(nullptr), 0);
}

// The failed write must leave nothing behind either, so the folder ends up holding F.BIN alone.
TEST_F(FilesTest, AtomicWritesReplaceWholeOrNotAtAll) {
  Write("F.BIN", "old");
  EXPECT_EQ(WriteFileAtomically("F.BIN", "new bytes", 9), 1);
  EXPECT_EQ(Read("F.BIN"), "new bytes");
  EXPECT_EQ(WriteFileAtomically("NO-FOLDER/F.BIN", "x", 1), 0);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary left";
  struct stat st {};
  ASSERT_EQ(stat("F.BIN", &st), 0);
  // mkstemp creates files with mode 0600, so a temporary renamed into place needs its mode widened
  // to pass this.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace tc::test
