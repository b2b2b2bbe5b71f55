// Filling the playfield and the end of a turn: the preview pieces and their chances, dropping
// them after a move without a line, bomb countdowns and coin lowering, and the per-frame checks
// that cost a life or end the game. Everything works on gGameState; outside effects go through
// the game host.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

namespace tc {

constexpr int32_t kAnimAppear = 2;     // cell animation of a piece coming into play
constexpr int32_t kAnimDeselect = 15;  // queued on a fruit that loses the selection
constexpr int32_t kSoundGameOver = 8;
constexpr int32_t kLifeLostAnimMs = 1000;  // the breaking heart
constexpr int32_t kPlaceTries = 100000;    // random tries before the row-major scan
// Quick tips set here.
enum PieceTip : int32_t {
  kTipPickFruit = 2, kTipStar = 5, kTipFlash = 6, kTipMagicStick = 7, kTipWatch = 8,
  kTipHammer = 9, kTipJoker = 11, kTipMoney = 12,
};

// Outside the record: a fruit was picked since the level (re)started; the goal line stays.
struct PiecesState {
  int32_t moveMade = 0;
  int32_t goalTextSteady = 0;
};
extern PiecesState gPieces;

int32_t CurrentDifficulty();  // the difficulty setting, 0..2
// Preview pieces in play: NumAdds within 0..8 (the preview holds 8, a level may ask for 10).
int32_t PreviewCount();
// The time bar: ArcadeTime as a percentage of ArcadeTimeMax (0 while that is 0).
float ArcadeBarPercent();

// Keeps the preview in PreviousNextPieces and draws min(NumAdds, 8) new preview pieces.
void GenerateNextPieces();
// Copies the piece onto a random empty valid Board cell (Placed, appear animation); nothing
// when the Board has no empty cell.
int32_t PlacePieceRandomly(const Cell& piece);  // 1 when placed

// Valid Board fruits (kind 1) that are not fixed and have that colour, bombs included.
int32_t CountFruitsOfColour(int32_t colour);
// Board cells of kind 3 with that value; for a value below 0 every coin (no bonus).
int32_t CountCoinsOfValue(int32_t value);
int32_t CountCoinsOnBoard();  // coins (kind 3, value 0..9) on the Board
// Coins on the Board and coins of the last removal still on the RemovalGrid.
int32_t CountCoinsOnBoardAndRemoval();
int32_t CountEmptyCells();  // valid Board cells of kind 0
// 1 when some valid Board fruit that is not fixed has a valid empty neighbour.
int32_t AnyMoveLeft();
void CountDownBombs();  // every Board bomb with Countdown > 0 loses 1

// The end of a walk without a line: countdown, drop the preview, a new preview, coin
// lowering, TurnState 4.
void DropNewPieces();
// The per-frame end-of-turn checks: expired bombs, refill of an empty Board, no move left or
// time out (a life lost, or the game over with Lives -1).
void EndOfTurn();

}  // namespace tc
