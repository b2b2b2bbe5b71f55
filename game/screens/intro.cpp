#include "game/screens/intro.h"

#include <iterator>

#include "game/rules/game_state.h"
#include "game/screens/hud.h"
#include "game/screens/loading.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace tc {

IntroState gIntro;

namespace {

// The road: a row of tiles across the top of the screen, partly above it.
constexpr const char* kRoadPath = "RES\\CHARS\\ROAD_M.IMG";
constexpr int32_t kRoadSprite = 100, kRoadTiles = 17;
constexpr int32_t kRoadTileDX = 62, kRoadX = -2, kRoadY = -38, kRoadLayer = 1500;
constexpr int kLoadingRoadPresents = 3;

// The travellers: the horse stands 70 px right of the cart.
constexpr int32_t kHorseSprite = 101, kCartSprite = 102;
constexpr int32_t kHorseObject = 18, kCartObject = 19, kHorseDX = 70;
constexpr int32_t kFirstLegLayer = 1400, kSecondLegLayer = 1600;
constexpr uint32_t kFirstLegMs = 5000, kSecondLegMs = 10000;
constexpr uint32_t kFrameStepMs = 50;

// The title words appear one after another once the travellers have arrived.
constexpr int32_t kWordLayer = 1550;
struct WordStep {
  uint32_t untilMs;               // this step applies while the clock is below
  int32_t sprite, object, frame;  // sprite -1: a frame of the first word; 0: nothing
};
constexpr WordStep kWordSteps[] = {
    {15000, 0, 0, 0},    {15500, 103, 20, 0}, {15800, -1, 20, 1}, {16800, -1, 20, 2},
    {17800, 104, 21, 0}, {18800, 105, 22, 0}, {22300, 0, 0, 0},
};

// The second sequence's figures on objects 0..2 and the heart on 3.
constexpr int32_t kHero = 0, kPrincess = 1, kFarmer = 2, kHeart = 3;
constexpr int32_t kFigureSprite = 140, kHeartLayer = 105, kWalkLayer = 100;
struct Cast {
  int32_t object, x, layer;
};
constexpr Cast kCast[] = {{kHero, 0, 100}, {kPrincess, 50, 101}, {kFarmer, 1000, 102}};

enum PhaseKind : int32_t {
  kWait,    // until the phase timer reaches `until` ms
  kStep,    // the object steps every `everyMs` until it shows frame `until`
  kFly,     // the heart steps and flies for `until` ms, then is hidden
  kWalkIn,  // the object walks in from the right for `until` ms
  kTell,    // as kStep, writing the story line at every step
};
struct Phase {
  PhaseKind kind;
  int32_t object;
  uint32_t everyMs;
  int32_t until;
};
constexpr Phase kPhases[] = {
    {kWait, 0, 0, 2000},         {kStep, kHero, 100, 5},      {kFly, kHeart, 40, 2500},
    {kStep, kPrincess, 100, 18}, {kWait, 0, 0, 1000},         {kStep, kHero, 100, 10},
    {kWalkIn, kFarmer, 0, 2000}, {kStep, kPrincess, 100, 24}, {kWait, 0, 0, 1000},
    {kStep, kFarmer, 100, 13},   {kWait, 0, 0, 1000},         {kTell, kPrincess, 200, 29},
    {kWait, 0, 0, 2500},
};
constexpr int32_t kPhaseCount = static_cast<int32_t>(std::size(kPhases));

constexpr const char* kStoryText =
    "Help little Pimbo fight his way to\nthe heart of his princess Mirel";
constexpr int32_t kStoryX = 512, kStoryY = 350, kStoryScaledY = 440;
constexpr int32_t kIntroObjects = 1000;  // what the first tick after the intro hides

int32_t RoadTileX(int32_t i) { return kRoadTileDX * i + kRoadX; }

void DrawLoadingRoad() {
  if (!gIntro.loadingRoadPending) return;
  gIntro.loadingRoadPending = 0;
  Sprite* road = SpriteSlot(kRoadSprite);
  LoadSprite(road, kRoadPath);  // without it the title shows no road
  for (int32_t i = 0; i < kRoadTiles; ++i) {
    SpriteObject* o = Object(i);
    AttachSprite(road, o);
    PlaceObject(o, RoadTileX(i), kRoadY, -1);
    StampObject(o);
  }
  for (int i = 0; i < kLoadingRoadPresents; ++i) PresentLoadingFrame();
}

// Where the travellers stand at frame time t on their two legs, in layout pixels.
struct Spot {
  float x, y;
  int32_t layer;
};
Spot TravellersAt(uint32_t t) {
  if (t < kFirstLegMs) {
    const float f = static_cast<float>(t) / static_cast<float>(kFirstLegMs);
    return {100.0f - 50.0f * f, 115.0f - 230.0f * f, kFirstLegLayer};
  }
  if (t < kFirstLegMs + kSecondLegMs) {
    const float f = static_cast<float>(t - kFirstLegMs) / static_cast<float>(kSecondLegMs);
    return {50.0f - 200.0f * f, -115.0f + 150.0f * f, kSecondLegLayer};
  }
  return {-150.0f, 35.0f, kSecondLegLayer};
}

// The title word step for the clock; false once the first sequence is over.
bool ShowTitleWords(uint32_t t) {
  for (const WordStep& w : kWordSteps) {
    if (t >= w.untilMs) continue;
    if (w.sprite > 0) {
      AttachSprite(SpriteSlot(w.sprite), Object(w.object));
      PlaceObject(Object(w.object), 0, 0, kWordLayer);
    } else if (w.sprite < 0) {
      SetObjectFrame(Object(w.object), w.frame);
    }
    return true;
  }
  return false;
}

// The road tiles and the two travellers, which step and redraw together.
template <class Fn>
void ForEachMover(Fn fn) {
  for (int32_t i = 0; i < kRoadTiles; ++i) fn(Object(i));
  fn(Object(kHorseObject));
  fn(Object(kCartObject));
}

void PlayFirstSequence() {
  IntroState& s = gIntro;
  if (s.firstSequenceFresh) {
    s.firstSequenceFresh = 0;
    for (int32_t i = 0; i < kRoadTiles; ++i) {
      AttachSprite(SpriteSlot(kRoadSprite), Object(i));
      PlaceObject(Object(i), RoadTileX(i), kRoadY, kRoadLayer + i);
    }
    AttachSprite(SpriteSlot(kHorseSprite), Object(kHorseObject));
    AttachSprite(SpriteSlot(kCartSprite), Object(kCartObject));
  }
  s.clockMs += FrameMs();
  s.roadStepMs += FrameMs();
  const Spot at = TravellersAt(s.clockMs);
  if (!ShowTitleWords(s.clockMs)) {
    gScreenFlags.introPartTwo = 1;
    return;
  }
  // Rounded to the nearest pixel by truncating x + 0.5, so negative places round up.
  const int32_t x = static_cast<int32_t>(at.x + 0.5f), y = static_cast<int32_t>(at.y + 0.5f);
  PlaceObject(Object(kHorseObject), kHorseDX + x, y, at.layer);
  PlaceObject(Object(kCartObject), x, y, at.layer);
  if (s.roadStepMs > kFrameStepMs) {
    s.roadStepMs = 0;
    ForEachMover(NextFrame);
  }
  ForEachMover(InvalidateObject);
}

void SetUpSecondSequence() {
  HideAllObjects();
  ShowBackdrop(MenuBackdropPicture());
  for (int32_t i : {kHero, kPrincess, kFarmer, kHeart})
    AttachSprite(SpriteSlot(kFigureSprite + i), Object(i));
  for (const Cast& c : kCast) PlaceObject(Object(c.object), c.x, 0, c.layer);
}

// Steps the object once its step timer is above everyMs; writes the story line first when told.
void StepEvery(int32_t object, uint32_t everyMs, bool tell) {
  gIntro.figureStepMs += FrameMs();
  if (gIntro.figureStepMs <= everyMs) return;
  gIntro.figureStepMs = 0;
  if (tell) ShowStoryText();
  NextFrame(Object(object));
}

// One frame of the phase; true when it is finished.
bool RunPhase(const Phase& p, uint32_t ms) {
  SpriteObject* o = Object(p.object);
  const uint32_t untilMs = static_cast<uint32_t>(p.until);
  switch (p.kind) {
    case kWait: return ms >= untilMs;
    case kStep:
    case kTell:
      StepEvery(p.object, p.everyMs, p.kind == kTell);
      return o->frame == p.until;  // a sprite without that frame never finishes
    case kFly: {
      StepEvery(p.object, p.everyMs, false);
      const float f = static_cast<float>(ms) / static_cast<float>(untilMs);
      PlaceObject(o, static_cast<int32_t>(-306.0f + 659.0f * f),
                  static_cast<int32_t>(315.0f - 230.0f * f), kHeartLayer);
      if (ms < untilMs) return false;
      HideObject(o);
      return true;
    }
    case kWalkIn:
      if (ms < untilMs) {
        PlaceObject(o, static_cast<int32_t>(untilMs - ms), 0, kWalkLayer);
        return false;
      }
      PlaceObject(o, 0, 0, kWalkLayer);
      return true;
  }
  return true;
}

void PlaySecondSequence() {
  IntroState& s = gIntro;
  if (s.secondSequenceFresh) {
    s.secondSequenceFresh = 0;
    SetUpSecondSequence();
  }
  if (s.phase < 0 || s.phase >= kPhaseCount) return;
  s.phaseMs += FrameMs();
  if (!RunPhase(kPhases[s.phase], s.phaseMs)) return;
  s.phaseMs = 0;
  if (++s.phase < kPhaseCount) return;
  PlayIntroPartTwo(0);
  gScreenFlags.introPartTwo = 0;
  gScreenFlags.introActive = 0;
  ResumeOrEnterMenu();
}

}  // namespace

void PlayIntroPartOne(int32_t run) {
  if (gScreenFlags.loadingRoadShown) {
    DrawLoadingRoad();
  } else if (run == 0) {
    HideObjects(0, kIntroObjects);
  } else {
    PlayFirstSequence();
  }
}

void PlayIntroPartTwo(int32_t run) {
  if (run != 0) {
    PlaySecondSequence();
    return;
  }
  ClearTextLayer(&gText.mainTextLayer);
  HideAllObjects();
}

void ShowStoryText() {
  TextLayer* layer = &gText.mainTextLayer;
  const DisplayInfo& d = gVideo.displayInfo;
  const int32_t x = static_cast<int32_t>(kStoryX * d.Scale);
  const int32_t y = static_cast<int32_t>((d.Scaled ? kStoryScaledY : kStoryY) * d.Scale);
  ClearTextLayer(layer);
  DrawTextToLayer(layer, x, y, kStoryText, kAlignCentre, 1, 1);
  ShowTextLayer(layer);
}

}  // namespace tc
