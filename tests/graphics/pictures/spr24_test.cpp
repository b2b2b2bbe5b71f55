/*
 * Builds small sprite files with the writer from tools, saves them in a directory of their own and
 * loads them into gSpr24 slots for displays of several widths and colour modes. SetMode has to run
 * before a load, because the loader converts the frames to the current display, and Px reads them
 * back by that same mode. Further tests draw a loaded slot into the background or a page and
 * follow the redraw counters and the renderer's box history. A refused load has to leave the slot
 * all zero.
 */
#include "graphics/pictures/spr24.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/program.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/image.h"
#include "graphics/pictures/mask.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "tools/spr24_writer.h"

namespace tc {
namespace {

// Indexed by colour mode. Both 16-bit keys are red 31, green 0, blue 30. Modes 3 and 4 share a
// value because Px reads their frames as 32-bit pixels.
constexpr uint32_t kKeyOfMode[5] = {0, 0x7C1E, 0xF81E, 0x00FF00FE, 0x00FF00FE};

struct Rgb {
  uint8_t r, g, b;
};

// Frames from a colour function (frame, x, y) -> RGBA.
template <typename Pixel>
Spr24Picture MakePicture(int32_t w, int32_t h, int frames, Pixel pixel) {
  // Pixels are stored row by row, four bytes each. The fourth decides transparency: the tests use
  // 0 for transparent and 255 for opaque.
  Spr24Picture p;
  p.width = w;
  p.height = h;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> px;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const std::array<uint8_t, 4> c = pixel(f, x, y);
        px.insert(px.end(), c.begin(), c.end());
      }
    p.frames.push_back(std::move(px));
  }
  return p;
}

// Flat opaque frames, a different colour each.
Spr24Picture FlatFrames(int32_t w, int32_t h, int frames) {
  // Frame 0 is (60, 120, 200) and frame 1 is (150, 120, 110). The values stay within a byte up to
  // frame 2; at frame 3 red would be 330 and wrap.
  return MakePicture(w, h, frames, [](int f, int32_t, int32_t) {
    return std::array<uint8_t, 4>{static_cast<uint8_t>(60 + 90 * f), 120,
                                  static_cast<uint8_t>(200 - 90 * f), 255};
  });
}

class Spr24Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes running side by side from overwriting each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("spr24_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ResetProgram();
    // BackgroundBuffer points into background_, which goes away with the fixture, so the global
    // description must not keep it.
    gVideo.displayInfo = {};
    gVideo.pageCount = 0;
    std::filesystem::remove_all(dir_);
  }

  // A display of `width` (640, 800, 1024) in `mode`; 8-bit displays get a cube whose cells all
  // map to distinct-enough indices (10 + cell % 236) so that colour changes show.
  void SetMode(int32_t width, int mode) {
    gVideo.displayInfo = {};
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = width * 3 / 4;
    gVideo.displayInfo.ColourMode = mode;
    // Needs width, height and mode first; the buffer size below depends on the BytesPerPixel it
    // sets.
    InitDisplayInfo(&gVideo.displayInfo);
    if (mode == 0) {
      ASSERT_TRUE(AllocInverseColourTables());
      // The entries run from 10 to 245, so no colour maps to 0, the key of mode 0.
      for (int c = 0; c < kInverseTableBytes; ++c)
        gPalette.inverseColourTable[c] = static_cast<uint8_t>(10 + c % 236);
    }
    background_.assign(static_cast<size_t>(gVideo.displayInfo.Width) * gVideo.displayInfo.Height *
                           gVideo.displayInfo.BytesPerPixel,
                       0);
    // Taken after assign, which may move the storage. A pointer kept from an earlier SetMode would
    // be stale.
    gVideo.displayInfo.BackgroundBuffer = background_.data();
  }

  std::string Save(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string Save(const Spr24Picture& p, const std::string& name) {
    std::string error;
    const std::vector<uint8_t> bytes = BuildSpr24File(p, &error);
    // Reports the writer's message if it refuses the picture, so a bad fixture is not mistaken for
    // a loader error.
    EXPECT_FALSE(bytes.empty()) << error;
    return Save(bytes, name);
  }

  // Frames hold one, two or four bytes per pixel by mode, mode 3 included in the four. The mode
  // must still be the one the image was loaded in.
  static uint32_t Px(const Spr24Image& im, int frame, int32_t x, int32_t y) {
    const size_t i = static_cast<size_t>(y) * im.Width + x;
    const uint8_t* f = im.Frames[frame];
    switch (gVideo.displayInfo.ColourMode) {
      case 0:
        return f[i];
      case 1:
      case 2:
        return reinterpret_cast<const uint16_t*>(f)[i];
      default:
        return reinterpret_cast<const uint32_t*>(f)[i];
    }
  }
  static bool IsZero(const Spr24Image& im) {
    static const Spr24Image zero{};
    // Compares the raw bytes of the whole record, so a single leftover pointer, size or counter
    // fails the test.
    return std::memcmp(&im, &zero, sizeof im) == 0;
  }

  std::filesystem::path dir_;
  std::vector<uint8_t> background_;
};

TEST_F(Spr24Test, SizePositionAndKeyRingInEveryMode) {
  struct Size {
    // The 100 x 50 picture has header offset (8, 4) and is loaded at (16, 12), which adds up to
    // (24, 16). At 800 the divisor is 1.28: 24 / 1.28 + 0.5 = 19.25 gives 19, and 16 / 1.28 + 0.5
    // = 13 gives 13.
    int32_t width, w, h, x, y;
  } sizes[] = {
      {1024, 100, 50, 24, 16},  // unscaled: offset + (x, y) exactly
      {800, 78, 39, 19, 13},    // trunc(78.125 + 0.5), trunc(39.0625 + 0.5)
      {640, 63, 31, 15, 10},    // trunc(62.5 + 0.5), trunc(31.25 + 0.5)
  };
  // The same expectations hold for raw frames and for a JPEG strip, so the two ways of storing
  // them must agree on geometry.
  for (bool strip : {false, true}) {
    Spr24Picture p = FlatFrames(100, 50, 2);
    p.xOffset = 8;
    p.yOffset = 4;
    p.jpegStrip = strip;
    const std::string path = Save(p, strip ? "STRIP.J24" : "RAW.J24");
    for (const Size& s : sizes)
      for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(testing::Message()
                     << (strip ? "strip " : "raw ") << s.width << " mode " << mode);
        SetMode(s.width, mode);
        Spr24Image& im = gSpr24.slots[0];
        ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 16, 12), 1);
        EXPECT_EQ(im.Width, s.w);
        EXPECT_EQ(im.Height, s.h);
        EXPECT_EQ(im.X, s.x);
        EXPECT_EQ(im.Y, s.y);
        EXPECT_EQ(im.FrameCount, 2);
        EXPECT_EQ(im.Compression, strip ? 1 : 0);
        // Up to mode 2 the record reports the display's own key; in modes 3 and 4 it reports the
        // key written in the file.
        EXPECT_EQ(im.KeyColour, mode <= 2 ? kKeyOfMode[mode] : p.key);
        const uint32_t key = kKeyOfMode[mode];
        const bool scaled = s.width != 1024;
        // A scaled picture loses its outer ring to the key; an unscaled one keeps every pixel.
        for (auto [x, y] : {std::pair{0, 0}, {s.w - 1, s.h / 2}, {s.w / 2, s.h - 1}, {0, s.h / 2}})
          EXPECT_EQ(Px(im, 0, x, y) == key, scaled) << x << "," << y;
        EXPECT_NE(Px(im, 0, s.w / 2, s.h / 2), key);
        EXPECT_NE(Px(im, 1, s.w / 2, s.h / 2), Px(im, 0, s.w / 2, s.h / 2)) << "frame 1 differs";
      }
  }
}

TEST_F(Spr24Test, RealColoursNeverTurnIntoTheDrawingKey) {
  struct Case {
    int mode;
    Rgb colour;
    // Each colour would convert exactly to its mode's key: (248, 0, 240) is 31, 0, 30 in 555,
    // which is 0x7C1E. The loader must store the value one higher, changing only the lowest blue
    // bit.
    uint32_t stored;
  } cases[] = {
      {1, {248, 0, 240}, 0x7C1F},
      {2, {248, 0, 240}, 0xF81F},
      {3, {255, 0, 254}, 0x00FF00FF},
      {4, {255, 0, 254}, 0x00FF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetMode(1024, c.mode);
    const std::string path =
        Save(MakePicture(4, 4, 1,
                         [&](int, int32_t, int32_t) {
                           return std::array<uint8_t, 4>{c.colour.r, c.colour.g, c.colour.b, 255};
                         }),
             "GUARD.J24");
    Spr24Image& im = gSpr24.slots[1];
    ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 5, 6, /*dither=*/false), 1);
    EXPECT_EQ(Px(im, 0, 1, 1), c.stored);
    DrawSpr24Image(&im);  // and it is drawn, not skipped
    const size_t bpp = static_cast<size_t>(gVideo.displayInfo.BytesPerPixel);
    uint32_t drawn = 0;
    // The picture stands unscaled at (5, 6), so this is its first pixel. At most three bytes are
    // copied, which leaves the fourth byte of a 32-bit pixel out of the comparison.
    std::memcpy(&drawn, &background_[(6 * 1024 + 5) * bpp], std::min<size_t>(bpp, 3));
    EXPECT_EQ(drawn, c.stored & (bpp == 2 ? 0xFFFFu : 0xFFFFFFu));
  }
}

TEST(Spr24Dither, NoiseValues) {
  // Negative coordinates follow the same rule as positive ones: (-1, 0) has x ^ y = -1 and gives
  // 1030 - 1029 = 1; (-7, 9) has x ^ y = -16 and gives 1030 - 16464 = -15434.
  struct Case {
    int32_t x, y, noise;
  } cases[] = {{0, 0, 1030},      {1, 0, 2059},       {5, 3, 7204},   {-1, 0, 1},
               {1000, 7, -11343}, {123, 456, -10107}, {-7, 9, -15434}};
  for (const Case& c : cases) EXPECT_EQ(DitherNoise(c.x, c.y), c.noise) << c.x << "," << c.y;
}

TEST_F(Spr24Test, DitherIsAnchoredByTheHeaderOffsetsWithPerChannelOffsets) {
  SetMode(1024, 2);
  Spr24Picture p = MakePicture(16, 4, 1, [](int, int32_t, int32_t) {
    // In 565 these values truncate to 0 with the largest possible remainders, so any bit set in a
    // stored pixel comes from dither alone.
    return std::array<uint8_t, 4>{7, 3, 7, 255};  // every dropped bit set, nothing kept
  });
  p.xOffset = 3;
  p.yOffset = 1;
  const std::string path = Save(p, "DITHER.J24");
  Spr24Image& a = gSpr24.slots[0];
  Spr24Image& b = gSpr24.slots[1];
  ASSERT_EQ(LoadSpr24Image(&a, path.c_str(), nullptr, 0, 0), 1);
  // Same file, other caller position. The frames must match, so only the header offsets may enter
  // the dither position.
  ASSERT_EQ(LoadSpr24Image(&b, path.c_str(), nullptr, 200, 100), 1);
  EXPECT_EQ(std::memcmp(a.Frames[0], b.Frames[0], 16 * 4 * 2), 0) << "caller position moves it";
  int raised = 0;
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 16; ++i) {
      // Red reads the noise 5 columns further on, green 85 and blue at the pixel itself, so the
      // channels do not round up in step. With remainder 7 a channel rises unless the noise's low
      // three bits are all set; for green the same holds with 3 and two bits.
      const uint32_t r = (DitherNoise(3 + i + 5, 1 + j) & 7) < 7;
      const uint32_t g = (DitherNoise(3 + i + 85, 1 + j) & 3) < 3;
      const uint32_t bl = (DitherNoise(3 + i, 1 + j) & 7) < 7;
      EXPECT_EQ(Px(a, 0, i, j), r << 11 | g << 5 | bl) << i << "," << j;
      raised += static_cast<int>(r + g + bl);
    }
  // Guards the test itself: if nothing were raised, the loop above would pass without having
  // checked any dither.
  EXPECT_GT(raised, 0);
  ASSERT_EQ(LoadSpr24Image(&a, path.c_str(), nullptr, 0, 0, /*dither=*/false), 1);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Px(a, 0, i, 2), 0u) << "plain truncation";
}

TEST_F(Spr24Test, MasksMakePixelsTransparentUnscaledAndScaled) {
  // Frame f is transparent left of column 20 + 4f: one mask per frame.
  const Spr24Picture perFrame = MakePicture(40, 20, 2, [](int f, int32_t x, int32_t) {
    return std::array<uint8_t, 4>{90, 90, 90, static_cast<uint8_t>(x < 20 + 4 * f ? 0 : 255)};
  });
  // The transparent part is the same in both frames here, in contrast to the picture above.
  const Spr24Picture shared = MakePicture(40, 20, 2, [](int, int32_t x, int32_t) {
    return std::array<uint8_t, 4>{90, 90, 90, static_cast<uint8_t>(x < 20 ? 0 : 255)};
  });
  struct Case {
    int32_t width;
    const Spr24Picture* picture;
    int frame;
    // Scaled, an output column takes the mask of the source column it falls on, cut to a whole
    // number. 12 * 1.6 = 19.2 is still transparent and 13 * 1.6 = 20.8 is not; for frame 1 the
    // edge at 24 is reached by 15 * 1.6 = 24.
    int32_t lastKeyed;  // the last transparent column of row 5
  } cases[] = {
      {1024, &shared, 1, 19},   {1024, &perFrame, 0, 19},
      {1024, &perFrame, 1, 23}, {640, &shared, 1, 12},  // dx x 1.6 < 20
      {640, &perFrame, 1, 14},                          // dx x 1.6 < 24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " frame " << c.frame);
    SetMode(c.width, 4);
    const std::string path = Save(*c.picture, "MASK.J24");
    Spr24Image& im = gSpr24.slots[2];
    ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 0, 0), 1);
    // At 640 the picture is 25 x 13, so row 5 and these columns lie inside the keyed outer ring
    // and the key found here can only come from the mask.
    EXPECT_EQ(Px(im, c.frame, c.lastKeyed, 5), kKeyOfMode[4]);
    EXPECT_NE(Px(im, c.frame, c.lastKeyed + 1, 5), kKeyOfMode[4]);
  }
}

TEST_F(Spr24Test, AMaskFileAppliesToEveryFrameAndItsEdgeStandsForTheRest) {
  // A 4 x 2 mask on an 8 x 4 picture: its last column and row repeat over the rest.
  uint8_t bits[] = {0, 9, 9, 0,  //
                    9, 9, 9, 9};
  Image8 mask{4, 2, bits};
  const std::string maskPath = (dir_ / "SIDE.MSK").string();
  ASSERT_EQ(SaveMaskImage(&mask, maskPath.c_str(), 0), 1);
  SetMode(1024, 1);
  const std::string path = Save(FlatFrames(8, 4, 2), "SIDE.J24");
  Spr24Image& im = gSpr24.slots[4];
  ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), maskPath.c_str(), 0, 0), 1);
  for (int f = 0; f < 2; ++f)
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        // Row 0 is transparent in column 0 and from column 3 on, since mask column 3 stands for
        // columns 3 to 7. Rows 1 to 3 all use the opaque second mask row.
        const bool keyed = y == 0 && (x == 0 || x >= 3);
        EXPECT_EQ(Px(im, f, x, y) == kKeyOfMode[1], keyed) << f << ": " << x << "," << y;
      }
  // A mask that was asked for but cannot be read fails the whole load; the picture is not shown
  // without it.
  EXPECT_EQ(LoadSpr24Image(&im, path.c_str(), (dir_ / "NONE.MSK").string().c_str(), 0, 0), 0);
  EXPECT_TRUE(IsZero(im));
}

TEST_F(Spr24Test, EightBitFramesSnapSmallDifferencesToFrameZero) {
  // Frame 0 is (63, 63, 63) everywhere; frame 1's pixels differ by a channel sum of 2, 6, 7.
  const Rgb later[3] = {{64, 64, 63}, {65, 65, 65}, {65, 65, 66}};
  const Spr24Picture p = MakePicture(3, 1, 2, [&](int f, int32_t x, int32_t) {
    const Rgb c = f == 0 ? Rgb{63, 63, 63} : later[x];
    return std::array<uint8_t, 4>{c.r, c.g, c.b, 255};
  });
  auto cell = [](Rgb c) {
    return 10 + (((c.r >> 3) << 10) + ((c.g >> 3) << 5) + (c.b >> 3)) % 236;
  };
  SetMode(1024, 0);
  const std::string path = Save(p, "SNAP.J24");
  Spr24Image& im = gSpr24.slots[0];
  ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 0, 0), 1);
  const uint32_t first = static_cast<uint32_t>(cell({63, 63, 63}));
  EXPECT_EQ(Px(im, 1, 0, 0), first);
  EXPECT_EQ(Px(im, 1, 1, 0), first);
  EXPECT_EQ(Px(im, 1, 2, 0), static_cast<uint32_t>(cell(later[2])));
  // (63, 63, 63) maps to index 93 and (64, 64, 63) to 205. If both gave the same index, the test
  // would pass without any snapping.
  EXPECT_NE(first, static_cast<uint32_t>(cell(later[0]))) << "the fixture must show the snap";

  SetMode(1024, 4);  // only 8-bit displays snap
  ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 0, 0), 1);
  // The pixel's own colour (64, 64, 63), although it differs from frame 0 by only 2.
  EXPECT_EQ(Px(im, 1, 0, 0), 0x0040403Fu);
}

TEST_F(Spr24Test, RefusedFilesLeaveTheSlotZeroAndNothingAllocated) {
  SetMode(640, 4);
  // Frame 0 is fully opaque and frame 1 has a transparent first column. The masks differ, so the
  // file has to carry one for each frame.
  Spr24Picture raw = MakePicture(10, 5, 2, [](int f, int32_t x, int32_t) {
    return std::array<uint8_t, 4>{50, 60, 70, static_cast<uint8_t>(x < f ? 0 : 255)};
  });
  Spr24Picture strip = FlatFrames(10, 5, 2);
  strip.jpegStrip = true;
  std::string error;
  const std::vector<uint8_t> rawFile = BuildSpr24File(raw, &error);  // per-frame masks
  const std::vector<uint8_t> stripFile = BuildSpr24File(strip, &error);
  const std::string good = Save(rawFile, "GOOD.J24");
  // Writes a 32-bit value low byte first over the bytes at the given position.
  auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* name;
    bool fromStrip;
    // A lambda must capture nothing to become a plain function pointer, so the edits receive put
    // as an argument.
    void (*edit)(std::vector<uint8_t>&, decltype(put)&);
  } cases[] = {
      {"magic", false, [](auto& b, auto&) { b[4] = '5'; }},
      {"version 2", false, [](auto& b, auto& p) { p(b, 8, 2); }},
      {"16 bits per pixel", false, [](auto& b, auto& p) { p(b, 12, 16); }},
      {"value 1 is 0", false, [](auto& b, auto& p) { p(b, 16, 0); }},
      {"width 0", false, [](auto& b, auto& p) { p(b, 24, 0); }},
      {"huge size", false,
       [](auto& b, auto& p) {
         // Both sizes are positive as signed numbers, but their product does not fit 32 bits, so a
         // size computed that narrowly could look small.
         p(b, 24, 0x7FFFFFFF);
         p(b, 28, 0x7FFFFFFF);
       }},
      {"0 frames", false, [](auto& b, auto& p) { p(b, 40, 0); }},
      {"257 frames", false, [](auto& b, auto& p) { p(b, 40, 257); }},
      {"compression 2", false, [](auto& b, auto& p) { p(b, 44, 2); }},
      {"border 17", false, [](auto& b, auto& p) { p(b, 52, 17); }},
      {"short header", false, [](auto& b, auto&) { b.resize(311); }},
      {"short mask", false, [](auto& b, auto&) { b.resize(312 + 50 + 49); }},
      {"short frame", false, [](auto& b, auto&) { b.pop_back(); }},
      {"wrong strip size", true, [](auto& b, auto& p) { p(b, 24, 20); }},
      {"truncated strip", true, [](auto& b, auto&) { b.resize(b.size() / 2); }},
      {"strip not JPEG", true, [](auto& b, auto&) { std::memset(&b[312], 0x55, b.size() - 312); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Edits a fresh copy, so the damage of one case does not carry over to the next.
    std::vector<uint8_t> bytes = c.fromStrip ? stripFile : rawFile;
    c.edit(bytes, put);
    const std::string path = Save(bytes, "BAD.J24");
    Spr24Image& im = gSpr24.slots[7];
    ASSERT_EQ(LoadSpr24Image(&im, good.c_str(), nullptr, 0, 0), 1);  // a reload frees it first
    EXPECT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 0, 0), 0);
    EXPECT_TRUE(IsZero(im));
  }
  Spr24Image& im = gSpr24.slots[7];
  EXPECT_EQ(LoadSpr24Image(&im, (dir_ / "NONE.J24").string().c_str(), nullptr, 0, 0), 0);
  EXPECT_TRUE(IsZero(im));
  SetMode(640, 0);
  // SetMode has just allocated the table, so it must be released afterwards to reach the state
  // under test.
  ReleasePalette();  // an 8-bit display without its cube
  EXPECT_EQ(LoadSpr24Image(&im, good.c_str(), nullptr, 0, 0), 0);
  EXPECT_TRUE(IsZero(im));
}

TEST_F(Spr24Test, RedrawCountersRiseToPageCountAndCopyInSlotOrder) {
  SetMode(1024, 4);
  gVideo.pageCount = 2;
  const std::string path = Save(FlatFrames(8, 8, 2), "COUNT.J24");
  Spr24Image& shown = gSpr24.slots[3];
  Spr24Image& hidden = gSpr24.slots[5];
  ASSERT_EQ(LoadSpr24Image(&shown, path.c_str(), nullptr, 16, 0), 1);
  ASSERT_EQ(LoadSpr24Image(&hidden, path.c_str(), nullptr, 64, 0), 1);
  // The last valid index is FrameCount - 1 = 1, so 2 is the first one out of range.
  hidden.CurrentFrame = hidden.FrameCount;  // out of range: counted, never drawn
  // Three draws with a page count of 2 show that the counters stop at the page count.
  for (int i = 0; i < 3; ++i) {
    DrawSpr24Image(&shown);
    DrawSpr24Image(&hidden);
  }
  EXPECT_EQ(gSpr24.redrawCounters[3], 2);
  EXPECT_EQ(gSpr24.redrawCounters[5], 2);
  auto bg = [&](int32_t x) { return reinterpret_cast<const uint32_t*>(background_.data())[x]; };
  EXPECT_EQ(bg(16), Px(shown, 0, 0, 0));
  EXPECT_EQ(bg(64), 0u);

  std::vector<uint8_t> back(background_.size());
  const plat::Surface page{back.data(), 1024, 768, 1024 * 4, plat::PixelFormat::Bgrx32};
  auto pageAt = [&](int32_t x) { return reinterpret_cast<const uint32_t*>(back.data())[x]; };
  // Each pass lowers a counter by one until it reaches 0: 1 after the first pass, 0 after the
  // second and still 0 after the third, which copies nothing.
  for (int frame = 0; frame < 3; ++frame) {
    // Refilled for every pass, so a match with the background can only come from a copy made in
    // that pass.
    std::fill(back.begin(), back.end(), 0xEE);
    RedrawMarkedSpr24Slots(page);
    EXPECT_EQ(gSpr24.redrawCounters[3], std::max(1 - frame, 0));
    EXPECT_EQ(gSpr24.redrawCounters[5], std::max(1 - frame, 0));
    EXPECT_EQ(pageAt(16) == bg(16), frame < 2) << frame;
    EXPECT_EQ(pageAt(64), 0xEEEEEEEEu) << "no copy for a slot without a valid frame";
  }
}

TEST_F(Spr24Test, DrawingIntoTheFrameRecordsTheBox) {
  SetMode(800, 2);
  gVideo.pageCount = 2;
  gVideo.redrawFrames = 0;
  gRenderer.currentPage = 1;
  // The history belongs to the current page, so page 1 starts out empty and exactly one box must
  // be added to it.
  gRenderer.historyCounts[1] = 0;
  const std::string path = Save(FlatFrames(20, 10, 1), "FRAME.J24");
  Spr24Image& im = gSpr24.slots[9];
  ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 100, 100), 1);
  std::vector<uint16_t> page(800 * 600, 0);
  // The pitch is in bytes: 800 two-byte pixels make 1600.
  const plat::Surface target{reinterpret_cast<uint8_t*>(page.data()), 800, 600, 1600,
                             plat::PixelFormat::Rgb565};
  DrawSpr24ImageToSurface(&im, target);
  ASSERT_EQ(gRenderer.historyCounts[1], 1);
  const Rect& r = gRenderer.history[1][0];
  // The box is half-open: its right and bottom edges lie one past the last pixel.
  EXPECT_EQ((std::array{r.x0, r.y0, r.x1, r.y1}),
            (std::array{im.X, im.Y, im.X + im.Width, im.Y + im.Height}));
  // Three pixels in from the corner, clear of the outer ring that a scaled picture loses to the
  // key.
  EXPECT_EQ(page[static_cast<size_t>(im.Y + 3) * 800 + im.X + 3], Px(im, 0, 3, 3));
  EXPECT_EQ(page[static_cast<size_t>(im.Y) * 800 + im.X], 0) << "the keyed ring is not drawn";
  EXPECT_EQ(gSpr24.redrawCounters[9], 0) << "the frame is not the background";
  // The history and the redraw count are global, so they are put back for the tests that follow.
  gRenderer.historyCounts[1] = 0;
  gVideo.redrawFrames = 0;
}

TEST(Spr24Frames, SetNextPrev) {
  Spr24Image im{};
  im.FrameCount = 3;
  // With three frames the valid indices are 0 to 2; 3 is ignored and the current frame stays.
  SetSpr24Frame(&im, 3);
  EXPECT_EQ(im.CurrentFrame, 0);
  SetSpr24Frame(&im, 2);
  EXPECT_EQ(im.CurrentFrame, 2);
  // Stepping wraps both ways: from 2 on to 0, and back from 0 to 2.
  NextSpr24Frame(&im);
  EXPECT_EQ(im.CurrentFrame, 0);
  PrevSpr24Frame(&im);
  EXPECT_EQ(im.CurrentFrame, 2);
  im.FrameCount = 0;
  im.CurrentFrame = 0;
  // With no frames, wrapping back would give index -1, so the step must leave 0 alone.
  PrevSpr24Frame(&im);
  EXPECT_EQ(im.CurrentFrame, 0);
}

}  // namespace
}  // namespace tc
