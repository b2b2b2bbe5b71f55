// The eight cell animation tables, one per fruit colour 0..7, as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "game/board/board.h"

namespace tc {

constexpr int32_t kCellAnimationColours = 8;

struct CellAnimationTable {
  const AnimationEntry* rows;
  size_t capacity;  // rows, the ending row of id 0 included
};
extern const CellAnimationTable kCellAnimationTables[kCellAnimationColours];

}  // namespace tc
