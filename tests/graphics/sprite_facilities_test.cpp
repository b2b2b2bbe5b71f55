// The sprite facilities beside the load passes: crop, tint, measures, trim, nearest opaque
// pixel and colour-map files, on sprites and files written by the data tools.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/colour_maps.h"
#include "graphics/frame_passes.h"
#include "graphics/frame_storage.h"
#include "graphics/load_passes.h"
#include "tests/graphics/sprite_files.h"
#include "tests/support/file_bytes.h"

namespace tc {
namespace {

using test::Frame;

// Each test starts from the base fixture's SetUp: a reset program, an empty temporary folder
// entered, the scattered game palette, and a display 1024 wide in colour mode 4. At that width
// frames keep their size, so expected sizes below are those written, except where a test calls
// UseDisplay itself.
class SpriteFacilityTest : public test::SpriteFileTest {};

// Every opaque pixel of every frame by its offset from the hot spot, where the screen shows it.
std::vector<std::vector<int>> ScreenPlaces(Sprite& s) {
  std::vector<std::vector<int>> places;
  for (int32_t f = 0; f < s.frameCount; ++f) {
    // A frame must be decoded before FramePixels is read, since in storage mode 1 the stored bytes
    // are not the pixels.
    EXPECT_EQ(DecodeSpriteFrame(s, f), 1);
    const SpriteFrame& fr = s.frames[f];
    const uint8_t* px = FramePixels(s, f);
    for (int32_t y = 0; y < fr.height; ++y)
      for (int32_t x = 0; x < fr.width; ++x)
        if (px[y * fr.width + x] != fr.key)
          places.push_back({f, x - fr.hotX, y - fr.hotY, px[y * fr.width + x]});
  }
  return places;
}

TEST_F(SpriteFacilityTest, CropKeepsEveryPixelsScreenPlace) {
  struct Case {
    const char* what;
    int32_t w, h, hotX, hotY;
    std::vector<int> opaque;  // pixel indices holding colour 10 + index
    int32_t nw, nh, nhx, nhy;
  };
  // The hot spot moves by the corner of the kept box. In the inner box the opaque columns 1 to 4
  // and rows 1 to 3 make 4 x 3, and the corner (1, 1) turns hot spot (2, 3) into (1, 2). Index 15
  // of a 4 x 4 frame is (3, 3), so hot spot (0, 0) becomes (-3, -3), outside the frame.
  const Case cases[] = {
      {"inner box", 6, 5, 2, 3, {8, 13, 22}, 4, 3, 1, 2},  // (2, 1), (1, 2), (4, 3)
      {"one pixel in the corner", 4, 4, 0, 0, {15}, 1, 1, -3, -3},
      {"already tight", 2, 2, 1, 1, {0, 1, 2, 3}, 2, 2, 1, 1},
      {"all key: left as it was", 3, 2, 1, 0, {}, 3, 2, 1, 0},
  };
  for (int32_t mode : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " storage " << mode);
      // Each opaque pixel gets its own colour, 18, 23 and 32 in the inner box, so two pixels that
      // changed places would show as well as a lost one.
      auto pixel = [&](size_t i) {
        for (int o : c.opaque)
          if (static_cast<size_t>(o) == i) return 10 + o;
        return 0;
      };
      // The second frame has one opaque pixel at its centre and must shrink to 1 x 1 in each case,
      // even when the first frame is left as it was.
      Write("C.IMG",
            {Frame(c.w, c.h, c.hotX, c.hotY, pixel),
             Frame(3, 3, 0, 0, [](size_t i) { return i == 4 ? 50 : 0; })},
            test::ScatteredColours(3), mode);
      ASSERT_EQ(LoadSprite(&sprite_, "C.IMG"), 1);
      // The places are listed frame by frame in row order, which a crop doesn't change, so the two
      // lists can be compared directly without sorting.
      const auto before = ScreenPlaces(sprite_);
      ASSERT_EQ(CropFramesToContent(&sprite_), 1);
      EXPECT_EQ(sprite_.storageMode, mode);
      EXPECT_EQ(ScreenPlaces(sprite_), before);
      ASSERT_EQ(UnpackAllFrames(sprite_), 1);
      const SpriteFrame& fr = sprite_.frames[0];
      EXPECT_EQ(fr.width, c.nw);
      EXPECT_EQ(fr.height, c.nh);
      EXPECT_EQ(fr.hotX, c.nhx);
      EXPECT_EQ(fr.hotY, c.nhy);
      EXPECT_EQ(fr.unpackedSize, c.nw * c.nh);
      EXPECT_EQ(sprite_.frames[1].width, 1);
    }
  }
}

TEST_F(SpriteFacilityTest, LoadRunsTheCropAndTheRadiusMeasureWhenSwitchedOn) {
  Write("L.IMG",
        {Frame(40, 40, 0, 0, [](size_t i) { return i % 40 >= 5 && i % 40 < 36 ? 20 : 0; })});
  ASSERT_EQ(LoadSprite(&sprite_, "L.IMG"), 1);
  EXPECT_EQ(sprite_.frames[0].width, 40);
  EXPECT_EQ(gLoadPasses.frameRadiusTable[0], 0);

  // The first load ran with both switches off and left the width at 40 and the radius at 0. The
  // radius depends on the order of the passes: the crop keeps columns 5 to 35, 31 in all, and the
  // row then has no key column left to find.
  gSprites.measureRadiusOnLoad = 1;
  gSprites.cropOnLoad = 1;
  ASSERT_EQ(LoadSprite(&sprite_, "L.IMG"), 1);
  // Measured before the crop: row 33 from column 26 meets the key at column 36.
  EXPECT_EQ(gLoadPasses.frameRadiusTable[0], 36 - 26 - 2);
  EXPECT_EQ(sprite_.frames[0].width, 31);
  EXPECT_EQ(sprite_.frames[0].hotX, -5);
}

TEST_F(SpriteFacilityTest, TintMovesColoursThroughTheGamePalette) {
  for (int i = 0; i < 256; ++i) {  // distinct colours: each is its own nearest
    // Entry i is (i, 255 - i, 128), so adding 5 to red and taking 5 from green turns the colour of
    // entry i into that of entry i + 5.
    gPalette.gamePalette[i * 3] = static_cast<uint8_t>(i);
    gPalette.gamePalette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
    gPalette.gamePalette[i * 3 + 2] = 128;
  }
  const std::vector<int> in = {0, 10, 100, 245, 0, 200};
  Write("T.IMG", {Frame(6, 1, 0, 0, [&](size_t i) { return in[i]; })});
  ASSERT_EQ(LoadSprite(&sprite_, "T.IMG"), 1);
  ASSERT_EQ(TintSprite(&sprite_, 0, 0, 0), 1);
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(sprite_.frames[0].pixels[i], in[i]) << i;
  // Red +5 and green -5 lands exactly on the entry 5 up; at the top the channels clamp.
  ASSERT_EQ(TintSprite(&sprite_, 5, -5, 0), 1);
  // Index 10 is (10, 245, 128) and moves to (15, 240, 128), entry 15. Both zeros are key pixels
  // and must stay 0 rather than take a tint. Index 245 is expected to keep its value, the top of
  // the 10 to 245 range these tests draw from.
  const std::vector<int> moved = {0, 15, 105, 245, 0, 205};
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(sprite_.frames[0].pixels[i], moved[i]) << i;
  EXPECT_EQ(sprite_.paletteLut->u32[15], 0x0FF080u);  // the lut follows the game palette
}

TEST_F(SpriteFacilityTest, MeasuresFindTheKeyAlongTheRow) {
  // Row 2 of a 12-wide frame: key at columns 1 and 9, opaque elsewhere.
  auto row = [](size_t i) { return (i / 12 == 2 && (i % 12 == 1 || i % 12 == 9)) ? 0 : 30; };
  struct Case {
    const char* what;
    int x, y;
    int32_t hotX;
    int32_t edge;
  };
  // The edge is the larger distance from the start to the nearest key on either side, plus 2. A
  // start on a key pixel counts as distance 0 and gives 2, although another key lies 8 columns to
  // the right.
  const Case cases[] = {
      {"left farther", 6, 2, 0, 6 - 1 + 2},   // right 5, left 7: the larger wins
      {"right farther", 3, 2, 0, 9 - 3 + 2},  // right 8, left 4
      {"on a key pixel", 1, 2, 0, 2},
      {"row without key", 4, 0, 0, 0},
      {"clamped into the frame", 99, 2, 0, 11 - 9 + 2},  // x 11: no key right, left at 9
      {"hot spot not at 0, 0", 6, 2, 1, 0},
  };
  for (const Case& c : cases) {
    Write("E.IMG", {Frame(12, 4, c.hotX, 0, row)});
    ASSERT_EQ(LoadSprite(&sprite_, "E.IMG"), 1);
    MeasureFrameEdges(&sprite_, c.x, c.y);
    EXPECT_EQ(gLoadPasses.frameEdgeTable[0], c.edge) << c.what;
  }
  // The lens point (26, 33) lies outside a small frame: it is not read.
  Write("E.IMG", {Frame(12, 4, 0, 0, row)});
  ASSERT_EQ(LoadSprite(&sprite_, "E.IMG"), 1);
  // The 7 makes sure that the 0 expected next was written by the measure and is not simply left
  // over.
  gLoadPasses.frameRadiusTable[0] = 7;
  MeasureFrameRadius(&sprite_);
  EXPECT_EQ(gLoadPasses.frameRadiusTable[0], 0);
  // The radius looks to the right only: from column 3 the key at column 9 gives 9 - 3 - 2 = 4, and
  // the nearer key at column 1 plays no part.
  gLoadPasses.lensPointX = 3, gLoadPasses.lensPointY = 2;
  MeasureFrameRadius(&sprite_);
  EXPECT_EQ(gLoadPasses.frameRadiusTable[0], 9 - 3 - 2);
}

TEST_F(SpriteFacilityTest, TrimKeysEveryPixelOutsideTheScaledRadius) {
  UseDisplay(800, 4);
  Write("R.IMG", {Frame(20, 20, 0, 0, [](size_t) { return 40; }),
                  Frame(20, 20, 0, 0, [](size_t) { return 40; })});
  ASSERT_EQ(LoadSprite(&sprite_, "R.IMG"), 1);
  ASSERT_EQ(UnpackAllFrames(sprite_), 1);
  gLoadPasses.lensCentreX = 8, gLoadPasses.lensCentreY = 6;
  // The radius is in unscaled pixels and shrinks with the display, 8 x 800 / 1024 = 6.25, while
  // the lens centre is used as it stands.
  gLoadPasses.frameRadiusTable[0] = 8;  // 6.25 screen pixels
  gLoadPasses.frameRadiusTable[1] = 0;  // not measured: untouched
  const SpriteFrame& fr = sprite_.frames[0];
  const SpriteFrame& other = sprite_.frames[1];
  std::vector<uint8_t> before(fr.pixels, fr.pixels + fr.unpackedSize);
  std::vector<uint8_t> otherBefore(other.pixels, other.pixels + other.unpackedSize);
  TrimFramesToCircle(&sprite_);
  for (int32_t y = 0; y < fr.height; ++y)
    for (int32_t x = 0; x < fr.width; ++x) {
      // The fraction matters: a pixel 6 across and 1 down has a squared distance of 37 and stays,
      // since the limit is 39.0625, though a radius cut to 6 would drop it.
      const bool outside = (x - 8) * (x - 8) + (y - 6) * (y - 6) > 6.25 * 6.25;
      ASSERT_EQ(fr.pixels[y * fr.width + x], outside ? 0 : before[y * fr.width + x])
          << x << "," << y;
    }
  EXPECT_EQ(std::vector<uint8_t>(other.pixels, other.pixels + other.unpackedSize), otherBefore);
}

TEST(NearestOpaqueColour, SmallestCityDistanceFirstInRowOrder) {
  // 4 x 3, key 0.
  const uint8_t px[] = {0, 0, 7, 0,  //
                        0, 0, 0, 0,  //
                        5, 0, 0, 9};
  struct Case {
    int32_t x, y;
    uint8_t want;
  };
  // Points outside the frame are allowed. From (40, -3) the 7 is 38 + 3 = 41 away and the 9 is 37
  // + 5 = 42, so the 7 wins.
  const Case cases[] = {
      {2, 0, 7}, {1, 1, 7},  // 7 and 5 both at distance 2: 7 comes first
      {0, 1, 5}, {3, 2, 9}, {3, 1, 9}, {-5, 2, 5}, {40, -3, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestOpaqueColour(px, 4, 3, c.x, c.y, 0), c.want);
  // With no opaque pixel, no pixel data or no columns, the answer is the key that was passed in.
  const uint8_t allKey[] = {3, 3};
  EXPECT_EQ(NearestOpaqueColour(allKey, 2, 1, 0, 0, 3), 3);
  EXPECT_EQ(NearestOpaqueColour(nullptr, 2, 1, 0, 0, 3), 3);
  EXPECT_EQ(NearestOpaqueColour(px, 0, 3, 0, 0, 0), 0);
}

TEST_F(SpriteFacilityTest, ColourMapsLoadAndRefuseBadFiles) {
  // Header bytes behind the magic stay 0xEE, so the good case also shows that their content
  // doesn't matter.
  std::vector<uint8_t> good(kColourMapHeaderBytes + kColourMapTableBytes, 0xEE);
  std::memcpy(good.data(), "MAPS\0", 5);
  // The low byte of i * 7 repeats every 256 cells. Adding i >> 8 moves each block on by one, so a
  // table read 256 bytes out of place would differ.
  for (int i = 0; i < kColourMapTableBytes; ++i)
    good[kColourMapHeaderBytes + i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
  };
  const Case cases[] = {
      {"good", good, 1},
      {"longer than the table", with([](auto& b) { b.push_back(1); }), 1},
      {"another magic", with([](auto& b) { b[3] = 'X'; }), 0},
      {"magic not ended by NUL", with([](auto& b) { b[4] = 'S'; }), 0},
      {"table one byte short", with([](auto& b) { b.pop_back(); }), 0},
      {"header only", with([](auto& b) { b.resize(kColourMapHeaderBytes); }), 0},
      {"header short", with([](auto& b) { b.resize(kColourMapHeaderBytes - 1); }), 0},
  };
  for (const Case& c : cases) {
    test::WriteFileBytes("MAPS.DAT", c.bytes);
    // The 0x55 fill shows whether a refused file touched the caller's table: it must come back
    // unchanged, even when the file is only one byte short.
    std::vector<uint8_t> table(kColourMapTableBytes, 0x55);
    EXPECT_EQ(LoadColourMaps("MAPS.DAT", table.data()), c.result) << c.what;
    const std::vector<uint8_t> want =
        c.result ? std::vector<uint8_t>(good.begin() + kColourMapHeaderBytes, good.end())
                 : std::vector<uint8_t>(kColourMapTableBytes, 0x55);
    EXPECT_EQ(table, want) << c.what;
  }
  std::vector<uint8_t> table(kColourMapTableBytes);
  EXPECT_EQ(LoadColourMaps("MISSING.DAT", table.data()), 0);
}

}  // namespace
}  // namespace tc
