// 8-bit BMP: the saver's exact layout, load-backs of saved files and of files laid out other
// ways (short colour table, gap before the pixels), a refusal table, the bitmap drawn behind a
// dialog (reserved colours, resampling in the file's bottom-up order, clipping, pixel formats).
#include "graphics/pictures/bmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/memory.h"
#include "graphics/palette/inverse_colour_table.h"
#include "platform/headless/headless.h"
#include "tests/support/file_bytes.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A BMP as other programs write them: colour entry i is (B, G, R) = (i, 2i, 3i); pixel (x, y),
// counted from the top, is 16 y + x + 1.
struct BmpFile {
  int32_t width = 5, height = 3;
  uint16_t bitCount = 8;
  uint32_t compression = 0, colours = 0, infoSize = 40;
  uint32_t gap = 0;          // bytes between the colour table and the pixels
  int64_t pixelOffset = -1;  // -1: where the table ends plus the gap
  size_t cut = 0;            // bytes removed from the end

  std::vector<uint8_t> Bytes() const {
    const uint32_t entries = colours == 0 ? 256 : colours;
    const uint32_t row = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t at = 14 + infoSize + entries * 4 + gap;
    const bool small = width > 0 && height > 0 && int64_t{row} * height < (1 << 20);
    std::vector<uint8_t> b(at + (small ? row * height : 0), 0);
    auto put = [&b](size_t p, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[p + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, pixelOffset < 0 ? at : static_cast<uint32_t>(pixelOffset), 4);
    put(14, infoSize, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bitCount, 2);
    put(30, compression, 4);
    put(46, colours, 4);
    for (uint32_t i = 0; i < entries; ++i) {
      for (uint32_t c = 0; c < 3; ++c)
        b[14 + infoSize + i * 4 + c] = static_cast<uint8_t>(i * (c + 1));
    }
    for (int32_t y = 0; small && y < height; ++y) {
      for (int32_t x = 0; x < width; ++x)
        b[at + (height - 1 - y) * row + x] = static_cast<uint8_t>(16 * y + x + 1);
    }
    b.resize(b.size() - cut);
    return b;
  }
};

class BmpTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Enter("tc_bmp"); }
  void TearDown() override {
    plat::SetCurrent(nullptr);
    ResetProgram();
    folder_.Leave();
  }
  // A cube whose answer shows the red channel it was asked for: index 10 + r5.
  static void UseRedCube() {
    ASSERT_EQ(AllocInverseColourTables(), 1);
    for (int i = 0; i < kInverseTableBytes; ++i)
      gPalette.inverseColourTable[i] = static_cast<uint8_t>(10 + (i >> 10));
  }
  test::CurrentTempFolder folder_;
};

TEST_F(BmpTest, SaverWritesPaddedBottomUpRowsAndAFourTimesPalette) {
  uint8_t px[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  uint8_t palette6[768];
  for (int i = 0; i < 768; ++i) palette6[i] = static_cast<uint8_t>(i % 64);
  const ScreenImage img{5, 2, 10, px};
  ASSERT_EQ(SaveBmp8(&img, palette6, "S.BMP"), 1);
  const std::vector<uint8_t> f = test::ReadFileBytes("S.BMP");
  ASSERT_EQ(f.size(), 1094u);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(U32(f, 2), 1094u);
  EXPECT_EQ(U32(f, 10), 1078u);
  EXPECT_EQ(U32(f, 14), 40u);
  EXPECT_EQ(U32(f, 18), 5u);
  EXPECT_EQ(U32(f, 22), 2u);
  EXPECT_EQ(f[26] | f[27] << 8, 1);
  EXPECT_EQ(f[28] | f[29] << 8, 8);
  EXPECT_EQ(U32(f, 30), 0u);
  EXPECT_EQ(U32(f, 34), 16u);
  // Entry 1 is palette (3, 4, 5) x 4 stored as B, G, R, 0.
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 58, f.begin() + 62),
            (std::vector<uint8_t>{20, 16, 12, 0}));
  const std::vector<uint8_t> rows(f.begin() + 1078, f.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{6, 7, 8, 9, 10, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));

  int32_t w = 0, h = 0;
  uint8_t* back = LoadBmp8("S.BMP", &w, &h);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::memcmp(back, px, 10), 0);
  MemFree(back);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(gBmp.bmp8Palette[i], (i % 64) * 4) << i;

  const ScreenImage none{5, 2, 10, nullptr};
  EXPECT_EQ(SaveBmp8(&none, palette6, "N.BMP"), 0);
  EXPECT_EQ(SaveBmp8(&img, nullptr, "N.BMP"), 0);
}

TEST_F(BmpTest, PixelsAreTakenAtTheHeadersOffset) {
  struct Case {
    const char* name;
    BmpFile file;
  } cases[] = {
      {"plain", {}},
      {"16 colours, pixels right after them", {.colours = 16}},
      {"gap before the pixels", {.gap = 20}},
      {"longer information header", {.infoSize = 124}},
      {"width a multiple of 4", {.width = 8, .height = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes("L.BMP", c.file.Bytes());
    int32_t w = 0, h = 0;
    uint8_t* px = LoadBmp8("L.BMP", &w, &h);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, c.file.width);
    ASSERT_EQ(h, c.file.height);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) EXPECT_EQ(px[y * w + x], 16 * y + x + 1);
    }
    MemFree(px);
    const int entries = c.file.colours == 0 ? 256 : static_cast<int>(c.file.colours);
    EXPECT_EQ(gBmp.bmp8Palette[3 * 7 + 0], 21);  // R of entry 7
    EXPECT_EQ(gBmp.bmp8Palette[3 * 7 + 2], 7);   // B
    EXPECT_EQ(gBmp.bmp8Palette[3 * 255 + 0], entries == 256 ? static_cast<uint8_t>(3 * 255) : 0);
  }
}

TEST_F(BmpTest, LoadRefusesWhatIsNotAWholeUncompressed8BitPicture) {
  struct Case {
    const char* name;
    BmpFile file;
    int32_t wantW, wantH;  // the outputs still show a header that was read
  } cases[] = {
      {"4 bits", {.bitCount = 4}, 5, 3},
      {"24 bits", {.bitCount = 24}, 5, 3},
      {"run-length compressed", {.compression = 1}, 5, 3},
      {"height 0", {.height = 0}, 5, 0},
      {"top-down (negative height)", {.height = -3}, 5, -3},
      {"width 0", {.width = 0}, 0, 3},
      {"last row one byte short", {.cut = 1}, 5, 3},
      {"pixel offset past the end", {.pixelOffset = 0x7FFFFFF0}, 5, 3},
      {"information header too short", {.infoSize = 12}, 5, 3},
      {"a huge picture in a small file", {.width = 1 << 20, .height = 1 << 20}, 1 << 20, 1 << 20},
      {"headers cut", {.cut = 1078 + 24 - 53}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes("BAD.BMP", c.file.Bytes());
    int32_t w = -7, h = -7;
    EXPECT_EQ(LoadBmp8("BAD.BMP", &w, &h), nullptr);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
  }
  std::vector<uint8_t> notBmp = BmpFile{}.Bytes();
  notBmp[0] = 'X';
  test::WriteFileBytes("X.BMP", notBmp);
  int32_t w = 0, h = 0;
  EXPECT_EQ(LoadBmp8("X.BMP", &w, &h), nullptr);
  EXPECT_EQ(LoadBmp8("MISSING.BMP", &w, &h), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(BmpTest, DialogBitmapKeepsTheFilesColoursAndThePlatformsReservedOnes) {
  test::WriteFileBytes("D.BMP", BmpFile{}.Bytes());
  EXPECT_EQ(CreateDibFromBmp("D.BMP", 5, 3), nullptr);  // no inverse colour table yet
  UseRedCube();
  plat::HeadlessPlatform platform{plat::HeadlessConfig{}};
  plat::SetCurrent(&platform);
  uint8_t system[1024];
  platform.GetSystemPalette(system);

  Bitmap8* bm = CreateDibFromBmp("D.BMP", 5, 3);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->surface.format, plat::PixelFormat::Indexed8);
  EXPECT_EQ(bm->surface.pitch, 8);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bm->surface.Row(y)[x], 16 * y + x + 1);
  }
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const bool reserved = i < 10 || i > 245;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(bm->palette[i * 4 + c],
                reserved ? system[i * 4 + c] : static_cast<uint8_t>(i * (3 - c)));
  }
  FreeBitmap8(bm);

  const BmpFile refused[] = {{.bitCount = 4}, {.height = -3}, {.cut = 1}};
  for (const BmpFile& f : refused) {
    test::WriteFileBytes("D.BMP", f.Bytes());
    EXPECT_EQ(CreateDibFromBmp("D.BMP", 5, 3), nullptr);
  }
  EXPECT_EQ(CreateDibFromBmp("D.BMP", 0, 3), nullptr);
}

// A two-pixel picture, black and a red of five-bit 31, stretched to four along each axis. The
// file stores rows bottom to top and the resampling runs in that order, so the black bottom row
// stays at the bottom.
TEST_F(BmpTest, ResizedBitmapMixesFiveBitChannelsBottomUp) {
  UseRedCube();
  auto twoPixels = [](int32_t w, int32_t h) {
    BmpFile f{.width = w, .height = h, .colours = 2};
    std::vector<uint8_t> b = f.Bytes();
    std::memset(b.data() + 54, 0, 8);
    b[54 + 4 + 2] = 255;  // entry 1: red 255 (five-bit 31)
    const size_t at = 54 + 8;
    b[at] = 0;                    // the first stored pixel: black
    b[at + (w > 1 ? 1 : 4)] = 1;  // the next one along the axis: red
    return b;
  };
  test::WriteFileBytes("H.BMP", twoPixels(2, 1));
  Bitmap8* bm = CreateDibFromBmp("H.BMP", 4, 1);
  ASSERT_NE(bm, nullptr);
  // x = 0, 0.5, 1, 1.5 in the file: 0, (0 + 31) / 2 = 15.5 -> 15, 31, 31 (the edge repeats).
  EXPECT_EQ(std::vector<uint8_t>(bm->surface.bits, bm->surface.bits + 4),
            (std::vector<uint8_t>{10, 25, 41, 41}));
  FreeBitmap8(bm);

  test::WriteFileBytes("V.BMP", twoPixels(1, 2));
  bm = CreateDibFromBmp("V.BMP", 1, 4);
  ASSERT_NE(bm, nullptr);
  const uint8_t top[4] = {bm->surface.Row(0)[0], bm->surface.Row(1)[0], bm->surface.Row(2)[0],
                          bm->surface.Row(3)[0]};
  EXPECT_EQ(std::vector<uint8_t>(top, top + 4), (std::vector<uint8_t>{41, 41, 25, 10}));
  FreeBitmap8(bm);
}

TEST(BitmapBlitTest, CopiesClippedInTheTargetsFormat) {
  alignas(4) uint8_t bits[4 * 2] = {1, 2, 3, 0, 4, 5, 6, 0};  // 3 x 2, pitch 4
  Bitmap8 bm{};
  bm.surface = {bits, 3, 2, 4, plat::PixelFormat::Indexed8};
  for (int i = 0; i < 256; ++i) {
    bm.palette[i * 4 + 0] = static_cast<uint8_t>(i * 8);    // R
    bm.palette[i * 4 + 1] = static_cast<uint8_t>(i * 4);    // G
    bm.palette[i * 4 + 2] = static_cast<uint8_t>(255 - i);  // B
  }
  uint8_t page8[4 * 3];
  std::memset(page8, 0xEE, sizeof page8);
  const plat::Surface t8{page8, 4, 3, 4, plat::PixelFormat::Indexed8};
  EXPECT_EQ(BlitBitmap(t8, nullptr, 0, 0), 0);
  for (uint8_t v : page8) EXPECT_EQ(v, 0xEE);
  ASSERT_EQ(BlitBitmap(t8, &bm, 2, -1), 1);  // only (0..1, 1) of the bitmap lands, at (2..3, 0)
  EXPECT_EQ(
      std::vector<uint8_t>(page8, page8 + 12),
      (std::vector<uint8_t>{0xEE, 0xEE, 4, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(BlitBitmap(t8, &bm, 4, 0), 1);  // wholly off the target: nothing drawn
  EXPECT_EQ(page8[3], 5);

  struct Case {
    plat::PixelFormat format;
    std::vector<uint8_t> pixel2;  // entry 2: R 16, G 8, B 253
  } cases[] = {
      {plat::PixelFormat::Rgb555, {0x3F, 0x08}},  // 00010 00001 11111
      {plat::PixelFormat::Rgb565, {0x5F, 0x10}},  // 00010 000010 11111
      {plat::PixelFormat::Bgr24, {253, 8, 16}},
      {plat::PixelFormat::Bgrx32, {253, 8, 16, 0}},
  };
  for (const Case& c : cases) {
    const int bpp = plat::BytesPerPixel(c.format);
    std::vector<uint8_t> page(static_cast<size_t>(bpp) * 3 * 2 + 2, 0xEE);  // 2 bytes of slack
    const plat::Surface t{page.data(), 3, 2, 3 * bpp, c.format};
    ASSERT_EQ(BlitBitmap(t, &bm, -1, 0), 1);  // bitmap column 1 at x 0
    EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + bpp), c.pixel2);
    EXPECT_EQ(page[static_cast<size_t>(2 * bpp)], 0xEE);  // x 2 is past the bitmap
    EXPECT_EQ(page[page.size() - 1], 0xEE);
  }
}

}  // namespace
}  // namespace tc
