#include <gtest/gtest.h>

#include <cstdint>

#include "fake_host.h"
#include "game/rules/geometry.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeHost;
using test::FakeObject;

// Fruit sprites of 80 screen pixels centred on their cells: the sprites of (5, 6) and (6, 6)
// overlap around the midpoint of the two cells.
class PieceUnderPointTest : public test::PlaneTest {
 protected:
  void PutFruit(int32_t r, int32_t c, int32_t layer, int32_t size = 80) {
    gGameState.Board[r][c].Kind = kCellFruit;
    const double s = host.scale;
    host.objects[r * kGridSize + c] =
        FakeObject{static_cast<int32_t>(CellScreenX(r, c) * s) - size / 2,
                   static_cast<int32_t>(CellScreenY(r, c) * s) - size / 2, size, layer};
  }
  int32_t MidX() const { return CellScreenX(5, 6); }
  int32_t MidY() const { return (CellScreenY(5, 6) + CellScreenY(6, 6)) / 2; }

  FakeHost host;
};

TEST_F(PieceUnderPointTest, HigherLayerWinsWhereSpritesOverlap) {
  struct Case {
    int32_t upperLayer, lowerLayer;
    int32_t row;  // expected
  };
  const Case cases[] = {{10, 11, 6}, {11, 10, 5}, {10, 10, 5} /* equal: the earlier cell */};
  for (const Case& k : cases) {
    PutFruit(5, 6, k.upperLayer);
    PutFruit(6, 6, k.lowerLayer);
    int32_t r = -7, c = -7;
    ASSERT_EQ(PieceUnderPoint(MidX(), MidY(), &r, &c), 1);
    EXPECT_EQ(r, k.row);
    EXPECT_EQ(c, 6);
  }
}

TEST_F(PieceUnderPointTest, OnlyFruitsAreAsked) {
  PutFruit(5, 6, 10);
  PutFruit(6, 6, 11);
  gGameState.Board[6][6].Kind = kCellCoin;  // its sprite stays where it was
  int32_t r, c;
  ASSERT_EQ(PieceUnderPoint(MidX(), MidY(), &r, &c), 1);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(host.CountCalls("ObjectPixel"), 1u);
  EXPECT_EQ(host.calls.back(), "ObjectLayer(76)");  // object r * 14 + c
}

TEST_F(PieceUnderPointTest, MissesAndBottomLayerFindNothing) {
  PutFruit(5, 6, 10);
  int32_t r = 3, c = 3;
  EXPECT_EQ(PieceUnderPoint(MidX() + 45, CellScreenY(5, 6), &r, &c), 0);  // beside the disc
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, -1);
  // The disc's corner is transparent although inside the sprite's square.
  EXPECT_EQ(PieceUnderPoint(MidX() + 38, CellScreenY(5, 6) + 38, &r, &c), 0);
  PutFruit(5, 6, 0);
  EXPECT_EQ(PieceUnderPoint(MidX(), CellScreenY(5, 6), &r, &c), 0);
  EXPECT_EQ(r, -1);
}

TEST_F(PieceUnderPointTest, PointIsScaledAndRoundedToScreenPixels) {
  host.scale = 1.25;
  gGameState.Board[0][6].Kind = kCellFruit;
  host.objects[6] = FakeObject{4, 4, 1, 5};  // one opaque pixel at screen (4, 4)
  int32_t r, c;
  EXPECT_EQ(PieceUnderPoint(3, 3, &r, &c), 1);  // 3.75 rounds to 4, truncation alone to 3
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(PieceUnderPoint(4, 4, &r, &c), 0);  // 5.0 stays 5
  EXPECT_EQ(PieceUnderPoint(2, 2, &r, &c), 0);  // 2.5 rounds to 3
}

}  // namespace
}  // namespace tc
