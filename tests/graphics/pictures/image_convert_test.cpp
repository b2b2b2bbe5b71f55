// Conversions into existing pictures, rectangle blits, copies and byte swaps, each checked
// against a plain per-pixel reference written from the pixel layouts, in every format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/program.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/image.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

// Runs the conversion, blit, copy and swap routines on small pictures and compares the resulting
// bytes with values worked out by the helpers here. Display describes the target, Noise supplies a
// repeatable source and GuardedPicture holds the destination between guard bytes. Reference turns
// one colour into the bytes of a format; for a scaled conversion Bilinear works out that colour
// first. The fixture fills the inverse colour table that format 0 looks colours up in.
// ConvertImageInto is handed its display description, while BlitImageRect takes none, so
// gVideo.displayInfo must be set before it is called.
constexpr size_t kGuard = 16;
// Fills the guards and the pixels alike, so a pixel outside the converted rectangle is expected to
// still hold this value.
constexpr uint8_t kFill = 0xAB;

DisplayInfo Display(int width, int height, int mode) {
  DisplayInfo info{};
  info.Width = width;
  info.Height = height;
  info.ColourMode = mode;
  InitDisplayInfo(&info);
  // Has to follow InitDisplayInfo, so that it replaces whatever that call left in Scaled.
  info.Scaled = 0;  // these small pictures stand for a full screen; tests scale by hand
  return info;
}

// A picture whose pixels lie inside a buffer with guard bytes on both sides; the record's
// pointer is taken back before it goes away, since the buffer is the test's.
class GuardedPicture {
 public:
  // The guards are added in bytes, not pixels: a 7 x 5 picture in a two-byte format takes 70 + 32
  // = 102 bytes, with Pixels pointing at byte 16.
  GuardedPicture(int32_t w, int32_t h, int format)
      : bytes_(static_cast<size_t>(w) * h * BytesPerPixelOfMode(format) + 2 * kGuard, kFill) {
    image.Width = w, image.Height = h, image.Format = format;
    image.Pixels = bytes_.data() + kGuard;
  }
  // Members are destroyed in reverse order, bytes_ before image, so without this the record would
  // still point at storage that is already gone.
  ~GuardedPicture() { image.Pixels = nullptr; }
  bool GuardsIntact() const {
    // Walks inwards from both ends at once: i = 0 compares the first and the last byte, i = 15 the
    // guard bytes next to the pixels.
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes_[i] != kFill || bytes_[bytes_.size() - 1 - i] != kFill) return false;
    return true;
  }
  // Rows are packed without padding, so the width alone gives the row step. There is no bounds
  // check: x and y must lie inside the picture.
  std::vector<uint8_t> Pixel(int32_t x, int32_t y) const {
    const size_t bpp = static_cast<size_t>(BytesPerPixelOfMode(image.Format));
    const uint8_t* p = image.Pixels + (static_cast<size_t>(y) * image.Width + x) * bpp;
    return {p, p + bpp};
  }
  ImageBuffer image;

 private:
  std::vector<uint8_t> bytes_;
};

// The same size and seed give the same picture, so a failure can be repeated. The check is an
// EXPECT because ASSERT macros return void and cannot be used in a function that returns a value.
ImageBuffer Noise(int32_t w, int32_t h, uint32_t seed) {
  ImageBuffer image;
  EXPECT_EQ(CreateImageBuffer32(&image, w, h), 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps modulo 2^32 by definition. The shift on the next line then
      // leaves 24 bits, so the top byte of the stored pixel is 0.
      seed = seed * 1664525u + 1013904223u;
      SetImagePixel(&image, x, y, seed >> 8);
    }
  return image;
}

// The bytes of one pixel of colour (r, g, b) at (x, y) in the display's format.
std::vector<uint8_t> Reference(const DisplayInfo& d, int format, int r, int g, int b, int32_t x,
                               int32_t y, bool dither) {
  auto u8 = [](int v) { return static_cast<uint8_t>(v); };
  // Dither and position matter only to the 16-bit formats in the default branch; 0, 3 and 4 ignore
  // them.
  switch (format) {
    // Five bits per channel form the cell number, red highest: white gives 31 * 1024 + 31 * 32 +
    // 31 = 32767, the last cell.
    case 0: return {gPalette.inverseColourTable[((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3)]};
    case 3: return {u8(b), u8(g), u8(r)};
    case 4: return {u8(b), u8(g), u8(r), 0};
    default: {
      auto channel = [&](int c, int bits, int shift, uint32_t mask) {
        // A 5-bit channel drops 3 bits (low = 7), a 6-bit one drops 2 (low = 3).
        const int loss = 8 - bits, low = (1 << loss) - 1;
        int v = c >> loss;
        // The larger the dropped remainder, the more positions round up. 132 in 5 bits is 16 with
        // remainder 4, so it becomes 17 where the noise's low three bits are 0 to 3. A remainder
        // of 0 is not raised anywhere. Masking also gives 0 to low for negative noise.
        if (dither && (DitherNoise(x, y) & low) < (c & low)) ++v;
        // Without the limit, 255 would round up from 31 to 32 and lose its value to the mask or
        // spill into the next field.
        v = std::min(v, (1 << bits) - 1);
        return (static_cast<uint32_t>(v) << shift) & mask;
      };
      const uint32_t w = channel(r, d.RedBits, d.RedShift, d.RedMask) +
                         channel(g, d.GreenBits, d.GreenShift, d.GreenMask) +
                         channel(b, d.BlueBits, d.BlueShift, d.BlueMask);
      // The low byte comes first, the order in which a little-endian machine stores the word.
      return {u8(w), u8(w >> 8)};
    }
  }
}

// The colour a scaled conversion gives output pixel (x, y), straight from the description.
void Bilinear(const ImageBuffer& src, double inv, int32_t x, int32_t y, int c[3]) {
  // The output position times inv is the source position: with inv 1.5, output column 1 falls on
  // 1.5, so columns 1 and 2 are mixed half and half.
  double fy = y * inv, fx = x * inv;
  const int sy = static_cast<int>(fy), sx = static_cast<int>(fx);
  fy -= sy, fx -= sx;
  // The last column and row have no neighbour and stand in for it themselves, so no read leaves
  // the source.
  const int rx = sx < src.Width - 1 ? sx + 1 : sx, by = sy < src.Height - 1 ? sy + 1 : sy;
  const uint32_t tl = GetImagePixel(&src, sx, sy), tr = GetImagePixel(&src, rx, sy),
                 bl = GetImagePixel(&src, sx, by), br = GetImagePixel(&src, rx, by);
  for (int k = 0; k < 3; ++k) {
    const int sh = 16 - 8 * k;
    // The cast truncates, so the small addend keeps a sum that rounding left just under a whole
    // number, such as 76.9999999, from dropping to 76.
    c[k] = static_cast<int>(
        ((tl >> sh) & 255) * (1 - fx) * (1 - fy) + ((tr >> sh) & 255) * fx * (1 - fy) +
        ((bl >> sh) & 255) * (1 - fx) * fy + ((br >> sh) & 255) * fx * fy + 0.000001);
  }
}

class ImageConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    ASSERT_EQ(AllocInverseColourTables(), 1);
    // Scatters the entries so that a lookup in a neighbouring cell shows up: cells 0, 1 and 2 hold
    // 0, 158 and 60.
    for (int c = 0; c < kInverseTableBytes; ++c)
      gPalette.inverseColourTable[c] = static_cast<uint8_t>((c * 2654435761u) >> 24);
  }
  void TearDown() override { ResetProgram(); }
};

TEST_F(ImageConvertTest, ConvertIntoMatchesTheReferenceInEveryFormat) {
  struct Area {
    bool given;
    Rect r;
  };
  // The first area passes a null rectangle, the second starts left of and above the picture, and
  // the third runs past its right and bottom edges.
  const Area areas[] = {{false, {}}, {true, {-3, -2, 5, 4}}, {true, {2, 1, 100, 100}}};
  // Scaled: 1.5 source pixels per output pixel from a 12 x 8 source, and the uneven step of a
  // 1024-pixel layout on an 800-pixel screen over a wider picture, whose rows are converted
  // two pixels at a time with one left over; unscaled: a source larger than the destination,
  // so the cut to both sizes shows. The pictures of screen size are converted in bands.
  struct Shape {
    bool scaled;
    double invScale;
    int32_t w, h, srcW, srcH;
  };
  // The scaled sources hold both pixels of each blend. For 37 columns at 1.28 the last one falls
  // on 36 * 1.28 = 46.08 and reads columns 46 and 47 of 48; for 401 columns it falls on 512 and
  // reads 512 and 513 of 514.
  const Shape shapes[] = {
      {false, 1.0, 7, 5, 9, 6},         {true, 1.5, 7, 5, 12, 8},
      {true, 1.28, 37, 6, 48, 8},       {false, 1.0, 401, 330, 410, 333},
      {true, 1.28, 401, 330, 514, 424}};
  for (int format = 0; format <= 4; ++format)
    for (const Shape& shape : shapes)
      for (const Area& area : areas) {
        const bool scaled = shape.scaled;
        SCOPED_TRACE(testing::Message()
                     << "format " << format << " " << shape.w << "x" << shape.h
                     << (scaled ? " scaled" : "") << " rect " << area.r.x0 << "," << area.r.y0
                     << ".." << area.r.x1 << "," << area.r.y1);
        const int32_t kW = shape.w, kH = shape.h;
        DisplayInfo info = Display(kW, kH, format);
        if (scaled) info.Scaled = 1, info.InvScale = shape.invScale;
        const ImageBuffer src = Noise(shape.srcW, shape.srcH, scaled ? 3 : 5);
        GuardedPicture dst(kW, kH, format);
        ASSERT_EQ(ConvertImageInto(&dst.image, src, info, area.given ? &area.r : nullptr, true), 1);
        ASSERT_TRUE(dst.GuardsIntact());
        // Stands for the null rectangle. Each source here is larger than its destination, so the
        // whole destination counts as inside.
        const Rect whole{0, 0, src.Width, src.Height};
        const Rect& r = area.given ? area.r : whole;
        const size_t bpp = static_cast<size_t>(BytesPerPixelOfMode(format));
        for (int32_t y = 0; y < kH; ++y)
          for (int32_t x = 0; x < kW; ++x) {
            // Left and top are inclusive, right and bottom exclusive: {-3, -2, 5, 4} covers
            // columns 0 to 4 and rows 0 to 3.
            const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            std::vector<uint8_t> want(bpp, kFill);
            if (inside) {
              int c[3];
              const uint32_t p = GetImagePixel(&src, x, y);
              if (scaled)
                Bilinear(src, info.InvScale, x, y, c);
              else
                c[0] = (p >> 16) & 255, c[1] = (p >> 8) & 255, c[2] = p & 255;
              // The dither position is the output pixel's, also when the colour came from a scaled
              // source position.
              want = Reference(info, format, c[0], c[1], c[2], x, y, true);
            }
            ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
          }
      }
}

TEST_F(ImageConvertTest, ConvertIntoRefusesUnfitPictures) {
  const ImageBuffer src = Noise(8, 6, 1);
  ImageBuffer other = Noise(8, 6, 1);
  // Only the label changes; the buffer keeps its four bytes per pixel.
  other.Format = 3;
  DisplayInfo tooFar = Display(8, 6, 2);
  tooFar.Scaled = 1, tooFar.InvScale = 1.5;  // the last column would read column 10.5
  struct Case {
    const char* what;
    const ImageBuffer& source;
    DisplayInfo info;
    int destFormat;
  };
  // The destination is 8 x 6 in format 2 for each case, so every row has a single reason to be
  // refused.
  const Case cases[] = {
      {"source not true colour", other, Display(8, 6, 2), 2},
      {"description of another size", src, Display(8, 5, 2), 2},
      {"description of another mode", src, Display(8, 6, 1), 2},
      {"scaled source too small", src, tooFar, 2},
  };
  for (const Case& c : cases) {
    GuardedPicture dst(8, 6, c.destFormat);
    EXPECT_EQ(ConvertImageInto(&dst.image, c.source, c.info, nullptr, true), 0) << c.what;
    EXPECT_EQ(dst.Pixel(7, 5), std::vector<uint8_t>(2, kFill)) << c.what;
  }
  GuardedPicture indexed(8, 6, 0);
  // Drops the table SetUp filled, leaving an otherwise valid 8-bit conversion with nothing to look
  // colours up in.
  ResetProgram();  // no inverse colour table
  EXPECT_EQ(ConvertImageInto(&indexed.image, src, Display(8, 6, 0), nullptr, true), 0);
}

TEST_F(ImageConvertTest, RectBlitMatchesTheReferenceInEveryFormat) {
  struct Case {
    int32_t x0, y0, x1, y1, sx, sy;
  };
  // sx, sy name the source pixel for the first pixel left after clipping. In the third case
  // destination (0, 0) takes source (3, 0), not (5, 1).
  const Case cases[] = {
      {0, 0, 7, 5, 0, 0},      // the whole picture
      {0, 0, 7, 5, 2, 1},      // offset into a larger source
      {-2, -1, 4, 3, 3, 0},    // raised to 0 without moving the source
      {3, 2, 50, 50, 0, 0},    // cut to the destination
      {-9, -9, 99, 99, 1, 1},  // both
  };
  for (int format = 0; format <= 4; ++format)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "format " << format << " rect " << c.x0 << "," << c.y0 << ".." << c.x1 << ","
                   << c.y1 << " from " << c.sx << "," << c.sy);
      gVideo.displayInfo = Display(7, 5, format);
      const ImageBuffer src = Noise(10, 8, 9);
      GuardedPicture dst(7, 5, format);
      ASSERT_EQ(BlitImageRect(&dst.image, src, c.x0, c.y0, c.x1, c.y1, c.sx, c.sy, true), 1);
      ASSERT_TRUE(dst.GuardsIntact());
      // The same cut the blit has to make: {3, 2, 50, 50} shrinks to columns 3 to 6 and rows 2 to
      // 4.
      const int32_t x0 = std::max(c.x0, 0), y0 = std::max(c.y0, 0);
      const int32_t x1 = std::min(c.x1, 7), y1 = std::min(c.y1, 5);
      const size_t bpp = static_cast<size_t>(BytesPerPixelOfMode(format));
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) {
          std::vector<uint8_t> want(bpp, kFill);
          if (x >= x0 && x < x1 && y >= y0 && y < y1) {
            const uint32_t p = GetImagePixel(&src, c.sx + x - x0, c.sy + y - y0);
            want = Reference(gVideo.displayInfo, format, (p >> 16) & 255, (p >> 8) & 255, p & 255,
                             x, y, true);
          }
          ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(ImageConvertTest, RectBlitRefusesASourceThatDoesNotHoldTheRectangle) {
  gVideo.displayInfo = Display(7, 5, 2);
  const ImageBuffer src = Noise(6, 5, 2);
  struct Case {
    const char* what;
    int32_t x0, y0, x1, y1, sx, sy;
  };
  // The source is 6 x 5. In the second case columns 3 to 6 are wanted but 5 is the last; in the
  // third, rows 3 to 5 are wanted but 4 is the last.
  const Case cases[] = {
      {"source narrower than the rectangle", 0, 0, 7, 5, 0, 0},
      {"rectangle from sx runs past the source", 0, 0, 4, 5, 3, 0},
      {"rectangle from sy runs past the source", 0, 0, 3, 3, 0, 3},
      {"sx outside the destination", 0, 0, 1, 1, 7, 0},
      {"sy outside the destination", 0, 0, 1, 1, 0, 5},
  };
  for (const Case& c : cases) {
    GuardedPicture dst(7, 5, 2);
    EXPECT_EQ(BlitImageRect(&dst.image, src, c.x0, c.y0, c.x1, c.y1, c.sx, c.sy, true), 0)
        << c.what;
    // Visits all 7 * 5 pixels, so a blit that wrote a few rows before refusing would be caught.
    for (int32_t i = 0; i < 35; ++i)
      ASSERT_EQ(dst.Pixel(i % 7, i / 7), std::vector<uint8_t>(2, kFill)) << c.what;
  }
}

TEST_F(ImageConvertTest, CopyReusesAMatchingBufferAndReplacesAnother) {
  const ImageBuffer src = Noise(4, 3, 11);
  ImageBuffer same = Noise(4, 3, 12);
  // Size and format already match, so the copy must keep this allocation and change only its
  // contents.
  const uint8_t* kept = same.Pixels;
  ASSERT_EQ(CopyImageBuffer(&same, &src), 1);
  EXPECT_EQ(same.Pixels, kept);
  EXPECT_EQ(std::memcmp(same.Pixels, src.Pixels, 4 * 3 * 4), 0);

  ImageBuffer other = Noise(2, 2, 13);  // its buffer is freed (the leak check sees it)
  ASSERT_EQ(CopyImageBuffer(&other, &src), 1);
  EXPECT_EQ(other.Width, 4);
  EXPECT_EQ(other.Height, 3);
  EXPECT_EQ(other.Format, 4);
  // The pixels are duplicated, not shared; with a shared pointer both records would own one
  // buffer.
  EXPECT_NE(other.Pixels, src.Pixels);
  EXPECT_EQ(std::memcmp(other.Pixels, src.Pixels, 4 * 3 * 4), 0);

  ImageBuffer empty, target;
  EXPECT_EQ(CopyImageBuffer(&target, &empty), 0);
  EXPECT_EQ(target.Pixels, nullptr);
}

TEST_F(ImageConvertTest, SwapReversesTheChannelOrder) {
  struct Case {
    int format;
    std::vector<uint8_t> before, after;
  };
  // In format 3 the outer two bytes of each pixel change places. In format 4 the first byte of
  // each four stays put and the other three are reversed.
  const Case cases[] = {
      {3, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {4, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 3, 2, 1, 4, 7, 6, 5}},
  };
  for (const Case& c : cases) {
    GuardedPicture p(2, 1, c.format);
    std::memcpy(p.image.Pixels, c.before.data(), c.before.size());
    ASSERT_EQ(SwapPixelBytes(&p.image), 1);
    EXPECT_EQ(std::vector<uint8_t>(p.image.Pixels, p.image.Pixels + c.after.size()), c.after);
    EXPECT_TRUE(p.GuardsIntact());
  }
  for (int format : {0, 1, 2}) {
    GuardedPicture p(2, 1, format);
    EXPECT_EQ(SwapPixelBytes(&p.image), 0) << format;
  }
  ImageBuffer empty;
  // Format 4 is one the swap accepts, so the refusal comes from the absent pixels.
  empty.Format = 4;
  EXPECT_EQ(SwapPixelBytes(&empty), 0);
}

}  // namespace
}  // namespace tc
