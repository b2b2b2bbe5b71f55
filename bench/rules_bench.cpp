// The game rules on a 13-high playfield: the path search from one side to the other on an
// empty board, a half-full one and a serpentine maze.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/random.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/lines.h"
#include "game/rules/paths.h"
#include "game/rules/pieces.h"
#include "game/rules/saved_game.h"

namespace {

using namespace tc;

void UseHexPlane13() {
  InitGameStateRecord(&gGameState);
  gGameState.PlaneW = gGameState.PlaneH = 13;
  gGameState.PieceW0 = 40.0f;
  gGameState.PlaneKY = 1.0f;
}

void PutFruit(int32_t r, int32_t c) {
  gGameState.Board[r][c].Kind = kCellFruit;
  gGameState.SelRow = r;
  gGameState.SelCol = c;
}

// The first and last valid rows of column c.
void ColumnEnds(int32_t c, int32_t* top, int32_t* bottom) {
  *top = -1;
  for (int32_t r = 0; r < kGridSize; ++r)
    if (IsValidCell(r, c)) {
      if (*top < 0) *top = r;
      *bottom = r;
    }
}

void RunFindPath(benchmark::State& state, int32_t r2, int32_t c2) {
  const int32_t r1 = gGameState.SelRow, c1 = gGameState.SelCol;
  if (FindPath(r1, c1, r2, c2) < 2) {
    state.SkipWithError("no path on the board");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindPath(r1, c1, r2, c2));
}

void BM_FindPathEmpty(benchmark::State& state) {
  UseHexPlane13();
  PutFruit(6, 0);
  RunFindPath(state, 6, 12);
}
BENCHMARK(BM_FindPathEmpty);

void BM_FindPathHalfFull(benchmark::State& state) {
  UseHexPlane13();
  SeedRandom(12345);
  ForEachValidCell([](int32_t r, int32_t c) {
    if (RandomInt(2)) gGameState.Board[r][c].Kind = kCellFruit;
  });
  // Clear a row of the middle so that a path exists whatever the fill.
  for (int32_t c = 0; c < 13; ++c) gGameState.Board[6][c].Kind = kCellEmpty;
  PutFruit(6, 0);
  RunFindPath(state, 6, 12);
}
BENCHMARK(BM_FindPathHalfFull);

// Walls of stones down columns 2, 5, 8 and 11, open at the bottom and top by turns.
void BM_FindPathMaze(benchmark::State& state) {
  UseHexPlane13();
  bool openAtBottom = true;
  for (int32_t c = 2; c < 13; c += 3) {
    int32_t top = 0, bottom = 0;
    ColumnEnds(c, &top, &bottom);
    for (int32_t r = top; r <= bottom; ++r)
      if (r != (openAtBottom ? bottom : top)) gGameState.Board[r][c].Kind = kCellStoneHead;
    openAtBottom = !openAtBottom;
  }
  PutFruit(6, 0);
  RunFindPath(state, 6, 12);
}
BENCHMARK(BM_FindPathMaze);

// Every valid cell a fruit of colours 1..5 drawn from a fixed seed, except the first `free`
// cells in row-major order; the last of them is written to (fr, fc).
void FillBoard(int32_t free, int32_t* fr = nullptr, int32_t* fc = nullptr) {
  UseHexPlane13();
  SeedRandom(777);
  ForEachValidCell([](int32_t r, int32_t c) {
    gGameState.Board[r][c].Kind = kCellFruit;
    gGameState.Board[r][c].Value = 1 + RandomInt(5);
  });
  for (int32_t r = 0; r < kGridSize && free > 0; ++r)
    for (int32_t c = 0; c < kGridSize && free > 0; ++c)
      if (IsValidCell(r, c)) {
        gGameState.Board[r][c] = Cell{};
        if (fr != nullptr) *fr = r, *fc = c;
        --free;
      }
}

// Placing onto a board with 0 or 1 free cell: all 100,000 tries, or on average 127 of them.
void BM_PlacePieceRandomly(benchmark::State& state) {
  const int32_t free = static_cast<int32_t>(state.range(0));
  int32_t fr = 0, fc = 0;
  FillBoard(free, &fr, &fc);
  Cell piece{};
  piece.Kind = kCellFruit;
  piece.Value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlacePieceRandomly(piece));
    if (free > 0) gGameState.Board[fr][fc] = Cell{};
  }
}
BENCHMARK(BM_PlacePieceRandomly)->Arg(0)->Arg(1);

void BM_FindCombosFullBoard(benchmark::State& state) {
  FillBoard(0);
  gGameState.MinComboLength = 5;
  gGameState.UseBombLevel = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(FindCombos(0));
}
BENCHMARK(BM_FindCombosFullBoard);

// The game-state block through a memory stream: scramble and checksum on save; unscramble,
// checksum and the soundness check on load.
void BM_SaveGameBlock(benchmark::State& state) {
  UseHexPlane13();
  FillBoard(40);
  std::vector<char> bytes(2 * sizeof(GameState));
  for (auto _ : state) {
    FILE* file = fmemopen(bytes.data(), bytes.size(), "wb");
    benchmark::DoNotOptimize(SaveGameState(file));
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(GameState)));
}
BENCHMARK(BM_SaveGameBlock);

void BM_LoadGameBlock(benchmark::State& state) {
  UseHexPlane13();
  FillBoard(40);
  std::vector<char> bytes(2 * sizeof(GameState));
  FILE* out = fmemopen(bytes.data(), bytes.size(), "wb");
  SaveGameState(out);
  std::fclose(out);
  for (auto _ : state) benchmark::DoNotOptimize(LoadGameStateBytes(bytes.data(), sizeof(GameState)));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(GameState)));
}
BENCHMARK(BM_LoadGameBlock);

}  // namespace

BENCHMARK_MAIN();
