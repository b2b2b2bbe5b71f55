// The archive reader and the handle operations, on archives built by the packer.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cstring>
#include <optional>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "tests/core/files/files_fixture.h"

namespace tc::test {
namespace {

namespace fmt = tc::formats;

// Gives nullopt for a failed load and an empty string for an empty file, so tests can tell the two
// apart.
std::optional<std::string> Load(const char* name) {
  // No load can give a negative size, so any write to it on failure shows.
  int32_t size = -7;
  void* data = LoadFileToMemory(name, &size);
  if (data == nullptr) {
    EXPECT_EQ(size, -7) << "size must stay untouched on failure";
    return std::nullopt;
  }
  std::string s(static_cast<const char*>(data), static_cast<size_t>(size));
  // The loaded buffer belongs to the caller and goes back through MemFree.
  MemFree(data);
  return s;
}

// Two archives (opened in this order) and loose files that some of their names shadow.
class LookupTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // DUP.TXT and dup.txt differ only in case, so a lookup matches both and their order decides.
    ASSERT_EQ(Pack("A.DAT", {{"RES\\TABLES\\P_FIELD.PAL", "palette"},
                            {"DUP.TXT", "first"},
                            {"dup.txt", "second"},
                            {"SHARED.BIN", "from A"}}),
              1);
    ASSERT_EQ(Pack("B.DAT", {{"SHARED.BIN", "from B"}, {"ONLYB.DAT", "b"}}), 1);
    Write("SHARED.BIN", "from disk");
    Write("RES/TABLES/P_FIELD.PAL", "disk palette");
    Write("Loose/Text.TXT", "loose");
    // The order fixes the slots the cases expect: A.DAT gets 0 and B.DAT gets 1.
    ASSERT_EQ(OpenArchive("A.DAT"), 1);
    ASSERT_EQ(OpenArchive("b.dat"), 1);  // the disk fallback finds B.DAT
  }
};

TEST_F(LookupTest, ArchivesInSlotAndDirectoryOrderThenTheDisk) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
    int slot;  // -1: a loose file (or nothing)
  };
  const Case cases[] = {
      {"RES\\TABLES\\P_FIELD.PAL", "palette", 0},
      {"res\\tables\\p_field.pal", "palette", 0},  // case-insensitive; never the disk copy
      {"DUP.TXT", "first", 0},                     // the earlier entry hides the later one
      {"Shared.bin", "from A", 0},                 // the earlier archive hides the later one
      {"ONLYB.DAT", "b", 1},
      {"loose\\text.txt", "loose", -1},  // not in an archive: the disk, case-folded
      {"RES/TABLES/P_FIELD.PAL", "disk palette", -1},  // '/' is not an archive separator
      {"MISSING.TXT", std::nullopt, -1},
      {"", std::nullopt, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.name), c.bytes);
    MFileHandle h;
    EXPECT_EQ(MFileOpen(c.name, "rb", &h), c.bytes ? 1 : 0);
    // A failed open leaves the slot at -1, the same as a loose file, so the slot alone does not
    // show success.
    EXPECT_EQ(h.slot, c.slot);
    // Only a loose file has a stream of its own in the handle; archive entries use the archive's.
    EXPECT_EQ(h.file != nullptr, c.bytes.has_value() && c.slot < 0);
    MFileClose(&h);
  }
  EXPECT_EQ(Load(nullptr), std::nullopt);
  EXPECT_EQ(MFileExists("dup.TXT"), 1);
  EXPECT_EQ(FileExistsOnDisk("ONLYB.DAT"), 0) << "the disk check ignores archives";
}

// With A.DAT gone, SHARED.BIN comes from B.DAT. The palette is not in B.DAT, so its lookup reaches
// the disk copy that was hidden before.
TEST_F(LookupTest, ClosingAnArchiveUncoversTheNextOne) {
  EXPECT_EQ(CloseArchive("NO.DAT"), 0);
  EXPECT_EQ(CloseArchive("a.dat"), 1);  // the path compares without regard to case
  EXPECT_EQ(Load("SHARED.BIN"), "from B");
  EXPECT_EQ(Load("RES\\TABLES\\P_FIELD.PAL"), "disk palette");
  EXPECT_EQ(CloseArchive("A.DAT"), 0);
}

TEST_F(FilesTest, SixteenArchivesAtMostAndARefusalLeavesTheSlotFree) {
  ASSERT_EQ(Pack("X.DAT", {{"X", "x"}}), 1);
  Write("BAD.DAT", "archive");
  // If this refusal used up a slot, the loop below would fail on its last round.
  EXPECT_EQ(OpenArchive("BAD.DAT"), 0);
  // The same archive may be opened repeatedly, and each opening takes a slot of its own.
  for (int i = 0; i < kMaxArchives; ++i) EXPECT_EQ(OpenArchive("X.DAT"), 1) << i;
  EXPECT_EQ(OpenArchive("X.DAT"), 0);
  MFileHandle h;
  ASSERT_EQ(MFileOpen("x", "rb", &h), 1);
  // All sixteen archives hold the entry, and the lowest slot wins.
  EXPECT_EQ(h.slot, 0);
  EXPECT_EQ(CloseArchive("X.DAT"), 1);
  EXPECT_EQ(OpenArchive("X.DAT"), 1);
}

// TEN lies behind the 14 bytes of PAD, so a position in the entry never equals the position in the
// archive's data, and mixing them up gives wrong bytes.
class EntryTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ASSERT_EQ(Pack("E.DAT", {{"PAD", "padding before"}, {"TEN", "0123456789"}, {"EMPTY", ""}}), 1);
    ASSERT_EQ(OpenArchive("E.DAT"), 1);
    ASSERT_EQ(MFileOpen("TEN", "rb", &h_), 1);
  }
  MFileHandle h_;
};

TEST_F(EntryTest, ReadsReturnWholeItemsUpToTheEnd) {
  char buf[32] = {};
  EXPECT_EQ(MFileRead(buf, 4, 3, &h_), 2u) << "8 of 10 bytes: two whole items of 4";
  EXPECT_EQ(std::string(buf, 8), "01234567");
  EXPECT_EQ(MFileTell(&h_), 8);
  // Two bytes are left, fewer than one item. The position stays at 8, which is why the next read
  // still gets "89".
  EXPECT_EQ(MFileRead(buf, 4, 1, &h_), 0u) << "a partial item is not read";
  EXPECT_EQ(MFileRead(buf, 1, 100, &h_), 2u);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(MFileRead(buf, 1, 1, &h_), 0u);
  EXPECT_EQ(MFileLength(&h_), 10);
  ASSERT_EQ(MFileSeek(&h_, 0, SEEK_SET), 0);
  // Multiplied out, a 64-bit size_t would wrap to 2^64 - 4; the count has to be limited without
  // that product.
  EXPECT_EQ(MFileRead(buf, SIZE_MAX / 2, 4, &h_), 0u) << "a huge request must not wrap";
  EXPECT_EQ(MFileRead(buf, 1, 0, &h_), 0u);
}

TEST_F(EntryTest, SeeksStayWithinTheEntry) {
  struct Case {
    int64_t from;
    int64_t offset;
    int whence;
    int result;
    int64_t position;
  };
  // Position 10, just behind the last byte, is allowed, but 11 and -1 are not. A refused seek
  // returns 1 and keeps the old position. INT64_MAX from position 3 would overflow if the two were
  // simply added.
  const Case cases[] = {
      {3, 10, SEEK_SET, 0, 10},   {3, 11, SEEK_SET, 1, 3},       {3, -1, SEEK_SET, 1, 3},
      {3, 4, SEEK_CUR, 0, 7},     {3, -4, SEEK_CUR, 1, 3},       {3, -3, SEEK_END, 0, 7},
      {3, 1, SEEK_END, 1, 3},     {3, 0, 7, 1, 3},               {3, INT64_MAX, SEEK_CUR, 1, 3},
      {3, INT64_MIN, SEEK_CUR, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " whence " << c.whence);
    ASSERT_EQ(MFileSeek(&h_, c.from, SEEK_SET), 0);
    EXPECT_EQ(MFileSeek(&h_, c.offset, c.whence), c.result);
    EXPECT_EQ(MFileTell(&h_), c.position);
    // The seek above may have moved the handle, so both calls start from the same place.
    ASSERT_EQ(MFileSeek(&h_, c.from, SEEK_SET), 0);
    FILE* s = MFileGetStream(&h_, c.offset, c.whence);
    EXPECT_EQ(s != nullptr, c.result == 0);
    EXPECT_EQ(MFileTell(&h_), c.position);
    // At position 10 the stream is already past the entry, and a byte read there would not belong
    // to it.
    if (s != nullptr && c.position < 10) {
      // Each digit equals its own position: at 7 the stream must give '7'.
      EXPECT_EQ(std::fgetc(s), '0' + c.position);
    }
  }
}

// The end gives 0, not EOF as for a loose file, so a caller cannot tell it from a stored zero byte
// and has to go by the length.
TEST_F(EntryTest, GetcGivesEveryByteThenZero) {
  std::string got;
  for (int i = 0; i < 10; ++i) got += static_cast<char>(MFileGetc(&h_));
  EXPECT_EQ(got, "0123456789");
  EXPECT_EQ(MFileGetc(&h_), 0);
  EXPECT_EQ(MFileGetc(&h_), 0);
  EXPECT_EQ(MFileSeek(&h_, -1, SEEK_END), 0);
  EXPECT_EQ(MFileGetc(&h_), '9');
}

// Both handles read through the archive's one stream. Each keeps its own position and has to place
// the stream again before a read, or the alternating reads would mix the entries.
TEST_F(EntryTest, HandlesShareTheArchiveStreamInTurn) {
  MFileHandle pad;
  ASSERT_EQ(MFileOpen("PAD", "rb", &pad), 1);
  std::string a, b;
  for (int i = 0; i < 5; ++i) {
    a += static_cast<char>(MFileGetc(&h_));
    b += static_cast<char>(MFileGetc(&pad));
  }
  EXPECT_EQ(a, "01234");
  EXPECT_EQ(b, "paddi");
  FILE* s = MFileGetStream(&h_, 0, SEEK_CUR);
  ASSERT_NE(s, nullptr);
  char buf[5];
  // Moves the shared stream behind TEN without either handle knowing.
  ASSERT_EQ(std::fread(buf, 1, 5, s), 5u);
  EXPECT_EQ(std::string(buf, 5), "56789");
  EXPECT_EQ(MFileTell(&h_), 5) << "reading the stream does not move the handle";
  EXPECT_EQ(MFileGetc(&pad), 'n') << "a read after the stream was used repositions it";
  EXPECT_EQ(MFileGetc(&h_), '5');
}

TEST_F(EntryTest, SoundReadsAreUnscrambled) {
  uint8_t buf[10];
  ASSERT_EQ(MFileReadXor(buf, 5, 2, &h_), 2u);
  // The entry holds plain digits, so the read shows the XOR with the key byte directly; it is the
  // same for every position.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buf[i], ('0' + i) ^ fmt::kSoundKeyByte);
  EXPECT_EQ(MFileReadXor(buf, 1, 1, &h_), 0u);
}

TEST_F(EntryTest, AnEmptyEntryIsAValidEmptyFile) {
  // An empty entry must load as a non-null buffer of size 0, because null means failure.
  EXPECT_EQ(Load("EMPTY"), std::string());
  MFileHandle e;
  ASSERT_EQ(MFileOpen("empty", "rb", &e), 1);
  char c;
  EXPECT_EQ(MFileRead(&c, 1, 1, &e), 0u);
  EXPECT_EQ(MFileGetc(&e), 0);
  // The start and the end are both 0 here, so 0 is the only position a seek can reach.
  EXPECT_EQ(MFileSeek(&e, 0, SEEK_END), 0);
  EXPECT_EQ(MFileSeek(&e, 1, SEEK_SET), 1);
  EXPECT_EQ(MFileLength(&e), 0);
}

TEST_F(EntryTest, AClosedOrForgedHandleDoesNothing) {
  // Closing an archive entry returns 1, while closing a loose file returns 0.
  EXPECT_EQ(MFileClose(&h_), 1);
  EXPECT_EQ(h_.slot, -1);
  char c;
  EXPECT_EQ(MFileRead(&c, 1, 1, &h_), 0u);
  EXPECT_EQ(MFileGetc(&h_), 0);
  EXPECT_EQ(MFileLength(&h_), 0);
  EXPECT_EQ(MFileSeek(&h_, 0, SEEK_SET), 1);
  EXPECT_EQ(MFileGetStream(&h_, 0, SEEK_SET), nullptr);
  // Each handle breaks one bound: entry 3 of an archive that has entries 0 to 2, a slot with no
  // archive, slot 16 past the table, positions -1 and 11 in a 10-byte entry, and a negative slot.
  // The fields must be checked on each call, since a handle is a plain struct that anyone can fill
  // in.
  const MFileHandle forged[] = {{nullptr, 0, 3, 0}, {nullptr, 5, 0, 0}, {nullptr, 16, 0, 0},
                                {nullptr, 0, 1, -1}, {nullptr, 0, 1, 11}, {nullptr, -2, 1, 0}};
  for (MFileHandle f : forged) {
    EXPECT_EQ(MFileRead(&c, 1, 1, &f), 0u);
    EXPECT_EQ(MFileGetc(&f), 0);
  }
}

TEST_F(FilesTest, LooseFilesBehaveLikeStdio) {
  Write("L.TXT", "ab");
  MFileHandle h;
  ASSERT_EQ(MFileOpen("l.txt", "rb", &h), 1);
  EXPECT_EQ(MFileLength(&h), 2);
  EXPECT_EQ(MFileGetc(&h), 'a');
  EXPECT_EQ(MFileTell(&h), 1);
  EXPECT_EQ(MFileLength(&h), 2);
  EXPECT_EQ(MFileTell(&h), 1) << "the length does not move the position";
  EXPECT_EQ(MFileGetc(&h), 'b');
  // Comes from the C library here, unlike the 0 at the end of an archive entry.
  EXPECT_EQ(MFileGetc(&h), EOF);
  EXPECT_EQ(MFileClose(&h), 0);
  EXPECT_EQ(MFileOpen("L.TXT", "wb", &h), 0) << "the layer only reads";
}

TEST_F(FilesTest, OnlyRegularFilesOpen) {
  Write("FOLDER/x", "x");
  ASSERT_EQ(mkfifo((dir_ + "/PIPE").c_str(), 0600), 0);
  for (const char* name : {"FOLDER", "PIPE"}) {
    SCOPED_TRACE(name);
    MFileHandle h;
    EXPECT_EQ(MFileOpen(name, "rb", &h), 0);  // a FIFO without a writer must not block
    EXPECT_EQ(Load(name), std::nullopt);
    std::string refusal;
    EXPECT_EQ(OpenArchive(name, &refusal), 0);
    EXPECT_NE(refusal, "") << "present, so refused rather than missing";
    EXPECT_EQ(FileExistsOnDisk(name), 0);
  }
  // Filled beforehand to show that the call clears the text and does not merely leave it alone.
  std::string refusal = "stale";
  EXPECT_EQ(OpenArchive("MISSING.DAT", &refusal), 0);
  EXPECT_EQ(refusal, "") << "a missing archive is no refusal";
}

// Archives with one field of the unscrambled directory edited.
class RefusalTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ASSERT_EQ(Pack("GOOD.DAT", {{"ONE", "1111"}, {"TWO", "22"}}), 1);
    bytes_ = Read("GOOD.DAT");
    // A 280-byte header, 96 bytes for each of two entries and 6 bytes of data. The edits below use
    // fixed positions, so a change in the layout should stop the tests here.
    ASSERT_EQ(bytes_.size(), 280u + 2 * 96 + 6);
  }
  static void Put32(std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); }
  // ScrambleDirectory undoes itself when applied twice, so one call opens the directory for the
  // edit and a second closes it again.
  std::string Edited(const std::function<void(std::string&)>& edit) const {
    std::string s = bytes_;
    ScrambleDirectory(reinterpret_cast<uint8_t*>(&s[280]), 2 * 96);
    edit(s);
    // An edit may have shortened the file, so only what is left gets scrambled: cut to 426 bytes,
    // 146 remain of the 192. At 279 there is no directory to touch.
    if (s.size() > 280) ScrambleDirectory(reinterpret_cast<uint8_t*>(&s[280]), std::min<size_t>(s.size() - 280, 2 * 96));
    return s;
  }
  std::string bytes_;
};

TEST_F(RefusalTest, ADirectoryThatCouldLeadOutOfTheFileIsRefusedWhole) {
  // Within an entry the name takes bytes 0 to 63, followed by the hash at 64, the offset at 68 and
  // the size at 72.
  constexpr size_t kSecond = 280 + 96;
  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
    int result;
    const char* refusal;  // part of the reason given
  };
  // The second entry starts at data offset 4, so a size of 3 ends at 7, one past the 6 data bytes.
  // A count of 3 needs 280 + 288 = 568 bytes, more than the 478 present. INT32_MAX twice adds up
  // to -2 in 32 bits, which would pass a plain end check.
  const Case cases[] = {
      {"unchanged", [](std::string&) {}, 1, ""},
      {"stored hash wrong (recomputed)", [](std::string& s) { Put32(s, kSecond + 64, 1); }, 1, ""},
      {"magic", [](std::string& s) { s[4] = 'F'; }, 0, "no archive tag"},
      {"version", [](std::string& s) { Put32(s, 16, 0x101); }, 0, "an unknown version"},
      {"count 0", [](std::string& s) { Put32(s, 20, 0); }, 0, "an impossible number of entries"},
      {"count negative", [](std::string& s) { Put32(s, 20, 0xFFFFFFFFu); }, 0, "an impossible number"},
      {"count above 65,536", [](std::string& s) { Put32(s, 20, 65537); }, 0, "an impossible number"},
      {"directory past the end", [](std::string& s) { Put32(s, 20, 3); }, 0, "cut short in its directory"},
      {"name without NUL", [](std::string& s) { std::memset(&s[kSecond], 'N', 64); }, 0,
       "an unterminated entry name"},
      {"negative offset", [](std::string& s) { Put32(s, kSecond + 68, 0xFFFFFFFFu); }, 0, "negative"},
      {"negative size", [](std::string& s) { Put32(s, kSecond + 72, 0x80000000u); }, 0, "negative"},
      {"entry one byte past the end", [](std::string& s) { Put32(s, kSecond + 72, 3); }, 0,
       "an entry ends past the end"},
      {"offset and size summing past 2^31",
       [](std::string& s) {
         Put32(s, kSecond + 68, INT32_MAX);
         Put32(s, kSecond + 72, INT32_MAX);
       },
       0, "an entry ends past the end"},
      {"header cut short", [](std::string& s) { s.resize(279); }, 0, "cut short in its header"},
      {"directory cut short", [](std::string& s) { s.resize(280 + 96 + 50); }, 0,
       "cut short in its directory"},
      {"empty", [](std::string& s) { s.clear(); }, 0, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("EDIT.DAT", Edited(c.edit));
    std::string refusal = "stale";
    EXPECT_EQ(OpenArchive("EDIT.DAT", &refusal), c.result);
    // An empty expected text is found in any string, so for accepted archives the next check does
    // the real work.
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    EXPECT_EQ(refusal.empty(), c.result == 1);
    std::vector<ArchiveEntryInfo> entries;
    // Reading the directory without opening the archive must come to the same verdict for the same
    // reason.
    EXPECT_EQ(ReadArchiveDirectory("EDIT.DAT", &entries, &refusal), c.result == 1);
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    if (c.result == 1) {
      // Also covers the wrong stored hash: a lookup that relied on it would miss TWO.
      EXPECT_EQ(Load("TWO"), "22");
      // Frees the slot before the next case writes EDIT.DAT again.
      EXPECT_EQ(CloseArchive("EDIT.DAT"), 1);
    } else {
      EXPECT_EQ(CloseArchive("EDIT.DAT"), 0) << "a refused archive leaves its slot free";
    }
  }
}

}  // namespace
}  // namespace tc::test
