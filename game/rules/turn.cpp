/*
 * Carries the selected fruit from an accepted move to a settled board; all state lives in
 * gGameState, and TurnState decides which step may act. StartMove numbers the path and enters the
 * wind-up. In kTurnWalk, AdvanceWalk shifts the fruit one cell per elapsed step until FindWalkStep
 * finds no further cell and LandWalk takes over. LandWalk and FinishAppearing both end by taking
 * up a click queued meanwhile.
 */
#include "game/rules/turn.h"

#include <cstdint>

#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/lines.h"
#include "game/rules/paths.h"
#include "game/rules/pieces.h"

namespace tc {
namespace {

// Walk animations: start, middle and end form, by direction.
constexpr int32_t kMoveAnimations[3][6] = {
    {53, 56, 59, 62, 65, 50},
    {54, 57, 60, 63, 66, 51},
    {55, 58, 61, 64, 67, 52},
};

int32_t MoveAnimation(int32_t form, int32_t dir) {
  // Only dir is range-checked, so form must be 0..2. Direction 2 gives 59, 60 and 61 for the three
  // forms.
  return kMoveAnimations[form][dir >= 0 && dir < 6 ? dir : 0];
}

void StartAnimation(int32_t r, int32_t c, int32_t anim) {
  CurrentGameHost().StartCellAnimation(r, c, anim);
}

// The cells at distances d and d + 1 into cur and next (cur is written even when next is not
// found); then DirIn is the step between them and DirOut the step after it, if any.
bool FindWalkStep(int32_t d) {
  GameState& g = gGameState;
  // When only next is missing, cur already holds the last cell of the path, which is where
  // LandWalk puts the landing.
  if (!FindCellAtDistance(&g.CurRow, &g.CurCol, d)) return false;
  if (!FindCellAtDistance(&g.NextRow, &g.NextCol, d + 1)) return false;
  g.DirIn = MoveDirection(g.CurRow, g.CurCol, g.NextRow, g.NextCol);
  g.DirOut = g.DirIn;
  int32_t r = 0, c = 0;
  if (FindCellAtDistance(&r, &c, d + 2)) g.DirOut = MoveDirection(g.NextRow, g.NextCol, r, c);
  return true;
}

// The fruit moves from cur to next; the path numbering and the field element under each cell
// stay with the positions.
void ExchangeWalkCells() {
  GameState& g = gGameState;
  if (!IsValidCell(g.CurRow, g.CurCol) || !IsValidCell(g.NextRow, g.NextCol)) return;
  Cell& cur = g.Board[g.CurRow][g.CurCol];
  Cell& next = g.Board[g.NextRow][g.NextCol];
  // Both cells are copied first because the swap overwrites them. PathDistance must go back to its
  // position, or the next FindWalkStep would look up the wrong cells: with distances 3 and 4, the
  // fruit then stands on 4, where step 4 looks for it.
  const Cell curBefore = cur, nextBefore = next;
  cur = nextBefore;
  next = curBefore;
  cur.PathDistance = curBefore.PathDistance;
  next.PathDistance = nextBefore.PathDistance;
  cur.FieldVariant = curBefore.FieldVariant;
  next.FieldVariant = nextBefore.FieldVariant;
}

void LandWalk() {
  GameState& g = gGameState;
  g.Step = 0;
  // Idle is set before the removal or drop begins, so that a state set there is not overwritten.
  g.TurnState = kTurnIdle;
  g.SelRow = g.CurRow;
  g.SelCol = g.CurCol;
  if (IsValidCell(g.SelRow, g.SelCol)) StartAnimation(g.SelRow, g.SelCol, kAnimLanding);
  g.DirIn = kDirDown;
  if (FindCombos(1) > 0)
    StartRemoval();
  else
    DropNewPieces();
  // The old selection is cleared before the queued click is taken up; the other order would wipe
  // the new selection.
  g.SelRow = g.SelCol = -1;
  SelectQueuedClick();
}

}  // namespace

int32_t MoveStartAnimation(int32_t dir) { return MoveAnimation(0, dir); }
int32_t MoveMiddleAnimation(int32_t dir) { return MoveAnimation(1, dir); }
int32_t MoveEndAnimation(int32_t dir) { return MoveAnimation(2, dir); }

int32_t StartMove() {
  GameState& g = gGameState;
  // A second move would renumber the path under a running walk or revive a finished game.
  if (g.TurnState != kTurnIdle) return 0;
  const int32_t length = FindPath(g.SelRow, g.SelCol, g.TargetRow, g.TargetCol);
  if (length < 1) return 0;
  g.Step = 1;
  if (FindWalkStep(1)) {
    g.TurnState = kTurnWindUp;
    StartAnimation(g.SelRow, g.SelCol, kAnimWindUp);
    g.PathLengthPlusOne = length + 1;
  }
  g.Board[g.SelRow][g.SelCol].QueuedAnim = 0;
  return 1;
}

void AdvanceWalk() {
  GameState& g = gGameState;
  if (g.TurnState != kTurnWalk) return;
  if (RemovalFinished())
    g.StepTimer = static_cast<int32_t>(static_cast<uint32_t>(g.StepTimer) +
                                       static_cast<uint32_t>(g.FrameDeltaMs));

  // The unsigned comparison ends the step at once for a negative timer, and a MaxMoveAnimTime of 0
  // never reaches the division.
  if (static_cast<uint32_t>(g.StepTimer) < static_cast<uint32_t>(g.MaxMoveAnimTime)) {
    // The share of the step done: 30 ms of 120 gives 0.25, a quarter of the way between the two
    // cells on screen.
    float t = static_cast<float>(g.StepTimer) / static_cast<float>(g.MaxMoveAnimTime);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    g.DirIn = MoveDirection(g.CurRow, g.CurCol, g.NextRow, g.NextCol);
    g.WalkT = t;
    g.WalkOffsetX = static_cast<float>(CellScreenX(g.NextRow, g.NextCol) -
                                       CellScreenX(g.CurRow, g.CurCol)) * t;
    g.WalkOffsetY = static_cast<float>(CellScreenY(g.NextRow, g.NextCol) -
                                       CellScreenY(g.CurRow, g.CurCol)) * t;
    return;
  }

  // Time beyond the step is dropped, so one call crosses at most one cell.
  g.StepTimer = 0;
  g.Step += 1;
  // Step is 2 at the first crossing, so the sounds run 12, 13, 10, 11. Sel still names the cell
  // being left.
  PlayCellSound(kSoundStepFirst + g.Step % 4, g.SelRow, g.SelCol);
  g.WalkOffsetX = g.WalkOffsetY = g.WalkT = 0.0f;
  ExchangeWalkCells();

  // Kept because FindWalkStep overwrites DirIn; the comparison below needs the old direction to
  // notice a turn.
  const int32_t prev = g.DirIn;
  if (!FindWalkStep(g.Step)) {
    LandWalk();
    return;
  }
  g.SelRow = g.CurRow;
  g.SelCol = g.CurCol;
  // A Cucumber winds up again before each turn of its path.
  if (prev != g.DirIn && g.Board[g.CurRow][g.CurCol].Value == kFruitCucumber &&
      g.CucumberMoveTerm) {
    g.TurnState = kTurnWindUp;
    StartAnimation(g.CurRow, g.CurCol, kAnimWindUp);
  }
}

void FinishAppearing() {
  GameState& g = gGameState;
  if (g.TurnState != kTurnNewPieces) return;
  bool appearing = false;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& cell = g.Board[r][c];
    if (cell.Kind == kCellFruit && cell.AnimId == kAnimAppear) appearing = true;
  });
  if (appearing) return;
  g.TurnState = kTurnIdle;
  ClearPlacedFlags();
  if (FindCombos(1) > 0) StartRemoval();
  SelectQueuedClick();
}

void SelectQueuedClick() {
  GameState& g = gGameState;
  const int32_t r = g.QueuedClickRow, c = g.QueuedClickCol;
  // The queue is emptied before the checks, so a refused click is dropped and not retried later.
  g.QueuedClickRow = g.QueuedClickCol = -1;
  if (g.TurnState == kTurnWindUp || g.TurnState == kTurnWalk || !IsValidCell(r, c)) return;
  Cell& cell = g.Board[r][c];
  if (cell.Kind != kCellFruit || cell.Static) return;
  g.SelRow = r;
  g.SelCol = c;
  cell.QueuedAnim = kAnimPick;
  PlayCellSound(kSoundSelectPiece, r, c);
}

int32_t RemovalFinished() {
  int32_t running = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    // Removals are looked up in RemovalGrid, not on the Board. While one runs, AdvanceWalk holds
    // its timer and the walk pauses.
    const int32_t anim = gGameState.RemovalGrid[r][c].AnimId;
    if (anim >= kAnimRemovalFirst && anim <= kAnimRemovalLast) running = 1;
  });
  return running ? 0 : 1;
}

}  // namespace tc
