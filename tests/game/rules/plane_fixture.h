// Tests of the rules start from the initial record with a chosen plane.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/rules/game_state.h"

namespace tc::test {

struct Plane {
  int32_t w = 13, h = 13, square = 0;
  float pieceW = 40.0f;
  int32_t x0 = 100, y0 = 100;
  float ky = 1.0f;
};

inline void UsePlane(const Plane& p) {
  InitGameStateRecord(&gGameState);
  gGameState.PlaneW = p.w;
  gGameState.PlaneH = p.h;
  gGameState.PlaneSquare = p.square;
  gGameState.PieceW0 = p.pieceW;
  gGameState.PlaneX0 = p.x0;
  gGameState.PlaneY0 = p.y0;
  gGameState.PlaneKY = p.ky;
}

class PlaneTest : public ::testing::Test {
 protected:
  void SetUp() override { UsePlane(Plane{}); }
  void TearDown() override { InitGameStateRecord(&gGameState); }
};

}  // namespace tc::test
