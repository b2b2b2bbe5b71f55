// The board's sprites: the per-colour cell animation tables and how a cell's animation starts
// and advances, the per-frame animation pass over the board, the removal grid and the preview,
// the placing of every cell, marker, path ghost and preview sprite object, the flight of removed
// pieces to the money counter, and the field elements and stones stamped into the background.
// The bridge from the rules' records to the renderer's objects.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

namespace tc {

// One row of a cell animation table (48 bytes; the last five words are 0 in the tables).
struct AnimationEntry {
  int32_t id, first, last, end, loops;
  float frameSeconds, holdSeconds;
  int32_t unused[5];
};
static_assert(sizeof(AnimationEntry) == 48);

// The row with that id in the colour's table (a colour outside 0..7 uses colour 1's), or null.
const AnimationEntry* FindCellAnimation(int32_t id, int32_t colour);
// Starts animation id on the cell (id 1's row when the colour lacks id); 1 when it has id.
int32_t StartCellAnimation(Cell* cell, int32_t id);
// Advances the cell's animation by `seconds`; 1 once it has ended (after its hold).
int32_t AdvanceCellAnimation(Cell* cell, float seconds);
void AnimateBoard();  // the per-frame animation pass
void PlaceCellSprites(Cell* cell, int32_t r, int32_t c, int32_t pieceBase, int32_t markerBase,
                      int32_t showPath);
void PlaceBoardSprites();   // the per-frame placement pass
void DrawFieldBackground(); // the field picture, elements and stones into the background

}  // namespace tc
