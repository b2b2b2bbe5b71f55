// SCREEN pictures: a small writer makes files with the palette and the pixels wherever the
// header puts them; damaged headers are refused with the record zero-filled, the caller's palette
// untouched and nothing allocated.
#include "graphics/pictures/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

// The defaults describe a valid 5 x 3 picture: a 68-byte header, the palette in bytes 68 to 835
// and 15 pixels from byte 836. A case overrides just the fields it needs.
struct ScreenFile {
  const char* magic = "SCREEN";
  uint32_t width = 5, height = 3;
  uint32_t paletteAt = 68, pixelsAt = 68 + 768;
  int64_t count = -1;  // -1: width x height
  size_t cut = 0;      // bytes removed from the end

  std::vector<uint8_t> Bytes() const {
    // Unsigned arithmetic is enough even for 65535 x 65535, which gives 4294836225 and still fits
    // in 32 bits.
    const uint32_t n = count < 0 ? width * height : static_cast<uint32_t>(count);
    std::vector<uint8_t> b(68, 0xEE);  // unread header bytes hold anything
    // The name goes in at byte 1 with its terminator; byte 0 keeps the 0xEE filler.
    std::memcpy(b.data() + 1, magic, std::strlen(magic) + 1);
    auto put = [&b](size_t at, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(16, width, 2);
    put(18, height, 2);
    put(20, paletteAt, 4);
    put(28, pixelsAt, 4);
    put(32, n, 4);
    // Blocks placed far out are announced but not written.
    constexpr size_t kFar = size_t{1} << 24;
    // The sums below are widened to size_t, so an offset such as 0xFFFFFFF0 cannot wrap round to a
    // small one. The file grows just to the end of the last block that is near enough to write.
    size_t end = 68;
    if (size_t{paletteAt} + 768 < kFar) end = std::max<size_t>(end, size_t{paletteAt} + 768);
    if (size_t{pixelsAt} + n < kFar) end = std::max<size_t>(end, size_t{pixelsAt} + n);
    b.resize(end, 0);
    for (int i = 0; i < 768 && paletteAt + i < b.size(); ++i)
      b[paletteAt + i] = static_cast<uint8_t>(i % 64);
    for (uint32_t i = 0; i < n && pixelsAt + i < b.size(); ++i)
      b[pixelsAt + i] = static_cast<uint8_t>(10 + i);
    // The cut comes after both blocks are filled, so it shortens whichever block lies last. With
    // the palette at 83 and the pixels at 68, the file would end at 851; cutting 1 byte leaves the
    // palette one byte short and the pixels whole.
    b.resize(b.size() - cut);
    return b;
  }
};

bool IsZero(const ScreenImage& s) {
  return s.Width == 0 && s.Height == 0 && s.Size == 0 && s.Pixels == nullptr;
}

class ScreenPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Enter("tc_screen"); }
  void TearDown() override { folder_.Leave(); }
  test::CurrentTempFolder folder_;
};

TEST_F(ScreenPictureTest, PaletteAndPixelsComeFromTheirOffsets) {
  struct Case {
    const char* name;
    ScreenFile file;
    bool withPalette;
  } cases[] = {
      {"palette first", {}, true},
      {"pixels first, a gap before the palette", {.paletteAt = 200, .pixelsAt = 70}, true},
      {"no palette wanted, none in the file", {.paletteAt = 0xFFFFFF00u, .pixelsAt = 68}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes("P.SCR", c.file.Bytes());
    uint8_t palette[768];
    // 0xAB is above 63, the highest value the writer puts in a palette, so an entry the loader
    // skipped would show.
    std::memset(palette, 0xAB, sizeof palette);
    ScreenImage img{};
    // With a null palette the load must succeed although the header's palette offset, 0xFFFFFF00,
    // lies far outside the file.
    ASSERT_EQ(LoadScreenImage("P.SCR", c.withPalette ? palette : nullptr, &img), 1);
    EXPECT_EQ(img.Width, 5);
    EXPECT_EQ(img.Height, 3);
    EXPECT_EQ(img.Size, 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(img.Pixels[i], 10 + i);
    if (c.withPalette) {
      for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], i % 64) << i;
    }
    FreeScreenImage(&img);
    EXPECT_TRUE(IsZero(img));
  }
}

TEST_F(ScreenPictureTest, DamagedFilesAreRefusedWithoutTouchingTheCaller) {
  struct Case {
    const char* name;
    ScreenFile file;
  } cases[] = {
      {"short header", {.paletteAt = 0, .pixelsAt = 0, .count = 0, .cut = 768 - 67}},  // 67 bytes
      {"magic", {.magic = "SCREAM"}},
      {"count is not width x height", {.count = 14}},
      {"width 0", {.width = 0}},
      {"height 0", {.height = 0}},
      {"pixels cut short", {.cut = 1}},
      {"palette past the end", {.paletteAt = 68 + 15, .pixelsAt = 68, .cut = 1}},
      {"pixel offset past the end", {.pixelsAt = 0xFFFFFFF0u}},
      {"65535 x 65535 announced in a small file", {.width = 65535, .height = 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes("BAD.SCR", c.file.Bytes());
    uint8_t palette[768];
    std::memset(palette, 0xAB, sizeof palette);
    // The record starts non-zero so that the zero-fill on failure can be seen; Pixels is null
    // because no buffer stands behind the 49.
    ScreenImage img{7, 7, 49, nullptr};
    EXPECT_EQ(LoadScreenImage("BAD.SCR", palette, &img), 0);
    EXPECT_TRUE(IsZero(img));
    for (uint8_t v : palette) ASSERT_EQ(v, 0xAB);
  }
  ScreenImage img{};
  EXPECT_EQ(LoadScreenImage("MISSING.SCR", nullptr, &img), 0);
}

TEST(ScreenImageTest, AllocationIsZeroFilledAndRefusesEmptySizes) {
  ScreenImage img{};
  ASSERT_EQ(AllocScreenImage(&img, 3, 2), 1);
  EXPECT_EQ(img.Size, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(img.Pixels[i], 0);
  FreeScreenImage(&img);
  // Zero and negative sides are refused, and so is 65536 x 65536, whose product 2^32 would wrap to
  // 0 in 32 bits.
  const int32_t sizes[][2] = {{0, 2}, {2, -1}, {65536, 65536}};
  for (const auto& s : sizes) {
    // Each refusal starts from a non-zero record, otherwise IsZero would pass without the call
    // doing anything.
    img = {1, 1, 1, nullptr};
    EXPECT_EQ(AllocScreenImage(&img, s[0], s[1]), 0);
    EXPECT_TRUE(IsZero(img));
  }
}

}  // namespace
}  // namespace tc
