#include <cstdint>

#include "game/board/board.h"
#include "game/board/cell_animation_tables.h"
#include "game/rules/game_state.h"

namespace tc {
namespace {

// Frame and loop counters of a restored record may hold any value: they wrap instead of
// overflowing.
int32_t Stepped(int32_t v, int32_t by) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(by));
}

}  // namespace

const AnimationEntry* FindCellAnimation(int32_t id, int32_t colour) {
  if (id == 0) return nullptr;
  if (colour < 0 || colour >= kCellAnimationColours) colour = kFruitTomato;
  const CellAnimationTable& table = kCellAnimationTables[colour];
  for (size_t i = 0; i < table.capacity && table.rows[i].id != 0; ++i)
    if (table.rows[i].id == id) return &table.rows[i];
  return nullptr;
}

int32_t StartCellAnimation(Cell* cell, int32_t id) {
  if (cell == nullptr) return 0;
  cell->LoopsDone = 0;
  cell->Frame = 0;
  cell->FrameTimer = 0.0f;
  cell->HoldTimer = 0.0f;
  cell->Finished = 0;
  const AnimationEntry* entry = FindCellAnimation(id, cell->Value);
  const int32_t found = entry != nullptr ? 1 : 0;
  if (entry == nullptr) entry = FindCellAnimation(kAnimRest, cell->Value);
  if (entry == nullptr) return found;
  cell->AnimId = entry->id;
  cell->AnimFirst = entry->first;
  cell->AnimLast = entry->last;
  cell->AnimEnd = entry->end;
  cell->AnimLoops = entry->loops;
  cell->AnimFrameTime = entry->frameSeconds;
  cell->AnimHoldTime = entry->holdSeconds;
  cell->Frame = cell->AnimFirst;
  return found;
}

int32_t StartCellAnimation(int32_t r, int32_t c, int32_t id) {
  if (r < 0 || r >= kGridSize || c < 0 || c >= kGridSize) return 0;
  return StartCellAnimation(&gGameState.Board[r][c], id);
}

int32_t AdvanceCellAnimation(Cell* cell, float seconds) {
  if (cell == nullptr) return 1;
  if (cell->Finished) {
    // A queued animation takes over at once; only an animation left to itself holds its end.
    if (cell->QueuedAnim != 0) return 1;
    cell->HoldTimer += seconds;
    return cell->HoldTimer >= cell->AnimHoldTime ? 1 : 0;
  }
  cell->FrameTimer += seconds;
  if (cell->FrameTimer <= cell->AnimFrameTime) return 0;
  cell->FrameTimer = 0.0f;  // at most one frame a call, however long the frame took
  bool loopEnded;
  if (cell->AnimFirst < cell->AnimLast) {
    cell->Frame = Stepped(cell->Frame, 1);
    loopEnded = cell->Frame >= cell->AnimLast;
  } else {
    cell->Frame = Stepped(cell->Frame, -1);
    loopEnded = cell->Frame <= cell->AnimLast;
  }
  if (loopEnded) {
    cell->LoopsDone = Stepped(cell->LoopsDone, 1);
    if (cell->LoopsDone >= cell->AnimLoops) {
      cell->Finished = 1;
      cell->Frame = cell->AnimEnd;
    } else {
      cell->Frame = cell->AnimFirst;
    }
  }
  return 0;  // the end is reported on a later call, after the hold
}

}  // namespace tc
