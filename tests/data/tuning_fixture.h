// The data set's tuning file read as start-up reads it, in a fresh program (DataSetTest): a
// fresh record, every tuning key registered, the level lines filling the level table.
#pragma once

#include <gtest/gtest.h>

#include "core/tuning.h"
#include "game/rules/game_state.h"
#include "game/rules/levels.h"

namespace tc::test {

inline void LoadTuningWithLevels() {
  InitGameStateRecord(&gGameState);
  gTuning.unknownKeyHook = TuningLevelLineHook;
  const int registered = RegisterTuningKeys();
  const int loaded = LoadTuningFile();
  gTuning.unknownKeyHook = nullptr;
  ASSERT_EQ(registered, 1);
  ASSERT_EQ(loaded, 1);
}

}  // namespace tc::test
