// A move and the turn steps around it: starting the walk of the selected fruit along the path
// found, the walk one cell per step (wind-up, offsets, step sounds, the Cucumber's wind-up at a
// turn, the landing and what follows it), the end of new pieces appearing, and the click queued
// while a turn was running. The game tick calls the steps each frame.
#pragma once

#include <cstdint>

namespace tc {

// Cell animations the turn starts.
constexpr int32_t kAnimWindUp = 48, kAnimLanding = 4, kAnimPick = 10;
constexpr int32_t kAnimRemovalFirst = 30, kAnimRemovalLast = 35;  // a removal runs
constexpr int32_t kSoundStepFirst = 10;  // four step sounds, 10..13
constexpr int32_t kSoundSelectPiece = 7;

// Walk animation ids by direction (MoveDir); a direction outside 0..5 gives direction 0's.
int32_t MoveStartAnimation(int32_t dir);
int32_t MoveMiddleAnimation(int32_t dir);
int32_t MoveEndAnimation(int32_t dir);

// From an idle turn: the path from the selected fruit to the target (TargetRow, TargetCol),
// the wind-up (TurnState 1) and the walk's first step. 1 when a path exists, else 0.
int32_t StartMove();
// TurnState 2, each frame: moves the fruit on by FrameDeltaMs unless a removal runs; at the end
// of a step the fruit changes cells; at the target it lands, then a line is removed or new
// pieces drop.
void AdvanceWalk();
// TurnState 4, each frame: once no Board fruit is appearing, the turn is idle again, lines the
// new pieces made are removed and the queued click is taken up.
void FinishAppearing();
// Outside a walk: a queued click on a movable fruit selects it; the queue is emptied.
void SelectQueuedClick();
// 1 when no valid RemovalGrid cell runs a removal animation.
int32_t RemovalFinished();

}  // namespace tc
