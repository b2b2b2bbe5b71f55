// IMMASK masks: round trips through SaveMaskImage (raw, packed, and packing that does not pay),
// a refusal table of hand-made files that must leave the record zero-filled with nothing
// allocated (LSan watches the sanitize build), raw reads from an open file, and the rescale.
#include "graphics/pictures/mask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/rdc.h"
#include "tests/support/file_bytes.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  // Little-endian, independent of the host. Going through uint32_t gives negative values defined
  // bytes: -3 becomes FD FF FF FF. The vector must already reach at + 4 bytes.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// An IMMASK file as a writer would make it, every header field given.
struct MaskFile {
  // The defaults describe a valid raw 4 x 3 file, so a refusal case names only the fields it
  // breaks and the failure can be put down to those. Designated initialisers must follow the order
  // of declaration.
  const char* magic = "IMMASK";
  int32_t version = 1, width = 4, height = 3, bodySize = 12, compressed = 0;
  // Independent of bodySize, so the header can claim more or fewer bytes than the file really has.
  std::vector<uint8_t> body = std::vector<uint8_t>(12, 7);

  std::vector<uint8_t> Bytes() const {
    // The header takes 44 bytes: magic from 0, five integers from 8 to 27, and zeros up to the
    // body. The magic is copied without its terminator, and the zero fill pads it to 8 bytes.
    std::vector<uint8_t> b(44 + body.size(), 0);
    std::memcpy(b.data(), magic, std::strlen(magic));
    PutI32(b, 8, version);
    PutI32(b, 12, width);
    PutI32(b, 16, height);
    PutI32(b, 20, bodySize);
    PutI32(b, 24, compressed);
    // An empty vector may return a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (!body.empty()) std::memcpy(b.data() + 44, body.data(), body.size());
    return b;
  }
};

std::vector<uint8_t> Packed(const std::vector<uint8_t>& raw) {
  // The output has no more room than the input, so callers pass long runs of one byte, which
  // shrink. A result of 0 or less fails the check below and must not be relied on as a size.
  std::vector<uint8_t> out(raw.size());
  const int32_t n = RdcCompress(raw.data(), static_cast<int32_t>(raw.size()), out.data());
  EXPECT_GT(n, 0);
  out.resize(static_cast<size_t>(n));
  return out;
}

bool IsZero(const Image8& m) { return m.Width == 0 && m.Height == 0 && m.Pixels == nullptr; }

class MaskTest : public ::testing::Test {
 protected:
  // Files are named without a path, so both hooks matter: one enters the folder before the test,
  // the other leaves it afterwards.
  void SetUp() override { folder_.Enter("tc_mask"); }
  void TearDown() override { folder_.Leave(); }
  test::CurrentTempFolder folder_;
};

TEST_F(MaskTest, SavedMasksLoadBackWithTheStorageTheyEarn) {
  std::vector<uint8_t> stripes(64 * 32), noise(4 * 3);
  // Bands of four rows of 0 and four of 255, which pack well. The noise below takes twelve
  // different values, so it offers no run or repeat to shorten.
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 64) % 8 < 4 ? 0 : 255;
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 1);
  struct Case {
    std::vector<uint8_t>* pixels;
    // compress is what the caller asks for and storedCompressed what the file must say; they
    // differ when packing would not make the body smaller.
    int32_t width, height, compress, storedCompressed;
  } cases[] = {
      {&stripes, 64, 32, 0, 0},
      {&stripes, 64, 32, 1, 1},
      {&noise, 4, 3, 1, 0},  // 12 bytes do not pay for packing: stored raw
      {&noise, 4, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " compress " << c.compress);
    // Borrows the vector's memory, so it must not go to FreeImage8; the loaded record further down
    // owns its pixels and does.
    const Image8 saved{c.width, c.height, c.pixels->data()};
    ASSERT_EQ(SaveMaskImage(&saved, "M.MSK", c.compress), 1);
    const std::vector<uint8_t> file = test::ReadFileBytes("M.MSK");
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(std::memcmp(file.data(), "IMMASK\0\0", 8), 0);
    EXPECT_EQ(file[24], c.storedCompressed);
    // Shifts bind tighter than the bitwise or, so this assembles the four bytes with the lowest
    // first. The file must end exactly where the body does.
    const int32_t bodySize = file[20] | file[21] << 8 | file[22] << 16 | file[23] << 24;
    EXPECT_EQ(file.size(), 44u + static_cast<size_t>(bodySize));
    if (!c.storedCompressed) {
      EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), *c.pixels);
    } else {
      EXPECT_LT(bodySize, c.width * c.height);
    }
    Image8 loaded{};
    ASSERT_EQ(LoadMaskImage(&loaded, "M.MSK"), 1);
    EXPECT_EQ(loaded.Width, c.width);
    EXPECT_EQ(loaded.Height, c.height);
    EXPECT_EQ(std::memcmp(loaded.Pixels, c.pixels->data(), c.pixels->size()), 0);
    FreeImage8(&loaded);
    EXPECT_TRUE(IsZero(loaded));
  }
}

TEST_F(MaskTest, SaveRefusesWhatItCannotStore) {
  uint8_t px[4] = {};
  // Null pixels, a zero width and a negative height, each with the other fields valid.
  const Image8 cases[] = {{2, 2, nullptr}, {0, 2, px}, {2, -1, px}};
  for (const Image8& m : cases) EXPECT_EQ(SaveMaskImage(&m, "M.MSK", 0), 0);
  const Image8 ok{2, 2, px};
  // The compress flag accepts 0 and 1 only.
  EXPECT_EQ(SaveMaskImage(&ok, "M.MSK", 2), 0);
  EXPECT_EQ(SaveMaskImage(&ok, "no_such_folder/M.MSK", 0), 0);
  EXPECT_EQ(SaveMaskImage(nullptr, "M.MSK", 0), 0);
}

TEST_F(MaskTest, LoadRefusesDamagedFilesAndLeavesTheRecordZero) {
  // Used only after the refusals, as the body of a good file; its twelve different values would
  // expose shifted or swapped bytes.
  std::vector<uint8_t> raw12(12);
  for (size_t i = 0; i < raw12.size(); ++i) raw12[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> runOf200(200, 9);
  struct Case {
    const char* name;
    MaskFile file;
    // For the short header the cut is 13: 44 + 12 - 13 = 43 bytes, one less than the header needs.
    // A cut of 1 leaves 11 of the 12 body bytes promised.
    size_t cut = 0;  // bytes removed from the end
  } cases[] = {
      {"short header", {}, 12 + 1},
      {"magic", {.magic = "IMMASX"}},
      {"version", {.version = 2}},
      {"compressed flag", {.compressed = 2}},
      {"width 0", {.width = 0}},
      {"height below 0", {.height = -3}},
      {"body size 0", {.bodySize = 0, .body = {}}},
      {"raw body of 11 for 4 x 3", {.bodySize = 11, .body = std::vector<uint8_t>(11, 1)}},
      {"raw body of 13 for 4 x 3", {.bodySize = 13, .body = std::vector<uint8_t>(13, 1)}},
      {"body beyond the file", {.bodySize = 12}, 1},
      {"size product beyond int32", {.width = 65536, .height = 65536}},
      // A control word whose first item is a fill of 11 (then 13) bytes of 9.
      {"packed to 11 for 4 x 3",
       {.bodySize = 4, .compressed = 1, .body = {0x00, 0x80, 0x08, 0x09}}},
      {"packed to 13 for 4 x 3",
       {.bodySize = 4, .compressed = 1, .body = {0x00, 0x80, 0x0A, 0x09}}},
      {"packed to more than 4 x 3",
       {.bodySize = static_cast<int32_t>(Packed(runOf200).size()),
        .compressed = 1,
        .body = Packed(runOf200)}},
      {"packed body that is corrupt",
       {.bodySize = 4, .compressed = 1, .body = {0xFF, 0xFF, 0x3F, 0x00}}},
      // 3 bytes cannot unpack to a billion: refused before the billion is allocated
      {"packed size out of reach",
       {.width = 40000, .height = 25000, .bodySize = 3, .compressed = 1, .body = {0, 0, 0}}},
  };
  // Two cases turn on the size product. 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so it
  // must be caught before multiplying. 40000 * 25000 is exactly a billion and fits, so only
  // comparing it with the 3 packed bytes can reject it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.file.Bytes();
    bytes.resize(bytes.size() - c.cut);
    test::WriteFileBytes("BAD.MSK", bytes);
    // Starts with a non-zero size, so the check afterwards proves that the failed load cleared the
    // record instead of leaving it alone.
    Image8 m{5, 5, nullptr};
    EXPECT_EQ(LoadMaskImage(&m, "BAD.MSK"), 0);
    EXPECT_TRUE(IsZero(m));
  }
  Image8 m{5, 5, nullptr};
  EXPECT_EQ(LoadMaskImage(&m, "MISSING.MSK"), 0);
  EXPECT_TRUE(IsZero(m));
  // The same header with a sound body loads, raw and packed.
  test::WriteFileBytes("GOOD.MSK", MaskFile{.body = raw12}.Bytes());
  // A load that fails leaves nothing to free, so the same record can be used again at once. After
  // a success it must be freed before the next load, or the pixels leak.
  ASSERT_EQ(LoadMaskImage(&m, "GOOD.MSK"), 1);
  EXPECT_EQ(std::vector<uint8_t>(m.Pixels, m.Pixels + 12), raw12);
  FreeImage8(&m);
  // Forty bytes match the 8 x 5 size set below; the unpacked length has to equal width times
  // height exactly.
  const std::vector<uint8_t> runOf40(40, 9), packed40 = Packed(runOf40);
  test::WriteFileBytes("GOOD.MSK", MaskFile{.width = 8,
                                .height = 5,
                                .bodySize = static_cast<int32_t>(packed40.size()),
                                .compressed = 1,
                                .body = packed40}
                           .Bytes());
  ASSERT_EQ(LoadMaskImage(&m, "GOOD.MSK"), 1);
  EXPECT_EQ(std::vector<uint8_t>(m.Pixels, m.Pixels + 40), runOf40);
  FreeImage8(&m);
}

TEST_F(MaskTest, RawReadTakesBytesFromTheCurrentPositionOrNothing) {
  std::vector<uint8_t> bytes(10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(100 + i);
  test::WriteFileBytes("RAW.BIN", bytes);
  MFileHandle f;
  ASSERT_EQ(MFileOpen("RAW.BIN", "rb", &f), 1);
  // Six of the ten bytes remain after position 4, precisely what 3 x 2 needs, so the next read
  // starts at the end of the file.
  ASSERT_EQ(MFileSeek(&f, 4, SEEK_SET), 0);
  Image8 m{};
  ASSERT_EQ(ReadRawImage8(3, 2, &m, &f), 1);
  EXPECT_EQ(std::vector<uint8_t>(m.Pixels, m.Pixels + 6),
            std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  FreeImage8(&m);
  // Nothing left: refused before allocating, as are sizes below 1.
  const int32_t sizes[][2] = {{1, 1}, {0, 4}, {4, 0}, {-1, -1}};
  for (const auto& s : sizes) {
    m = {9, 9, nullptr};
    EXPECT_EQ(ReadRawImage8(s[0], s[1], &m, &f), 0);
    EXPECT_TRUE(IsZero(m));
  }
  // ReadRawImage8 leaves the file open after success and refusal alike, so closing it is the
  // caller's job.
  MFileClose(&f);
}

TEST(MaskRescaleTest, ScaledMasksPickTheNearestSourcePixel) {
  DisplayInfo info{};
  // The scale fields are set by hand, with Scaled still 0, so the first call must ignore the
  // factors and change nothing.
  info.Scale = 640.0 / 1024.0;
  info.InvScale = 1024.0 / 640.0;
  // Rescaling replaces the pixels in this record, so they come from MemAlloc and not from a local
  // array.
  Image8 m{8, 4, static_cast<uint8_t*>(MemAlloc(32))};
  for (int i = 0; i < 32; ++i) m.Pixels[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(RescaleImage8(&m, info), 1);  // not Scaled: left as it is
  EXPECT_EQ(m.Width, 8);
  EXPECT_EQ(m.Pixels[31], 31);
  info.Scaled = 1;
  ASSERT_EQ(RescaleImage8(&m, info), 1);
  // 8 x 0.625 + 0.5 = 5.5 -> 5 columns; 4 x 0.625 + 0.5 = 3 rows; source columns 0 1 3 4 6.
  ASSERT_EQ(m.Width, 5);
  ASSERT_EQ(m.Height, 3);
  // Source positions step by 1.6 and drop the fraction: columns 0, 1.6, 3.2, 4.8 and 6.4 become 0,
  // 1, 3, 4 and 6. Rows become 0, 1 and 3, so the output rows start at values 0, 8 and 24 and
  // source row 2 is skipped.
  const std::vector<uint8_t> want = {0, 1, 3, 4, 6, 8, 9, 11, 12, 14, 24, 25, 27, 28, 30};
  EXPECT_EQ(std::vector<uint8_t>(m.Pixels, m.Pixels + 15), want);
  FreeImage8(&m);
  // A size without pixels is refused even though scaling is switched on.
  Image8 empty{4, 4, nullptr};
  EXPECT_EQ(RescaleImage8(&empty, info), 0);
}

}  // namespace
}  // namespace tc
