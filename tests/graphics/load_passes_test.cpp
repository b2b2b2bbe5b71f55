#include "graphics/load_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/program.h"
#include "core/memory.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite_file.h"
#include "graphics/video/video.h"
#include "tests/graphics/sprite_bytes.h"

namespace tc {
namespace {

using test::RawFrame;
using test::SpriteBytes;

int Cell(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

// Sprites parsed on a direct-colour display of the given width, with a live cube whose cells
// hold scattered indices, so a lookup tells which colour cell was asked for.
class LoadPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    ASSERT_EQ(AllocInverseColourTables(), 1);
    for (int c = 0; c < kInverseTableBytes; ++c)
      gPalette.inverseColourTable[c] = static_cast<uint8_t>((c * 2654435761u) >> 24);
    palette_.assign(768, 0);
    UseDisplay(1024);
  }
  void TearDown() override {
    FreeSprite(&sprite_);
    ResetProgram();
  }

  static void UseDisplay(int width) {
    gVideo.displayInfo = {};
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = width * 3 / 4;
    gVideo.displayInfo.ColourMode = 4;
    InitDisplayInfo(&gVideo.displayInfo);
  }
  void SetColour(int i, int r, int g, int b) {
    palette_[i * 3] = static_cast<uint8_t>(r);
    palette_[i * 3 + 1] = static_cast<uint8_t>(g);
    palette_[i * 3 + 2] = static_cast<uint8_t>(b);
  }
  // The frames parsed into sprite_ with palette_ as the file's palette.
  void Parse(std::vector<test::FrameBytes> frames) {
    SpriteBytes f;
    f.frames = std::move(frames);
    f.palettes = {palette_};
    std::vector<uint8_t> bytes = f.Build();
    ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  }
  uint8_t Lookup(int i) const {
    return gPalette
        .inverseColourTable[Cell(palette_[i * 3], palette_[i * 3 + 1], palette_[i * 3 + 2])];
  }
  const SpriteFrame& Frame(int i = 0) const { return sprite_.frames[i]; }

  std::vector<uint8_t> palette_;
  Sprite sprite_ = {};
};

TEST_F(LoadPassTest, RescaleTruncatesBoundsAndHotSpotsTowardZero) {
  struct Case {
    int display, w, h, hx, hy;
    int nw, nh, nhx, nhy;
  };
  const Case cases[] = {
      {1024, 64, 64, 32, 32, 64, 64, 32, 32},  // not scaled: untouched
      {800, 64, 64, 32, 32, 51, 51, 25, 25},   // -25.0 .. 25.0
      {640, 64, 64, 32, 32, 41, 41, 20, 20},
      {800, 10, 10, 0, 0, 8, 8, 0, 0},         // 0 .. trunc(7.8125)
      // X0 = trunc(-2.34375) = -2 (floor would give -3), X1 = trunc(5.46875) = 5;
      // Y0 = trunc(-3.90625) = -3, Y1 = trunc(1.5625) = 1.
      {800, 10, 7, 3, 5, 8, 5, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.display << ": " << c.w << "x" << c.h << " hot " << c.hx
                                    << "," << c.hy);
    UseDisplay(c.display);
    auto fr = RawFrame(c.w, c.h, [](size_t) { return 30; });
    fr.hotX = c.hx;
    fr.hotY = c.hy;
    Parse({fr});
    ASSERT_EQ(RescaleSprite(&sprite_), 1);
    EXPECT_EQ(Frame().width, c.nw);
    EXPECT_EQ(Frame().height, c.nh);
    EXPECT_EQ(Frame().hotX, c.nhx);
    EXPECT_EQ(Frame().hotY, c.nhy);
    EXPECT_EQ(Frame().unpackedSize, c.nw * c.nh);
    EXPECT_EQ(Frame().storedSize, c.nw * c.nh);
  }
}

// An opaque frame of one colour: the first row and column and the last two rows and columns
// stay key, and every interior pixel is that colour's cell (a mix of equal samples must not
// fall below the colour, which the small bias added to the mix prevents).
TEST_F(LoadPassTest, RescaledOpaqueFrameHasAKeyBorderAndItsColourInside) {
  UseDisplay(800);
  SetColour(30, 8, 16, 24);
  auto fr = RawFrame(64, 64, [](size_t) { return 30; });
  fr.hotX = fr.hotY = 32;
  Parse({fr});
  ASSERT_EQ(RescaleSprite(&sprite_), 1);
  const uint8_t inside = gPalette.inverseColourTable[Cell(8, 16, 24)];
  ASSERT_NE(inside, 0);
  const int n = 51;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      bool border = x == 0 || y == 0 || x >= n - 2 || y >= n - 2;
      ASSERT_EQ(Frame().pixels[y * n + x], border ? 0 : inside) << x << "," << y;
    }
}

// Destination (2, 1) on 800x600 samples source columns 2..3, rows 1..2 at fx 0.56, fy 0.28.
TEST_F(LoadPassTest, BilinearMixWorkedByHand) {
  UseDisplay(800);
  SetColour(11, 0, 255, 8);     // TL
  SetColour(12, 100, 0, 16);    // TR
  SetColour(13, 200, 0, 100);   // BL
  SetColour(14, 40, 0, 0);      // BR
  SetColour(20, 50, 50, 50);
  auto pixels = [](size_t i) {
    switch (i) {
      case 1 * 8 + 2: return 11;
      case 1 * 8 + 3: return 12;
      case 2 * 8 + 2: return 13;
      case 2 * 8 + 3: return 14;
      default: return 20;
    }
  };
  Parse({RawFrame(8, 8, pixels)});
  ASSERT_EQ(RescaleSprite(&sprite_), 1);
  ASSERT_EQ(Frame().width, 7);
  // red 100 x .4032 + 200 x .1232 + 40 x .1568 = 71.232; green 255 x .3168 = 80.784;
  // blue 8 x .3168 + 16 x .4032 + 100 x .1232 = 21.3056.
  EXPECT_EQ(Frame().pixels[1 * 7 + 2], gPalette.inverseColourTable[Cell(71, 80, 21)]);

  // One key sample among the four keeps the destination transparent; elsewhere colours mix.
  Parse({RawFrame(8, 8, [&](size_t i) { return i == 2 * 8 + 3 ? 0 : pixels(i); })});
  ASSERT_EQ(RescaleSprite(&sprite_), 1);
  EXPECT_EQ(Frame().pixels[1 * 7 + 2], 0);
  EXPECT_EQ(Frame().pixels[4 * 7 + 4], gPalette.inverseColourTable[Cell(50, 50, 50)]);
}

TEST_F(LoadPassTest, FlatAreasTakeTheColourTheirMixGives) {
  // Indices 30 and 31 share one colour: a flat frame of 30 against the same frame as a
  // checkerboard of both, whose samples are never four equal ones and so are always mixed.
  // Key pixels (a hole and a left margin) sit in both alike.
  struct Case {
    int width, r, g, b;
  };
  const Case cases[] = {{800, 8, 16, 24}, {800, 255, 255, 255}, {640, 0, 0, 0},
                        {640, 37, 201, 99}, {800, 3, 130, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << ": " << c.r << "," << c.g << "," << c.b);
    UseDisplay(c.width);
    SetColour(30, c.r, c.g, c.b);
    SetColour(31, c.r, c.g, c.b);
    auto frame = [](bool checker) {
      return RawFrame(40, 36, [checker](size_t i) {
        const int x = static_cast<int>(i % 40), y = static_cast<int>(i / 40);
        if (x < 3 || (x - 20) * (x - 20) + (y - 18) * (y - 18) < 40) return 0;
        return checker && (x + y) % 2 == 1 ? 31 : 30;
      });
    };
    Parse({frame(false)});
    ASSERT_EQ(RescaleSprite(&sprite_), 1);
    const std::vector<uint8_t> flat(Frame().pixels, Frame().pixels + Frame().unpackedSize);
    Parse({frame(true)});
    ASSERT_EQ(RescaleSprite(&sprite_), 1);
    const std::vector<uint8_t> mixed(Frame().pixels, Frame().pixels + Frame().unpackedSize);
    EXPECT_EQ(flat, mixed);
    EXPECT_NE(std::count(flat.begin(), flat.end(), Lookup(30)), 0);
  }
}

TEST_F(LoadPassTest, KeySamplesMixAsTheirReplacementWhereTheThresholdAllows) {
  // Scattered opaque dots (rows without any, dots at either edge) on the key, with four key
  // samples needed for a transparent pixel, against the same dots on the replacement colour
  // itself, where nothing is key: a pixel of the first is the key exactly where the second mixed
  // four replacement samples, and elsewhere the same mix.
  SetColour(40, 250, 10, 10);
  SetColour(41, 10, 250, 120);
  SetColour(7, 90, 90, 200);  // the replacement
  SetKeyReplacements(7, 0);
  gLoadPasses.rescaleKeyThreshold = 4;
  for (int width : {800, 640})
    for (uint32_t seed : {3u, 4u}) {
      SCOPED_TRACE(testing::Message() << width << ", seed " << seed);
      UseDisplay(width);
      auto dots = [seed](uint8_t background) {
        return RawFrame(48, 40, [seed, background](size_t i) {
          const uint32_t x = static_cast<uint32_t>(i % 48), y = static_cast<uint32_t>(i / 48);
          if (y % 7 == 3) return static_cast<int>(background);
          const uint32_t hash = (x * 73856093u ^ y * 19349663u ^ seed) % 23;
          if (hash == 0 || (y == 5 && (x == 0 || x == 47))) return 40 + static_cast<int>(x & 1);
          return static_cast<int>(background);
        });
      };
      Parse({dots(0)});
      ASSERT_EQ(RescaleSprite(&sprite_), 1);
      const std::vector<uint8_t> onKey(Frame().pixels, Frame().pixels + Frame().unpackedSize);
      Parse({dots(7)});
      ASSERT_EQ(RescaleSprite(&sprite_), 1);
      const std::vector<uint8_t> onColour(Frame().pixels, Frame().pixels + Frame().unpackedSize);
      ASSERT_EQ(onKey.size(), onColour.size());
      int mixed = 0;
      for (size_t i = 0; i < onKey.size(); ++i) {
        if (onColour[i] == 0) {
          ASSERT_EQ(onKey[i], 0) << i;  // not sampled: the border
        } else if (onKey[i] == 0) {
          ASSERT_EQ(onColour[i], Lookup(7)) << i;
        } else {
          ASSERT_EQ(onKey[i], onColour[i]) << i;
          ++mixed;
        }
      }
      EXPECT_GT(mixed, 50);
    }
}

TEST_F(LoadPassTest, LargeSpritesRescaleAsTheirFramesOneByOne) {
  // Enough pixels for the frames to be resampled on several threads, of varied sizes, hot spots
  // and keys, against each frame rescaled alone as a sprite of one frame.
  for (int i = 10; i < 60; ++i) SetColour(i, i * 4, 255 - i * 3, (i * 37) % 256);
  std::vector<test::FrameBytes> frames;
  for (int f = 0; f < 8; ++f) {
    const int w = 170 + f * 23, h = 190 - f * 7;
    const auto key = static_cast<uint8_t>(f % 2 == 0 ? 0 : 5);
    auto fr = RawFrame(w, h, [=](size_t i) {
      const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
      if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) > (w * h) / 5) return +key;
      return 10 + ((x / (3 + f)) * 7 + (y / 4) * 3) % 50;
    }, key);
    fr.hotX = w / 2 + f;
    fr.hotY = h - f * 5;
    frames.push_back(fr);
  }
  UseDisplay(800);
  Parse(frames);
  ASSERT_EQ(RescaleSprite(&sprite_), 1);
  std::vector<SpriteFrame> together(sprite_.frames, sprite_.frames + sprite_.frameCount);
  std::vector<std::vector<uint8_t>> pixels;
  for (const SpriteFrame& fr : together)
    pixels.emplace_back(fr.pixels, fr.pixels + fr.unpackedSize);
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE(f);
    Parse({frames[f]});
    ASSERT_EQ(RescaleSprite(&sprite_), 1);
    EXPECT_EQ(Frame().width, together[f].width);
    EXPECT_EQ(Frame().height, together[f].height);
    EXPECT_EQ(Frame().hotX, together[f].hotX);
    EXPECT_EQ(Frame().hotY, together[f].hotY);
    EXPECT_EQ(std::vector<uint8_t>(Frame().pixels, Frame().pixels + Frame().unpackedSize),
              pixels[f]);
  }
}

TEST_F(LoadPassTest, FramesOfOneOrTwoRowsComeOutAllKey) {
  UseDisplay(800);
  for (int h : {1, 2}) {
    SCOPED_TRACE(h);
    Parse({RawFrame(16, h, [](size_t) { return 30; }, 5)});
    ASSERT_EQ(RescaleSprite(&sprite_), 1);
    for (int32_t i = 0; i < Frame().unpackedSize; ++i) EXPECT_EQ(Frame().pixels[i], 5);
  }
}

TEST_F(LoadPassTest, RescaleNeedsACubeOnlyOnAScaledDisplay) {
  Parse({RawFrame(4, 4, [](size_t) { return 30; })});
  MemFree(gPalette.inverseColourTable);
  gPalette.inverseColourTable = nullptr;
  EXPECT_EQ(RescaleSprite(&sprite_), 1);
  UseDisplay(800);
  EXPECT_EQ(RescaleSprite(&sprite_), 0);
  EXPECT_EQ(Frame().width, 4);
}

TEST_F(LoadPassTest, SetKeyColourMovesTheKeyAndKeepsRealUsesOfTheNewKey) {
  SetColour(0, 90, 10, 200);
  auto keyed = RawFrame(5, 1, [](size_t i) { return std::vector<int>{0, 5, 9, 5, 200}[i]; }, 5);
  auto zero = RawFrame(3, 1, [](size_t i) { return std::vector<int>{0, 5, 9}[i]; }, 0);
  Parse({keyed, zero});
  ASSERT_EQ(SetKeyColour(&sprite_, 0), 1);
  const uint8_t moved[] = {Lookup(0), 0, 9, 0, 200};
  EXPECT_EQ(std::memcmp(Frame(0).pixels, moved, 5), 0);
  EXPECT_EQ(Frame(0).key, 0);
  const uint8_t same[] = {0, 5, 9};  // already keyed on 0: untouched
  EXPECT_EQ(std::memcmp(Frame(1).pixels, same, 3), 0);
}

TEST_F(LoadPassTest, RemapStaticColoursLeavesGameColoursAndTheKey) {
  const std::vector<int> in = {0, 9, 10, 245, 246, 250, 255};
  for (int i : in) SetColour(i, i, 255 - i, i / 2);
  Parse({RawFrame(7, 1, [&](size_t i) { return in[i]; }, 250)});
  ASSERT_EQ(RemapStaticColours(&sprite_), 1);
  const uint8_t want[] = {Lookup(0), Lookup(9), 10, 245, Lookup(246), 250, Lookup(255)};
  EXPECT_EQ(std::memcmp(Frame().pixels, want, 7), 0);

  // A longer frame, whose runs of sixteen hold game colours and the key only, or one static
  // index first, last or in the middle, and a tail shorter than a run.
  for (int i = 0; i < 256; ++i) SetColour(i, i, 255 - i, i / 2);
  const std::vector<int> statics = {16, 47, 56, 88, 89, 140, 141, 157};
  auto pixel = [&](size_t i) {
    for (size_t k = 0; k < statics.size(); ++k)
      if (statics[k] == static_cast<int>(i))
        return static_cast<int>(k % 2 == 0 ? k : 246 + k / 2);  // 0..9 or 246..255
    return i % 5 == 0 ? 250 : 10 + static_cast<int>(i * 7 % 236);
  };
  Parse({RawFrame(53, 3, pixel, 250)});
  ASSERT_EQ(RemapStaticColours(&sprite_), 1);
  for (size_t i = 0; i < 159; ++i) {
    const int p = pixel(i);
    const int expected = p == 250 ? 250 : (p < 10 || p > 245) ? Lookup(p) : p;
    ASSERT_EQ(Frame().pixels[i], expected) << i;
  }
}

TEST_F(LoadPassTest, RemapToCommonPalettePrefersTheLowerOfEquallyNearColours) {
  std::memset(gPalette.gamePalette, 255, sizeof gPalette.gamePalette);
  gPalette.gamePalettePtr = gPalette.gamePalette;
  auto game = [](int i, int r, int g, int b) {
    gPalette.gamePalette[i * 3] = static_cast<uint8_t>(r);
    gPalette.gamePalette[i * 3 + 1] = static_cast<uint8_t>(g);
    gPalette.gamePalette[i * 3 + 2] = static_cast<uint8_t>(b);
  };
  game(30, 100, 100, 90);   // distance 10
  game(20, 100, 100, 110);  // distance 10, lower index
  game(5, 100, 100, 100);   // exact, but a system colour
  SetColour(40, 100, 100, 100);
  Parse({RawFrame(2, 1, [](size_t i) { return i == 0 ? 40 : 7; }, 7)});

  ASSERT_EQ(RemapToCommonPalette(&sprite_), 1);  // switch off: nothing moves
  EXPECT_EQ(Frame().pixels[0], 40);
  gPalette.remapToGamePalette = 1;
  ASSERT_EQ(RemapToCommonPalette(&sprite_), 1);
  EXPECT_EQ(Frame().pixels[0], 20);
  EXPECT_EQ(Frame().pixels[1], 7);  // the key
}

// A pass on a packed sprite works on raw frames and hands the sprite back in its mode.
TEST_F(LoadPassTest, PackedSpriteIsPackedAgainAfterAPass) {
  SetColour(0, 90, 10, 200);
  Parse({RawFrame(32, 32, [](size_t i) { return i % 3 == 0 ? 0 : 5; }, 5)});
  ASSERT_EQ(SetSpriteStorage(sprite_, formats::kSpriteStoragePacked), 1);
  ASSERT_EQ(SetKeyColour(&sprite_, 0), 1);
  EXPECT_EQ(sprite_.storageMode, formats::kSpriteStoragePacked);
  ASSERT_EQ(UnpackAllFrames(sprite_), 1);
  for (int i = 0; i < 32 * 32; ++i)
    ASSERT_EQ(Frame().pixels[i], i % 3 == 0 ? Lookup(0) : 0) << i;
}

}  // namespace
}  // namespace tc
