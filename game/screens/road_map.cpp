// The level select's road, the road-map transition between levels and the menu mascot. Every
// frame re-applies the whole road to the 234 road objects; the object operations mark nothing
// when a value is unchanged, so a steady road costs no repaint.
#include "game/screens/road_map.h"

#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/rules/level_start.h"
#include "game/screens/hud.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "game/screens/widgets.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace tc {

RoadMapState gRoadMap;

namespace {

constexpr int32_t kRoadObjects = 2 * kRoadMapPointCount;  // a dot and a coin per point
constexpr int32_t kBlinkPhases = 8;
constexpr int32_t kReachedCoinFrame = 8, kLockedCoinFrame = 16, kCoinVariants = 8;
constexpr int32_t kDotVariants = 3, kDotFrameStep = 2;
constexpr uint32_t kDifficulties = 3;

// Where the road's objects lie: the level select puts the current coin on top of the road, the
// transition keeps the whole road low.
struct RoadLayers {
  int32_t dot, coin, current;
};
constexpr RoadLayers kLevelSelectLayers = {2, 4, 6}, kTransitionLayers = {1, 2, 4};

constexpr const char* kLevelSelectText = "Choose difficulty and click level to start.";
constexpr const char* kLevelSelectScaledText = "Choose difficulty and\nclick level to start.";
constexpr int32_t kLevelSelectTextX = 20, kLevelSelectTextY = 20;
constexpr int32_t kScaledDifficultyButtonY = 200;  // below the two-line text

constexpr int32_t kMascotLayer = 50, kMascotFaceFrame = 1;
constexpr int32_t kMascotFirstFrame = 1, kMascotLastFrame = 20, kMascotNodFrame = 14;
constexpr uint32_t kMascotRestMs = 5000, kMascotNodMs = 1000, kMascotStepMs = 50;

void StepBlink() {
  RoadMapState& r = gRoadMap;
  r.blinkTimer += FrameMs();
  if (r.blinkTimer <= kRoadMapBlinkPeriodMs) return;
  r.blinkTimer = 0;
  r.blinkPhase = r.blinkPhase >= kBlinkPhases - 1 || r.blinkPhase < 0 ? 0 : r.blinkPhase + 1;
}

// Every point: `current` blinks without its dot, points above `reached` show locked coins
// without dots, the others their dot and reached coin. Either index may lie off the road.
void DrawRoad(int64_t current, int64_t reached, const RoadLayers& layers) {
  Sprite* dots = &gSprites.table[kRoadDotSprite];
  Sprite* coins = &gSprites.table[kRoadCoinSprite];
  for (int32_t i = 0; i < kRoadMapPointCount; ++i) {
    SpriteObject* dot = Object(2 * i);
    SpriteObject* coin = Object(2 * i + 1);
    AttachSprite(dots, dot);
    AttachSprite(coins, coin);
    const RoadMapPoint at = kRoadMapPoints[i];
    if (i == current) {
      HideObject(dot);
      PlaceObject(coin, at.x, at.y, layers.current);
      SetObjectFrame(coin, gRoadMap.blinkPhase);
    } else if (i > reached) {
      HideObject(dot);
      PlaceObject(coin, at.x, at.y, layers.coin);
      SetObjectFrame(coin, kLockedCoinFrame + i % kCoinVariants);
    } else {
      PlaceObject(dot, at.x, at.y, layers.dot);
      SetObjectFrame(dot, kDotFrameStep * (i % kDotVariants));
      PlaceObject(coin, at.x, at.y, layers.coin);
      SetObjectFrame(coin, kReachedCoinFrame + i % kCoinVariants);
    }
  }
}

// The transition stops for the story at the first level of chapters 2 to 9 and after the last.
bool IsChapterStop(int32_t levelIndex) {
  for (int32_t k = 1; k <= kRoadMapChapters; ++k)
    if (kChapterStarts[k] == levelIndex) return true;
  return false;
}

}  // namespace

void EnterLevelSelect() {
  ScreenFlagsState& f = gScreenFlags;
  f.menuShown = 1;
  f.levelSelectShown = 1;
  HideButtonMenu();
  HideAllObjects();
  ShowBackdrop(MenuBackdropPicture());
  f.gameMenuShown = 0;
  f.levelSelectPanelShown = 1;
  UpdateDifficultyButton();
  OpenButtonPanel(kLevelSelectPanel);
  TextLayer& text = gText.mainTextLayer;
  ClearTextLayer(&text);
  const bool scaled = gVideo.displayInfo.Scaled != 0;
  DrawTextToLayer(&text, kLevelSelectTextX, kLevelSelectTextY,
                  scaled ? kLevelSelectScaledText : kLevelSelectText, kAlignLeft, 1, 1);
  if (scaled) SetDifficultyButtonY(kScaledDifficultyButtonY);
  ShowTextLayer(&text);
}

void UpdateRoadMap() {
  StepBlink();
  uint32_t* settings = gScoreFile.settings;
  if (settings[kSettingDifficulty] >= kDifficulties) settings[kSettingDifficulty] = 0;
  const uint32_t best = settings[kSettingBestLevel0 + settings[kSettingDifficulty]];
  const uint32_t current = best >= static_cast<uint32_t>(kRoadMapPointCount) ? 0 : best;
  DrawRoad(current, best, kLevelSelectLayers);
}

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
  StepBlink();
  const uint32_t frameMs = FrameMs();
  uint32_t& left = gScreenFlags.roadMapTransitionMs;
  if (left <= frameMs) {
    EndRoadMapTransition();
    return;
  }
  const uint32_t before = left;
  left -= frameMs;
  // Only the frame that crosses into the second half stops: a one-unit transition starts there.
  const bool crossed = left <= kRoadMapTransitionUnitMs && before > kRoadMapTransitionUnitMs;
  if (crossed && IsChapterStop(gGameState.LevelIndex)) {
    EndRoadMapTransition();
    StartStoryScene();
    return;
  }
  // The first half blinks the level just completed, the second the level about to start; the
  // road is locked by the level index, not by the stored progress.
  const int64_t level = gGameState.LevelIndex;
  const int64_t blinking = left > kRoadMapTransitionUnitMs ? level - 1 : level;
  DrawRoad(blinking, blinking, kTransitionLayers);
}

void EndRoadMapTransition() {
  gScreenFlags.roadMapTransitionMs = 0;
  HideObjects(0, kRoadObjects);
  StartCurrentLevel();  // clamps a LevelIndex restored from any saved value
}

void AnimateMascot() {
  const ScreenFlagsState& f = gScreenFlags;
  if (!f.gameMenuShown && !f.levelSelectShown && f.roadMapTransitionMs == 0) {
    HideMascot();
    return;
  }
  RoadMapState& r = gRoadMap;
  r.mascotTimer += FrameMs();
  const uint32_t hold = r.mascotFrame == kMascotFirstFrame ? kMascotRestMs
                        : r.mascotFrame == kMascotNodFrame ? kMascotNodMs
                                                           : kMascotStepMs;
  if (r.mascotTimer > hold) {
    r.mascotTimer = 0;
    r.mascotFrame = r.mascotFrame >= kMascotLastFrame || r.mascotFrame < kMascotFirstFrame
                        ? kMascotFirstFrame
                        : r.mascotFrame + 1;
  }
  SpriteObject* face = Object(kMascotObject);
  SpriteObject* figure = Object(kMascotFigureObject);
  SetObjectLayer(face, kMascotLayer);
  SetObjectLayer(figure, kMascotLayer);
  SetObjectFrame(face, kMascotFaceFrame);
  SetObjectFrame(figure, r.mascotFrame);
}

void HideMascot() {
  HideObject(Object(kMascotObject));
  HideObject(Object(kMascotFigureObject));
}

}  // namespace tc
