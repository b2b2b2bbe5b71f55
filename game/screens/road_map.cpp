// The level points and the road-map transition. The road itself is not drawn yet: the level
// select shows the menu backdrop and the transition only counts down.
#include "game/screens/road_map.h"

#include "game/rules/game_state.h"
#include "game/rules/level_start.h"
#include "game/screens/hud.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "graphics/text/text_layers.h"

namespace tc {

// clang-format off
const RoadMapPoint kRoadMapPoints[kRoadMapPointCount] = {
    // Chapter 1: levels 0..6.
    {98, 456}, {114, 480}, {130, 504}, {144, 530}, {162, 556}, {180, 582}, {194, 608},
    // Chapter 2: 7..16.
    {226, 376}, {242, 400}, {258, 424}, {272, 450}, {290, 476}, {308, 502}, {322, 528},
    {348, 512}, {374, 496}, {400, 478},
    // Chapter 3: 17..34.
    {400, 374}, {388, 346}, {384, 316}, {394, 288}, {414, 266}, {438, 252}, {468, 248},
    {494, 258}, {516, 278}, {534, 302}, {548, 328}, {554, 356}, {546, 384}, {526, 404},
    {498, 420}, {470, 424}, {440, 418}, {418, 398},
    // Chapter 4: 35..47.
    {522, 192}, {544, 210}, {568, 228}, {592, 248}, {616, 268}, {642, 286}, {670, 302},
    {672, 268}, {666, 240}, {660, 210}, {654, 180}, {648, 152}, {642, 122},
    // Chapter 5: 48..65.
    {790, 32}, {766, 48}, {738, 62}, {712, 76}, {686, 92}, {702, 116}, {718, 140},
    {732, 166}, {750, 192}, {768, 218}, {782, 244}, {808, 228}, {834, 212}, {860, 194},
    {884, 178}, {756, 148}, {780, 132}, {806, 116},
    // Chapter 6: 66..77.
    {330, 590}, {356, 602}, {386, 612}, {414, 626}, {440, 638}, {458, 662}, {474, 686},
    {488, 710}, {448, 612}, {450, 582}, {452, 554}, {456, 524},
    // Chapter 7: 78..95.
    {542, 568}, {530, 540}, {526, 510}, {536, 482}, {556, 460}, {580, 446}, {610, 442},
    {636, 452}, {658, 472}, {676, 496}, {690, 522}, {696, 550}, {688, 578}, {668, 598},
    {640, 614}, {612, 618}, {582, 612}, {560, 592},
    // Chapter 8: 96..110.
    {680, 382}, {696, 406}, {710, 430}, {726, 454}, {742, 478}, {762, 500}, {794, 508},
    {826, 496}, {850, 474}, {856, 446}, {848, 418}, {834, 392}, {818, 368}, {802, 342},
    {786, 318},
    // Chapter 9: 111..116.
    {850, 280}, {868, 304}, {884, 328}, {898, 354}, {916, 380}, {938, 418},
};
// clang-format on

namespace {

constexpr int32_t kRoadObjects = 2 * kRoadMapPointCount;  // a dot and a coin per point

}  // namespace

void EnterLevelSelect() {
  ScreenFlagsState& f = gScreenFlags;
  f.menuShown = 1;
  f.levelSelectShown = 1;
  HideAllObjects();
  ShowBackdrop(MenuBackdropPicture());
  f.gameMenuShown = 0;
  f.levelSelectPanelShown = 1;
}

void UpdateRoadMap() {}

void HideRoadMap() {
  HideObjects(0, kRoadObjects);
  HideTextLayer(&gText.mainTextLayer);
  gScreenFlags.levelSelectShown = 0;
}

int32_t StartRoadMapTransition(uint32_t units) {
  gScreenFlags.roadMapTransitionMs = kRoadMapTransitionUnitMs * units;
  HideAllObjects();
  return ShowBackdrop(MenuBackdropPicture());
}

void UpdateRoadMapTransition() {
  const uint32_t frameMs = static_cast<uint32_t>(gGameState.FrameDeltaMs);
  if (gScreenFlags.roadMapTransitionMs <= frameMs) {
    EndRoadMapTransition();
    return;
  }
  gScreenFlags.roadMapTransitionMs -= frameMs;
}

void EndRoadMapTransition() {
  gScreenFlags.roadMapTransitionMs = 0;
  HideObjects(0, kRoadObjects);
  StartCurrentLevel();
}

void AnimateMascot() {}
void HideMascot() {}

}  // namespace tc
