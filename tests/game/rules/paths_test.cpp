#include "game/rules/paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "fake_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeHost;
using Rows = std::vector<std::string>;

// Board fixtures: '.' empty, 'S' the selected fruit, 'o' another fruit, '#' a stone.
void SetBoard(const Rows& rows) {
  gGameState.SelRow = gGameState.SelCol = -1;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      Cell& cell = gGameState.Board[r][c];
      cell = Cell{};
      const char ch = rows[r][c];
      if (ch == 'S' || ch == 'o') cell.Kind = kCellFruit;
      if (ch == '#') cell.Kind = kCellStoneHead;
      if (ch == 'S') {
        gGameState.SelRow = static_cast<int32_t>(r);
        gGameState.SelCol = static_cast<int32_t>(c);
      }
    }
}

// PathDistance of every valid cell: its digit (1..9), '.' for -1, '?' otherwise; invalid
// cells are ' '.
Rows Distances(int32_t h, int32_t w) {
  Rows rows(h, std::string(w, ' '));
  ForEachValidCell([&](int32_t r, int32_t c) {
    const int32_t d = gGameState.Board[r][c].PathDistance;
    rows[r][c] = d == -1 ? '.' : (d >= 1 && d <= 9 ? static_cast<char>('0' + d) : '?');
  });
  return rows;
}

class PathTest : public test::PlaneTest {
 protected:
  void SetUp() override { test::UsePlane({.w = 5, .h = 5, .square = 1}); }
};

// Two shortest paths leave the fruit: the one kept is chosen from the target's end, where
// "down" comes before "down-left" in the visiting order. A search that kept each cell's first
// discoverer would take the other one, through (1, 2) and (0, 3).
TEST_F(PathTest, KeepsTheShortestPathChosenFromTheTargetsEnd) {
  SetBoard({"..#..", ".....", "..S..", "..##.", "..#.."});
  EXPECT_EQ(FindPath(2, 2, 0, 4), 4);
  const Rows expected = {"....4", "...23", "..1..", ".....", ". . ."};
  EXPECT_EQ(Distances(5, 5), expected);
}

TEST_F(PathTest, LengthTwoForANeighbour) {
  SetBoard({".....", ".....", "..S..", ".....", "....."});
  EXPECT_EQ(FindPath(2, 2, 2, 3), 2);
  const Rows expected = {".....", ".....", "..12.", ".....", ". . ."};
  EXPECT_EQ(Distances(5, 5), expected);
}

TEST_F(PathTest, RefusesCellsThatCannotStartOrEndAMove) {
  struct Case {
    const char* name;
    int32_t r1, c1, r2, c2;
  };
  const Case cases[] = {
      {"start is empty", 0, 0, 0, 1},       {"start is a stone", 0, 2, 0, 1},
      {"target holds a fruit", 2, 2, 1, 0}, {"target is a stone", 2, 2, 0, 2},
      {"start outside the plane", -1, 0, 0, 1}, {"target outside the plane", 2, 2, 5, 0},
      {"target below an odd column", 2, 2, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoard({"..#..", "o....", "..S..", ".....", "....."});
    ForEachValidCell([](int32_t r, int32_t cc) { gGameState.Board[r][cc].PathDistance = 7; });
    EXPECT_EQ(FindPath(c.r1, c.c1, c.r2, c.c2), -1);
    bool untouched = true;
    ForEachValidCell([&](int32_t r, int32_t cc) {
      untouched = untouched && gGameState.Board[r][cc].PathDistance == 7;
    });
    EXPECT_TRUE(untouched);
  }
}

TEST_F(PathTest, UnreachableTargetFindsNoPath) {
  // (0, 4) is walled in by stones and the plane's edge.
  SetBoard({"...#.", "...##", "..S..", ".....", "....."});
  EXPECT_EQ(FindPath(2, 2, 0, 4), -1);
  EXPECT_EQ(gGameState.Board[0][4].PathDistance, -1);
}

// The path always starts at the cell the caller gives, even when the selection is elsewhere.
TEST_F(PathTest, SearchStartsAtTheGivenCell) {
  SetBoard({"o....", ".....", ".....", ".....", "S...."});
  EXPECT_EQ(FindPath(0, 0, 0, 1), 2);
  EXPECT_EQ(gGameState.Board[0][0].PathDistance, 1);
  EXPECT_EQ(gGameState.Board[4][0].PathDistance, -1);
  gGameState.SelRow = gGameState.SelCol = -1;
  EXPECT_EQ(FindPath(0, 0, 1, 0), 2);
}

TEST_F(PathTest, FirstWaveSeedsFromTheSelection) {
  SetBoard({"..#..", "o....", "..S..", ".....", "....."});
  EXPECT_EQ(ExpandPathWave(0), 1);
  EXPECT_EQ(gGameState.Board[0][2].PathDistance, -1);
  EXPECT_EQ(gGameState.Board[1][0].PathDistance, -1);
  EXPECT_EQ(gGameState.Board[0][0].PathDistance, 0);
  EXPECT_EQ(gGameState.Board[2][2].PathDistance, 1);
  gGameState.SelRow = 4;  // below an odd column: not a cell
  gGameState.SelCol = 1;
  EXPECT_EQ(ExpandPathWave(0), 0);
}

TEST_F(PathTest, FindCellAtDistanceTakesTheFirstInRowMajorOrder) {
  SetBoard({".....", ".....", ".....", ".....", "....."});
  gGameState.Board[3][1].PathDistance = 6;
  gGameState.Board[1][4].PathDistance = 6;
  int32_t r = -5, c = -5;
  EXPECT_EQ(FindCellAtDistance(&r, &c, 6), 1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(FindCellAtDistance(&r, &c, 9), 0);
  EXPECT_EQ(r, 1);  // kept
  EXPECT_EQ(c, 4);
}

// Reference: plain breadth-first distances (in steps) over empty valid cells.
std::vector<int32_t> ReferenceSteps(int32_t r1, int32_t c1) {
  std::vector<int32_t> steps(kGridSize * kGridSize, -1);
  std::deque<std::pair<int32_t, int32_t>> queue{{r1, c1}};
  steps[r1 * kGridSize + c1] = 0;
  while (!queue.empty()) {
    const auto [r, c] = queue.front();
    queue.pop_front();
    for (int32_t k = 0; k < kNeighbourSteps; ++k) {
      int32_t nr = 0, nc = 0;
      if (!CellNeighbour(k, r, c, &nr, &nc) || gGameState.Board[nr][nc].Kind != kCellEmpty ||
          steps[nr * kGridSize + nc] >= 0)
        continue;
      steps[nr * kGridSize + nc] = steps[r * kGridSize + c] + 1;
      queue.push_back({nr, nc});
    }
  }
  return steps;
}

bool AreNeighbours(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  for (int32_t k = 0; k < kNeighbourSteps; ++k) {
    int32_t nr = 0, nc = 0;
    if (CellNeighbour(k, r1, c1, &nr, &nc) && nr == r2 && nc == c2) return true;
  }
  return false;
}

TEST(PathProperty, MatchesPlainBreadthFirstSearchOnRandomPlanes) {
  std::mt19937 rng(20240611);
  for (int32_t size : {13, 11, 9}) {
    for (int32_t trial = 0; trial < 150; ++trial) {
      test::UsePlane({.w = size, .h = size});
      std::vector<std::pair<int32_t, int32_t>> cells;
      const int32_t fillPercent = static_cast<int32_t>(rng() % 70);
      ForEachValidCell([&](int32_t r, int32_t c) {
        cells.push_back({r, c});
        Cell& cell = gGameState.Board[r][c];
        if (static_cast<int32_t>(rng() % 100) < fillPercent)
          cell.Kind = rng() % 4 ? kCellFruit : kCellStoneHead;
      });
      const auto [r1, c1] = cells[rng() % cells.size()];
      auto [r2, c2] = cells[rng() % cells.size()];
      if (r1 == r2 && c1 == c2) continue;
      gGameState.Board[r1][c1].Kind = kCellFruit;
      gGameState.Board[r2][c2].Kind = kCellEmpty;
      gGameState.SelRow = r1;
      gGameState.SelCol = c1;
      SCOPED_TRACE(testing::Message() << size << " trial " << trial);

      const std::vector<int32_t> steps = ReferenceSteps(r1, c1);
      const int32_t want = steps[r2 * kGridSize + c2];
      const int32_t length = FindPath(r1, c1, r2, c2);
      if (want < 0) {
        EXPECT_EQ(length, -1);
        continue;
      }
      ASSERT_EQ(length, want + 1);
      // Exactly one cell per distance 1..L, consecutive ones neighbours, every other cell -1.
      std::vector<std::pair<int32_t, int32_t>> path(length + 1, {-1, -1});
      int32_t others = 0;
      ForEachValidCell([&](int32_t r, int32_t c) {
        const int32_t d = gGameState.Board[r][c].PathDistance;
        if (d >= 1 && d <= length && path[d].first < 0)
          path[d] = {r, c};
        else if (d != -1)
          ++others;
      });
      EXPECT_EQ(others, 0);
      EXPECT_EQ(path[1], std::make_pair(r1, c1));
      EXPECT_EQ(path[length], std::make_pair(r2, c2));
      for (int32_t d = 1; d < length; ++d)
        EXPECT_TRUE(AreNeighbours(path[d].first, path[d].second, path[d + 1].first,
                                  path[d + 1].second))
            << d;
    }
  }
  InitGameStateRecord(&gGameState);
}

// The preview on a 5 x 5 square plane with the pointer on cell centres.
class PreviewTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    gPaths = PathsState{};
    gGameState.MinDrawPathDelay000 = 100;
    gGameState.MaxPathDrawTime000 = 300;
    gGameState.FrameDeltaMs = 50;
    gGameState.PreviewRow = gGameState.PreviewCol = -1;
    gGameState.TurnState = kTurnIdle;
    SetBoard({".....", ".....", "..S..", "...##", "....."});
  }
  void TearDown() override {
    gPaths = PathsState{};
    PathTest::TearDown();
  }
  void PointAt(int32_t r, int32_t c) {
    host.pointerX = CellScreenX(r, c);
    host.pointerY = CellScreenY(r, c);
  }
  FakeHost host;
};

TEST_F(PreviewTest, CopiesThePathIntoPathIndex) {
  PointAt(0, 2);
  UpdatePathPreview();
  const Rows expected = {"..3..", "..2..", "..1..", ".....", ". . ."};
  Rows shown(5, std::string(5, ' '));
  ForEachValidCell([&](int32_t r, int32_t c) {
    const int32_t k = gGameState.Board[r][c].PathIndex;
    shown[r][c] = k == -1 ? '.' : static_cast<char>('0' + k);
  });
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(gGameState.PreviewRow, 0);
  EXPECT_EQ(gGameState.PreviewCol, 2);
}

// Frame by frame: what the preview did to a marker left in PathIndex of the pointed cell
// ('k' kept, 'c' computed again, 'x' cleared without a path).
TEST_F(PreviewTest, TimingAcrossFrames) {
  struct Frame {
    int32_t nowMs, r, c;
    char outcome;
    int32_t previewTimer;
  };
  const Frame frames[] = {
      {0, 0, 2, 'c', 0},      // onto a new empty cell: at once
      {50, 0, 2, 'k', 50},    // resting, below MinDrawPathDelay000
      {100, 0, 2, 'k', 100},  // delay reached; 50 ms since the clock
      {350, 0, 2, 'k', 150},  // 300 ms: not more than MaxPathDrawTime000
      {400, 0, 2, 'c', 0},    // 350 ms: again, and the rest starts over
      {450, 0, 2, 'k', 50},
      {500, 0, 2, 'k', 100},
      {440, 0, 2, 'k', 150},  // the clock went back: lowered to it, no recompute
      {740, 0, 2, 'k', 200},  // 300 ms since then
      {790, 0, 3, 'c', 0},    // another empty cell: at once
      {800, 2, 2, 'x', 0},    // the selected fruit itself: not empty
      {810, 4, 4, 'x', 0},    // walled in: no path, nothing shown
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message() << "at " << f.nowMs << " ms on (" << f.r << ", " << f.c
                                    << ")");
    gGameState.NowMs = f.nowMs;
    PointAt(f.r, f.c);
    Cell& pointed = gGameState.Board[f.r][f.c];
    pointed.PathIndex = 77;
    UpdatePathPreview();
    const char outcome = pointed.PathIndex == 77 ? 'k' : (pointed.PathIndex == -1 ? 'x' : 'c');
    EXPECT_EQ(outcome, f.outcome);
    if (f.outcome != 'x') {
      EXPECT_EQ(gGameState.PreviewTimer, f.previewTimer);
    }
  }
}

TEST_F(PreviewTest, ClearsWhenNothingCanBeShown) {
  struct Case {
    const char* name;
    int32_t turnState, pointerX, pointerY, selRow;
  };
  const int32_t x = CellScreenX(0, 2), y = CellScreenY(0, 2);
  const Case cases[] = {
      {"a walk runs", kTurnWalk, x, y, 2},
      {"new pieces appear", kTurnNewPieces, x, y, 2},
      {"pointer on the layout's left edge", kTurnIdle, 0, y, 2},
      {"pointer on the layout's bottom edge", kTurnIdle, x, 767, 2},
      {"pointer far from every cell", kTurnIdle, 900, 600, 2},
      {"no fruit selected", kTurnIdle, x, y, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoard({".....", ".....", "..S..", ".....", "....."});
    gGameState.SelRow = c.selRow;
    gGameState.TurnState = c.turnState;
    gGameState.NowMs = 1234;
    host.pointerX = c.pointerX;
    host.pointerY = c.pointerY;
    ForEachValidCell([](int32_t r, int32_t cc) { gGameState.Board[r][cc].PathIndex = 5; });
    UpdatePathPreview();
    bool cleared = true;
    ForEachValidCell([&](int32_t r, int32_t cc) {
      cleared = cleared && gGameState.Board[r][cc].PathIndex == -1;
    });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(gPaths.previewClock, 1234u);
  }
}

}  // namespace
}  // namespace tc
