/*
 * Draws the preview pieces, drops them onto the Board, and decides when a position costs a life or
 * ends the game. DropNewPieces runs a turn without a line: it ages the bombs, places the old
 * preview, draws the next and lowers the coins. EndOfTurn then judges the Board, refilling it if
 * no fruit is left, before it looks for a remaining move or a time-out. Both share gGameState, and
 * the draw reads the Board as the drop has just left it, since bomb and coin chances depend on
 * what lies there.
 */
#include "game/rules/pieces.h"

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "core/random.h"
#include "core/score_file.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/lines.h"

namespace tc {

PiecesState gPieces;

namespace {

constexpr int32_t kMaxColours = 7;
constexpr int32_t kMaxDifficulty = 2;
// Draws give 0..15, the range the saved-game check accepts for Sparkle.
constexpr int32_t kSparkleFrames = 16;
constexpr float kTimeOutBelow = -1.0f;

void StartPieceAnimation(Cell* piece, int32_t anim) {
  CurrentGameHost().StartPieceAnimation(piece, anim);
}

void MakeCoin(Cell* piece) {
  const GameState& g = gGameState;
  piece->Value = g.NewCoinValue;
  piece->Kind = kCellCoin;
  piece->Sparkle = RandomInt(kSparkleFrames);
}

// Draws preview piece i; true when it became a coin.
bool DrawPreviewPiece(int32_t i) {
  GameState& g = gGameState;
  Cell& p = g.NextPieces[i];
  p.Kind = kCellFruit;
  p.Static = 0;
  p.Bomb = 0;
  p.Countdown = 0;
  // With NumColors 6 and difficulty 2 the sum 8 is cut to 7, so Value is drawn from 1..7.
  int32_t colours = g.NumColors + CurrentDifficulty();
  if (colours > kMaxColours) colours = kMaxColours;
  p.Value = RandomInt(colours) + 1;
  StartPieceAnimation(&p, kAnimAppear);
  StartPieceAnimation(&g.PreviousNextPieces[i], kAnimAppear);
  // Each chance is its own draw, taken only when the ones before it failed.
  if (RandomFloat(1.0f) < g.WildProb) {
    p.Value = kFruitJoker;
    StartPieceAnimation(&p, kAnimAppear);
    return false;
  }
  // A later chance is thinned by the earlier ones: with WildProb 0.2 and StaticProb 0.1, about 0.8
  // * 0.1 = 8% of pieces become fixed.
  if (RandomFloat(1.0f) < g.StaticProb) {
    p.Static = 1;
    return false;
  }
  if (RandomFloat(1.0f) < g.BombProb) {
    p.Bomb = 1;
    p.Countdown = g.BombTime;
    if (g.BombTime <= 0) {
      p.Value = kFruitJoker;  // a colour bomb
      StartPieceAnimation(&p, kAnimAppear);
    } else if (CountFruitsOfColour(p.Value) < g.NumPiecesToBomb) {
      // The piece stays a plain fruit without a coin draw. Its Countdown keeps BombTime, which has
      // no effect because countdown and expiry both test Bomb first.
      p.Bomb = 0;  // too few movable fruits of its colour to defuse it
    }
    return false;
  }
  if (g.GoalType == kGoalMoney && RandomFloat(1.0f) < g.CoinsProb) {
    MakeCoin(&p);
    return true;
  }
  return false;
}

// Copies the piece to the Board cell; the field element under the cell stays the cell's.
void PutPiece(const Cell& piece, int32_t r, int32_t c) {
  Cell& cell = gGameState.Board[r][c];
  const int32_t fieldVariant = cell.FieldVariant;
  cell = piece;
  cell.FieldVariant = fieldVariant;
  cell.Placed = 1;
  CurrentGameHost().StartCellAnimation(r, c, kAnimAppear);
}

bool IsEmptyCell(int32_t r, int32_t c) {
  return IsValidCell(r, c) && gGameState.Board[r][c].Kind == kCellEmpty;
}

float BarPercentOf(float time) {
  const GameState& g = gGameState;
  return g.ArcadeTimeMax != 0.0f ? time / g.ArcadeTimeMax * 100.0f : 0.0f;
}

// The pieces of the preview dropped onto the Board; once one finds no cell the Board is full
// and the rest would only spend their tries.
void DropPreview(bool jokerTip) {
  const GameState& g = gGameState;
  for (int32_t i = 0; i < PreviewCount(); ++i) {
    if (!PlacePieceRandomly(g.NextPieces[i])) return;
    const Cell& p = g.NextPieces[i];
    if (jokerTip && p.Kind == kCellFruit && p.Value == kFruitJoker)
      CurrentGameHost().SetTip(kTipJoker, 0);
  }
}

void LowerCoins() {
  GameState& g = gGameState;
  // A negative StepsToLowCoin turns lowering off. With 3, two calls only count and the third
  // resets the counter and lowers the coins.
  if (g.StepsToLowCoin < 0) return;
  // Saturates, because a wrapped negative counter would fail the saved-game check.
  if (g.CoinStepCounter < std::numeric_limits<int32_t>::max()) ++g.CoinStepCounter;
  if (g.CoinStepCounter < g.StepsToLowCoin) return;
  g.CoinStepCounter = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    Cell& cell = g.Board[r][c];
    // A coin stops at 0 and remains a coin.
    if (cell.Kind == kCellCoin && cell.Value >= 1 && cell.Value <= kMaxCoinValue) --cell.Value;
  });
}

// Expired bombs: true when one ended the game.
bool ExpireBombs() {
  GameState& g = gGameState;
  bool gameOver = false;
  ForEachValidCell([&](int32_t r, int32_t c) {
    Cell& cell = g.Board[r][c];
    // The cell visitor cannot be left early, so gameOver makes it pass over the remaining cells.
    if (gameOver || cell.Kind != kCellFruit || !cell.Bomb || cell.Countdown > 0) return;
    if (!g.BombToStatic) {
      g.TurnState = kTurnGameOver;
      gameOver = true;
      return;
    }
    cell.Bomb = 0;
    cell.Static = 1;
    cell.Countdown = 0;
  });
  return gameOver;
}

bool BoardHoldsFruit() {
  bool any = false;
  ForEachValidCell(
      [&](int32_t r, int32_t c) { any = any || gGameState.Board[r][c].Kind == kCellFruit; });
  return any;
}

void LoseLife() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  // Without the refill the time would still be below the limit at the next EndOfTurn and cost
  // another life.
  if (g.GameMode == kGameTimed) {
    g.ArcadeTime = g.ArcadeTime0;
    g.BarPercent = BarPercentOf(g.ArcadeTime);
    g.ShownBarPercent = g.BarPercent;
  }
  --g.Lives;
  int32_t sx = 0, sy = 0;
  host.DefaultSoundPosition(&sx, &sy);
  host.PlaySoundAt(kSoundGameOver, sx, sy, 0, 0, 0);
  g.LifeLostTimer = kLifeLostAnimMs;
  host.StartRoadMapTransition(1);
  gPieces.moveMade = 0;
  gPieces.goalTextSteady = 0;
  // Must come before the selection is cleared, as it needs the old cell; with no selection the
  // indices are -1 and must not reach the Board.
  if (IsValidCell(g.SelRow, g.SelCol)) g.Board[g.SelRow][g.SelCol].QueuedAnim = kAnimDeselect;
  g.SelRow = -1;
  g.SelCol = -1;
}

}  // namespace

int32_t CurrentDifficulty() {
  const uint32_t setting = gScoreFile.settings[kSettingDifficulty];
  return setting > kMaxDifficulty ? kMaxDifficulty : static_cast<int32_t>(setting);
}

int32_t PreviewCount() {
  const int32_t n = gGameState.NumAdds;
  return n < 0 ? 0 : n > kPreviewPieces ? kPreviewPieces : n;
}

float ArcadeBarPercent() { return BarPercentOf(gGameState.ArcadeTime); }

void GenerateNextPieces() {
  GameState& g = gGameState;
  for (int32_t i = 0; i < kPreviewPieces; ++i) g.PreviousNextPieces[i] = g.NextPieces[i];
  const int32_t count = PreviewCount();
  bool coinDrawn = false;
  // The draw stands on the left of || so that a coin already found cannot short-circuit it and
  // leave later slots undrawn.
  for (int32_t i = 0; i < count; ++i) coinDrawn = DrawPreviewPiece(i) || coinDrawn;
  // Money levels keep coins coming while few are left on the Board.
  if (g.GoalType == kGoalMoney && !coinDrawn && count > 0 && CountCoinsOnBoard() <= 2)
    MakeCoin(&g.NextPieces[RandomInt(count)]);
}

// Random tries can miss the last free cells, so a row-major scan follows; 0 therefore means that
// no valid cell is empty.
int32_t PlacePieceRandomly(const Cell& piece) {
  const GameState& g = gGameState;
  for (int32_t i = 0; i < kPlaceTries; ++i) {
    const int32_t r = RandomInt(g.PlaneH);
    const int32_t c = RandomInt(g.PlaneW);
    if (IsEmptyCell(r, c)) {
      PutPiece(piece, r, c);
      return 1;
    }
  }
  int32_t placed = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    if (placed || g.Board[r][c].Kind != kCellEmpty) return;
    PutPiece(piece, r, c);
    placed = 1;
  });
  return placed;
}

int32_t CountFruitsOfColour(int32_t colour) {
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = gGameState.Board[r][c];
    n += cell.Kind == kCellFruit && !cell.Static && cell.Value == colour ? 1 : 0;
  });
  return n;
}

int32_t CountCoinsOfValue(int32_t value) {
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = gGameState.Board[r][c];
    // A negative value asks for coins of every value through IsCoinCell; otherwise kind and value
    // must both match.
    n += value < 0 ? IsCoinCell(cell) : cell.Kind == kCellCoin && cell.Value == value;
  });
  return n;
}

int32_t CountCoinsOnBoard() { return CountCoinsOfValue(-1); }

int32_t CountCoinsOnBoardAndRemoval() {
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    // A position can add 2, when both grids hold a coin there.
    for (const Cell* cell : {&gGameState.Board[r][c], &gGameState.RemovalGrid[r][c]})
      n += IsCoinCell(*cell);
  });
  return n;
}

int32_t CountEmptyCells() {
  int32_t n = 0;
  ForEachValidCell([&](int32_t r, int32_t c) { n += gGameState.Board[r][c].Kind == kCellEmpty; });
  return n;
}

int32_t AnyMoveLeft() {
  const ValidCellSpans valid;  // asked up to six times a fruit, every frame
  for (int32_t r = 0; r < valid.rowEnd; ++r) {
    for (int32_t c = 0; c < valid.cols; ++c) {
      const Cell& cell = gGameState.Board[r][c];
      if (!valid.Has(r, c) || cell.Kind != kCellFruit || cell.Static) continue;
      for (const CellOffset& o : kNeighbourOffsets[c & 1]) {
        const int32_t nr = r + o.dr, nc = c + o.dc;
        // Validity is tested first, since an offset from an edge cell can lead outside the array.
        if (valid.Has(nr, nc) && gGameState.Board[nr][nc].Kind == kCellEmpty) return 1;
      }
    }
  }
  return 0;
}

void CountDownBombs() {
  ForEachValidCell([](int32_t r, int32_t c) {
    Cell& cell = gGameState.Board[r][c];
    if (cell.Kind == kCellFruit && cell.Bomb && cell.Countdown > 0) --cell.Countdown;
  });
}

void DropNewPieces() {
  GameState& g = gGameState;
  // Counting down before the drop gives new bombs their full time: one dropped with Countdown 5
  // reaches 0 on the fifth later call, and EndOfTurn then expires it.
  CountDownBombs();
  DropPreview(true);
  GenerateNextPieces();
  LowerCoins();
  g.ComboChain = 0;
  g.TurnState = kTurnNewPieces;
}

void EndOfTurn() {
  GameState& g = gGameState;
  // Colour bombs, drawn when BombTime is 0 or less, have no time left from the start and would
  // expire at once without this test.
  if (g.BombTime > 0 && ExpireBombs()) return;
  // Has to precede AnyMoveLeft, which returns 0 on a Board without fruit and would cost a life.
  // This refill neither ages bombs nor lowers coins.
  if (!BoardHoldsFruit()) {
    DropPreview(false);
    GenerateNextPieces();
  }
  if (AnyMoveLeft() && (g.GameMode != kGameTimed || !(g.ArcadeTime < kTimeOutBelow))) return;
  // Play goes on with 0 lives: a loss at Lives 1 leaves 0, and the next one lands here and sets
  // -1, the lowest value a saved game may hold.
  if (g.Lives <= 0) {
    g.TurnState = kTurnGameOver;
    g.Lives = -1;
    g.LifeLostTimer = kLifeLostAnimMs;
    return;
  }
  LoseLife();
}

}  // namespace tc
