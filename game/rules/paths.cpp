#include "game/rules/paths.h"

#include <cstdint>

#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"

namespace tc {

PathsState gPaths;
namespace {

constexpr int32_t kLayoutWidth = 1024, kLayoutHeight = 768;

// The first wave from (r, c): blocked cells -1, empty ones unvisited, the start 1.
int32_t SeedWave(int32_t r, int32_t c) {
  ForEachValidCell([](int32_t cr, int32_t cc) {
    Cell& cell = gGameState.Board[cr][cc];
    cell.PathDistance = cell.Kind == kCellEmpty ? 0 : -1;
  });
  if (!IsValidCell(r, c)) return 0;
  gGameState.Board[r][c].PathDistance = 1;
  return 1;
}

// Wraps like the unsigned counters the timers are, without signed overflow.
int32_t AddWrapping(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// PathIndex of every valid cell from its PathDistance, -1 where that is negative.
void CopyPathToPreview() {
  ForEachValidCell([](int32_t r, int32_t c) {
    Cell& cell = gGameState.Board[r][c];
    cell.PathIndex = cell.PathDistance >= 0 ? cell.PathDistance : -1;
  });
}

void ComputePreview(int32_t r, int32_t c) {
  const GameState& g = gGameState;
  if (FindPath(g.SelRow, g.SelCol, r, c) < 1) return;
  CopyPathToPreview();
}

}  // namespace

int32_t ExpandPathWave(int32_t d) {
  GameState& g = gGameState;
  if (d < 0) return 0;
  if (d == 0) return SeedWave(g.SelRow, g.SelCol);
  int32_t numbered = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (g.Board[r][c].PathDistance != d) return;
    for (int32_t step = 0; step < kNeighbourSteps; ++step) {
      int32_t nr = 0, nc = 0;
      if (!CellNeighbour(step, r, c, &nr, &nc) || g.Board[nr][nc].PathDistance != 0) continue;
      g.Board[nr][nc].PathDistance = d + 1;
      numbered = 1;
    }
  });
  return numbered;
}

void KeepPathCells(int32_t r, int32_t c, int32_t d) {
  ForEachValidCell([&](int32_t cr, int32_t cc) {
    if ((cr != r || cc != c) && gGameState.Board[cr][cc].PathDistance == d)
      gGameState.Board[cr][cc].PathDistance = -1;
  });
}

int32_t FindPath(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  GameState& g = gGameState;
  if (!IsValidCell(r1, c1) || !IsValidCell(r2, c2)) return -1;
  if (g.Board[r1][c1].Kind != kCellFruit || g.Board[r2][c2].Kind != kCellEmpty) return -1;

  // The waves grow from the start cell given, so that the path found always begins there. A
  // queue visits the cells wave by wave, so every cell gets the number ExpandPathWave's row-major
  // scans would give it, in one pass instead of one scan of the plane per wave.
  if (!SeedWave(r1, c1)) return -1;
  struct At {
    int8_t r, c;
  };
  At queue[kGridSize * kGridSize];
  int32_t head = 0, tail = 0;
  queue[tail++] = {static_cast<int8_t>(r1), static_cast<int8_t>(c1)};
  while (head < tail) {
    const At at = queue[head++];
    const int32_t next = g.Board[at.r][at.c].PathDistance + 1;
    for (int32_t step = 0; step < kNeighbourSteps; ++step) {
      int32_t nr = 0, nc = 0;
      if (!CellNeighbour(step, at.r, at.c, &nr, &nc) || g.Board[nr][nc].PathDistance != 0)
        continue;
      g.Board[nr][nc].PathDistance = next;
      queue[tail++] = {static_cast<int8_t>(nr), static_cast<int8_t>(nc)};
    }
  }
  const int32_t length = g.Board[r2][c2].PathDistance;
  if (length <= 0) {
    ForEachValidCell([&](int32_t r, int32_t c) {
      if (g.Board[r][c].PathDistance == 0) g.Board[r][c].PathDistance = -1;
    });
    return -1;
  }

  // Back from the target: at each distance only the current cell stays, and the walk moves to
  // its earliest neighbour in visiting order that is one step closer to the start. Every cell
  // off that path (unreached, farther, or a second choice at some distance) ends at -1.
  bool onPath[kGridSize][kGridSize] = {};
  int32_t r = r2, c = c2;
  for (int32_t d = length; d >= 1; --d) {
    onPath[r][c] = true;
    for (int32_t step = 0; step < kNeighbourSteps; ++step) {
      int32_t nr = 0, nc = 0;
      if (CellNeighbour(step, r, c, &nr, &nc) && g.Board[nr][nc].PathDistance == d - 1) {
        r = nr;
        c = nc;
        break;
      }
    }
  }
  ForEachValidCell([&](int32_t cr, int32_t cc) {
    if (!onPath[cr][cc]) g.Board[cr][cc].PathDistance = -1;
  });
  return length;
}

int32_t FindCellAtDistance(int32_t* r, int32_t* c, int32_t d) {
  int32_t found = 0;
  ForEachValidCell([&](int32_t cr, int32_t cc) {
    if (found || gGameState.Board[cr][cc].PathDistance != d) return;
    *r = cr;
    *c = cc;
    found = 1;
  });
  return found;
}

void ClearPathPreview() {
  gPaths.previewClock = static_cast<uint32_t>(gGameState.NowMs);
  ForEachValidCell([](int32_t r, int32_t c) { gGameState.Board[r][c].PathIndex = -1; });
}

void UpdatePathPreview() {
  GameState& g = gGameState;
  if (g.TurnState != kTurnIdle) {
    ClearPathPreview();
    return;
  }
  int32_t x = 0, y = 0;
  CurrentGameHost().PointerPosition(&x, &y);
  if (x <= 0 || x >= kLayoutWidth - 1 || y <= 0 || y >= kLayoutHeight - 1) {
    ClearPathPreview();
    return;
  }
  int32_t r = -1, c = -1;
  // Without a selection no preview is drawn: the nearest cell is not searched for.
  if (!IsValidCell(g.SelRow, g.SelCol) || !NearestCell(x, y, &r, &c) ||
      g.Board[r][c].Kind != kCellEmpty) {
    ClearPathPreview();
    return;
  }

  if (r != g.PreviewRow || c != g.PreviewCol) {
    g.PreviewRow = r;
    g.PreviewCol = c;
    g.PreviewTimer = 0;
    ClearPathPreview();
    ComputePreview(r, c);
    return;
  }
  g.PreviewTimer = AddWrapping(g.PreviewTimer, g.FrameDeltaMs);
  const uint32_t now = static_cast<uint32_t>(g.NowMs);
  if (g.PreviewTimer < g.MinDrawPathDelay000) {
    gPaths.previewClock = now;
    return;
  }
  // The clock went back: restart from now.
  if (gPaths.previewClock >= now) gPaths.previewClock = now;
  if (now - gPaths.previewClock <= static_cast<uint32_t>(g.MaxPathDrawTime000)) return;
  gPaths.previewClock = now;
  g.PreviewTimer = 0;
  ClearPathPreview();
  ComputePreview(r, c);
}


}  // namespace tc
