// The packer's list syntax and failure rules, and the unpacker's round trip and refusals.
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/file_layer.h"
#include "tests/core/files/files_fixture.h"

namespace tc::test {
namespace {

namespace fs = std::filesystem;

// No temporary of the packer is left beside its output.
bool NoTemporaries(const std::string& dir) {
  // Looks only at the folder itself, not below it. The dot at the end of the prefix keeps OUT.DAT
  // from matching.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("OUT.DAT.", 0) == 0) return false;
  return true;
}

struct ListCase {
  const char* what;
  std::string list;
  EntryList expected;  // empty: the pack must fail
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class ListTest : public FilesTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListTest, PacksExactlyTheListedFilesOrNothing) {
  const ListCase& c = GetParam();
  Write("A.TXT", "aaa");
  Write("B.TXT", "b");
  // The length is given because a plain literal would end at its first NUL. The blank in the path
  // checks that only the first run of blanks splits a list line.
  Write("src/with space.bin", std::string("\0\1\2", 3));
  Write(std::string(63, 'N'), "long name");
  // Stands where the output goes, so a failed pack can be seen to leave it alone.
  Write("OUT.DAT", "old archive");
  Write("list.lst", c.list);
  const int result = PackArchive("OUT.DAT", "list.lst");
  // Checked before the branch because it holds for failed packs as well as good ones.
  EXPECT_TRUE(NoTemporaries(dir_));
  if (c.expected.empty()) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read("OUT.DAT"), "old archive") << "a failed pack writes nothing";
    return;
  }
  ASSERT_EQ(result, 1);
  std::vector<ArchiveEntryInfo> dir;
  ASSERT_TRUE(ReadArchiveDirectory("OUT.DAT", &dir));
  // Stops here on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(dir.size(), c.expected.size());
  ASSERT_EQ(OpenArchive("OUT.DAT"), 1);
  // Offsets count from the start of the packed data, not of the file: "aaa" then "b" gives 0 and
  // 3.
  int32_t offset = 0;
  for (size_t i = 0; i < dir.size(); ++i) {
    EXPECT_EQ(dir[i].name, c.expected[i].first);
    EXPECT_EQ(dir[i].offset, offset) << "entries lie back to back";
    offset += dir[i].size;
    MFileHandle h;
    ASSERT_EQ(MFileOpen(dir[i].name.c_str(), "rb", &h), 1);
    std::string bytes(static_cast<size_t>(MFileLength(&h)), '\0');
    EXPECT_EQ(MFileRead(bytes.data(), 1, bytes.size(), &h), bytes.size());
    EXPECT_EQ(bytes, c.expected[i].second);
    // This is the only archive open, so it has slot 0; a loose file would report -1.
    EXPECT_EQ(h.slot, 0) << "found in the archive, not on disk";
  }
}

// The longest name that fits the directory's 64-byte name field with its NUL.
const std::string k63(63, 'N');

// The length limits are tested from both sides. "A.TXT" and 249 blanks make 254 characters and
// pass, while 250 blanks make 255 and fail the whole pack, even though trailing blanks are cut. A
// comment of 255 fails as well, so length is judged before content. Name64 and MissingFile put a
// good line first, to show that an entry already accepted is not written either.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListTest,
    ::testing::Values(
        ListCase{"OneWordPerLine", "A.TXT\nB.TXT\n", {{"A.TXT", "aaa"}, {"B.TXT", "b"}}},
        ListCase{"NameAndPath", "RES\\X.BIN\tsrc/with space.bin\nB.TXT",
                 {{"RES\\X.BIN", std::string("\0\1\2", 3)}, {"B.TXT", "b"}}},
        ListCase{"CommentsAndLeadingBlanks", ";A.TXT\n A.TXT\n\tA.TXT\nB.TXT\n", {{"B.TXT", "b"}}},
        ListCase{"TrailingBlanksCut", "A.TXT \t \nRES\\B B.TXT\t\n",
                 {{"A.TXT", "aaa"}, {"RES\\B", "b"}}},
        ListCase{"CrLfAndEmptyLines", "\r\n\r\nA.TXT\r\n\r\n\nB.TXT\r", {{"A.TXT", "aaa"}, {"B.TXT", "b"}}},
        ListCase{"SameFileTwice", "A.TXT\nCOPY A.TXT\n", {{"A.TXT", "aaa"}, {"COPY", "aaa"}}},
        ListCase{"Line254", "A.TXT" + std::string(249, ' ') + "\n", {{"A.TXT", "aaa"}}},
        ListCase{"Line255", "A.TXT" + std::string(250, ' ') + "\n", {}},
        ListCase{"CommentOf255", ";" + std::string(254, 'x') + "\nA.TXT\n", {}},
        ListCase{"Name63", k63 + "\n", {{k63, "long name"}}},
        ListCase{"Name64", "A.TXT\n" + k63 + "X " + k63 + "\n", {}},
        ListCase{"MissingFile", "A.TXT\nNONE.TXT\nB.TXT\n", {}},
        ListCase{"FolderAsFile", "src\n", {}},
        ListCase{"OnlyComments", "; nothing\n", {}},
        ListCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FilesTest, PackingFailsWithoutAListOrAWritableFolder) {
  Write("A.TXT", "a");
  Write("list.lst", "A.TXT\n");
  EXPECT_EQ(PackArchive("OUT.DAT", "missing.lst"), 0);
  // The list is good here, so only the output path can cause the failure.
  EXPECT_EQ(PackArchive("no-such-folder/OUT.DAT", "list.lst"), 0);
  EXPECT_FALSE(Exists("OUT.DAT"));
}

// A staged folder tree of binary files, packed, unpacked elsewhere and compared byte for byte.
TEST_F(FilesTest, PackThenUnpackGivesTheSameFilesAndTheSameArchive) {
  // The fixed seed gives the same sizes and bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  EntryList files;
  const char* names[] = {"ROOT.BIN", "RES\\TABLES\\P_FIELD.PAL", "RES\\EMPTY.DAT",
                         "RES\\LEVELS\\LEVEL001.SCC", "SND\\A.WAC"};
  std::string list = "; the staging list\n";
  for (const char* n : names) {
    // One file is forced to be empty; the others get 0 to 4999 bytes.
    std::string bytes(std::string(n) == "RES\\EMPTY.DAT" ? 0 : rng() % 5000, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    files.push_back({n, bytes});
    // Names keep their backslashes in the list and the archive; only the staged path needs '/'.
    std::string disk = n;
    for (char& ch : disk)
      if (ch == '\\') ch = '/';
    Write("stage/" + disk, bytes);
    list += std::string(n) + "\n";
  }
  Write("stage/list.lst", list);
  // The list's paths are relative to the current folder, so the packer has to run inside the
  // staging folder.
  ASSERT_EQ(chdir("stage"), 0);
  ASSERT_EQ(PackArchive("../ONE.DAT", "list.lst"), 1);
  ASSERT_EQ(PackArchive("../TWO.DAT", "list.lst"), 1);
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_EQ(Read("ONE.DAT"), Read("TWO.DAT")) << "same inputs, same bytes";

  // A fresh folder, because the unpacker writes into the current folder and never replaces a file.
  fs::create_directory(dir_ + "/out");
  ASSERT_EQ(chdir("out"), 0);
  ASSERT_EQ(UnpackArchive("../ONE.DAT"), 1);
  ASSERT_EQ(chdir(".."), 0);
  for (const auto& [name, bytes] : files) {
    std::string disk = name;
    for (char& ch : disk)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(Read("out/" + disk), bytes) << name;
  }
}

TEST_F(FilesTest, UnpackingRefusesUnsafeNamesAndNeverReplacesAFile) {
  // The packer takes all of these names, so it is the unpacker that refuses them.
  ASSERT_EQ(Pack("U.DAT", {{"..\\ESCAPE.TXT", "bad"},
                          {"\\ABSOLUTE.TXT", "bad"},
                          {"DIR\\..\\..\\UP.TXT", "bad"},
                          {"EMPTY\\\\PART.TXT", "bad"},
                          {"TRAILING\\", "bad"},
                          {"KEEP.TXT", "new"},
                          {"LINK.TXT", "new"},
                          {"LINKDIR\\F.TXT", "new"},
                          {"GOOD\\FILE.TXT", "good"}}),
            1);
  fs::create_directory(dir_ + "/work");
  Write("work/KEEP.TXT", "mine");
  Write("outside/F.TXT", "outside");
  // One link stands in place of the file itself and the other in place of its folder, since an
  // entry can reach outside through either.
  fs::create_symlink(dir_ + "/outside/F.TXT", dir_ + "/work/LINK.TXT");
  fs::create_directory_symlink(dir_ + "/outside", dir_ + "/work/LINKDIR");
  ASSERT_EQ(chdir("work"), 0);
  // The result is 0 if even one entry is skipped, so it does not mean that nothing was written.
  EXPECT_EQ(UnpackArchive("../U.DAT"), 0) << "entries were left out";
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_EQ(Read("work/GOOD/FILE.TXT"), "good") << "the safe entries are still written";
  EXPECT_EQ(Read("work/KEEP.TXT"), "mine");
  EXPECT_EQ(Read("outside/F.TXT"), "outside") << "links are not followed";
  // From "work", both "..\ESCAPE.TXT" and "DIR\..\..\UP.TXT" would land one level up, which is
  // here.
  EXPECT_FALSE(Exists("ESCAPE.TXT"));
  EXPECT_FALSE(Exists("UP.TXT"));
  EXPECT_FALSE(Exists("/ABSOLUTE.TXT"));
  // The name is refused before its folder is created, so not even an empty folder remains.
  EXPECT_FALSE(Exists("work/EMPTY"));
  EXPECT_FALSE(Exists("work/TRAILING"));
  EXPECT_EQ(UnpackArchive("MISSING.DAT"), 0);
}

}  // namespace
}  // namespace tc::test
