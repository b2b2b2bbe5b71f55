/*
 * Checks the dither noise, bounded pixel access, the in-place ConvertImage and the keyed
 * BlitImageFullScreen. Most conversion tests fill a 1024 x 768 true-colour picture, describe a
 * display with Display, convert, and read single pixels back from the replaced buffer. A refused
 * conversion has to leave the buffer, size and format as they were. The blit tests then copy
 * pictures in a display's own format to a plat::Surface, which must match in size, and look for
 * skipped key pixels and untouched padding.
 */
#include "graphics/pictures/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/program.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "graphics/palette/inverse_colour_table.h"

namespace tc {
namespace {

// The display description of a mode, as the video layer fills it in (nominal masks).
DisplayInfo Display(int width, int height, int mode) {
  DisplayInfo info{};
  info.Width = width;
  info.Height = height;
  info.ColourMode = mode;
  // Runs last because the rest of the description follows from the size and mode set above. Its
  // scaling result is kept: a 640 x 480 display shrinks the 1024 x 768 layout by 1.6.
  InitDisplayInfo(&info);
  return info;
}

// The picture is handed to the caller together with its buffer. A failed allocation is only
// reported here, since an ASSERT cannot be used in a function that returns a value.
ImageBuffer Filled(int32_t width, int32_t height, uint32_t value) {
  ImageBuffer image;
  EXPECT_EQ(CreateImageBuffer32(&image, width, height), 1);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) SetImagePixel(&image, x, y, value);
  return image;
}

uint16_t Word(const ImageBuffer& image, int32_t x, int32_t y) {
  uint16_t w;
  // Copying the two bytes avoids reading a byte buffer through a uint16_t pointer. It fits only
  // the two-byte modes, 1 and 2.
  std::memcpy(&w, image.Pixels + (static_cast<size_t>(y) * image.Width + x) * 2, 2);
  return w;
}

TEST(DitherNoise, WrapsAndKeepsTheSignOfTheRemainder) {
  struct Case {
    int32_t x, y, noise;
  };
  // The listed values equal 1030 + 1029 * (x ^ y), brought into -16384..16383 by steps of 32768.
  // (5, 3) has x ^ y = 6 and gives 7204; (15, 0) gives 16465, which becomes -16303.
  for (const Case& c : {Case{0, 0, 1030}, Case{5, 3, 7204}, Case{3, 9, 11320},
                        Case{15, 0, -16303}, Case{16, 0, -15274}})
    EXPECT_EQ(DitherNoise(c.x, c.y), c.noise) << c.x << "," << c.y;
}

TEST(ImageBuffer, PixelAccessIsBoundedAndMovesOwnership) {
  ImageBuffer image;
  ASSERT_EQ(CreateImageBuffer32(&image, 3, 2), 1);
  EXPECT_EQ(SetImagePixelRgb(&image, 2, 1, 0x12, 0x34, 0x56), 1);
  EXPECT_EQ(GetImagePixel(&image, 2, 1), 0x123456u);
  // One position just outside each side of the 3 x 2 picture. Writes report 0, and reads give 0
  // instead of touching memory outside.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
    EXPECT_EQ(SetImagePixel(&image, x, y, 1), 0);
    EXPECT_EQ(GetImagePixel(&image, x, y), 0u);
  }
  ImageBuffer moved = std::move(image);
  // The source of a move must let go of the pointer, or both records would free the same buffer.
  EXPECT_EQ(image.Pixels, nullptr);
  EXPECT_EQ(GetImagePixel(&moved, 2, 1), 0x123456u);
  FreeImageBuffer(&moved);
  EXPECT_EQ(moved.Pixels, nullptr);
  EXPECT_EQ(moved.Width, 0);
  // A width of 0 is refused, here on a record that has just been freed.
  EXPECT_EQ(CreateImageBuffer32(&moved, 0, 5), 0);
}

TEST(ConvertImage, FullSizeTrueColourIsANoOp) {
  ImageBuffer image = Filled(1024, 768, 0x00FF00FE);
  const uint8_t* before = image.Pixels;
  EXPECT_EQ(ConvertImage(&image, Display(1024, 768, 4), true), 1);
  // The same address shows that the picture was not reallocated when size and format already fit.
  EXPECT_EQ(image.Pixels, before);
  EXPECT_EQ(image.Format, 4);
}

// Column 1022 red 100, column 1023 red 200; row 766 green 50, row 767 green 150; blue 77
// everywhere. At 640 x 480 the last output pixel lies 0.4 of the way into both pairs.
ImageBuffer EdgeGradient() {
  ImageBuffer image = Filled(1024, 768, 77);
  for (int32_t y = 0; y < 768; ++y)
    for (int32_t x = 0; x < 1024; ++x) {
      // At a step of 1.6 the last output column falls on 639 * 1.6 = 1022.4 and the last row on
      // 479 * 1.6 = 766.4, so only these two columns and rows need distinct values.
      const int r = x == 1022 ? 100 : x == 1023 ? 200 : 0;
      const int g = y == 766 ? 50 : y == 767 ? 150 : 0;
      SetImagePixelRgb(&image, x, y, r, g, 77);
    }
  return image;
}

TEST(ConvertImage, ScaledLastPixelBlendsTheSourceEdge) {
  ImageBuffer image = EdgeGradient();
  ASSERT_EQ(ConvertImage(&image, Display(640, 480, 3), true), 1);
  ASSERT_EQ(image.Width, 640);
  ASSERT_EQ(image.Height, 480);
  ASSERT_EQ(image.Format, 3);
  // Pixel 307199 of 307200, rows packed without padding.
  const uint8_t* last = image.Pixels + (479 * 640 + 639) * 3;  // B, G, R
  EXPECT_EQ(last[2], 140);  // 100 * 0.6 + 200 * 0.4
  EXPECT_EQ(last[1], 90);   // 50 * 0.6 + 150 * 0.4
  // A flat channel stays exact at every pixel despite the weights' rounding.
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(image.Pixels[i * 3], 77) << i;
}

TEST(ConvertImage, EdgePixelsRepeatWithoutReadingPastTheSource) {
  // A 2 x 1 source blown up to 3 x 2: the last column and the lower row have no neighbour.
  ImageBuffer image;
  ASSERT_EQ(CreateImageBuffer32(&image, 2, 1), 1);
  SetImagePixelRgb(&image, 0, 0, 10, 20, 30);
  SetImagePixelRgb(&image, 1, 0, 50, 60, 70);
  DisplayInfo info = Display(3, 2, 4);
  // Set after Display, which knows nothing of this artificial enlargement.
  info.Scaled = 1;
  info.InvScale = 0.5;
  ASSERT_EQ(ConvertImage(&image, info, true), 1);
  // With a step of 0.5, column 1 falls halfway between the two pixels: red (10 + 50) / 2 = 30 =
  // 0x1E. Column 2 falls exactly on the second pixel. Row 1 falls on 0.5, but there is no row
  // below, so it equals row 0.
  const uint32_t expected[2][3] = {{0x0A141E, 0x1E2832, 0x323C46}, {0x0A141E, 0x1E2832, 0x323C46}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetImagePixel(&image, x, y), expected[y][x]);
}

TEST(ConvertImage, RefusesWhatItCannotConvertAndKeepsThePicture) {
  struct Case {
    const char* what;
    int32_t srcW, srcH, format;
    DisplayInfo info;
  };
  DisplayInfo nanScale = Display(640, 480, 2);
  // Gives a NaN, for which every ordered comparison is false; a check that only asks whether the
  // last read is too large would let it through.
  nanScale.InvScale = 0.0 / 0.0;
  // The unscaled rows need a source at least as large as the screen. The scaled one needs column
  // 1022, which a source 1022 pixels wide, ending at column 1021, does not have.
  const Case cases[] = {
      {"narrower than the screen", 1023, 768, 4, Display(1024, 768, 2)},
      {"lower than the screen", 1024, 767, 4, Display(1024, 768, 3)},
      {"too small to scale from", 1022, 768, 4, Display(640, 480, 2)},
      {"not true colour", 1024, 768, 2, Display(640, 480, 2)},
      {"no colour mode", 1024, 768, 4, Display(640, 480, 7)},
      {"broken scale", 1024, 768, 4, nanScale},
  };
  for (const Case& c : cases) {
    ImageBuffer image = Filled(c.srcW, c.srcH, 0x123456);
    // Relabels the picture without touching its pixels, so the format check alone is exercised.
    image.Format = c.format;
    const uint8_t* before = image.Pixels;
    EXPECT_EQ(ConvertImage(&image, c.info, true), 0) << c.what;
    EXPECT_EQ(image.Pixels, before) << c.what;
    EXPECT_EQ(image.Width, c.srcW) << c.what;
    EXPECT_EQ(image.Format, c.format) << c.what;
  }
  // The smallest source that covers every read at 640 x 480: column 1022 and row 766.
  ImageBuffer enough = Filled(1023, 767, 0x123456);
  EXPECT_EQ(ConvertImage(&enough, Display(640, 480, 2), true), 1);
}

TEST(ConvertImage, EightBitNeedsTheCubeAndLooksEachColourUp) {
  // Makes sure no table is left from an earlier test, so the first conversion has to fail. The
  // picture survives that refusal and is converted again below.
  ResetProgram();
  ImageBuffer image = Filled(1024, 768, 0x00F08010);
  EXPECT_EQ(ConvertImage(&image, Display(1024, 768, 0), true), 0);
  ASSERT_EQ(AllocInverseColourTables(), 1);
  // (30 << 10) + (16 << 5) + 2 = 31234. Only this cell gets a known value, so finding 123 proves
  // the cell number.
  const int cell = ((0xF0 >> 3) << 10) + ((0x80 >> 3) << 5) + (0x10 >> 3);
  gPalette.inverseColourTable[cell] = 123;
  ASSERT_EQ(ConvertImage(&image, Display(1024, 768, 0), true), 1);
  EXPECT_EQ(image.Format, 0);
  EXPECT_EQ(image.Pixels[0], 123);
  EXPECT_EQ(image.Pixels[1024 * 768 - 1], 123);
  // The table is global; dropping it keeps the tests independent of their order.
  ResetProgram();
}

TEST(ConvertImage, HighColourTruncatesWithoutDither) {
  struct Case {
    int mode;
    uint32_t rgb;
    uint16_t word;
  };
  // Green 0x87 = 135 shows the difference between the modes: six bits keep 135 >> 2 = 33, five
  // bits keep 135 >> 3 = 16. Red 255 gives 31 and blue 15 gives 1 in both.
  const Case cases[] = {
      {2, 0x00FF870F, (31 << 11) | (33 << 5) | 1},
      {1, 0x00FF870F, (31 << 10) | (16 << 5) | 1},
      {2, 0x00070307, 0},  // below one step: every channel drops to 0
  };
  for (const Case& c : cases) {
    ImageBuffer image = Filled(1024, 768, c.rgb);
    // The picture is one flat colour, so scaling to 640 x 480 cannot change it and the word
    // depends on truncation alone.
    ASSERT_EQ(ConvertImage(&image, Display(640, 480, c.mode), false), 1);
    for (auto [x, y] : {std::pair{0, 0}, {17, 3}, {639, 479}})
      EXPECT_EQ(Word(image, x, y), c.word) << c.mode << " at " << x << "," << y;
  }
}

TEST(ConvertImage, DitherAveragesToTheTrueLevelAndNeverOverflows) {
  // Red 0x84 is 16.5 steps of 8: half the pixels round up. White must stay white (a step up
  // from 31 would spill out of the red field).
  ImageBuffer grey = Filled(1024, 768, 0x00840000);
  ASSERT_EQ(ConvertImage(&grey, Display(1024, 768, 2), true), 1);
  double sum = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      // Red is the top five bits of a 565 word, so the shift leaves nothing else.
      const int red = Word(grey, x, y) >> 11;
      ASSERT_TRUE(red == 16 || red == 17) << red;
      sum += red;
    }
  // Checks the average as well: noise that rounded up too often would still pass the 16-or-17 test
  // above.
  EXPECT_NEAR(sum / (1024 * 768), 16.5, 0.05);

  ImageBuffer white = Filled(1024, 768, 0x00FFFFFF);
  ASSERT_EQ(ConvertImage(&white, Display(1024, 768, 1), true), 1);
  // 0x7FFF is 31 in all three 5-bit fields with the top bit clear, so a carry out of any field
  // would show.
  for (int i = 0; i < 1024 * 768; ++i) ASSERT_EQ(Word(white, i % 1024, i / 1024), 0x7FFF) << i;
}

// --- the full-screen keyed blit ---------------------------------------------------------------

struct BlitCase {
  int mode;
  plat::PixelFormat format;
  std::vector<uint8_t> key, ink;  // one pixel's bytes in the converted picture
};

TEST(BlitImageFullScreen, CopiesEveryPixelButTheModesKey) {
  using plat::PixelFormat;
  auto le16 = [](uint16_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)}; };
  // In modes 3 and 4 the ink differs from the key in one byte only, so a comparison that looked at
  // fewer bytes would skip or draw the wrong pixels.
  const BlitCase cases[] = {
      {0, PixelFormat::Indexed8, {0}, {77}},
      {1, PixelFormat::Rgb555, le16(formats::kPictureKey555), le16(0x7C1F)},
      {2, PixelFormat::Rgb565, le16(formats::kPictureKey565), le16(0x1234)},
      {3, PixelFormat::Bgr24, {0xFE, 0x00, 0xFF}, {0xFE, 0x00, 0xFE}},
      {4, PixelFormat::Bgrx32, {0xFE, 0x00, 0xFF, 0x00}, {0xFF, 0x00, 0xFF, 0x00}},
  };
  constexpr int kW = 5, kH = 3;
  for (const BlitCase& c : cases) {
    const size_t bpp = c.ink.size();
    // Every pixel ink except the key at (1, 1) and (4, 2).
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kW * kH; ++i) {
      // Index 6 is (1, 1) and index 14 is (4, 2), the very last pixel.
      const auto& p = (i == kW + 1 || i == 2 * kW + 4) ? c.key : c.ink;
      pixels.insert(pixels.end(), p.begin(), p.end());
    }
    ImageBuffer image;
    image.Width = kW, image.Height = kH, image.Format = c.mode;
    // The record owns its pixels, so they come from the program's allocator and not from the
    // vector.
    image.Pixels = static_cast<uint8_t*>(MemAlloc(pixels.size()));
    std::memcpy(image.Pixels, pixels.data(), pixels.size());
    // A padded pitch: rows must be addressed through it, and the padding never written.
    const int pitch = kW * static_cast<int>(bpp) + 7;
    std::vector<uint8_t> screen(static_cast<size_t>(pitch) * kH, 0xAA);
    const plat::Surface target{screen.data(), kW, kH, pitch, c.format};
    ASSERT_EQ(BlitImageFullScreen(image, target), 1) << c.mode;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool keyed = (y == 1 && x == 1) || (y == 2 && x == 4);
        const uint8_t* d = &screen[static_cast<size_t>(y) * pitch + x * bpp];
        const std::vector<uint8_t> got(d, d + bpp);
        // A keyed pixel keeps the 0xAA the screen was filled with.
        EXPECT_EQ(got, keyed ? std::vector<uint8_t>(bpp, 0xAA) : c.ink)
            << "mode " << c.mode << " at " << x << "," << y;
      }
      for (int i = kW * static_cast<int>(bpp); i < pitch; ++i)
        EXPECT_EQ(screen[static_cast<size_t>(y) * pitch + i], 0xAA) << "mode " << c.mode;
    }
  }
}

TEST(BlitImageFullScreen, RefusesAPictureOfAnotherSize) {
  std::vector<uint8_t> screen(640 * 480 * 4, 0xAA);
  const plat::Surface target{screen.data(), 640, 480, 640 * 4, plat::PixelFormat::Bgrx32};
  ImageBuffer narrow = Filled(639, 480, 0x123456);
  ImageBuffer low = Filled(640, 479, 0x123456);
  ImageBuffer empty;
  EXPECT_EQ(BlitImageFullScreen(narrow, target), 0);
  EXPECT_EQ(BlitImageFullScreen(low, target), 0);
  EXPECT_EQ(BlitImageFullScreen(empty, target), 0);
  // The picture is valid here; the empty surface is what must be refused.
  EXPECT_EQ(BlitImageFullScreen(Filled(640, 480, 1), plat::Surface{}), 0);
  // One comparison after all four calls is enough, as none of them may write to the screen.
  EXPECT_EQ(screen, std::vector<uint8_t>(640 * 480 * 4, 0xAA));
}

TEST(BlitImageFullScreen, ConvertedPictureLandsInEveryMode) {
  // Convert then blit, as the game does: the bytes on screen are the picture's colour.
  struct Case {
    int mode;
    plat::PixelFormat format;
    std::vector<uint8_t> pixel;
  };
  using plat::PixelFormat;
  // The 555 word is (31 << 10) | (16 << 5) | 2 = 0x7E02, stored low byte first.
  const Case cases[] = {
      {1, PixelFormat::Rgb555, {0x02, 0x7E}},  // (248, 128, 16) -> 31, 16, 2
      {3, PixelFormat::Bgr24, {0x10, 0x80, 0xF8}},
      {4, PixelFormat::Bgrx32, {0x10, 0x80, 0xF8, 0x00}},
  };
  for (const Case& c : cases) {
    ImageBuffer image = Filled(1024, 768, 0x00F88010);
    const DisplayInfo info = Display(800, 600, c.mode);
    ASSERT_EQ(ConvertImage(&image, info, false), 1);
    const size_t bpp = c.pixel.size();
    std::vector<uint8_t> screen(800 * 600 * bpp, 0);
    ASSERT_EQ(BlitImageFullScreen(image, {screen.data(), 800, 600, int(800 * bpp), c.format}), 1);
    // The first and the last pixel together show that the blit covered the whole 800 x 600
    // surface.
    for (auto i : {size_t{0}, size_t{800 * 600 - 1}})
      EXPECT_EQ(std::vector<uint8_t>(&screen[i * bpp], &screen[i * bpp] + bpp), c.pixel)
          << c.mode;
  }
}

}  // namespace
}  // namespace tc
