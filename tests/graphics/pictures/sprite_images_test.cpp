// Sprites built from sets of 8-bit BMP files written by the BMP saver.
#include "graphics/pictures/sprite_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/bmp.h"
#include "graphics/video/video.h"
#include "tests/support/current_temp_folder.h"
#include "tests/support/file_bytes.h"

namespace tc {
namespace {

// Every test gets a folder of its own, so the relative paths handed to Save cannot meet files of
// another test. sprite_ starts zeroed and is freed in TearDown, and a test may build into it
// several times.
class SpriteImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    folder_.Enter("tc_sprite_images");
    // The first channel alone keeps all 256 entries apart; entry 40, used below, is (40, 215, 20).
    for (int i = 0; i < 256; ++i) {  // distinct game colours
      gPalette.gamePalette[i * 3] = static_cast<uint8_t>(i);
      gPalette.gamePalette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
      gPalette.gamePalette[i * 3 + 2] = static_cast<uint8_t>(i / 2);
    }
    gPalette.gamePalettePtr = gPalette.gamePalette;
    // The tables must exist before the next line fills one from the palette. A fatal failure here
    // makes gtest skip the test body.
    ASSERT_EQ(AllocInverseColourTables(), 1);
    BuildInverseColourTableFast(gPalette.gamePalette, gPalette.inverseColourTable);
    UseDisplay(1024, 4);
  }
  void TearDown() override {
    FreeSprite(&sprite_);
    ResetProgram();
    folder_.Leave();
  }
  // May be called again in mid-test to change the display the next build sees. Heights follow at
  // 4:3, so 1024 gives 768 and 800 gives 600. Only mode 0, the 8-bit one, asks for remapping to
  // the game palette.
  static void UseDisplay(int width, int mode) {
    gVideo.displayInfo = {};
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = width * 3 / 4;
    gVideo.displayInfo.ColourMode = mode;
    InitDisplayInfo(&gVideo.displayInfo);
    gPalette.remapToGamePalette = mode == 0 ? 1 : 0;
  }
  // A w x h BMP whose pixel i is (i * step + first) % 236 + 10, with 6-bit colours seeded by
  // `seed` (entry 40's colour is game entry 40's when seed is 0); its pixels.
  static std::vector<uint8_t> Save(const char* path, int32_t w, int32_t h, int step, int seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    // Values stay within 10 to 245. With step 1 they run 13, 14, 15 and so on; with step 0 every
    // pixel is 13.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * step + 3) % 236 + 10);
    uint8_t palette6[768];
    for (int i = 0; i < 768; ++i) palette6[i] = static_cast<uint8_t>((i * (seed + 1) + seed) % 64);
    // Dividing by 4 brings 8-bit channels into the 6-bit range: (40, 215, 20) is stored as (10,
    // 53, 5).
    if (seed == 0)
      for (int c = 0; c < 3; ++c) palette6[40 * 3 + c] = gPalette.gamePalette[40 * 3 + c] / 4;
    const ScreenImage image{w, h, w * h, px.data()};
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(SaveBmp8(&image, palette6, path), 1);
    return px;
  }

  test::CurrentTempFolder folder_;
  Sprite sprite_ = {};
};

TEST_F(SpriteImagesTest, EachFileBecomesAFrameWithTheFirstFilesColours) {
  // Widths 5, 2 and 9 are not multiples of four, so the rows are padded to 8, 4 and 12 bytes in
  // the files and the padding has to be gone from the frames. The seeds differ, so the palette
  // shows which file supplied it.
  const std::vector<uint8_t> a = Save("A.BMP", 5, 3, 1, 0), b = Save("B.BMP", 2, 7, 5, 3),
                             c = Save("C.BMP", 9, 1, 11, 4);
  const char* paths[] = {"A.BMP", "B.BMP", "C.BMP"};
  ASSERT_EQ(BuildSpriteFromImages(&sprite_, 3, paths), 1);
  ASSERT_EQ(sprite_.frameCount, 3);
  EXPECT_EQ(sprite_.version, 1u);
  EXPECT_EQ(sprite_.bitsPerPixel, 8);
  const std::vector<uint8_t>* want[] = {&a, &b, &c};
  const int32_t sizes[][2] = {{5, 3}, {2, 7}, {9, 1}};
  for (int f = 0; f < 3; ++f) {
    const SpriteFrame& fr = sprite_.frames[f];
    EXPECT_EQ(fr.width, sizes[f][0]);
    EXPECT_EQ(fr.height, sizes[f][1]);
    EXPECT_EQ(fr.hotX, 0);
    EXPECT_EQ(fr.hotY, 0);
    EXPECT_EQ(fr.key, 0);
    EXPECT_EQ(fr.storedSize, fr.width * fr.height);
    // The range is as long as unpackedSize, so the comparison also checks that size: 15, 14 and 9
    // bytes.
    EXPECT_EQ(std::vector<uint8_t>(fr.pixels, fr.pixels + fr.unpackedSize), *want[f]) << f;
  }
  // Entry 40 of the first file is game colour 40, stored as 6 bits and read back times 4.
  const uint8_t* game = gPalette.gamePalette + 40 * 3;
  EXPECT_EQ(gSprites.palette[40 * 3 + 1], game[1] / 4 * 4);
  ASSERT_NE(sprite_.paletteLut, nullptr);
  // The first channel lies in bits 16 to 23 and the third in the low byte. (40, 215, 20) comes
  // back as (40, 212, 20), which makes 0x28D414.
  EXPECT_EQ(sprite_.paletteLut->u32[40],
            uint32_t(game[0] / 4 * 4) << 16 | uint32_t(game[1] / 4 * 4) << 8 | game[2] / 4 * 4);
}

TEST_F(SpriteImagesTest, TheSetGoesThroughTheLoadPassesOfTheDisplay) {
  Save("A.BMP", 64, 64, 0, 0);  // every pixel 13
  const char* paths[] = {"A.BMP"};
  UseDisplay(800, 4);
  ASSERT_EQ(BuildSpriteFromImages(&sprite_, 1, paths), 1);
  // The bare ratio 64 * 800 / 1024 gives 50, so a plain proportional width would not pass.
  EXPECT_EQ(sprite_.frames[0].width, 51);  // rescaled about the hot spot at (0, 0)

  UseDisplay(1024, 0);  // 8-bit: every colour moves to its nearest game colour, no lut
  std::vector<uint8_t> px = Save("B.BMP", 4, 1, 0, 0);
  const char* b[] = {"B.BMP"};
  ASSERT_EQ(BuildSpriteFromImages(&sprite_, 1, b), 1);
  EXPECT_EQ(sprite_.paletteLut, nullptr);
  // px[0] is the index as saved, 13, so this is the colour the pixel had before remapping.
  const uint8_t* c = gSprites.palette + px[0] * 3;
  EXPECT_EQ(sprite_.frames[0].pixels[0],
            FindNearestPaletteIndex(c[0], c[1], c[2], gPalette.gamePalette));
}

TEST_F(SpriteImagesTest, TheListEndsAtAnEmptyPath) {
  Save("A.BMP", 3, 3, 1, 0);
  Save("B.BMP", 2, 2, 1, 0);
  // B.BMP is a good file, so reading on past the empty path would show up as a second frame.
  const char* paths[] = {"A.BMP", "", "B.BMP"};
  ASSERT_EQ(BuildSpriteFromImages(&sprite_, 3, paths), 1);
  EXPECT_EQ(sprite_.frameCount, 1);
  const char* two[] = {"A.BMP", "B.BMP", "B.BMP"};
  ASSERT_EQ(BuildSpriteFromImages(&sprite_, 2, two), 1);  // the count ends it as well
  EXPECT_EQ(sprite_.frameCount, 2);
}

TEST_F(SpriteImagesTest, RefusesBadSetsAndLeavesTheSpriteEmpty) {
  Save("A.BMP", 3, 3, 1, 0);
  std::vector<uint8_t> deep = test::ReadFileBytes("A.BMP");
  // The info header follows the 14-byte file header and has its bit count 14 bytes in, hence
  // offset 28.
  deep[28] = 24;  // 24 bits per pixel
  test::WriteFileBytes("DEEP.BMP", deep);
  test::WriteFileBytes("TEXT.BMP", {'h', 'e', 'l', 'l', 'o'});
  std::vector<uint8_t> cut = test::ReadFileBytes("A.BMP");
  // A row of three pixels takes four bytes in the file, so the four bytes dropped here are one
  // whole row.
  cut.pop_back();
  cut.pop_back();
  cut.pop_back();
  cut.pop_back();
  test::WriteFileBytes("CUT.BMP", cut);
  struct Case {
    const char* what;
    int32_t count;
    std::vector<const char*> paths;
  };
  const Case cases[] = {
      {"first path empty", 2, {"", "A.BMP"}},
      {"a missing file", 2, {"A.BMP", "NONE.BMP"}},
      {"not a BMP", 2, {"A.BMP", "TEXT.BMP"}},
      {"not 8-bit", 1, {"DEEP.BMP"}},
      {"shorter than its pixels", 2, {"A.BMP", "CUT.BMP"}},
  };
  static const Sprite zero = {};
  const char* a[] = {"A.BMP"};
  ASSERT_EQ(BuildSpriteFromImages(&sprite_, 1, a), 1);
  // A count of 0 keeps the frame built just before, unlike the failures below, which empty the
  // sprite.
  EXPECT_EQ(BuildSpriteFromImages(&sprite_, 0, a), 0);  // refused before anything is touched
  EXPECT_EQ(sprite_.frameCount, 1);
  for (const Case& c : cases) {
    // Rebuilt for each case, so that the refusal has a filled sprite to clear.
    ASSERT_EQ(BuildSpriteFromImages(&sprite_, 1, a), 1);
    EXPECT_EQ(BuildSpriteFromImages(&sprite_, c.count, c.paths.data()), 0) << c.what;
    // Comparing bytes rather than chosen fields also catches a stale pointer or count.
    EXPECT_EQ(std::memcmp(&sprite_, &zero, sizeof zero), 0) << c.what;
  }
}

}  // namespace
}  // namespace tc
