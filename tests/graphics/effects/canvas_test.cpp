// The 8-bit canvas: the error-sum line in both directions and off the canvas, clamped
// horizontal and vertical lines, rectangles, scaled glyphs and text, and the guards of a canvas
// without pixels.
#include "graphics/effects/canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace tc {
namespace {

using Points = std::set<std::pair<int, int>>;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CanvasCreate(&c_, 8, 6), 1);
    c_.Colour = 7;
  }
  void TearDown() override { CanvasFree(&c_); }
  Points Drawn() const {
    Points p;
    for (int y = 0; y < c_.Height; ++y)
      for (int x = 0; x < c_.Width; ++x)
        if (CanvasGetPixel(&c_, x, y) != 0) p.insert({x, y});
    return p;
  }
  Canvas c_{};
};

TEST_F(CanvasTest, CreateGivesAZeroedCanvasWithDefaultsAndKeepsTheColour) {
  EXPECT_EQ(c_.Width, 8);
  EXPECT_EQ(c_.Height, 6);
  EXPECT_EQ(c_.Size, 48);
  EXPECT_EQ(c_.Scale, 1);
  EXPECT_EQ(c_.GlyphStep, 6);
  EXPECT_TRUE(Drawn().empty());
  // A second create frees the first pixels (LSan) and keeps the current colour.
  ASSERT_EQ(CanvasCreate(&c_, 3, 2), 1);
  EXPECT_EQ(c_.Colour, 7);
  CanvasClear(&c_);
  EXPECT_EQ(Drawn().size(), 6u);
  // Sizes that no buffer can have leave the canvas without pixels, and drawing does nothing.
  for (auto [w, h] : {std::pair{-1, 4}, std::pair{4, -1}, std::pair{65536, 65536}}) {
    EXPECT_EQ(CanvasCreate(&c_, w, h), 0);
    EXPECT_EQ(c_.Pixels, nullptr);
    EXPECT_EQ(c_.Size, 0);
    CanvasClear(&c_);
    CanvasDrawLine(&c_, 0, 0, 5, 5);
    CanvasFillRect(&c_, 0, 0, 5, 5);
    CanvasDrawText(&c_, 0, 0, "A");
    EXPECT_EQ(CanvasGetPixel(&c_, 0, 0), 0);
  }
}

TEST_F(CanvasTest, PixelsOutsideTheCanvasAreDroppedAndReadAsZero) {
  CanvasClear(&c_);
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{8, 0}, std::pair{0, 6}}) {
    CanvasPutPixel(&c_, x, y, 1);
    EXPECT_EQ(CanvasGetPixel(&c_, x, y), 0) << x << "," << y;
  }
  CanvasPutPixel(&c_, 7, 5, 0x1FF);  // the colour's low byte
  EXPECT_EQ(CanvasGetPixel(&c_, 7, 5), 0xFF);
  EXPECT_EQ(CanvasGetPixel(&c_, 6, 5), 7);
}

TEST_F(CanvasTest, LinesFollowTheErrorSums) {
  struct Case {
    int x0, y0, x1, y1;
    Points expected;
  };
  const Case cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      // Backwards the error sums round the other way.
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {2, 2, 2, 2, {{2, 2}}},
      {5, 4, 5, 1, {{5, 4}, {5, 3}, {5, 2}, {5, 1}}},
      // Off the canvas only the pixels on it are put.
      {-2, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},
      {6, 4, 9, 7, {{6, 4}, {7, 5}}},
      {-5, -5, -1, -1, {}},
  };
  for (const Case& k : cases) {
    CanvasCreate(&c_, 8, 6);
    CanvasDrawLine(&c_, k.x0, k.y0, k.x1, k.y1);
    EXPECT_EQ(Drawn(), k.expected) << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1;
  }
}

TEST_F(CanvasTest, StraightLinesAreOrderedAndClamped) {
  struct Case {
    bool vertical;
    int at, from, to;
    Points expected;
  };
  const Case cases[] = {
      {true, 3, 50, -5, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {true, 0, 2, 3, {{0, 2}, {0, 3}}},
      {true, -1, 0, 5, {}},
      {true, 8, 0, 5, {}},
      {false, 1, 2, -3, {{0, 1}, {1, 1}, {2, 1}}},
      {false, 5, 6, 100, {{6, 5}, {7, 5}}},
      {false, -1, 0, 7, {}},
      {false, 6, 0, 7, {}},
  };
  for (const Case& k : cases) {
    CanvasCreate(&c_, 8, 6);
    if (k.vertical)
      CanvasDrawVLine(&c_, k.at, k.from, k.to);
    else
      CanvasDrawHLine(&c_, k.from, k.to, k.at);
    EXPECT_EQ(Drawn(), k.expected) << (k.vertical ? "v " : "h ") << k.at;
  }
}

TEST_F(CanvasTest, RectanglesOutlineAndFill) {
  CanvasDrawRect(&c_, 1, 1, 4, 3);
  EXPECT_EQ(
      Drawn(),
      (Points{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
  CanvasCreate(&c_, 8, 6);
  CanvasFillRect(&c_, 6, 4, 20, 20);
  EXPECT_EQ(Drawn(), (Points{{6, 4}, {7, 4}, {6, 5}, {7, 5}}));
  CanvasFillRect(&c_, -100, INT32_MIN, 100, INT32_MAX);
  EXPECT_EQ(Drawn().size(), 48u);
}

TEST_F(CanvasTest, GlyphsDrawScaledDotsAndTextAdvances) {
  // "A" at scale 2: each dot of its 5 x 5 bitmap a 2 x 2 block; the next glyph 12 pixels on.
  ASSERT_EQ(CanvasCreate(&c_, 30, 12), 1);
  c_.Scale = 2;
  CanvasDrawText(&c_, 1, 1, "AA");
  const uint8_t a[5] = {0x70, 0x88, 0xF8, 0x88, 0x88};
  Points expected;
  for (int glyph = 0; glyph < 2; ++glyph)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (a[y / 2] & (0x80 >> (x / 2))) expected.insert({1 + 12 * glyph + x, 1 + y});
  EXPECT_EQ(Drawn(), expected);

  // Glyph 0 is a full block: six columns of eight rows, the last two bitmap columns unused;
  // a space and codes past 127 that have no bitmap draw nothing.
  ASSERT_EQ(CanvasCreate(&c_, 10, 10), 1);
  CanvasDrawGlyph(&c_, 0, 1, 1, 3, 1);
  EXPECT_EQ(Drawn().size(), 48u);
  EXPECT_EQ(CanvasGetPixel(&c_, 6, 1), 3);
  EXPECT_EQ(CanvasGetPixel(&c_, 7, 1), 0);
  EXPECT_EQ(CanvasGetPixel(&c_, 1, 8), 3);
  EXPECT_EQ(CanvasGetPixel(&c_, 1, 9), 0);
  ASSERT_EQ(CanvasCreate(&c_, 10, 10), 1);
  CanvasDrawText(&c_, 0, 0, " \xC1\xFF");
  EXPECT_TRUE(Drawn().empty());

  // Partly off the canvas only the part on it is drawn; a lower-case letter is the capital.
  ASSERT_EQ(CanvasCreate(&c_, 4, 4), 1);
  CanvasDrawGlyph(&c_, 'a', -2, -1, 5, 1);
  EXPECT_EQ(Drawn(), (Points{{2, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 3}}));
}

}  // namespace
}  // namespace tc
