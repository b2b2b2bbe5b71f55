// Layered sprites from four SPRITE files written by the data tools, the lens settings and the
// lens displacement table.
#include "graphics/layered_sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/memory.h"
#include "graphics/frame_passes.h"
#include "graphics/load_passes.h"
#include "tests/graphics/sprite_files.h"

namespace tc {
namespace {

using test::Frame;

// The tests write small sprite files, load them with LoadLayeredSprite into the fixture's sprite_
// and compare the resulting frame and its planes with values worked out in the test. The first
// case builds the joint frame independently from the source layers; later ones cover cropping,
// absent layers, refused loads and shadow shading. The last two leave the files aside: they drive
// SetLensParams and BuildLensTable, which share the lens fields of gLoadPasses.
class LayeredSpriteTest : public test::SpriteFileTest {};

// Layer l's frame f: size and hot spot differ per layer and frame, pixels 10 + a pattern
// (values the load passes leave), a key border on the right.
SpriteFileFrame LayerFrame(int l, int f) {
  // Sizes stay small enough for the pattern to remain in a byte and clear of the indices below 10
  // and above 245: the greatest value is at layer 3, frame 1 (7 x 3), where i = 19 gives 10 + 19 *
  // 4 + 1 = 87.
  const int32_t w = 3 + l + f, h = 2 + (l * 2 + f) % 3;
  return Frame(w, h, (l * 5 + f) % 4 - 1, (l + 2 * f) % 3, [=](size_t i) {
    return static_cast<int32_t>(i % w) == w - 1 ? 0 : 10 + static_cast<int>(i) * (l + 1) + f;
  });
}

TEST_F(LayeredSpriteTest, FourFilesEqualTheirPlanesLaidByTheHotSpots) {
  const char* paths[4] = {"MAIN.IMG", "SHADOW.IMG", "SECOND.IMG", "THIRD.IMG"};
  std::vector<SpriteFileFrame> frames[4];
  for (int l = 0; l < 4; ++l) {
    for (int f = 0; f < 2; ++f) frames[l].push_back(LayerFrame(l, f));
    Write(paths[l], frames[l]);
  }
  ASSERT_EQ(LoadLayeredSprite(&sprite_, paths[0], paths[1], paths[2], paths[3]), 1);
  ASSERT_EQ(sprite_.frameCount, 2);
  EXPECT_EQ(sprite_.storageMode, 0);
  ASSERT_NE(sprite_.spare, nullptr);  // a second layer brings the lens table
  ASSERT_NE(sprite_.effectScratch, nullptr);
  ASSERT_NE(sprite_.paletteLut, nullptr);
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const SpriteFrame& fr = sprite_.frames[f];
    // The minima start far above any hot spot used here, so the first layer always replaces them.
    int32_t h = 1 << 30, v = 1 << 30, w = 0, ht = 0;
    for (int l = 0; l < 4; ++l)
      h = std::min(h, frames[l][f].hotX), v = std::min(v, frames[l][f].hotY);
    // The joint frame reaches from the smallest hot spot to the farthest layer edge. In frame 0
    // the hot X values are -1, 0, 1, 2 and the widths 3 to 6, so layer 3 sets the width: 6 + 2 + 1
    // = 9. The height comes to 5 in the same way.
    for (int l = 0; l < 4; ++l) {
      w = std::max(w, frames[l][f].width + frames[l][f].hotX - h);
      ht = std::max(ht, frames[l][f].height + frames[l][f].hotY - v);
    }
    ASSERT_EQ(fr.width, w);
    ASSERT_EQ(fr.height, ht);
    EXPECT_EQ(fr.hotX, h);
    EXPECT_EQ(fr.hotY, v);
    ASSERT_EQ(fr.unpackedSize, w * ht);
    // The main layer is the frame's own pixels; shadow, second and third follow as planes 0 to 2,
    // in the order of the path arguments.
    const uint8_t* layer[4] = {fr.pixels, fr.planes[0], fr.planes[1], fr.planes[2]};
    std::vector<std::vector<uint8_t>> want(4, std::vector<uint8_t>(static_cast<size_t>(w * ht), 0));
    for (int l = 0; l < 4; ++l) {
      const SpriteFileFrame& src = frames[l][f];
      // Each layer is shifted by its hot spot's distance from the minimum. Layer 2 of frame 0 has
      // hot spot (1, 2), so its first pixel lands at column 2, row 2 of the 9 x 5 frame, index 20.
      // Whatever a layer does not reach stays 0.
      for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x)
          want[l][(y + src.hotY - v) * w + x + src.hotX - h] = src.pixels[y * src.width + x];
      ASSERT_EQ(std::vector<uint8_t>(layer[l], layer[l] + w * ht), want[l]) << "layer " << l;
    }
    // Plane 3 is the union mask: 1 where at least one layer has a nonzero pixel.
    for (int32_t i = 0; i < w * ht; ++i)
      ASSERT_EQ(fr.planes[3][i], want[0][i] || want[1][i] || want[2][i] || want[3][i] ? 1 : 0) << i;
  }
}

// The crop keeps what any layer shows: the box covers the shadow's pixels beyond the main ones,
// and the planes are cut with the frame.
TEST_F(LayeredSpriteTest, CropCoversEveryLayerAndCutsThePlanesAlike) {
  Write("MAIN.IMG", {Frame(6, 4, 0, 0, [](size_t i) { return i == 1 * 6 + 2 ? 40 : 0; })});
  Write("SHADOW.IMG", {Frame(6, 4, 0, 0, [](size_t i) { return i == 3 * 6 + 4 ? 50 : 0; })});
  ASSERT_EQ(LoadLayeredSprite(&sprite_, "MAIN.IMG", "SHADOW.IMG", "", ""), 1);
  ASSERT_EQ(CropFramesToContent(&sprite_), 1);
  const SpriteFrame& fr = sprite_.frames[0];
  // The main pixel is at column 2, row 1 and the shadow's at column 4, row 3, so the box is
  // columns 2 to 4 and rows 1 to 3. Cutting two columns and one row moves the hot spot from (0, 0)
  // to (-2, -1).
  ASSERT_EQ(fr.width, 3);
  ASSERT_EQ(fr.height, 3);
  EXPECT_EQ(fr.hotX, -2);
  EXPECT_EQ(fr.hotY, -1);
  const std::vector<uint8_t> main = {40, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> shadow = {0, 0, 0, 0, 0, 0, 0, 0, 50};
  const std::vector<uint8_t> mask = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<uint8_t>(fr.pixels, fr.pixels + 9), main);
  EXPECT_EQ(std::vector<uint8_t>(fr.planes[0], fr.planes[0] + 9), shadow);
  EXPECT_EQ(std::vector<uint8_t>(fr.planes[3], fr.planes[3] + 9), mask);
  EXPECT_EQ(fr.planes[1], nullptr);
}

TEST_F(LayeredSpriteTest, AbsentLayersHaveNoPlaneAndNoLensTable) {
  Write("MAIN.IMG", {LayerFrame(0, 0)});
  Write("THIRD.IMG", {LayerFrame(3, 0)});
  // An empty path and a null one both mean that the layer is absent. The third layer keeps its own
  // slot, plane 2, instead of moving down.
  ASSERT_EQ(LoadLayeredSprite(&sprite_, "MAIN.IMG", "", nullptr, "THIRD.IMG"), 1);
  const SpriteFrame& fr = sprite_.frames[0];
  EXPECT_EQ(fr.planes[0], nullptr);
  EXPECT_EQ(fr.planes[1], nullptr);
  EXPECT_NE(fr.planes[2], nullptr);
  EXPECT_NE(fr.planes[3], nullptr);
  EXPECT_EQ(sprite_.spare, nullptr);
}

TEST_F(LayeredSpriteTest, RefusalsLeaveTheSpriteEmpty) {
  Write("MAIN.IMG", {LayerFrame(0, 0), LayerFrame(0, 1)});
  Write("ONE.IMG", {LayerFrame(1, 0)});
  Write("TWO.IMG", {LayerFrame(2, 0), LayerFrame(2, 1)});
  // Two frames match MAIN.IMG's count, so only the distance can cause the refusal: joined with
  // main's first frame, this one would need 5002 x 3002 pixels.
  Write("FAR.IMG", {Frame(3, 2, -5000, -3000, [](size_t) { return 20; }), LayerFrame(1, 1)});
  struct Case {
    const char* what;
    const char *main, *shadow, *second;
  };
  const Case cases[] = {
      {"main missing", "NONE.IMG", "", ""},
      {"no main", "", "TWO.IMG", ""},
      {"shadow of another frame count", "MAIN.IMG", "ONE.IMG", ""},
      {"second of another frame count", "MAIN.IMG", "TWO.IMG", "ONE.IMG"},
      {"second missing", "MAIN.IMG", "", "NONE.IMG"},
      {"hot spots too far apart", "MAIN.IMG", "FAR.IMG", ""},
  };
  // The comparison below is bytewise and includes any padding, which static storage starts as
  // zero.
  static const Sprite zero = {};
  for (const Case& c : cases) {
    // A good load comes first, so the zeroes expected after the refusal cannot simply be left over
    // from an unused sprite.
    ASSERT_EQ(LoadLayeredSprite(&sprite_, "MAIN.IMG", "", "", ""), 1);
    EXPECT_EQ(LoadLayeredSprite(&sprite_, c.main, c.shadow, c.second, nullptr), 0) << c.what;
    EXPECT_EQ(std::memcmp(&sprite_, &zero, sizeof zero), 0) << c.what;
  }
  EXPECT_EQ(gSprites.measureRadiusOnLoad, 0);
}

TEST_F(LayeredSpriteTest, ShadowBecomesShadeLevelsOnHighColourDisplays) {
  UseDisplay(1024, 1);
  std::vector<uint8_t> shadowColours = test::ScatteredColours(5);
  // The shade is (255 - green) >> 4, held to 1..7, so only the green byte of each entry is set.
  // Index 0 stays 0, which keeps an empty pixel distinct from the lightest shade.
  shadowColours[20 * 3 + 1] = 0;    // 255 >> 4 = 15: kept at 7
  shadowColours[21 * 3 + 1] = 200;  // 55 >> 4 = 3
  shadowColours[22 * 3 + 1] = 255;  // 0: raised to 1
  Write("MAIN.IMG", {Frame(4, 1, 0, 0, [](size_t) { return 30; })});
  // The second file's colours differ: the shades come from the shadow file's own.
  Write("SECOND.IMG", {Frame(4, 1, 0, 0, [](size_t) { return 30; })}, test::ScatteredColours(9));
  const int shades[] = {20, 21, 22, 0};
  Write("SHADOW.IMG", {Frame(4, 1, 0, 0, [&](size_t i) { return shades[i]; })}, shadowColours);
  ASSERT_EQ(LoadLayeredSprite(&sprite_, "MAIN.IMG", "SHADOW.IMG", "SECOND.IMG", ""), 1);
  const uint8_t want[] = {7, 3, 1, 0};
  EXPECT_EQ(std::vector<uint8_t>(sprite_.frames[0].planes[0], sprite_.frames[0].planes[0] + 4),
            std::vector<uint8_t>(want, want + 4));
}

TEST_F(LayeredSpriteTest, LensParamsScaleTheCentreButNotThePoint) {
  struct Case {
    int display;
    int cx, cy, r;
  };
  // The centre and radius scale by width / 1024 and are truncated: at 800, 30 gives 23.4 and
  // becomes 23, and 20 gives 15.6 and becomes 15.
  for (const Case& c : {Case{1024, 40, 30, 20}, Case{800, 31, 23, 15}, Case{640, 25, 18, 12}}) {
    UseDisplay(c.display, 4);
    SetLensParams(40, 30, 20);
    EXPECT_EQ(gLoadPasses.lensCentreX, c.cx) << c.display;
    EXPECT_EQ(gLoadPasses.lensCentreY, c.cy) << c.display;
    EXPECT_EQ(gLoadPasses.lensRadius, c.r) << c.display;
    EXPECT_EQ(gLoadPasses.lensPointX, 40);
    EXPECT_EQ(gLoadPasses.lensPointY, 30);
  }
}

TEST_F(LayeredSpriteTest, LensTableCoversTheLargestFrameAndPullsPointsOutward) {
  Sprite s = {};
  EXPECT_EQ(BuildLensTable(&s), nullptr);
  ASSERT_EQ(AllocFrames(&s, 2), 1);
  s.frameCount = 2;
  // The greatest width and height come from different frames, so the table must be 30 x 25, larger
  // than either frame.
  s.frames[0].width = 30, s.frames[0].height = 5;
  s.frames[1].width = 4, s.frames[1].height = 25;
  // Setting the fields directly bypasses the display scaling in SetLensParams.
  gLoadPasses.lensCentreX = 10, gLoadPasses.lensCentreY = 12, gLoadPasses.lensRadius = 20;
  auto* table = BuildLensTable(&s);
  ASSERT_NE(table, nullptr);
  // Entries are pixel offsets in rows 30 wide, read as signed.
  auto at = [&](int x, int y) { return static_cast<int32_t>(table[y * 30 + x]); };
  EXPECT_EQ(at(10, 12), 0);  // the centre stays
  // Half a radius right of the centre: pushed out by the radius, then by tan(atan(2)) x 10.
  EXPECT_NEAR(at(20, 12), 30, 1);
  // The tolerance of 30 is one row, the same one-pixel slack as in the horizontal check.
  EXPECT_NEAR(at(10, 22), 30 * 30, 30);  // straight down: whole rows of the table's width
  // The caller owns the table and must free it.
  MemFree(table);
  s.frames[0].width = 2049, s.frames[1].height = 1536;  // just over the bound
  EXPECT_EQ(BuildLensTable(&s), nullptr);
  FreeSprite(&s);
}

}  // namespace
}  // namespace tc
