// Screens tests start from a fresh program in play on a small square plane whose cell (0, 0)
// lies on the first level point, with a recording game host and a recording command sink.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "graphics/video/video.h"
#include "tests/game/rules/fake_host.h"
#include "tests/game/rules/plane_fixture.h"

namespace tc::test {

// Board rows: '.' empty, 'T' Tomato, 'J' Joker, 's' fixed Tomato, '$' coin, '#' stone head,
// '+' stone part under the cell above it.
inline void SetBoard(const std::vector<std::string>& rows) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      Cell& cell = gGameState.Board[r][c];
      cell = Cell{};
      cell.HeadRow = static_cast<int32_t>(r);
      cell.HeadCol = static_cast<int32_t>(c);
      switch (rows[r][c]) {
        case 'T':
          cell.Kind = kCellFruit;
          cell.Value = kFruitTomato;
          break;
        case 'J':
          cell.Kind = kCellFruit;
          cell.Value = kFruitJoker;
          break;
        case 's':
          cell.Kind = kCellFruit;
          cell.Value = kFruitTomato;
          cell.Static = 1;
          break;
        case '$':
          cell.Kind = kCellCoin;
          cell.Value = 0;
          break;
        case '#': cell.Kind = kCellStoneHead; break;
        case '+':
          cell.Kind = kCellStonePart;
          cell.HeadRow = static_cast<int32_t>(r) - 1;
          break;
        default: break;
      }
    }
}

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    SetGameHost(&host);
    gVideo.displayInfo.Width = 1024;
    gVideo.displayInfo.Height = 768;
    gVideo.displayInfo.ColourMode = 2;
    InitDisplayInfo(&gVideo.displayInfo);
    UsePlane({.w = 7, .h = 7, .square = 1, .x0 = 98, .y0 = 456});
    GameState& g = gGameState;
    g.GameMode = kGameTimed;
    g.TurnState = kTurnIdle;
    g.MaxMoveAnimTime = 100;
    g.FrameDeltaMs = 40;
    g.MinComboLength = 5;
    g.NumAdds = 0;
    g.SelRow = g.SelCol = g.QueuedClickRow = g.QueuedClickCol = -1;
    g.HoverRow = g.HoverCol = g.HoverCandidateRow = g.HoverCandidateCol = -1;
    gScreenFlags.introActive = 0;
    gScreenFlags.menuShown = 0;
    gScreenFlags.loadingRoadShown = 0;
    commands().clear();
    gScreenFlow.postCommand = [](uint32_t command) { commands().push_back(command); };
  }
  void TearDown() override { ResetProgram(); }

  static std::vector<uint32_t>& commands() {
    static std::vector<uint32_t> posted;
    return posted;
  }
  static int32_t X(int32_t r, int32_t c) { return CellScreenX(r, c); }
  static int32_t Y(int32_t r, int32_t c) { return CellScreenY(r, c); }
  // A sound played at the cell, as PlayCellSound places it (the default position is 0, 0).
  static PlayedSound At(int32_t slot, int32_t r, int32_t c) {
    return {slot, X(r, c) - X(3, 3), Y(r, c) - Y(3, 3), 0, 0, 0};
  }
  bool Played(int32_t slot) const {
    for (const PlayedSound& s : host.sounds)
      if (s.slot == slot) return true;
    return false;
  }

  FakeHost host;
};

}  // namespace tc::test
