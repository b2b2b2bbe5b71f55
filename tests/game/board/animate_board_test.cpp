// The per-frame animation pass: what follows each Board animation when it ends, the wind-up
// handing over to the walk, the sparkle clocks, the removal chain and its waiting stage, and
// the preview's drop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "tests/game/board/board_fixture.h"

namespace tc {
namespace {

using test::BoardTest;

constexpr int32_t kR = 5, kC = 6;  // a valid cell in the middle of the plane

// The fruit at (kR, kC) has just finished `running` (its hold passed).
void FinishOn(Cell* cell, int32_t running) {
  StartCellAnimation(cell, running);
  cell->Finished = 1;
  cell->Frame = cell->AnimEnd;
  cell->HoldTimer = cell->AnimHoldTime;
}

struct ChainCase {
  int32_t colour, running;
  bool selected, hovered;
  int32_t queued;
  int32_t next, queuedAfter;
};

std::string Name(const ChainCase& c) {
  return "colour " + std::to_string(c.colour) + " " + std::to_string(c.running) +
         (c.selected ? " selected" : "") + (c.hovered ? " hovered" : "") +
         (c.queued ? " queued " + std::to_string(c.queued) : "");
}

TEST_F(BoardTest, WhatFollowsEachBoardAnimation) {
  constexpr int32_t T = kFruitTomato, J = kFruitJoker, P = kFruitPumpkin, B = kFruitBjan,
                    S = kFruitSvekla;
  const ChainCase cases[] = {
      {T, 2, false, false, 0, 4, 0},
      {T, 4, false, false, 0, 1, 0},
      {T, 1, false, false, 0, 1, 0},
      {T, 1, false, true, 0, 20, 0},
      {T, 1, false, true, 10, 10, 0},  // a queued pick goes first and leaves the queue
      {T, 10, true, false, 0, 11, 0},
      {T, 10, false, false, 0, 15, 0},
      {T, 10, true, false, 40, 11, 40},  // a pick finishes before the queue is looked at
      {T, 11, true, false, 0, 12, 0},
      {T, 11, false, false, 0, 15, 0},
      {T, 11, true, false, 40, 40, 0},
      {T, 12, true, false, 0, 12, 0},  // no 13 in the Tomato's table: 12 again
      {J, 12, true, false, 0, 13, 0},
      {T, 12, false, false, 0, 15, 0},
      {T, 12, true, false, 15, 15, 0},
      {J, 13, true, false, 0, 14, 0},
      {P, 13, true, false, 0, 12, 0},  // no 14
      {J, 13, false, false, 0, 15, 0},
      {J, 14, true, false, 0, 12, 0},
      {J, 14, false, false, 0, 15, 0},
      {J, 14, true, false, 10, 10, 0},
      {T, 15, false, false, 0, 1, 0},
      {T, 20, false, true, 0, 21, 0},
      {T, 20, false, false, 0, 25, 0},
      {T, 20, false, true, 10, 25, 10},  // the hover ends first; the queue waits
      {T, 21, false, true, 0, 21, 0},    // no 22
      {J, 21, false, true, 0, 22, 0},
      {J, 21, false, false, 0, 25, 0},
      {J, 22, false, true, 0, 23, 0},
      {P, 22, false, true, 0, 21, 0},  // no 23
      {J, 22, false, true, 10, 25, 10},
      {J, 23, false, true, 0, 24, 0},
      {B, 23, false, true, 0, 21, 0},  // no 24
      {J, 24, false, true, 0, 21, 0},
      {J, 24, false, false, 0, 25, 0},
      {T, 25, false, true, 0, 1, 0},
      {T, 40, true, false, 0, 12, 0},  // no 41
      {P, 40, true, false, 0, 41, 0},
      {P, 41, true, false, 0, 42, 0},
      {S, 41, true, false, 0, 12, 0},  // no 42
      {P, 42, true, false, 0, 12, 0},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(Name(c));
    Cell& cell = Board(kR, kC);
    cell = Fruit(c.colour);
    FinishOn(&cell, c.running);
    cell.QueuedAnim = c.queued;
    gGameState.SelRow = c.selected ? kR : -1;
    gGameState.SelCol = c.selected ? kC : -1;
    gGameState.HoverRow = c.hovered ? kR : -1;
    gGameState.HoverCol = c.hovered ? kC : -1;
    AnimateBoard();
    EXPECT_EQ(cell.AnimId, c.next);
    EXPECT_EQ(cell.Finished, 0);
    EXPECT_EQ(cell.QueuedAnim, c.queuedAfter);
  }
}

TEST_F(BoardTest, AQueuedPickEndsARestAtOnceWithoutItsHold) {
  Cell& cell = Board(kR, kC);
  cell = Fruit(kFruitTomato);
  StartCellAnimation(&cell, 12);  // holds its end for a second
  cell.Finished = 1;
  gGameState.SelRow = kR;
  gGameState.SelCol = kC;
  AnimateBoard();
  EXPECT_EQ(cell.AnimId, 12);
  EXPECT_EQ(cell.Finished, 1);  // still holding
  cell.QueuedAnim = 10;
  AnimateBoard();
  EXPECT_EQ(cell.AnimId, 10);
  EXPECT_EQ(cell.QueuedAnim, 0);
}

TEST_F(BoardTest, ARestingFruitStartsItsRestAgainEverySecondFrame) {
  Cell& cell = Board(kR, kC);
  cell = Fruit(kFruitCarrot);
  StartCellAnimation(&cell, 1);
  std::vector<int32_t> finished;
  for (int i = 0; i < 4; ++i) {
    AnimateBoard();
    finished.push_back(cell.Finished);
    EXPECT_EQ(cell.AnimId, 1);
  }
  EXPECT_EQ(finished, (std::vector<int32_t>{1, 0, 1, 0}));
}

TEST_F(BoardTest, TheWindUpHandsOverToTheWalkOnlyWhileTheMoveWindsUp) {
  for (int32_t state : {kTurnWindUp, kTurnIdle, kTurnNewPieces, kTurnGameOver}) {
    SCOPED_TRACE(state);
    Cell& cell = Board(kR, kC);
    cell = Fruit(kFruitTomato);
    FinishOn(&cell, 48);
    gGameState.TurnState = state;
    AnimateBoard();
    EXPECT_EQ(gGameState.TurnState, state == kTurnWindUp ? kTurnWalk : state);
    EXPECT_EQ(cell.AnimId, 48);  // nothing follows: the walk takes over the frames
  }
}

TEST_F(BoardTest, WindUpToWalkInRealTime) {
  Cell& cell = Board(kR, kC);
  cell = Fruit(kFruitCucumber);
  StartCellAnimation(&cell, 48);
  gGameState.TurnState = kTurnWindUp;
  int frames = 0;
  while (gGameState.TurnState == kTurnWindUp && frames < 100) {
    AnimateBoard();
    ++frames;
  }
  EXPECT_EQ(gGameState.TurnState, kTurnWalk);
  // Three frames of 0.03 s stepping every second 16 ms frame, then the end a frame later.
  EXPECT_EQ(frames, 7);
}

TEST_F(BoardTest, StillIdsAreNotAdvancedOnTheBoard) {
  for (int32_t id : {5, 30, 33, 35, 36, 55, 67, 100}) {
    SCOPED_TRACE(id);
    Cell& cell = Board(kR, kC);
    cell = Fruit(kFruitCarrot);
    StartCellAnimation(&cell, id);
    const Cell before = cell;
    for (int i = 0; i < 10; ++i) AnimateBoard();
    EXPECT_EQ(cell.Frame, before.Frame);
    EXPECT_EQ(cell.FrameTimer, before.FrameTimer);
    EXPECT_EQ(cell.AnimId, id);
  }
}

// Sparkle of coins and bonuses on each grid after frames of the given length.
struct SparkleCase {
  const char* what;
  bool removal;
  Cell cell;
  double frameMs;
  int frames;
  int32_t sparkle;
};

TEST_F(BoardTest, SparkleClocks) {
  const SparkleCase cases[] = {
      {"a coin steps past 25 ms", false, Coin(3, 0), 20.0, 2, 1},
      {"not before", false, Coin(3, 0), 12.5, 2, 0},
      {"15 wraps to 0", false, Coin(3, 15), 30.0, 1, 0},
      {"a bonus steps past 70 ms", false, Coin(kBonusStar, 0), 30.0, 3, 1},
      {"and back to 0 after 1", false, Coin(kBonusStar, 1), 71.0, 1, 0},
      {"a removed coin runs backwards", true, Coin(3, 5), 30.0, 1, 3},
      {"0 goes to 14", true, Coin(3, 0), 30.0, 1, 14},
      {"1 goes to 15", true, Coin(3, 1), 30.0, 1, 15},
      {"a removed bonus on the coin clock", true, Coin(kBonusWatch, 0), 30.0, 1, 1},
  };
  for (const SparkleCase& c : cases) {
    SCOPED_TRACE(c.what);
    gBoard = BoardState{};
    Cell& cell = c.removal ? Removal(kR, kC) : Board(kR, kC);
    cell = c.cell;
    gGameState.FrameDeltaExact = c.frameMs;
    for (int i = 0; i < c.frames; ++i) AnimateBoard();
    EXPECT_EQ(cell.Sparkle, c.sparkle);
    cell = Cell{};
  }
}

TEST_F(BoardTest, RemovedFruitsWaitForEachOtherThenAllFly) {
  // One fruit starts late in its first stage; the moved fruit waits with the others.
  const std::vector<std::pair<int32_t, int32_t>> at = {{kR, kC}, {kR, kC + 1}, {kR + 1, kC}};
  Removal(kR, kC) = Fruit(kFruitTomato);
  StartCellAnimation(&Removal(kR, kC), 30);
  Removal(kR, kC + 1) = Fruit(kFruitPumpkin);
  StartCellAnimation(&Removal(kR, kC + 1), 33);
  Removal(kR + 1, kC) = Fruit(kFruitCarrot);
  StartCellAnimation(&Removal(kR + 1, kC), 32);
  Removal(kR + 2, kC) = Coin(2, 7);
  host().soundX = 500;
  host().soundY = 400;
  bool allDone = false;
  for (int frame = 0; frame < 1000 && !allDone; ++frame) {
    bool early = false, beyond = false;
    for (auto [r, c] : at) {
      const int32_t id = Removal(r, c).AnimId;
      early = early || id == 30 || id == 31 || id == 33;
      beyond = beyond || id >= 34;
    }
    EXPECT_FALSE(early && beyond) << "frame " << frame;
    AnimateBoard();
    allDone = true;
    for (auto [r, c] : at) allDone = allDone && Removal(r, c).AnimId == 36;
  }
  EXPECT_TRUE(allDone);
  const test::PlayedSound flight{kSoundFlightAway, 500, 400, 0, 0, 0};
  EXPECT_EQ(host().sounds, std::vector<test::PlayedSound>(3, flight));  // once a fruit
  EXPECT_EQ(Removal(kR + 2, kC).AnimId, 0);                             // the coin only sparkles
}

// A preview of eight appearing pieces behind a NumAdds above what the preview holds.
TEST_F(BoardTest, ThePreviewAppearsThenStandsOnItsSelectedFrame) {
  GameState& g = gGameState;
  g.NumAdds = 10;
  for (int32_t i = 0; i < kPreviewPieces; ++i) {
    g.NextPieces[i] = Fruit(kFruitTomato);
    FinishOn(&g.NextPieces[i], 2);
  }
  g.NextPieces[3] = Coin(4, 15);
  AnimateBoard();
  g.FrameDeltaExact = 30.0;
  AnimateBoard();  // a coin step on the second frame
  EXPECT_EQ(g.NextPieces[3].Sparkle, 0);
  for (int k = 0; k < 5; ++k) AnimateBoard();
  for (int32_t i = 0; i < kPreviewPieces; ++i) {
    if (i == 3) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(g.NextPieces[i].AnimId, 12);
    EXPECT_EQ(g.NextPieces[i].Frame, 178);  // never advanced again: the first frame of 12
  }
}

TEST_F(BoardTest, WhileNewPiecesAppearThePreviousPreviewLeavesAndGrowsAgain) {
  GameState& g = gGameState;
  g.NumAdds = 3;
  Board(kR, kC) = Fruit(kFruitTomato);
  StartCellAnimation(&Board(kR, kC), 2);
  for (int32_t i = 0; i < kPreviewPieces; ++i) {
    g.PreviousNextPieces[i] = Fruit(kFruitCarrot);
    StartCellAnimation(&g.PreviousNextPieces[i], 12);
  }
  g.PreviousNextPieces[1] = Coin(0, 0);
  AnimateBoard();
  EXPECT_EQ(g.PreviewFlyIn, 1);
  EXPECT_EQ(g.PreviousNextPieces[0].AnimId, 5);
  EXPECT_EQ(g.PreviousNextPieces[1].AnimId, 0);  // a coin does not leave
  EXPECT_EQ(g.PreviousNextPieces[2].AnimId, 5);
  EXPECT_EQ(g.PreviousNextPieces[3].AnimId, 12);  // beyond NumAdds
  // The leaving piece ends 5 and appears again.
  FinishOn(&g.PreviousNextPieces[0], 5);
  AnimateBoard();
  EXPECT_EQ(g.PreviousNextPieces[0].AnimId, 2);
  EXPECT_EQ(g.PreviousNextPieces[2].AnimId, 5);

  Board(kR, kC) = Cell{};
  AnimateBoard();
  EXPECT_EQ(g.PreviewFlyIn, 0);
}

TEST_F(BoardTest, TheHeroIsAnimatedToo) {
  gGameState.FrameDeltaExact = 50.0;
  for (int i = 0; i < 20; ++i) AnimateBoard();
  EXPECT_FALSE(host().heroFrames.empty());
}

}  // namespace
}  // namespace tc
