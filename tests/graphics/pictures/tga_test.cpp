/*
 * Writes pictures as TGA files and reads them back, and feeds the loader files assembled byte by
 * byte, both valid and broken. The saving tests look at the raw file as well as the reloaded
 * picture, so an error made the same way in both directions still shows. The loading tests pass
 * through one helper that writes the bytes to disk and loads them into a picture of the caller's,
 * which must survive a refusal unchanged.
 */
#include "graphics/pictures/tga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "tests/support/file_bytes.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

using Bytes = std::vector<uint8_t>;

// An 18-byte header followed by the body bytes.
Bytes Tga(uint8_t type, int w, int h, uint8_t depth, uint8_t descriptor, const Bytes& body,
          uint8_t idLength = 0, uint8_t mapType = 0) {
  // Fields that are not set stay 0. Width and height are stored low byte first in 16 bits, so
  // 65535 is the largest size a header can give.
  Bytes f(18, 0);
  f[0] = idLength, f[1] = mapType, f[2] = type;
  f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8);
  f[16] = depth, f[17] = descriptor;
  // The id field sits between header and body. Its filler 'i' would appear as pixel data if the
  // loader did not skip it.
  f.insert(f.end(), idLength, 'i');
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

class TgaFiles : public testing::Test {
 protected:
  void SetUp() override { folder_.Enter("tc-tga"); }
  void TearDown() override { folder_.Leave(); }
  int Load(const Bytes& file, ImageBuffer* image) {
    EXPECT_EQ(WriteFileAtomically("pic.tga", file.data(), file.size()), 1);
    return LoadTgaImage(image, "pic.tga");
  }
  test::CurrentTempFolder folder_;
};

TEST_F(TgaFiles, SavedPicturesLoadBackPixelForPixel) {
  ImageBuffer image;
  ASSERT_EQ(CreateImageBuffer32(&image, 3, 2), 1);
  // The words are 0xAARRGGBB, top row first, with alpha values from 0 to 255 to show that none is
  // lost or forced opaque.
  const uint32_t words[6] = {0x80112233, 0xFF445566, 0x00778899,
                             0x01AABBCC, 0x7FDDEEFF, 0xFF000000};
  std::memcpy(image.Pixels, words, sizeof words);
  ASSERT_EQ(SaveTgaImage(image, "out32.tga"), 1);

  const Bytes file = test::ReadFileBytes("out32.tga");
  // 18 header bytes, 6 pixels of 4 bytes and a 26-byte footer make 68.
  ASSERT_EQ(file.size(), 18u + 6 * 4 + 26);
  EXPECT_EQ(file[2], 2);
  EXPECT_EQ(file[16], 32);
  // The low bits of the descriptor give 8 alpha bits; the top-down bit 0x20 is clear, so rows run
  // from the bottom up.
  EXPECT_EQ(file[17], 8);
  // The first stored pixel is words[3], 0x01AABBCC, written as CC, BB, AA, 01.
  EXPECT_EQ(file[18], 0xCC);  // the bottom row comes first, B, G, R, A
  EXPECT_EQ(file[21], 0x01);
  // The signature is 17 characters, and the 18th byte compared is its terminating zero. The 8
  // bytes before it are the footer's two offsets, both 0.
  EXPECT_EQ(std::memcmp(&file[file.size() - 18], "TRUEVISION-XFILE.", 18), 0);
  EXPECT_EQ(Bytes(&file[file.size() - 26], &file[file.size() - 18]), Bytes(8, 0));

  ImageBuffer back;
  ASSERT_EQ(LoadTgaImage(&back, "out32.tga"), 1);
  ASSERT_EQ(back.Width, 3);
  ASSERT_EQ(back.Height, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetImagePixel(&back, i % 3, i / 3), words[i]) << i;

  // Three bytes a pixel: saved at 24 bits, loaded back opaque.
  ImageBuffer bgr;
  // Format is the number of bytes per pixel, so 2 x 1 pixels need the 6 bytes allocated next.
  bgr.Width = 2, bgr.Height = 1, bgr.Format = 3;
  bgr.Pixels = static_cast<uint8_t*>(MemAlloc(6));
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(bgr.Pixels, bytes, 6);
  ASSERT_EQ(SaveTgaImage(bgr, "out24.tga"), 1);
  EXPECT_EQ(test::ReadFileBytes("out24.tga")[16], 24);
  ASSERT_EQ(LoadTgaImage(&back, "out24.tga"), 1);
  // Bytes 1, 2, 3 are blue, green and red, which gives 0xFF030201 once alpha is filled in.
  EXPECT_EQ(GetImagePixel(&back, 0, 0), 0xFF030201u);
  EXPECT_EQ(GetImagePixel(&back, 1, 0), 0xFF060504u);
}

TEST_F(TgaFiles, SaveRefusesWhatItCannotWrite) {
  ImageBuffer image;
  ASSERT_EQ(CreateImageBuffer32(&image, 2, 2), 1);
  EXPECT_EQ(SaveTgaImage(image, "no/such/folder/out.tga"), 0);
  image.Format = 2;
  EXPECT_EQ(SaveTgaImage(image, "out.tga"), 0);
  // Back to a valid format, so the next refusal can come from the width alone.
  image.Format = 4;
  image.Width = 70000;  // wider than the header can say (never written, so never read)
  EXPECT_EQ(SaveTgaImage(image, "out.tga"), 0);
  image.Width = 2;
  EXPECT_EQ(SaveTgaImage(ImageBuffer{}, "out.tga"), 0);
  // A refused save must not leave an empty or partial file behind.
  EXPECT_EQ(FileExistsOnDisk("out.tga"), 0);
}

TEST_F(TgaFiles, ReadsRunsRowOrderAndSkipsTheIdField) {
  // 3 x 2 at 24 bits, run-length, top row first: a run of two then one raw pixel, then three
  // raw pixels.
  const Bytes body{0x81, 1, 2, 3, 0x00, 4, 5, 6, 0x02, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  ImageBuffer image;
  ASSERT_EQ(Load(Tga(10, 3, 2, 24, 0x20, body, 5), &image), 1);
  const uint32_t expected[6] = {0xFF030201, 0xFF030201, 0xFF060504,
                                0xFF090807, 0xFF0C0B0A, 0xFF0F0E0D};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetImagePixel(&image, i % 3, i / 3), expected[i]) << i;
  // Without the top-down bit the first stored row is the bottom one.
  ASSERT_EQ(Load(Tga(10, 3, 2, 24, 0x00, body), &image), 1);
  EXPECT_EQ(GetImagePixel(&image, 0, 1), 0xFF030201u);
  EXPECT_EQ(GetImagePixel(&image, 0, 0), 0xFF090807u);
}

TEST_F(TgaFiles, RefusesBrokenFilesAndKeepsThePicture) {
  const Bytes px2x1{1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    Bytes file;
  };
  // The two packets that pass their row cover 3 pixels in a picture 2 wide and 2 high. They would
  // fit the picture as a whole, so it is the row limit that refuses them. The huge picture
  // announces 65535 x 65535 pixels, but its one packet covers 128.
  const Case cases[] = {
      {"colour-mapped type", Tga(1, 2, 1, 24, 0, px2x1)},
      {"colour map present", Tga(2, 2, 1, 24, 0, px2x1, 0, 1)},
      {"grey type", Tga(3, 2, 1, 24, 0, px2x1)},
      {"16-bit depth", Tga(2, 2, 1, 16, 0, px2x1)},
      {"8-bit depth", Tga(2, 2, 1, 8, 0, px2x1)},
      {"zero width", Tga(2, 0, 1, 24, 0, px2x1)},
      {"short header", Bytes(17, 0)},
      {"id field past the end", Tga(2, 2, 1, 24, 0, {}, 200)},
      {"pixels cut short", Tga(2, 2, 1, 24, 0, Bytes(px2x1.begin(), px2x1.end() - 1))},
      {"run past its row", Tga(10, 2, 2, 24, 0, {0x82, 1, 2, 3, 0x00, 4, 5, 6})},
      {"raw packet past its row", Tga(10, 2, 2, 24, 0, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0})},
      {"packets cut short", Tga(10, 2, 1, 24, 0, {0x00, 1, 2, 3, 0x00, 4})},
      {"huge picture from a tiny file", Tga(10, 65535, 65535, 32, 0, {0xFF, 1, 2, 3, 4})},
  };
  for (const Case& c : cases) {
    ImageBuffer image;
    ASSERT_EQ(CreateImageBuffer32(&image, 1, 1), 1);
    // The marker pixel lets the checks below tell a kept picture from one that was replaced or
    // cleared.
    SetImagePixel(&image, 0, 0, 0xABCDEF);
    EXPECT_EQ(Load(c.file, &image), 0) << c.what;
    EXPECT_EQ(image.Width, 1) << c.what;
    EXPECT_EQ(GetImagePixel(&image, 0, 0), 0xABCDEFu) << c.what;
  }
  ImageBuffer image;
  EXPECT_EQ(LoadTgaImage(&image, "missing.tga"), 0);
}

}  // namespace
}  // namespace tc
