/*
 * Checks the plane's geometry from the ground up: which cells exist, the neighbours of a cell, the
 * direction of a step, the pixel position of a cell, and the way back from a pixel to a cell. The
 * functions under test take only cells or points and read the plane from the global gGameState, so
 * a test first sets it up, through a fixture or UsePlane, and sometimes changes single keys
 * afterwards. Tests that call UsePlane themselves reset the record when done, or their plane would
 * leak into later tests.
 */
#include "game/rules/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "plane_fixture.h"

namespace tc {
namespace {

using test::Plane;
using test::PlaneTest;
using test::UsePlane;

struct CellRC {
  int32_t r, c;
};

// --- Which cells exist.

struct ShapeCase {
  // A nonzero square selects the square plane, 0 the hexagon.
  int32_t w, h, square;
  int32_t count;
  std::vector<int32_t> perColumn;  // empty: not checked
  // Samples at the edges of the shape, not full lists; count and perColumn cover the rest.
  std::vector<CellRC> valid, invalid;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in
// failure messages.
void PrintTo(const ShapeCase& s, std::ostream* os) {
  *os << s.w << " x " << s.h << (s.square ? " square" : " hexagon");
}

class PlaneShape : public ::testing::TestWithParam<ShapeCase> {
 protected:
  void TearDown() override { InitGameStateRecord(&gGameState); }
};

TEST_P(PlaneShape, CountsAndNamedCells) {
  const ShapeCase& s = GetParam();
  UsePlane({.w = s.w, .h = s.h, .square = s.square});
  int32_t count = 0;
  std::vector<int32_t> perColumn(s.w, 0);
  // Runs one cell past the grid on each side, so that row or column -1 and kGridSize are seen to
  // be refused too.
  for (int32_t r = -1; r <= kGridSize; ++r) {
    for (int32_t c = -1; c <= kGridSize; ++c) {
      if (IsValidCell(r, c)) {
        ++count;
        ++perColumn[c];
      }
    }
  }
  EXPECT_EQ(count, s.count);
  if (!s.perColumn.empty()) {
    EXPECT_EQ(perColumn, s.perColumn);
  }
  for (const CellRC& cell : s.valid)
    EXPECT_EQ(IsValidCell(cell.r, cell.c), 1) << cell.r << "," << cell.c;
  for (const CellRC& cell : s.invalid)
    EXPECT_EQ(IsValidCell(cell.r, cell.c), 0) << cell.r << "," << cell.c;

  // The loop helper visits exactly the valid cells, rows outer.
  std::vector<int32_t> visited;
  ForEachValidCell([&](int32_t r, int32_t c) {
    EXPECT_EQ(IsValidCell(r, c), 1) << r << "," << c;
    // The key grows along a row and from row to row: with 14 columns (0, 13) gives 13 and (1, 0)
    // gives 14. Sorted keys without equal neighbours are strictly increasing, so no cell came
    // twice; together with the equal count this proves that none was missed.
    visited.push_back(r * kGridSize + c);
  });
  EXPECT_EQ(static_cast<int32_t>(visited.size()), count);
  EXPECT_EQ(std::adjacent_find(visited.begin(), visited.end()), visited.end());
  EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
}

// In the 13 x 13 hexagon the middle column has 13 cells and each column further out one less, down
// to 7: 2 * 57 + 13 = 127. As a square, seven even columns keep 13 rows and six odd ones 12: 91 +
// 72 = 163. In the clipped 40 x 40 hexagon column 0 keeps only rows 10 to 13, column 13 rows 3 to
// 13.
INSTANTIATE_TEST_SUITE_P(
    Planes, PlaneShape,
    ::testing::Values(
        ShapeCase{13, 13, 0, 127, {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7},
                  {{0, 6}, {12, 6}, {3, 0}, {9, 0}, {2, 1}, {9, 1}, {11, 5}, {0, 5}},
                  {{12, 5}, {0, 0}, {12, 0}, {2, 0}, {10, 0}, {1, 1}, {10, 1}, {13, 6}, {0, 13},
                   {-1, 6}, {6, -1}}},
        ShapeCase{11, 11, 0, 80, {5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5}, {{0, 5}, {9, 5}}, {{10, 5}}},
        ShapeCase{9, 9, 0, 61, {5, 6, 7, 8, 9, 8, 7, 6, 5}, {{0, 4}, {8, 4}}, {{8, 3}}},
        // A wide, low plane: the cut follows the width, the rows end earlier.
        ShapeCase{13, 9, 0, 75, {3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3}, {{3, 0}, {5, 0}},
                  {{2, 0}, {6, 0}}},
        // The smallest plane keeps only the top of its odd column.
        ShapeCase{2, 2, 0, 1, {0, 1}, {{0, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        ShapeCase{13, 13, 1, 163, {13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13},
                  {{0, 0}, {12, 0}, {11, 1}, {0, 12}, {12, 12}},
                  {{12, 1}, {12, 5}, {13, 0}, {0, 13}}},
        ShapeCase{2, 2, 1, 3, {2, 1}, {{0, 0}, {1, 0}, {0, 1}}, {{1, 1}}},
        // Keys beyond the grids (a damaged record) never reach past 14 x 14.
        ShapeCase{40, 40, 1, 196, {}, {{13, 13}, {13, 1}}, {{14, 0}, {0, 14}}},
        // A hexagon larger than the grids is cut around the middle the keys name, then
        // clipped to the grids; a full-height plane loses the odd columns' last row.
        ShapeCase{40, 40, 0, 105, {}, {{10, 0}, {13, 0}, {3, 13}, {13, 13}},
                  {{9, 0}, {14, 0}, {2, 13}, {0, 14}}},
        ShapeCase{14, 14, 1, 189, {14, 13, 14, 13, 14, 13, 14, 13, 14, 13, 14, 13, 14, 13},
                  {{13, 0}, {12, 1}}, {{13, 1}, {13, 13}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
      const ShapeCase& s = info.param;
      // Test names must be unique within the suite. The suffix separates the two 13 x 13 planes; a
      // second row of the same size and shape would clash.
      return std::to_string(s.w) + "x" + std::to_string(s.h) + (s.square ? "Square" : "Hexagon");
    });

// --- Neighbours.

TEST_F(PlaneTest, NeighbourStepsOfEvenAndOddColumns) {
  struct Case {
    int32_t (*step)(int32_t, int32_t, int32_t*, int32_t*);
    // Odd columns sit half a row lower. An upward diagonal therefore lowers the row only from an
    // even column, and a downward one raises it only from an odd column.
    CellRC fromEven, fromOdd;  // neighbours of (5, 6) and of (5, 7)
  };
  // The rows must stay in the order of the step constants, because the loop index picks both the
  // row here and the step given to CellNeighbour.
  const Case cases[] = {
      {CellUp, {4, 6}, {4, 7}},       {CellDown, {6, 6}, {6, 7}},
      {CellUpLeft, {4, 5}, {5, 6}},   {CellUpRight, {4, 7}, {5, 8}},
      {CellDownLeft, {5, 5}, {6, 6}}, {CellDownRight, {5, 7}, {6, 8}},
  };
  for (int32_t i = 0; i < kNeighbourSteps; ++i) {
    SCOPED_TRACE(i);
    // 99 matches no expected coordinate, so an output left unwritten shows up.
    int32_t r = 99, c = 99, r2 = 99, c2 = 99;
    EXPECT_EQ(cases[i].step(5, 6, &r, &c), 1);
    EXPECT_EQ(CellNeighbour(i, 5, 6, &r2, &c2), 1);
    EXPECT_EQ(r, cases[i].fromEven.r);
    EXPECT_EQ(c, cases[i].fromEven.c);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(c2, c);
    EXPECT_EQ(cases[i].step(5, 7, &r, &c), 1);
    EXPECT_EQ(r, cases[i].fromOdd.r);
    EXPECT_EQ(c, cases[i].fromOdd.c);
  }
}

TEST_F(PlaneTest, NeighbourOffThePlaneIsWrittenAndRefused) {
  int32_t r = 0, c = 0;
  EXPECT_EQ(CellUp(0, 6, &r, &c), 0);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(CellUpLeft(0, 0, &r, &c), 0);  // (0, 0) is itself cut off
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(CellDownRight(12, 6, &r, &c), 0);  // the odd column's missing last row
  EXPECT_EQ(r, 12);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(CellDown(12, 6, &r, &c), 0);
  EXPECT_EQ(r, 13);
  EXPECT_EQ(c, 6);
  // One past the last step is refused even from a cell in the middle of the plane; the outputs are
  // not checked here.
  EXPECT_EQ(CellNeighbour(kNeighbourSteps, 5, 6, &r, &c), 0);
}

// On every plane: a step and its opposite lead back, and the six neighbours of a cell are
// distinct and all one cell-to-cell distance away on the layout.
TEST(Neighbours, SymmetricAndEquidistantOnEveryPlane) {
  // Indexed by step, so its order has to follow the step constants.
  const int32_t kOpposite[kNeighbourSteps] = {kStepDown,       kStepUp,       kStepDownRight,
                                              kStepDownLeft,   kStepUpRight,  kStepUpLeft};
  for (int32_t square = 0; square <= 1; ++square)
    for (int32_t w = 2; w <= 13; ++w)
      for (int32_t h = 2; h <= 13; ++h) {
        UsePlane({.w = w, .h = h, .square = square, .pieceW = 40.0f});
        // A straight step moves 69.28 pixels in y; a diagonal one moves 60 in x and 34.64 in y,
        // again 69.28. Positions are whole pixels, so rounding can shift each axis by about one,
        // 1.41 together, which the tolerance of 1.5 allows.
        const double spacing = 2 * 0.866 * 40.0;
        // A failed ASSERT leaves only this lambda, so the sweep goes on with the next cell and the
        // reset at the end still runs.
        ForEachValidCell([&](int32_t r, int32_t c) {
          std::vector<int32_t> seen;
          for (int32_t s = 0; s < kNeighbourSteps; ++s) {
            int32_t r2, c2, r3, c3;
            const int32_t ok = CellNeighbour(s, r, c, &r2, &c2);
            ASSERT_EQ(ok, IsValidCell(r2, c2));
            // Neighbours off the plane count as well, including those with row or column -1; the
            // factor 100 keeps their keys distinct.
            seen.push_back(r2 * 100 + c2);
            const double dist = std::hypot(CellScreenX(r2, c2) - CellScreenX(r, c),
                                           CellScreenY(r2, c2) - CellScreenY(r, c));
            ASSERT_NEAR(dist, spacing, 1.5) << w << "x" << h << " " << r << "," << c << " " << s;
            // The distance holds off the plane too, but the way back is tried only from valid
            // cells.
            if (!ok) continue;
            ASSERT_EQ(CellNeighbour(kOpposite[s], r2, c2, &r3, &c3), 1);
            ASSERT_EQ(r3, r);
            ASSERT_EQ(c3, c);
          }
          std::sort(seen.begin(), seen.end());
          ASSERT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
        });
      }
  InitGameStateRecord(&gGameState);
}

// --- Directions.

TEST_F(PlaneTest, MoveDirectionOfEveryStep) {
  const int32_t kDirOfStep[kNeighbourSteps] = {kDirUp,     kDirDown,     kDirUpLeft,
                                               kDirUpRight, kDirDownLeft, kDirDownRight};
  // Pins the numeric values; the loop below compares constants with constants and would not notice
  // a renumbering.
  EXPECT_EQ(kDirOfStep[kStepUp], 2);
  EXPECT_EQ(kDirOfStep[kStepDownLeft], 0);
  EXPECT_EQ(kDirOfStep[kStepDown], 5);
  int32_t checked = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    for (int32_t s = 0; s < kNeighbourSteps; ++s) {
      int32_t r2, c2;
      if (!CellNeighbour(s, r, c, &r2, &c2)) continue;
      EXPECT_EQ(MoveDirection(r, c, r2, c2), kDirOfStep[s]) << r << "," << c << " step " << s;
      ++checked;
    }
  });
  // Guards against a loop that checks next to nothing: with at most six steps a cell, this needs
  // more than 100 cells.
  EXPECT_GT(checked, 600);
}

TEST_F(PlaneTest, MoveDirectionOnAFlatLayoutCountsLevelStepsAsUp) {
  // (6, 6), (5, 5) and (5, 7) are the lower neighbours of (5, 6), yet all count as up here. The
  // direction follows the layout's y, not the row numbers.
  gGameState.PlaneKY = 0.0f;  // every cell on one line: no step goes down
  EXPECT_EQ(MoveDirection(5, 6, 6, 6), kDirUp);
  EXPECT_EQ(MoveDirection(5, 6, 5, 5), kDirUpLeft);
  EXPECT_EQ(MoveDirection(5, 6, 5, 7), kDirUpRight);
}

// --- Layout positions.

TEST(CellPosition, RoundingInSinglePrecision) {
  struct Case {
    const char* what;
    Plane plane;
    CellRC cell;
    int32_t x, y;
  };
  // The expected values follow x = x0 + 1.5 * pieceW * c and y = y0 + 0.866 * pieceW * ky * n,
  // where n is 2r, plus 1 in odd columns; then 0.5 is added and the fraction cut off. In the last
  // row n is 7, so y = 100 + 121.24 + 0.5, cut to 221.
  const Case cases[] = {
      {"halves round up", {.pieceW = 1.0f, .x0 = 0, .y0 = 0}, {0, 3}, 5, 1},
      {"x in single precision (double gives 19)", {.pieceW = 1.3f, .x0 = 0, .y0 = 0}, {0, 10}, 20, 0},
      {"row height 0.866, not sqrt(3)/2 (133)", {.pieceW = 51.0f, .x0 = 0, .y0 = 0}, {1, 1}, 77, 132},
      {"y in single precision (double gives 423)", {.pieceW = 48.903f, .x0 = 0, .y0 = 0}, {5, 0}, 0, 424},
      {"negative: toward zero, not down", {.pieceW = 10.0f, .x0 = -10, .y0 = -10}, {0, 0}, -9, -9},
      {"small negative rounds to 0", {.pieceW = 10.0f, .x0 = -10, .y0 = -10}, {0, 1}, 5, 0},
      {"negative PlaneKY", {.pieceW = 10.0f, .x0 = 0, .y0 = 0, .ky = -1.0f}, {1, 0}, 0, -16},
      {"PlaneKY scales the rows", {.pieceW = 40.0f, .x0 = 100, .y0 = 100, .ky = 0.5f}, {3, 1}, 160, 221},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UsePlane(c.plane);
    EXPECT_EQ(CellScreenX(c.cell.r, c.cell.c), c.x);
    EXPECT_EQ(CellScreenY(c.cell.r, c.cell.c), c.y);
  }
  InitGameStateRecord(&gGameState);
}

TEST(CellPosition, DamagedKeysGiveDefinedPositions) {
  // Converting NaN or an out-of-range float to an integer is undefined in C++, so the results are
  // fixed: 0 for NaN, the nearest int32_t limit for overflow.
  UsePlane({.pieceW = std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(CellScreenX(3, 3), 0);
  EXPECT_EQ(CellScreenY(3, 3), 0);
  UsePlane({.pieceW = 1e30f});
  EXPECT_EQ(CellScreenX(3, 3), std::numeric_limits<int32_t>::max());
  gGameState.PlaneKY = -1.0f;
  EXPECT_EQ(CellScreenY(3, 3), std::numeric_limits<int32_t>::min());
  InitGameStateRecord(&gGameState);
}

// --- The cell at a point.

TEST_F(PlaneTest, NearestCellOfEveryCentreIsThatCell) {
  ForEachValidCell([](int32_t r, int32_t c) {
    int32_t r2, c2;
    ASSERT_EQ(NearestCell(CellScreenX(r, c), CellScreenY(r, c), &r2, &c2), 1);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(c2, c);
  });
}

TEST_F(PlaneTest, NearestCellTieGoesToTheEarlierRow) {
  const int32_t x = CellScreenX(5, 6);
  const int32_t yAbove = CellScreenY(5, 6), yBelow = CellScreenY(6, 6);
  ASSERT_EQ(x, CellScreenX(6, 6));
  // With an odd gap the integer midpoint would lie nearer to one cell and the tie would go
  // untested.
  ASSERT_EQ((yBelow - yAbove) % 2, 0) << "the fixture needs a whole-pixel midpoint";
  int32_t r, c;
  ASSERT_EQ(NearestCell(x, (yAbove + yBelow) / 2, &r, &c), 1);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(c, 6);
  // One pixel lower the tie is gone and the nearer cell wins.
  ASSERT_EQ(NearestCell(x, (yAbove + yBelow) / 2 + 1, &r, &c), 1);
  EXPECT_EQ(r, 6);
}

TEST_F(PlaneTest, NearestCellAcceptsUpToOnePieceWidth) {
  // Above the top of the middle column nothing else is near.
  const int32_t x = CellScreenX(0, 6), y = CellScreenY(0, 6);
  int32_t r, c;
  // The reach is inclusive: 40 pixels away is accepted, 41 refused. Both numbers depend on the
  // fixture's piece width.
  EXPECT_EQ(NearestCell(x, y - 40, &r, &c), 1);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 6);
  EXPECT_EQ(NearestCell(x, y - 41, &r, &c), 0);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(NearestCell(2000, 2000, &r, &c), 0);
  EXPECT_EQ(r, -1);
}

TEST_F(PlaneTest, NearestCellOnAnEmptyPlaneFindsNothing) {
  gGameState.PlaneW = 0;
  // Rules out that the search fails merely because of distance.
  gGameState.PieceW0 = 1e9f;  // even a huge reach finds no cell
  // Starting from 7 shows that a failed search overwrites both outputs with -1.
  int32_t r = 7, c = 7;
  EXPECT_EQ(NearestCell(100, 100, &r, &c), 0);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(c, -1);
}

}  // namespace
}  // namespace tc
