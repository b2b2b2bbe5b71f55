/*
 * Builds small pictures in memory, passes them to the writer and inspects the bytes it returns.
 * The tests read header fields at fixed offsets and expect the data to start at byte 312, with
 * mask bytes first if there are any and then three colour bytes per pixel or one JPEG strip.
 * CompareSpr24File closes the loop by checking a file against the picture it came from. Pictures
 * are held as four bytes per pixel with alpha last, and Flat and Opaque supply most of them.
 */
#include "tools/spr24_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "graphics/pictures/jpeg.h"
#include "graphics/pictures/spr24.h"

namespace tc {
namespace {

// Assembles the value low byte first, independent of the host's byte order. The caller must make
// sure that four bytes follow `at`.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// A picture of flat-coloured frames; `alpha(frame, x, y)` gives each pixel's alpha.
template <typename Alpha>
Spr24Picture Flat(int32_t w, int32_t h, int frames, Alpha alpha) {
  Spr24Picture p;
  p.width = w;
  p.height = h;
  for (int f = 0; f < frames; ++f) {
    // The cast comes first so that the product is computed in size_t and not in 32 bits.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 4];
        // Each frame gets its own colour: (20, 90, 200), then (60, 90, 170), then (100, 90, 140).
        // Red would wrap around from the seventh frame on.
        q[0] = static_cast<uint8_t>(40 * f + 20);
        q[1] = 90;
        q[2] = static_cast<uint8_t>(200 - 30 * f);
        q[3] = alpha(f, x, y);
      }
    p.frames.push_back(std::move(px));
  }
  return p;
}

Spr24Picture Opaque(int32_t w, int32_t h, int frames) {
  return Flat(w, h, frames, [](int, int32_t, int32_t) { return uint8_t{255}; });
}

// The mode follows from the alpha values alone: no mask when all pixels are opaque, one when the
// frames agree, otherwise one for each frame. An alpha of 200 still counts as opaque. In the last
// case frame 0 has no transparent pixel but gets a mask too, hence three blocks.
TEST(Spr24Writer, ChoosesTheSmallestMaskMode) {
  struct Case {
    const char* name;
    uint8_t (*alpha)(int, int32_t, int32_t);
    uint32_t mode;
    size_t maskBlocks;
  } cases[] = {
      {"all opaque", [](int, int32_t, int32_t) -> uint8_t { return 200; }, 0, 0},
      {"one mask fits all", [](int, int32_t x, int32_t) -> uint8_t { return x < 2 ? 0 : 255; }, 1,
       1},
      {"masks differ", [](int f, int32_t x, int32_t) -> uint8_t { return x < f ? 0 : 255; }, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spr24Picture p = Flat(6, 4, 3, c.alpha);
    std::string error;
    const std::vector<uint8_t> file = BuildSpr24File(p, &error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_EQ(U32At(file, 56), c.mode);
    EXPECT_EQ(U32At(file, 16), 1u);
    EXPECT_EQ(U32At(file, 20), 1u);
    // A frame has 6 * 4 = 24 pixels, at one byte each in a mask and three in the colours. Without
    // masks that gives 312 + 216 = 528 bytes, with three masks 600.
    EXPECT_EQ(file.size(), 312 + c.maskBlocks * 24 + 3 * 24 * 3);
    if (c.maskBlocks > 0) {
      // The third pixel of the first mask is opaque in both cases that have one.
      EXPECT_EQ(file[312 + 2], 255) << "mask bytes are 0 or 255";
    }
    // An empty string means that the file matches the picture.
    EXPECT_EQ(CompareSpr24File(file, p), "");
  }
}

TEST(Spr24Writer, TransparentPixelsCarryTheNearestOpaqueColourAndOpaqueOnesAvoidTheKey) {
  // One row: [key-coloured opaque][opaque red][transparent][transparent][opaque blue]
  Spr24Picture p;
  p.width = 5;
  p.height = 1;
  p.key = 0x00102030;
  p.frames.push_back(
      {0x10, 0x20, 0x30, 255, 200, 0, 0, 255, 9, 9, 9, 0, 9, 9, 9, 0, 0, 0, 250, 255});
  std::string error;
  const std::vector<uint8_t> file = BuildSpr24File(p, &error);
  ASSERT_FALSE(file.empty()) << error;
  const uint8_t* rgb = file.data() + 312 + 5;  // behind the one mask
  // The first pixel equals the key, so its blue goes from 0x30 to 0x31. Of the two transparent
  // pixels, the left one takes the red beside it and the right one the blue beside it; their own
  // 9s are discarded.
  const uint8_t want[] = {0x10, 0x20, 0x31, 200, 0, 0, 200, 0, 0, 0, 0, 250, 0, 0, 250};
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 15), std::vector<uint8_t>(want, want + 15));

  p.key = 0x00FFFFFF;  // a white key: blue cannot rise, it steps down
  p.frames[0][0] = p.frames[0][1] = p.frames[0][2] = 255;
  const std::vector<uint8_t> white = BuildSpr24File(p, &error);
  ASSERT_FALSE(white.empty()) << error;
  EXPECT_EQ(white[312 + 5 + 2], 254);
}

TEST(Spr24Writer, StripCellsAreAlignedBorderedAndEdgeReplicated) {
  // Grey frames: the colour planes are flat, and the luma blocks line up with the 8-aligned
  // cells, so each cell decodes to its own frame's grey up to the border.
  Spr24Picture p = Opaque(10, 5, 3);
  // Gives the frames the greys 60, 130 and 200. Only three bytes of each pixel are set, which
  // leaves alpha at 255.
  for (size_t f = 0; f < p.frames.size(); ++f)
    for (size_t i = 0; i < p.frames[f].size(); i += 4)
      std::memset(&p.frames[f][i], static_cast<int>(60 + 70 * f), 3);
  p.jpegStrip = true;
  p.quality = 100;
  std::string error;
  const std::vector<uint8_t> file = BuildSpr24File(p, &error);
  ASSERT_FALSE(file.empty()) << error;
  EXPECT_EQ(U32At(file, 44), 1u);
  EXPECT_EQ(U32At(file, 52), 4u);
  std::vector<uint8_t> rgb;
  int32_t w = 0, h = 0;
  // The strip starts directly at 312 because an opaque picture has no masks in front of it.
  ASSERT_TRUE(JpegDecodeBytes(file.data() + 312, file.size() - 312, &rgb, &w, &h));
  EXPECT_EQ(w, 24 * 3);  // roundup8(10 + 8)
  EXPECT_EQ(h, 16);      // roundup8(5 + 8)
  // Looks at the last row and the outermost columns of each 24 pixel cell. The picture is only
  // 10x5, so these pixels are padding and have the frame's grey only if its edge was extended into
  // them.
  for (int f = 0; f < 3; ++f)
    for (int corner : {0, 23}) {
      const uint8_t* q = &rgb[(15 * static_cast<size_t>(w) + f * 24 + corner) * 3];
      EXPECT_NEAR(q[1], 60 + 70 * f, 2) << "frame " << f << " column " << corner;
    }
  EXPECT_EQ(CompareSpr24File(file, p), "");
  EXPECT_EQ(BuildSpr24File(p, &error), file) << "the same picture gives the same bytes";
}

TEST(Spr24Writer, FailsWhenAnOpaquePixelDecodesToTheKey) {
  // Noise around the key: many opaque pixels are a step from it, and the lossy strip brings
  // some of them back exactly onto it.
  Spr24Picture p = Opaque(32, 32, 1);
  p.key = 0x00808080;
  p.jpegStrip = true;
  p.quality = 60;
  // Each channel lies between 126 and 130. The three channels of a pixel take different values, so
  // no pixel equals the key beforehand and a match can only come from the JPEG round trip.
  for (size_t i = 0; i < p.frames[0].size(); i += 4)
    for (int c = 0; c < 3; ++c)
      p.frames[0][i + c] = static_cast<uint8_t>(128 + ((i * 7 + c) % 5) - 2);
  std::string error;
  EXPECT_TRUE(BuildSpr24File(p, &error).empty());
  EXPECT_NE(error.find("key"), std::string::npos) << error;
}

TEST(Spr24Writer, RefusesPicturesItCannotStore) {
  struct Case {
    const char* name;
    void (*edit)(Spr24Picture*);
  } cases[] = {
      {"no frames", [](Spr24Picture* p) { p->frames.clear(); }},
      {"257 frames", [](Spr24Picture* p) { p->frames.resize(257, p->frames[0]); }},
      {"width 0", [](Spr24Picture* p) { p->width = 0; }},
      {"frame of another size", [](Spr24Picture* p) { p->frames[0].pop_back(); }},
      {"key with a top byte", [](Spr24Picture* p) { p->key = 0x01000000; }},
      {"quality 0",
       [](Spr24Picture* p) {
         p->jpegStrip = true;
         p->quality = 0;
       }},
      {"strip wider than JPEG allows",
       [](Spr24Picture* p) {
         p->jpegStrip = true;
         p->width = 300;
         p->height = 1;
         // A 300 pixel frame needs a cell of 312 once the border is added and rounded up, and 256
         // cells make 79872 pixels. JPEG stores the width in 16 bits, at most 65535.
         p->frames.assign(256, std::vector<uint8_t>(300 * 4, 255));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a valid picture, so the refusal comes from the edit.
    Spr24Picture p = Opaque(4, 4, 1);
    c.edit(&p);
    std::string error;
    EXPECT_TRUE(BuildSpr24File(p, &error).empty());
    EXPECT_FALSE(error.empty());
  }
}

TEST(Spr24Writer, FieldPictureHasZeroOffsetsAndATransparentMargin) {
  Spr24Picture p = Opaque(8, 6, 2);
  p.xOffset = 5;
  p.yOffset = -3;
  MakeFieldPicture(&p);
  EXPECT_EQ(p.xOffset, 0);
  EXPECT_EQ(p.yOffset, 0);
  for (const std::vector<uint8_t>& f : p.frames)
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        // The margin is two pixels on each side, which leaves columns 2 to 5 and rows 2 and 3
        // opaque.
        const bool inner = x >= 2 && x < 6 && y >= 2 && y < 4;
        EXPECT_EQ(f[(y * 8 + x) * 4 + 3], inner ? 255 : 0) << x << "," << y;
      }
}

TEST(Spr24Writer, WritesAtomicallyAndReadsBack) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spr24_writer_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "PIC.J24").string();
  Spr24Picture p = Opaque(7, 3, 2);
  std::string error;
  ASSERT_TRUE(WriteSpr24File(path.c_str(), p, &error)) << error;
  EXPECT_EQ(std::filesystem::file_size(path), BuildSpr24File(p, &error).size());

  p.frames.clear();  // a refused picture leaves the file as it was
  EXPECT_FALSE(WriteSpr24File(path.c_str(), p, &error));
  // Two opaque frames of 7x3 take 312 + 126 = 438 bytes, the size from the first write.
  EXPECT_EQ(std::filesystem::file_size(path), 312u + 2 * 7 * 3 * 3);
  // The writer does not create a missing folder; it reports failure.
  EXPECT_FALSE(
      WriteSpr24File((dir / "missing" / "X.J24").string().c_str(), Opaque(2, 2, 1), &error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tc
