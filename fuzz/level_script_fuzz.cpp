// Level scripts come from files: any bytes must give a record whose texts are terminated,
// whose numbers stay inside the ranges the game indexes with, and whose grid holds only cells
// of the playfield in force, with stone parts naming a stone head.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rules/geometry.h"
#include "game/rules/levels.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Terminated(const char* text) {
  return std::memchr(text, '\0', tc::kLevelTextLength + 1) != nullptr;
}

bool InUnit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 0.5f; }

tc::LevelRecord gRecord;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The first byte picks the plane, so cell checks run on every shape.
  tc::InitGameStateRecord(&tc::gGameState);
  const uint8_t plane = size > 0 ? data[0] : 0;
  tc::gGameState.PlaneW = 2 + plane % 12;
  tc::gGameState.PlaneH = 2 + (plane / 12) % 12;
  tc::gGameState.PlaneSquare = plane >= 144;
  tc::gGameState.NumColors = 5;
  tc::gGameState.NumAdds = 3;
  tc::gGameState.StepsToLowCoin = 10;

  Check(tc::ParseLevelScriptText(&gRecord, reinterpret_cast<const char*>(data), size) == 1);
  const tc::LevelRecord& r = gRecord;
  Check(r.Loaded == 1);
  Check(Terminated(r.LevelName) && Terminated(r.Mission) && r.LevelFile[0] == '\0');
  Check(r.GoalType >= 0 && r.GoalType <= 3);
  Check(r.GoalTarget >= -1 && r.GoalTarget <= 1000);
  Check(r.GoalParam >= -1 && r.GoalParam <= 9);
  Check(r.NumColors >= 0 && r.NumColors <= 9);
  Check(r.NumAdds >= 0 && r.NumAdds <= 10);
  Check(r.StepsToLowCoin >= 0 && r.StepsToLowCoin <= 1000000);
  Check(r.NewCoinValue >= 0 && r.NewCoinValue <= 9);
  Check(InUnit(r.WildProb) && InUnit(r.StaticProb) && InUnit(r.BombProb) && InUnit(r.CoinsProb));
  for (int32_t row = 0; row < tc::kGridSize; ++row) {
    for (int32_t col = 0; col < tc::kGridSize; ++col) {
      const tc::Cell& c = r.Grid[row][col];
      if (c.Kind == tc::kCellEmpty) continue;
      Check(tc::IsValidCell(row, col) == 1);
      Check(c.Kind >= tc::kCellFruit && c.Kind <= tc::kCellStonePart);
      Check(c.Value >= 0 && c.Value <= 15);
      Check(c.Sparkle >= 0 && c.Sparkle <= 15);
      if (c.Kind == tc::kCellStoneHead) Check(c.HeadRow == row && c.HeadCol == col);
      if (c.Kind == tc::kCellStonePart)
        Check(tc::IsValidCell(c.HeadRow, c.HeadCol) == 1 && c.HeadRow < row + 1 &&
              (c.HeadRow != row || c.HeadCol != col));
    }
  }
  return 0;
}
