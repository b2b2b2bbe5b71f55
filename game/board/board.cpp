// Stand-ins until the board's sprites are built: nothing animates, nothing is placed.
#include "game/board/board.h"

namespace tc {

const AnimationEntry* FindCellAnimation(int32_t, int32_t) { return nullptr; }
int32_t StartCellAnimation(Cell*, int32_t) { return 0; }
int32_t AdvanceCellAnimation(Cell*, float) { return 1; }
void AnimateBoard() {}
void PlaceCellSprites(Cell*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PlaceBoardSprites() {}
void DrawFieldBackground() {}

}  // namespace tc
