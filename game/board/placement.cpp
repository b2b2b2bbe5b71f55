// The placement pass: every Board and RemovalGrid cell's piece and marker, the path ghosts, the
// flight of removed pieces to the money counter and the preview, set anew each frame from the
// records.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/board/board.h"
#include "game/board/board_numbers.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"

namespace tc {
namespace {

constexpr int32_t kLayerBase = 100, kFlightLayerAdd = 1000;
constexpr int32_t kMarkerDX = 30, kMarkerDY = -20;
constexpr float kArcHeight = -1200.0f;  // the arc rises 300 pixels at mid-flight
constexpr int32_t kWalkFrames = 24;     // walk frames of one direction
constexpr int32_t kDirections = 6;
constexpr uint32_t kBlinkMs = 400;

void Hide(int32_t object) { HideObject(&gObjects.table[object]); }

// The object shows frame `frame` of sprite slot `slot` at (x, y) on `layer` (layout pixels); a
// slot outside the sprite table shows nothing.
void Show(int32_t object, int32_t slot, int64_t frame, int32_t x, int32_t y, int64_t layer) {
  SpriteObject* o = &gObjects.table[object];
  if (slot < 0 || slot >= kSpriteSlots) {
    HideObject(o);
    return;
  }
  AttachSprite(&gSprites.table[slot], o);
  SetObjectFrame(o, SaturatedInt(frame));
  PlaceObject(o, x, y, SaturatedInt(layer));
}

int32_t Offset(int32_t v, int64_t by) { return SaturatedInt(v + by); }

int64_t PieceLayer(int32_t y, int32_t extra) { return 2 * int64_t{y} + extra + kLayerBase; }

// A point of the arc from (x, y) to the money counter, t from 0 to 1.
void FlightPoint(float t, int32_t* x, int32_t* y) {
  const GameState& g = gGameState;
  const float fx = static_cast<float>(*x), fy = static_cast<float>(*y);
  *x = TruncatedInt(fx + (g.MoveDestX - fx) * t);
  *y = TruncatedInt(fy + (g.MoveDestY - fy) * t + (1.0f - t) * kArcHeight * t);
}

// How far the flight animation has run, 0..1; a Pumpkin speeds up as it goes.
float FlightFraction(const Cell& cell) {
  const float span = static_cast<float>(std::llabs(int64_t{cell.AnimLast} - cell.AnimFirst));
  const float into = static_cast<float>(std::llabs(int64_t{cell.Frame} - cell.AnimFirst));
  const float total = span * cell.AnimFrameTime * static_cast<float>(cell.AnimLoops);
  const float done = span * cell.AnimFrameTime * static_cast<float>(cell.LoopsDone) +
                     into * cell.AnimFrameTime + cell.FrameTimer;
  float t = total > 0.001f ? done / total : 1.0f;
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  if (cell.Value == kFruitPumpkin) t = std::sqrt(t);
  return t;
}

// The frame of the walking fruit: from its walk cycle by direction, or from the walk animation
// of the step's form; the cell's own frame when the colour has none.
int64_t WalkFrame(const Cell& cell) {
  const GameState& g = gGameState;
  const int64_t cycle = TruncatedInt(static_cast<double>(g.WalkT * kWalkFrames));
  int32_t id = 0;
  switch (cell.Value) {
    case kFruitTomato:
    case 8:
    case 9: return cycle + int64_t{kWalkFrames} * g.DirIn;
    case kFruitSvekla:
    case kFruitCabbadge: {
      const int64_t dir = int64_t{g.DirIn} + 1;
      return cycle + int64_t{kWalkFrames} * (dir == kDirections ? 0 : dir);
    }
    case kFruitCucumber:
      if (g.Step == 1)
        id = MoveStartAnimation(g.DirIn);
      else if (g.Step >= int64_t{g.PathLengthPlusOne} - 2 || g.DirIn != g.DirOut)
        id = MoveEndAnimation(g.DirIn);
      else
        id = MoveMiddleAnimation(g.DirIn);
      break;
    default: id = MoveMiddleAnimation(g.DirIn); break;
  }
  const AnimationEntry* entry = FindCellAnimation(id, cell.Value);
  if (entry == nullptr) return cell.Frame;
  const float span = static_cast<float>(int64_t{entry->last} - entry->first);
  return entry->first + int64_t{TruncatedInt(static_cast<double>(span * g.WalkT + 0.5f))};
}

// The fixed mark or the bomb's countdown above a fruit at (x, y); `blink` makes a bomb about to
// expire blink.
void PlaceMarker(const Cell& cell, int32_t object, int32_t x, int32_t y, int64_t layer,
                 bool blink) {
  int32_t frame = 0;
  if (cell.Static) {
    frame = 0;
  } else if (cell.Bomb) {
    frame = cell.Countdown;
    const uint32_t now = static_cast<uint32_t>(gGameState.NowMs);
    if (blink && cell.Countdown == 1 && (now / kBlinkMs) % 2 == 0) {
      Hide(object);
      return;
    }
  } else {
    Hide(object);
    return;
  }
  Show(object, kMarkerSlot, frame, Offset(x, kMarkerDX), Offset(y, kMarkerDY), layer);
}

bool IsBonusCell(const Cell& cell) {
  return cell.Kind == kCellCoin && cell.Value >= kBonusFlash && cell.Value <= kBonusHammer;
}

// The coin's or bonus's sprite slot and frame.
void CoinSprite(const Cell& cell, int32_t* slot, int64_t* frame) {
  if (IsCoinCell(cell)) {
    *slot = kCoinSlot;
    *frame = int64_t{cell.Sparkle} + 16 * int64_t{cell.Value};
  } else {
    *slot = cell.Value + kBonusSlotOffset;
    *frame = cell.Sparkle;
  }
}

void PlaceFruit(const Cell& cell, bool onBoard, int32_t r, int32_t c, int32_t piece,
                int32_t marker) {
  const GameState& g = gGameState;
  if (cell.AnimId == kAnimRemoved) {
    Hide(piece);
    Hide(marker);
    return;
  }
  int32_t x = Offset(CellScreenX(r, c), g.SpriteDX), y = Offset(CellScreenY(r, c), g.SpriteDY);
  int32_t extra = 0;
  // Only the Board's fruit walks; a removed piece under its cell stays where it was.
  const bool walking = onBoard && g.TurnState == kTurnWalk && r == g.SelRow && c == g.SelCol;
  if (walking) {
    x = Offset(x, TruncatedInt(static_cast<double>(g.WalkOffsetX + 0.5f)));
    y = Offset(y, TruncatedInt(static_cast<double>(g.WalkOffsetY + 0.5f)));
  }
  if (cell.AnimId == kAnimFlight) {
    const float t = FlightFraction(cell);
    FlightPoint(t, &x, &y);
    extra = kFlightLayerAdd;
    if (gBoard.coinFlightCapture) {
      gBoard.coinFlightCapture = 0;
      gBoard.coinFlightT = t;
      gBoard.coinFlightLayerAdd = kFlightLayerAdd;
    }
  }
  const int64_t layer = PieceLayer(y, extra);
  PlaceMarker(cell, marker, x, y, layer + 1, true);
  Show(piece, cell.Value, walking ? WalkFrame(cell) : cell.Frame, x, y, layer);
}

void PlaceCoin(const Cell& cell, int32_t r, int32_t c, int32_t piece) {
  const GameState& g = gGameState;
  int32_t slot = 0;
  int64_t frame = 0;
  CoinSprite(cell, &slot, &frame);
  int32_t x = Offset(CellScreenX(r, c), g.CoinSpriteDX);
  int32_t y = Offset(CellScreenY(r, c), g.CoinSpriteDY);
  int32_t extra = 0;
  if (gBoard.coinFlightActive) {
    FlightPoint(gBoard.coinFlightT, &x, &y);
    extra = gBoard.coinFlightLayerAdd;
  }
  Show(piece, slot, frame, x, y, PieceLayer(y, extra));
}

// An empty cell on the previewed path shows a ghost of the selected fruit once the path has
// been drawn up to it.
void PlacePathGhost(const Cell& cell, int32_t r, int32_t c, int32_t piece, int32_t marker) {
  const GameState& g = gGameState;
  Hide(marker);  // an empty cell has none: a bomb's that walked away would stay behind
  if (cell.PathIndex < 1 || !IsValidCell(g.SelRow, g.SelCol) ||
      int64_t{g.PreviewTimer} - g.MinDrawPathDelay000 <
          int64_t{g.PathDrawTimeStep000} * cell.PathIndex) {
    Hide(piece);
    return;
  }
  const int32_t colour = g.Board[g.SelRow][g.SelCol].Value;
  const AnimationEntry* entry = FindCellAnimation(kAnimPathGhost, colour);
  if (entry == nullptr) entry = FindCellAnimation(kAnimAppear, colour);
  if (entry == nullptr) {
    Hide(piece);
    return;
  }
  Show(piece, colour, entry->first, Offset(CellScreenX(r, c), g.PathSpriteDX),
       Offset(CellScreenY(r, c), g.PathSpriteDY), int64_t{kGridSize} * r + c + 1);
}

void PlacePreview() {
  const GameState& g = gGameState;
  const int32_t n = PreviewCount();
  for (int32_t i = 0; i < kPreviewPieces; ++i) {
    const int32_t piece = kPreviewPieceObjects + i, marker = kPreviewMarkerObjects + i;
    const Cell& p = g.PreviewFlyIn ? g.PreviousNextPieces[i] : g.NextPieces[i];
    // Places beyond NumAdds, and empty ones, would keep showing what stood there before.
    if (i >= n || (p.Kind != kCellFruit && !IsCoinCell(p) && !IsBonusCell(p))) {
      Hide(piece);
      Hide(marker);
      continue;
    }
    const int32_t px = SaturatedInt(g.NextX0 + int64_t{i} * g.NextDX);
    const int32_t py = SaturatedInt(g.NextY0 + int64_t{i} * g.NextDY);
    if (p.Kind == kCellFruit) {
      PlaceMarker(p, marker, px, py, kLayerBase + 1, false);
      Show(piece, p.Value, p.Frame, px, py, kLayerBase);
    } else {
      // A coin has no marker: one left by the fruit before it would stand on the coin.
      Hide(marker);
      int32_t slot = 0;
      int64_t frame = 0;
      CoinSprite(p, &slot, &frame);
      Show(piece, slot, frame, Offset(px, g.CoinSpriteDX), Offset(py, g.CoinSpriteDY), kLayerBase);
    }
  }
}

// An empty cell places nothing without a path to show, and the removal grid is mostly empty.
void PlaceGrid(Grid& grid, int32_t pieceBase, int32_t markerBase, bool (*take)(const Cell&)) {
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = grid[r][c];
    if (cell.Kind != kCellEmpty && take(cell))
      PlaceCellSprites(&grid[r][c], r, c, pieceBase, markerBase, 0);
  });
}

}  // namespace

void PlaceCellSprites(Cell* cell, int32_t r, int32_t c, int32_t pieceBase, int32_t markerBase,
                      int32_t showPath) {
  if (cell == nullptr || !IsValidCell(r, c) || pieceBase < 0 || markerBase < 0) return;
  const int64_t n = int64_t{kGridSize} * r + c;
  if (pieceBase + n >= kObjectCount || markerBase + n >= kObjectCount) return;
  const int32_t piece = static_cast<int32_t>(pieceBase + n);
  const int32_t marker = static_cast<int32_t>(markerBase + n);
  if (cell->Kind == kCellFruit && cell->Value < 10) {
    PlaceFruit(*cell, cell == &gGameState.Board[r][c], r, c, piece, marker);
  } else if (IsCoinCell(*cell) || IsBonusCell(*cell)) {
    PlaceCoin(*cell, r, c, piece);
  } else if (showPath) {
    PlacePathGhost(*cell, r, c, piece, marker);
  }
}

void PlaceBoardSprites() {
  GameState& g = gGameState;
  g.ReplaceCellSprites = 1;
  gBoard.coinFlightCapture = 0;
  gBoard.coinFlightActive = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    PlaceCellSprites(&g.Board[r][c], r, c, kBoardPieceObjects, kBoardMarkerObjects, 1);
  });
  g.ReplaceCellSprites = 0;
  // The first flying fruit in row-major order sets the flight of the coins removed with it.
  gBoard.coinFlightCapture = 1;
  gBoard.coinFlightT = 0.0f;
  gBoard.coinFlightLayerAdd = 0;
  PlaceGrid(g.RemovalGrid, kRemovalPieceObjects, kRemovalMarkerObjects,
            [](const Cell& cell) { return cell.Kind != kCellCoin; });
  gBoard.coinFlightCapture = 0;
  gBoard.coinFlightActive = 1;
  PlaceGrid(g.RemovalGrid, kRemovalPieceObjects, kRemovalMarkerObjects,
            [](const Cell& cell) { return cell.Kind == kCellCoin; });
  gBoard.coinFlightActive = 0;
  PlacePreview();
}

}  // namespace tc
