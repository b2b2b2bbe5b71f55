// The record of the game in progress and the cells of its grids. The record is also the
// saved-game format (written byte for byte into the score file), so the order, widths and
// offsets of its members are fixed; game_state.cpp checks every one at compile time.
// Coordinate pairs are stored column first, then row.
#pragma once

#include <cstdint>

namespace tc {

constexpr int kGridSize = 14;      // every grid is [row][column] of 14 x 14
constexpr int kPreviewPieces = 8;  // pieces the preview holds
constexpr uint32_t kGameStateSize = 45312;

enum CellKind : int32_t {
  kCellEmpty = 0, kCellFruit = 1, kCellStoneHead = 2, kCellCoin = 3 /* or a bonus */,
  kCellHole = 4, kCellStonePart = 5,
};
enum FruitColour : int32_t {
  kFruitJoker = 0 /* stands for any colour in a line */, kFruitTomato, kFruitCucumber,
  kFruitPumpkin, kFruitBjan, kFruitCarrot, kFruitSvekla, kFruitCabbadge,
};
constexpr int32_t kMaxCoinValue = 9;  // kind 3, values 0..9, worth value + 1
enum BonusKind : int32_t {  // kind 3, values above the coins
  kBonusFlash = 10, kBonusMagicStick, kBonusStar, kBonusWatch, kBonusHammer,
};
enum StoneShape : int32_t {
  kStoneSingle = 0, kStone3L, kStone3R, kStone4, kStone4L, kStone4R,
};
enum TurnState : int32_t {
  kTurnIdle = 0, kTurnWindUp = 1, kTurnWalk = 2, kTurnNewPieces = 4, kTurnGameOver = 5,
};
enum GameMode : int32_t { kGameTimed = 0, kGameNotChosen = 1 };  // any non-0: untimed
enum GoalType : int32_t { kGoalLines = 0, kGoalFruits, kGoalCoins, kGoalMoney };

struct Cell {  // 104 bytes
  int32_t Kind;          // CellKind
  int32_t Value;         // fruit colour, coin value or bonus, stone shape, hole variant
  int32_t Static;        // 1: fixed fruit
  int32_t Bomb;          // 1: the fruit is a bomb
  int32_t Countdown;     // moves left before the bomb expires
  int32_t PathDistance;  // path search: -1 blocked, 0 unvisited, n: n - 1 steps from start
  int32_t PathIndex;     // distance shown by the path preview, -1 off the path
  int32_t Marked;        // 1: part of a line found
  int32_t Placed;        // set on a drop, level start or stone placement
  int32_t AnimId, AnimFirst, AnimLast, AnimEnd, AnimLoops;  // the running cell animation
  float AnimFrameTime, AnimHoldTime;                        // seconds per frame, end-frame hold
  int32_t LoopsDone, Frame;
  float FrameTimer, HoldTimer;
  int32_t Finished;    // 1 once the last loop has ended
  int32_t QueuedAnim;  // animation to start next, 0 none
  int32_t Sparkle;     // 0..15 coins, 0..1 bonuses
  int32_t FieldVariant;      // 0..2: field element and stone picture under the cell
  int32_t HeadRow, HeadCol;  // head cell of the stone the cell belongs to
};

using Grid = Cell[kGridSize][kGridSize];

// A coin (not a bonus): kind 3 with a value 0..9.
constexpr bool IsCoinCell(const Cell& cell) {
  return cell.Kind == kCellCoin && cell.Value >= 0 && cell.Value <= kMaxCoinValue;
}
constexpr bool IsStoneCell(const Cell& cell) {
  return cell.Kind == kCellStoneHead || cell.Kind == kCellStonePart;
}

// A fresh record holds the initial contents: RecordSize, GameMode 1 and TurnState 5 set, every
// other byte 0 (see InitGameStateRecord).
struct GameState {  // kGameStateSize bytes, little-endian; tuning keys marked (key)
  uint32_t RecordSize = kGameStateSize;
  int32_t GameMode = kGameNotChosen, TurnState = kTurnGameOver;
  int32_t NumLives0;  // (key)
  int32_t Lives;      // besides the one being played; -1 after the last
  int32_t LifeLostTimer;
  int32_t HeroAction, HeroQueuedAction, HeroFrame;
  float HeroIdleTime;
  char LevelName[256], LevelFile[256], Mission[256];
  int32_t GoalType, GoalTarget, GoalParam;  // GoalParam: colour or coin value, -1 any
  int32_t RemovalPending, RemovalScored;
  int32_t RemovedBonusCount[64];  // kind-3 pieces of the last removal by value
  int32_t BonusEffectGrid[kGridSize][kGridSize];  // effect record per cell, -1 none
  int32_t Hammers, HammerStrikeFrame, HammerStoneRow, HammerStoneCol, HammerX, HammerY;
  // (keys) from here to MinDrawPathDelay000 unless noted.
  int32_t PlaneX0, PlaneY0, SpriteDX, SpriteDY, CoinSpriteDX, CoinSpriteDY, PathSpriteDX,
      PathSpriteDY;
  float FieldElDX, FieldElDY, StoneDX, StoneDY;
  int32_t NextX0, NextY0, NextDX, NextDY;
  float PieceW0, PlaneKY;
  int32_t PlaneW, PlaneH;  // columns, rows
  int32_t NumColors0, NumColors1Level, NumColors2Level, NumGems0, CombosPerLevel,
      NeedDrawUnderStone;
  int32_t UseWildLevel;
  float WildProb, dWildProb;
  int32_t UseStaticLevel;
  float StaticProb, dStaticProb;
  int32_t UseBombLevel;
  float BombProb, dBombProb;
  int32_t BombTime, BombToStatic, NumPiecesToBomb;
  float CoinsProb;
  int32_t StepsToLowCoin, NewCoinValue;
  int32_t CoinStepCounter, Money;  // not keys
  int32_t DEBUGDrawPoints, PlaneSquare, NumAdds;
  int32_t Reserved2076;
  int32_t MinComboLength, ScoreMult, StaticScoreMult, BombScoreMult, MaxMoveAnimTime;
  int32_t ScoreTable[16];  // keys Score1..Score10; the last six are never set
  float MoveDestX, MoveDestY;
  int32_t ArcadeScoreMult;
  float ArcadeTime0, ArcadeTimeMax, ArcadeTimePerScore, ArcadeTimeK0, ArcadeTimeKPerLevel,
      ArcadeTimePerLevel;
  float ArcadeSubTimeK[4];       // by difficulty
  float ArcadeTime, ArcadeTimeK;  // not keys
  int32_t MaxPathDrawTime000, PathDrawAfterTime000, PathDrawTimeStep000, MinDrawPathDelay000;
  Cell NextPieces[kPreviewPieces], PreviousNextPieces[kPreviewPieces];
  int32_t PreviewFlyIn;
  int32_t ColourBombFlags[16];
  int32_t ReplaceCellSprites;
  int32_t Reserved3976;
  Grid Board;
  Grid RemovalGrid;
  int32_t GoalComboCount, GoalPieceCount, NumColors, LevelIndex, Score, ShownScore;
  float BarPercent, ShownBarPercent;
  int32_t Reserved44780;
  double FrameStartExact, PrevFrameStartExact, FrameDeltaExact;  // milliseconds
  uint8_t Reserved44808[8];
  int32_t NowMs, PrevFrameMs, FrameDeltaMs;
  int32_t Reserved44828;
  int32_t RedrawRequest;
  int32_t Reserved44836;
  int32_t MouseX, MouseY, HoverCol, HoverRow, HoverCandidateCol, HoverCandidateRow,
      HoverDwellMs;
  int32_t MaxTMouseDelay, CucumberMoveTerm;  // (keys)
  int32_t SelCol, SelRow, QueuedClickCol, QueuedClickRow, TargetCol, TargetRow, PreviewCol,
      PreviewRow, PreviewTimer, ClickedCol, ClickedRow;
  int32_t StepTimer, Step, PathLengthPlusOne, CurCol, CurRow, NextCol, NextRow;
  float WalkOffsetX, WalkOffsetY, WalkT;
  int32_t DirIn, DirOut, ComboChain;
  char PopupText[64];
  int32_t WantedTip, ShownTip, TipTimer;
  int32_t MaxQTipDelay;  // (key)
  uint8_t Reserved45052[256];
  uint32_t Checksum;  // CRC-32 of every byte before it
};

// The one record of the run; before any game it holds the initial contents.
extern GameState gGameState;

// Initial contents: RecordSize kGameStateSize, GameMode 1, TurnState 5, every other byte 0.
void InitGameStateRecord(GameState* state);

}  // namespace tc
