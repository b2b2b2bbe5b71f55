// The field picture behind the board, with the field element under every cell and the stone
// pictures stamped into the background buffer.
#include <cstdint>

#include "game/board/board.h"
#include "game/board/board_numbers.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "graphics/pictures/spr24.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

constexpr int kWholeScreenFrames = 3;  // frames restored whole from the background

// A layout coordinate plus its offset on the screen, rounded, `less` screen pixels before.
int32_t ScreenPosition(int32_t v, float offset, double scale, double less) {
  return TruncatedInt(static_cast<double>(static_cast<float>(v) + offset) * scale + 0.5 - less);
}

void Stamp(int32_t slot, int32_t frame, int32_t x, int32_t y) {
  Spr24Image* image = &gSpr24.slots[slot];
  SetSpr24Frame(image, frame);
  image->X = x;
  image->Y = y;
  DrawSpr24Image(image);
}

}  // namespace

void DrawFieldBackground() {
  GameState& g = gGameState;
  if (gBoard.showBackdrop != nullptr)
    gBoard.showBackdrop(gBoard.fieldPicture);
  else
    g.ReplaceCellSprites = 1;  // what the backdrop asks for besides its copy
  const double scale = gVideo.displayInfo.Scale;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = g.Board[r][c];
    if (cell.Kind == kCellHole || (!g.NeedDrawUnderStone && IsStoneCell(cell))) return;
    Stamp(kFieldElementPicture, cell.FieldVariant,
          ScreenPosition(CellScreenX(r, c), g.FieldElDX, scale, 0.0),
          ScreenPosition(CellScreenY(r, c), g.FieldElDY, scale, 0.0));
  });
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = g.Board[r][c];
    if (cell.Kind != kCellStoneHead || cell.Value < 0 || cell.Value >= kStoneShapes) return;
    const int32_t slot = kFirstStonePicture + cell.Value;
    const Spr24Image& stone = gSpr24.slots[slot];  // centred on the cell
    Stamp(slot, cell.FieldVariant,
          ScreenPosition(CellScreenX(r, c), g.StoneDX, scale, stone.Width * 0.5),
          ScreenPosition(CellScreenY(r, c), g.StoneDY, scale, stone.Height * 0.5));
  });
  // A slot remembers only the rectangle it was drawn at last: the whole screen is restored from
  // the background in the next frames, also when the field picture itself was refused.
  gVideo.redrawFrames = kWholeScreenFrames;
}

}  // namespace tc
