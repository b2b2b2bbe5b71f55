// Free paths over the Board: the breadth-first search with its fixed tie-breaks, which numbers
// one shortest path in the cells' PathDistance, and the path preview, which copies the path to
// the empty cell under the pointer into PathIndex while the turn is idle.
#pragma once

#include <cstdint>

namespace tc {

// One wave of the search. d = 0 seeds it: every valid cell gets -1 unless empty (0), then the
// selected cell gets 1 (0 returned when it is not valid). d > 0 numbers d + 1 into the empty
// unvisited neighbours of the cells at d. 1 when any cell was numbered.
int32_t ExpandPathWave(int32_t d);
// PathDistance = -1 on every valid cell at distance d except (r, c).
void KeepPathCells(int32_t r, int32_t c, int32_t d);
// Path length L (cells, both ends included) from the fruit at (r1, c1) to the empty cell
// (r2, c2), or -1. On success one shortest path is numbered 1..L in PathDistance, chosen from
// the target's end by the earliest neighbour one step closer, and every other valid cell holds
// -1. Callers pass the selected cell as (r1, c1).
int32_t FindPath(int32_t r1, int32_t c1, int32_t r2, int32_t c2);
// 1 and the first valid cell in row-major order whose PathDistance is d; else 0, r and c kept.
int32_t FindCellAtDistance(int32_t* r, int32_t* c, int32_t d);

// PreviewClock = NowMs and PathIndex = -1 on every valid cell.
void ClearPathPreview();
// Each frame: shows the path from the selected fruit to the empty cell under the pointer at
// once when the pointer reaches the cell, and again after it has rested MinDrawPathDelay000 ms
// and then more than MaxPathDrawTime000 ms.
void UpdatePathPreview();

struct PathsState {
  uint32_t previewClock = 0;  // NowMs when the preview was last restarted
};
extern PathsState gPaths;

}  // namespace tc
