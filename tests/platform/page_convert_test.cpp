#include "platform/page_convert.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl/texture_format.h"

namespace tc::plat {
namespace {

constexpr PixelFormat kAllFormats[] = {PixelFormat::Indexed8, PixelFormat::Rgb555,
                                       PixelFormat::Rgb565, PixelFormat::Bgr24,
                                       PixelFormat::Bgrx32};

// A page of `rows` whose pitch has `pad` bytes of 0xEE after each row.
struct PaddedPage {
  std::vector<uint8_t> bytes;
  Surface surface;

  PaddedPage(PixelFormat format, int width, const std::vector<std::vector<uint8_t>>& rows,
             int pad) {
    int rowBytes = width * BytesPerPixel(format);
    int pitch = rowBytes + pad;
    bytes.assign(static_cast<size_t>(pitch) * rows.size(), 0xEE);
    for (size_t y = 0; y < rows.size(); ++y)
      std::memcpy(bytes.data() + y * pitch, rows[y].data(), rowBytes);
    surface = {bytes.data(), width, static_cast<int>(rows.size()), pitch, format};
  }
};

std::vector<uint8_t> TestPalette() {
  std::vector<uint8_t> palette(256 * 3, 0);
  auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
    palette[i * 3] = r;
    palette[i * 3 + 1] = g;
    palette[i * 3 + 2] = b;
  };
  set(1, 0x10, 0x20, 0x30);
  set(200, 0xFF, 0x80, 0x01);
  set(255, 0x01, 0x02, 0x03);
  return palette;
}

struct ConvertCase {
  const char* name;
  PixelFormat format;
  std::vector<std::vector<uint8_t>> rows;      // 3 pixels a row, page bytes
  std::vector<std::vector<uint8_t>> expected;  // texture bytes a row
};

const ConvertCase kConvertCases[] = {
    {"Indexed8", PixelFormat::Indexed8,
     {{1, 200, 0}, {255, 1, 200}},
     {{0x30, 0x20, 0x10, 0xFF, 0x01, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF},
      {0x03, 0x02, 0x01, 0xFF, 0x30, 0x20, 0x10, 0xFF, 0x01, 0x80, 0xFF, 0xFF}}},
    {"Rgb555", PixelFormat::Rgb555,
     {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
     {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}},
    {"Rgb565", PixelFormat::Rgb565,
     {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}},
     {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}}},
    {"Bgr24", PixelFormat::Bgr24,
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}},
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}}},
    {"Bgrx32", PixelFormat::Bgrx32,
     {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, {10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}},
     {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, {10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}}},
};

// Source rows are padded, the destination pitch is different and odd: each row must land at
// its own pitch, and nothing may be written past the visible bytes of a row.
TEST(PageConvertTest, ConvertsEachFormatRowByRowWithinThePitches) {
  const std::vector<uint8_t> palette = TestPalette();
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.name);
    PaddedPage page(c.format, 3, c.rows, 5);
    const int rowBytes = 3 * TextureBytesPerPixel(c.format);
    const int dstPitch = rowBytes + 7;
    std::vector<uint8_t> dst(static_cast<size_t>(dstPitch) * c.rows.size(), 0xCD);

    ConvertPage(page.surface, palette.data(), dst.data(), dstPitch);

    for (size_t y = 0; y < c.expected.size(); ++y) {
      std::vector<uint8_t> row(dst.begin() + y * dstPitch, dst.begin() + y * dstPitch + rowBytes);
      EXPECT_EQ(row, c.expected[y]) << "row " << y;
      for (int i = rowBytes; i < dstPitch; ++i)
        ASSERT_EQ(dst[y * dstPitch + i], 0xCD) << "row " << y << " padding byte " << i;
    }
  }
}

struct SdlColourCase {
  const char* name;
  PixelFormat format;
  std::vector<uint8_t> pixels;  // 3 pixels in the page format
  uint8_t rgb[9];               // the colours they stand for
};

// The colours as the page formats define them: 5-5-5 and 5-6-5 words are little-endian, 24-bit
// pixels are B, G, R bytes, 32-bit pixels B, G, R, X.
const SdlColourCase kSdlColourCases[] = {
    {"Indexed8", PixelFormat::Indexed8, {1, 200, 255},
     {0x10, 0x20, 0x30, 0xFF, 0x80, 0x01, 0x01, 0x02, 0x03}},
    {"Rgb555", PixelFormat::Rgb555, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00},
     {255, 0, 0, 0, 255, 0, 0, 0, 255}},
    {"Rgb565", PixelFormat::Rgb565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00},
     {255, 0, 0, 0, 255, 0, 0, 0, 255}},
    {"Bgr24", PixelFormat::Bgr24, {0x30, 0x20, 0x10, 0x00, 0x00, 0xFF, 0x01, 0x80, 0x00},
     {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x01}},
    {"Bgrx32", PixelFormat::Bgrx32,
     {0x30, 0x20, 0x10, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x01, 0x80, 0x00, 0x00},
     {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x01}},
};

// SDL itself reads the converted bytes in the texture format chosen for the page format; a
// texture format that names the channels the other way round shows up here.
TEST(PageConvertTest, SdlReadsTheTextureBytesAsThePageColours) {
  const std::vector<uint8_t> palette = TestPalette();
  for (const SdlColourCase& c : kSdlColourCases) {
    SCOPED_TRACE(c.name);
    PaddedPage page(c.format, 3, {c.pixels}, 0);
    const int pitch = 3 * TextureBytesPerPixel(c.format);
    std::vector<uint8_t> texture(pitch, 0);
    ConvertPage(page.surface, palette.data(), texture.data(), pitch);

    uint8_t rgb[9] = {};
    ASSERT_EQ(SDL_ConvertPixels(3, 1, TextureFormatOf(c.format), texture.data(), pitch,
                                SDL_PIXELFORMAT_RGB24, rgb, 9),
              0)
        << SDL_GetError();
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 9), std::vector<uint8_t>(c.rgb, c.rgb + 9));
  }
}

TEST(PageConvertTest, TextureBytesPerPixelAgreesWithSdl) {
  for (PixelFormat f : kAllFormats) {
    SCOPED_TRACE(static_cast<int>(f));
    EXPECT_EQ(TextureBytesPerPixel(f), SDL_BYTESPERPIXEL(TextureFormatOf(f)));
    if (f != PixelFormat::Indexed8) {
      EXPECT_EQ(TextureBytesPerPixel(f), BytesPerPixel(f));
    }
  }
}

// Without a palette an 8-bit page shows black rather than reading through a null pointer.
TEST(PageConvertTest, IndexedPageWithoutPaletteIsBlack) {
  PaddedPage page(PixelFormat::Indexed8, 2, {{7, 9}}, 2);
  std::vector<uint8_t> dst(8, 0xCD);
  ConvertPage(page.surface, nullptr, dst.data(), 8);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0, 0, 0, 0xFF, 0, 0, 0, 0xFF}));
}

}  // namespace
}  // namespace tc::plat
