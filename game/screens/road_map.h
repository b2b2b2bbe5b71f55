// The road map: the level points along the road on the menu backdrop, the level select that
// shows them, the transition shown between levels, and the mascot of the menu screens.
#pragma once

#include <cstdint>

namespace tc {

struct RoadMapPoint {
  int32_t x, y;  // layout pixels
};
constexpr int32_t kRoadMapPointCount = 117;  // point i is level index i
extern const RoadMapPoint kRoadMapPoints[kRoadMapPointCount];
constexpr float kRoadMapHitDistance = 22.0f;  // a level pick lies closer than this to its point
constexpr uint32_t kRoadMapTransitionUnitMs = 1750;

// The road map of the level select; EnterLevelSelect opens it (screen_flow.h).
void UpdateRoadMap();  // per frame while it shows
void HideRoadMap();    // its objects and the main text layer hidden, LevelSelectShown cleared

// Shows the road for `units` x 1,750 ms (2 after a completed level, 1 after a lost life), then
// starts the level at LevelIndex; gives ShowBackdrop's result.
int32_t StartRoadMapTransition(uint32_t units);
void UpdateRoadMapTransition();  // per frame while RoadMapTransitionMs is non-zero
void EndRoadMapTransition();     // at once: the level at LevelIndex starts

void AnimateMascot();  // per frame outside the intro and the flyer
void HideMascot();

}  // namespace tc
