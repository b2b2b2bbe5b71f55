// Board tests start from a fresh program with the rules' test plane (13 x 13, a hexagon) and a
// recording host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/program.h"
#include "game/rules/game_state.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "tests/game/rules/fake_host.h"
#include "tests/game/rules/plane_fixture.h"

namespace tc::test {

class BoardTest : public ::testing::Test {
 public:
  static Cell Fruit(int32_t colour) {
    Cell cell{};
    cell.Kind = kCellFruit;
    cell.Value = colour;
    return cell;
  }

 protected:
  void SetUp() override {
    ResetProgram();
    UsePlane(Plane{});
    host_ = std::make_unique<FakeHost>();
    gGameState.FrameDeltaExact = 16.0;
    gGameState.SelRow = gGameState.SelCol = -1;
    gGameState.HoverRow = gGameState.HoverCol = -1;
    gGameState.TurnState = kTurnIdle;
  }
  void TearDown() override {
    host_.reset();
    ResetProgram();
  }

  static Cell& Board(int32_t r, int32_t c) { return gGameState.Board[r][c]; }
  static Cell& Removal(int32_t r, int32_t c) { return gGameState.RemovalGrid[r][c]; }
  static Cell Coin(int32_t value, int32_t sparkle) {
    Cell cell{};
    cell.Kind = kCellCoin;
    cell.Value = value;
    cell.Sparkle = sparkle;
    return cell;
  }

  FakeHost& host() { return *host_; }

  // A display of the given size (mode 0, 8 bits) with the engine started on it.
  static void StartDisplay(int32_t width, int32_t height) {
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = height;
    gVideo.displayInfo.ColourMode = 0;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(InitGraphics(), 1);
    gVideo.redrawFrames = 0;
  }

 private:
  std::unique_ptr<FakeHost> host_;
};

}  // namespace tc::test
