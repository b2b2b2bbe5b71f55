// The container through the file layer: written by SaveCDataFile, read by LoadCDataFile, and
// read as a script by OpenScript.
#include "core/cdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/crc32.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "core/script_reader.h"
#include "tests/core/files/files_fixture.h"

namespace tc {
namespace {

namespace fmt = tc::formats;

// Reads a little-endian value from the highest byte down: 44 33 22 11 gives 0x11223344. The cast
// to uint8_t keeps bytes above 127 from being sign-extended into the upper bits. The caller must
// make sure four bytes exist at the offset.
uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The inverse of U32At, lowest byte first; it overwrites in place and never grows the string.
void SetU32At(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * i));
}

// Every byte value and more than one round of the four stream formulas.
std::string SampleText() {
  std::string s = "LEVEL 1\r\nSPEED = 2.5 # note\n\"Quoted Text\"\n";
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

class CDataTest : public test::FilesTest {
 protected:
  // The payload LoadCDataFile gives, or "(refused)" with size left alone.
  std::string Load(const std::string& path) {
    // No load can give a size of -7, so finding it afterwards proves that the refusal did not
    // write to it.
    int32_t size = -7;
    void* data = LoadCDataFile(path.c_str(), &size);
    if (data == nullptr) {
      EXPECT_EQ(size, -7) << "size changed by a refused load";
      return "(refused)";
    }
    // The returned buffer belongs to the caller. It is copied by length, since a payload may hold
    // NULs, and then released with MemFree.
    std::string s(static_cast<const char*>(data), static_cast<size_t>(size));
    MemFree(data);
    return s;
  }

  // Like Load, but for a container already in memory, without going through the file layer.
  std::string Parse(const std::string& bytes) {
    int32_t size = -7;
    void* data = ParseCDataBuffer(bytes.data(), bytes.size(), &size);
    if (data == nullptr) return "(refused)";
    std::string s(static_cast<const char*>(data), static_cast<size_t>(size));
    MemFree(data);
    return s;
  }

  // The whole text OpenScript gives, its lines joined by '\n', or "(refused)".
  std::string Script(const std::string& path) {
    ScriptReader r;
    // The reader starts zeroed, so opening it finds no earlier text to release.
    std::memset(&r, 0, sizeof r);
    if (!OpenScript(&r, path.c_str())) return "(refused)";
    // Each line gets its own '\n', so a text without a final break comes back with one added.
    std::string lines;
    while (ReadScriptLine(&r, 0)) lines += std::string(r.line) + "\n";
    CloseScript(&r);
    return lines;
  }

  // Leaves plain.txt and sealed.dac in the folder, where tests use them again; a second call
  // overwrites both. A non-zero constant selects the constant mode. The check is an EXPECT because
  // ASSERT macros cannot be used in a function that returns a value.
  std::string Sealed(const std::string& plain, uint32_t key, int constant) {
    Write("plain.txt", plain);
    EXPECT_EQ(SaveCDataFile("plain.txt", "sealed.dac", key, constant), 1);
    return Read("sealed.dac");
  }
};

TEST_F(CDataTest, RoundTripInBothModes) {
  const std::string plain = SampleText();
  for (int constant = 0; constant <= 1; ++constant) {
    SCOPED_TRACE(constant);
    const uint32_t key = fmt::kCDataDefaultKey;
    const std::string sealed = Sealed(plain, key, constant);
    // The header is 20 bytes: the magic padded to 8, the mode at 8, the key at 12 and the CRC at
    // 16. The payload follows at 20 with the length of the plain text, and the CRC covers it in
    // its encoded form.
    ASSERT_EQ(sealed.size(), plain.size() + 20);
    EXPECT_EQ(std::string(sealed.data(), 8), std::string("CDATA\0\0\0", 8));
    EXPECT_EQ(U32At(sealed, 8), constant ? fmt::kCDataModeConstant : fmt::kCDataModeStream);
    EXPECT_EQ(U32At(sealed, 12), key);
    EXPECT_EQ(U32At(sealed, 16), Crc32(sealed.data() + 20, plain.size(), 0));  // as stored
    for (size_t i = 0; i < plain.size(); ++i) {
      const uint32_t p = static_cast<uint32_t>(i);
      // Encoding is an XOR with a byte made from position and key, so applying the same byte again
      // decodes it.
      const uint8_t k = constant ? CDataConstantByte(p, key) : CDataStreamByte(p, key);
      ASSERT_EQ(static_cast<uint8_t>(sealed[20 + i]), static_cast<uint8_t>(plain[i] ^ k)) << i;
    }
    EXPECT_EQ(Load("sealed.dac"), plain);
    EXPECT_EQ(Parse(sealed), plain);

    // Same input, same bytes.
    ASSERT_EQ(SaveCDataFile("plain.txt", "again.dac", key, constant), 1);
    EXPECT_EQ(Read("again.dac"), sealed);
  }
}

TEST_F(CDataTest, StreamBytesDependOnPositionAndKey) {
  // The constant mode uses the low byte of the key at any position, here 0x78 from 0x12345678.
  EXPECT_EQ(CDataConstantByte(0, 0x12345678u), 0x78);
  EXPECT_EQ(CDataConstantByte(999, 0x12345678u), 0x78);
  // The four formulas of a round differ for a key whose four bytes differ.
  const uint32_t key = 0x11223344u;
  // XORing the position out means that bytes which differed by nothing but their position would
  // compare equal and fail here.
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = i + 1; j < 4; ++j)
      EXPECT_NE(CDataStreamByte(i, key) ^ i, CDataStreamByte(j, key) ^ j) << i << "," << j;
}

TEST_F(CDataTest, DamagedContainersAreRefusedWhole) {
  const std::string good = Sealed("SPEED 3\nLEVEL 2\n", 0xA1B2C3D4u, 0);
  struct Case {
    const char* name;
    std::function<void(std::string&)> edit;
  };
  const Case cases[] = {
      {"exactly 20 bytes", [](std::string& s) {
         // A bare header with the correct CRC of an empty payload, so the refusal comes from the
         // length and not from a CRC mismatch.
         s.resize(20);
         SetU32At(&s, 16, Crc32(nullptr, 0, 0));
       }},
      {"cut inside the header", [](std::string& s) { s.resize(12); }},
      {"payload byte altered", [](std::string& s) { s.at(25) ^= 0x01; }},
      {"payload cut short", [](std::string& s) { s.pop_back(); }},
      {"CRC altered", [](std::string& s) { s.at(16) ^= 0x80; }},
      {"mode 0", [](std::string& s) { SetU32At(&s, 8, 0); }},
      {"mode 0x10000", [](std::string& s) { SetU32At(&s, 8, 0x10000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every edit works on a new copy of the good container, so damage does not add up from case to
    // case.
    std::string bad = good;
    c.edit(bad);
    Write("bad.dac", bad);
    EXPECT_EQ(Load("bad.dac"), "(refused)");
    EXPECT_EQ(Parse(bad), "(refused)");
    // Still a container by its magic: the script reader does not run its bytes as text.
    EXPECT_EQ(Script("bad.dac"), "(refused)");
  }
}

TEST_F(CDataTest, AlteredKeyPassesTheCrcAndGivesWrongText) {
  const std::string plain = "SPEED 3\nLEVEL 2\n";
  std::string sealed = Sealed(plain, 0xA1B2C3D4u, 0);
  // Offset 12 holds the low byte of the key, so 0xD4 becomes 0x8E. The CRC covers the encoded
  // payload and not the key, so the load succeeds with the right size and the wrong text.
  sealed[12] ^= 0x5A;
  Write("rekeyed.dac", sealed);
  const std::string got = Load("rekeyed.dac");
  ASSERT_NE(got, "(refused)");
  EXPECT_EQ(got.size(), plain.size());
  EXPECT_NE(got, plain);
}

TEST_F(CDataTest, OnlyTheMagicAndItsTerminatorAreCompared) {
  std::string sealed = Sealed("X 1\n", 0x01020304u, 1);
  // Offsets 6 and 7 are padding after "CDATA" and its terminator. They are outside the CRC as
  // well, so changing them alters nothing for the reader.
  sealed[6] = 'j';
  sealed[7] = 'k';
  Write("loose.dac", sealed);
  EXPECT_EQ(Load("loose.dac"), "X 1\n");
}

TEST_F(CDataTest, PlainTextIsRefusedAndThenReadAsAScript) {
  // "CDATAX" has the five letters but no NUL after them, and "CDAT" ends before the magic is
  // complete, so neither counts as a container.
  const char* texts[] = {"LEVEL 1\nSPEED 2\n", "CDATAX but plain\n", "CDAT", "short"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Write("plain.scc", text);
    EXPECT_EQ(Load("plain.scc"), "(refused)");
    std::string expected = text;
    if (expected.back() != '\n') expected += '\n';
    EXPECT_EQ(Script("plain.scc"), expected);
  }
  EXPECT_EQ(Load("missing.scc"), "(refused)");
  EXPECT_EQ(Script("missing.scc"), "(refused)");
}

TEST_F(CDataTest, ScriptReadsAContainer) {
  // The script reader decodes the payload first and then applies its usual line rules: CR LF is
  // one break and the empty line is skipped.
  Sealed("LEVEL 1\r\n\r\nSPEED 2", fmt::kCDataDefaultKey, 0);
  EXPECT_EQ(Script("sealed.dac"), "LEVEL 1\nSPEED 2\n");
}

TEST_F(CDataTest, ArchiveEntriesComeFirst) {
  const std::string inArchive = Sealed("FROM ARCHIVE\n", 0x1234u, 0);
  ASSERT_EQ(Pack("game.dat", {{"RES\\LEVELS\\LEVEL001.SCC", inArchive}}), 1);
  // This replaces sealed.dac; the archive already holds its own copy of the earlier bytes.
  Sealed("FROM DISK\n", 0x1234u, 0);
  Write("RES/LEVELS/LEVEL001.SCC", Read("sealed.dac"));
  // Until the archive is opened the disk file is used. Afterwards the entry of the same name hides
  // it, and letter case in the requested name does not matter.
  EXPECT_EQ(Load("RES\\LEVELS\\LEVEL001.SCC"), "FROM DISK\n");
  ASSERT_EQ(OpenArchive("game.dat"), 1);
  EXPECT_EQ(Load("res\\levels\\level001.scc"), "FROM ARCHIVE\n");
  EXPECT_EQ(Script("RES\\LEVELS\\LEVEL001.SCC"), "FROM ARCHIVE\n");
}

TEST_F(CDataTest, SaveFailuresWriteNothing) {
  // An existing target shows that a failed save leaves the old contents alone instead of
  // truncating them first.
  Write("old.dac", "previous contents");
  Write("empty.txt", "");
  EXPECT_EQ(SaveCDataFile("missing.txt", "old.dac", 1, 0), 0);
  EXPECT_EQ(SaveCDataFile("empty.txt", "old.dac", 1, 0), 0);  // could never be read back
  EXPECT_EQ(Read("old.dac"), "previous contents");
  Write("plain.txt", "text");
  EXPECT_EQ(SaveCDataFile("plain.txt", "no/such/folder/out.dac", 1, 0), 0);
  EXPECT_EQ(SaveCDataFile("plain.txt", "", 1, 0), 0);
  EXPECT_EQ(SaveCDataFile(nullptr, "x.dac", 1, 0), 0);
  EXPECT_FALSE(Exists("x.dac"));
  // Nothing but the files written above: no temporaries left behind.
  int files = 0;
  // The three files are old.dac, empty.txt and plain.txt, all directly in the test folder.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);
}

}  // namespace
}  // namespace tc
