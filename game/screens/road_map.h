// The road map: the level points along the road on the menu backdrop, the level select that
// shows them, the transition shown between levels, and the mascot of the menu screens.
#pragma once

#include <cstdint>

#include "resources/road_map_points.h"

namespace tc {

constexpr float kRoadMapHitDistance = 22.0f;  // a level pick lies closer than this to its point
constexpr uint32_t kRoadMapTransitionUnitMs = 1750;
constexpr uint32_t kRoadMapBlinkPeriodMs = 50;  // the current point's coin steps after longer
constexpr int32_t kRoadDotSprite = 120, kRoadCoinSprite = 121;     // objects 2i and 2i + 1
constexpr int32_t kMascotObject = 852, kMascotFigureObject = 853;  // sprites 111 and 112

struct RoadMapState {
  int32_t blinkPhase = 0;    // 0..7: the current point's coin frame
  uint32_t blinkTimer = 0;   // ms since the last step
  int32_t mascotFrame = 1;   // 1..20: the figure's frame
  uint32_t mascotTimer = 0;  // ms on that frame
};
extern RoadMapState gRoadMap;

// The road map of the level select; EnterLevelSelect opens it (screen_flow.h).
void UpdateRoadMap();  // per frame while it shows
void HideRoadMap();    // its objects and the main text layer hidden, LevelSelectShown cleared

// Shows the road for `units` x 1,750 ms (2 after a completed level, 1 after a lost life), then
// starts the level at LevelIndex; gives ShowBackdrop's result. At the first level of a chapter
// (and after the last level) the story starts at the half-way mark instead.
int32_t StartRoadMapTransition(uint32_t units);
void UpdateRoadMapTransition();  // per frame while RoadMapTransitionMs is non-zero
void EndRoadMapTransition();     // at once: the level at LevelIndex starts

// Per frame outside the intro and the flyer: the mascot shows while the in-game menu, the level
// select or a transition is up, and is hidden otherwise.
void AnimateMascot();
void HideMascot();

}  // namespace tc
