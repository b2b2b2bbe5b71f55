// The rules' animation requests answered by the board, as the screens' host answers them: a
// move winds up, walks, lands and the new pieces appear, and the turn comes back to idle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/program.h"
#include "game/board/board.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/game_tick.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"
#include "tests/game/rules/plane_fixture.h"

namespace tc {
namespace {

class BoardAnimationHost final : public SilentGameHost {
 public:
  void StartCellAnimation(int32_t r, int32_t c, int32_t anim) override {
    tc::StartCellAnimation(r, c, anim);
  }
  void StartPieceAnimation(Cell* piece, int32_t anim) override {
    tc::StartCellAnimation(piece, anim);
  }
};

TEST(RulesWithBoard, AMoveRunsThroughItsTurnStatesToIdle) {
  ResetProgram();
  BoardAnimationHost host;
  SetGameHost(&host);
  test::UsePlane({.w = 7, .h = 7, .square = 1});
  GameState& g = gGameState;
  g.TurnState = kTurnIdle;
  g.MaxMoveAnimTime = 100;
  g.MinComboLength = 5;
  g.UseBombLevel = 100;
  g.NumColors = 3;
  g.NumAdds = 2;
  g.HoverRow = g.HoverCol = g.QueuedClickRow = g.QueuedClickCol = -1;
  GenerateNextPieces();
  g.Board[3][1].Kind = kCellFruit;
  g.Board[3][1].Value = kFruitTomato;
  StartCellAnimation(3, 1, 1);
  g.SelRow = 3;
  g.SelCol = 1;
  g.TargetRow = 3;
  g.TargetCol = 4;
  ASSERT_EQ(StartMove(), 1);

  std::vector<int32_t> states = {g.TurnState};
  for (int frame = 0; frame < 2000 && !(frame > 0 && g.TurnState == kTurnIdle); ++frame) {
    g.FrameDeltaExact = 16.0;
    g.FrameDeltaMs = 16;
    AnimateBoard();
    RunTurnSteps();
    if (g.TurnState != states.back()) states.push_back(g.TurnState);
  }
  EXPECT_EQ(states, (std::vector<int32_t>{kTurnWindUp, kTurnWalk, kTurnNewPieces, kTurnIdle}));
  EXPECT_EQ(g.Board[3][1].Kind, kCellEmpty);
  EXPECT_EQ(g.Board[3][4].Kind, kCellFruit);
  EXPECT_EQ(g.Board[3][4].AnimId, kAnimRest);  // landed and settled while the others appeared
  int32_t appeared = 0;
  for (const auto& row : g.Board)
    for (const Cell& cell : row) appeared += cell.Kind == kCellFruit && cell.AnimId != 2;
  EXPECT_EQ(appeared, 3);  // the walker and the two new pieces, all past appearing
  SetGameHost(nullptr);
  ResetProgram();
}

}  // namespace
}  // namespace tc
