// The playfield's geometry: which (row, column) cells exist, the six neighbour steps, where a
// cell stands on the 1024 x 768 layout, which cell is at a point, the direction of a step, and
// the sounds played at a cell. Odd columns sit half a cell lower and are one cell shorter.
// Everything reads the plane keys of gGameState.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

namespace tc {

// The rows [first, end) of column c that are playfield cells: inside PlaneH x PlaneW, not the
// last row of an odd column, and, unless PlaneSquare is set, inside the hexagon cut from the
// grid. Empty (first >= end) for a column outside the plane.
struct RowSpan {
  int32_t first, end;
};
inline RowSpan ValidRows(int32_t c) {
  const GameState& g = gGameState;
  if (c < 0 || c >= g.PlaneW || c >= kGridSize) return {0, 0};
  // The grids hold 14 x 14 cells whatever the plane keys say.
  const int32_t rows = g.PlaneH < kGridSize ? g.PlaneH : kGridSize;
  const bool odd = (c & 1) != 0;
  // One past the last row the plane keys allow in this column.
  const int32_t last = g.PlaneH - (odd ? 1 : 0);
  if (g.PlaneSquare) return {0, last < rows ? last : rows};
  // The hexagon: columns away from the middle lose k cells at the top and at the bottom.
  const int32_t h = g.PlaneW / 2;
  const int32_t d = c > h ? c - h : h - c;
  int32_t k = 0;
  if (h % 2 == 1 && d >= 1) k = (d + 1) / 2;
  if (h % 2 == 0 && d > 1) k = d / 2;
  const int32_t end = last - k;
  return {k, end < rows ? end : rows};
}

// 1 when (r, c) is a playfield cell (see ValidRows).
inline int32_t IsValidCell(int32_t r, int32_t c) {
  const RowSpan s = ValidRows(c);
  return r >= s.first && r < s.end ? 1 : 0;
}

// The valid cells of the plane as the keys stand when it is made, for scans that ask often.
struct ValidCellSpans {
  RowSpan spans[kGridSize];
  int32_t cols = 0, rowEnd = 0;
  ValidCellSpans() {
    cols = gGameState.PlaneW < kGridSize ? gGameState.PlaneW : kGridSize;
    for (int32_t c = 0; c < kGridSize; ++c) {
      spans[c] = ValidRows(c);
      if (spans[c].end > rowEnd) rowEnd = spans[c].end;
    }
  }
  bool Has(int32_t r, int32_t c) const {
    return c >= 0 && c < kGridSize && r >= spans[c].first && r < spans[c].end;
  }
};

// Calls fn(r, c) for every valid cell, rows outer, columns inner. The plane keys are read once.
template <class Fn>
void ForEachValidCell(Fn&& fn) {
  const ValidCellSpans v;
  for (int32_t r = 0; r < v.rowEnd; ++r)
    for (int32_t c = 0; c < v.cols; ++c)
      if (v.Has(r, c)) fn(r, c);
}

// Neighbour steps, in the order every search and scan visits them.
enum NeighbourStep : int32_t {
  kStepUp = 0, kStepDown, kStepUpLeft, kStepUpRight, kStepDownLeft, kStepDownRight,
};
constexpr int32_t kNeighbourSteps = 6;

// Row and column steps of the neighbours in visiting order, for even and odd columns.
struct CellOffset {
  int32_t dr, dc;
};
inline constexpr CellOffset kNeighbourOffsets[2][kNeighbourSteps] = {
    {{-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {0, -1}, {0, 1}},  // even column
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}},    // odd column: half a cell lower
};

// Write the neighbour's coordinates (also when outside the playfield) and return
// IsValidCell of them.
inline int32_t CellNeighbour(int32_t step, int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  if (step < 0 || step >= kNeighbourSteps) {
    *r2 = *c2 = -1;
    return 0;
  }
  const CellOffset& o = kNeighbourOffsets[c & 1][step];
  *r2 = r + o.dr;
  *c2 = c + o.dc;
  return IsValidCell(*r2, *c2);
}
int32_t CellUp(int32_t r, int32_t c, int32_t* r2, int32_t* c2);
int32_t CellDown(int32_t r, int32_t c, int32_t* r2, int32_t* c2);
int32_t CellUpLeft(int32_t r, int32_t c, int32_t* r2, int32_t* c2);
int32_t CellUpRight(int32_t r, int32_t c, int32_t* r2, int32_t* c2);
int32_t CellDownLeft(int32_t r, int32_t c, int32_t* r2, int32_t* c2);
int32_t CellDownRight(int32_t r, int32_t c, int32_t* r2, int32_t* c2);

// Layout position of the cell's centre (before the display scale).
int32_t CellScreenX(int32_t r, int32_t c);
int32_t CellScreenY(int32_t r, int32_t c);

// 1 and the valid cell whose centre is nearest to the layout point (the first in row-major
// order on a tie) when it is at most PieceW0 away; else 0 and r = c = -1.
int32_t NearestCell(int32_t x, int32_t y, int32_t* r, int32_t* c);
// 1 and the fruit whose sprite has an opaque pixel under the layout point (the highest layer
// wins); else 0 and r = c = -1.
int32_t PieceUnderPoint(int32_t x, int32_t y, int32_t* r, int32_t* c);

// Directions of a step, as stored in DirIn and DirOut.
enum MoveDir : int32_t {
  kDirDownLeft = 0, kDirUpLeft, kDirUp, kDirUpRight, kDirDownRight, kDirDown,
};
// Direction of the step from (r1, c1) to its neighbour (r2, c2).
int32_t MoveDirection(int32_t r1, int32_t c1, int32_t r2, int32_t c2);

// Plays a sound slot placed like the cell relative to the centre cell (PlaneH / 2, PlaneW / 2)
// around the default sound position.
void PlayCellSound(int32_t slot, int32_t r, int32_t c);
// Fruit voices: slots 100 + 10 * colour (select), + 1 (move), + 2 (line), colours 0..7.
int32_t FruitVoicePlaying();  // 1 when any fruit voice slot is playing
void PlaySelectVoice(int32_t r, int32_t c);
void PlayComboVoice(int32_t r, int32_t c);
void CheckFruitVoice(int32_t r, int32_t c);  // asks FruitVoicePlaying, nothing more

}  // namespace tc
