// The chapter scenes. Each runs once per frame from the screen dispatcher while its flag is set
// and hands over to the next when it ends: story, stars, tear, then the road-map transition to
// the next level. A skip (a click, Escape) hides everything and starts the level at once.
#include "game/screens/chapter_scenes.h"

#include <algorithm>
#include <iterator>

#include "audio/sound.h"
#include "core/random.h"
#include "game/rules/game_state.h"
#include "game/rules/level_start.h"
#include "game/screens/hud.h"
#include "game/screens/loading.h"
#include "game/screens/road_map.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"

namespace tc {

ChapterScenesState gChapterScenes;

namespace {

// Sprite slots.
constexpr int32_t kRoadTileSprite = 100, kTearSprite = 122;
constexpr int32_t kMoonSprite = 130, kFirstStarSprite = 131, kStarSprites = 4, kGlowSprite = 135;
constexpr int32_t kHeroSprite = 140, kPrincessSprite = 141, kGoldSprite = 144,
                  kHeartbeatSprite = 145, kLoveSprite = 146;

// The story's objects.
constexpr int32_t kHero = 0, kPrincess = 1, kSide = 2;  // side: gold, or the ending's heartbeat
constexpr uint32_t kSideStepMs = 100;

// One phase of a story: a wait (object -1) of at least `ms`, or a figure that steps once its
// timer is above `ms` until it shows `untilFrame`.
struct ScenePhase {
  int32_t object, untilFrame;
  uint32_t ms;
};
constexpr ScenePhase kStoryPhases[] = {
    {-1, 0, 2000},         // the two stand
    {kHero, 5, 100},       // he waves
    {-1, 0, 1000},         // a pause
    {kPrincess, 18, 100},  // she waves back
    {-1, 0, 1000},         // a pause
    {kHero, 10, 100},      // he waves again
    {-1, 0, 1000},         // then the stars
};
constexpr int32_t kEndingTitlePhase = 5;  // entered on the title picture with the big heart
constexpr ScenePhase kEndingPhases[] = {
    {-1, 0, 2000},                 // the two stand
    {kHero, 5, 100},               // he waves
    {-1, 0, 1000},                 // a pause
    {kPrincess, 8, 100},           // she waves back
    {-1, 0, 3000},                 // then the title picture
    {kEndingLoveObject, 18, 150},  // the big heart grows
    {-1, 0, 3000},                 // then the game ends
};
constexpr int32_t kRoadTiles = 17, kRoadTileDX = 62, kRoadTileX = -2, kRoadTileY = 2;
constexpr int32_t kLoveLayer = 102;

// The stars: three shooting stars, then resting ones that twinkle.
constexpr int32_t kMoonObject = 16, kGlowObject = 17;
constexpr int32_t kMoonX = 862, kMoonY = 111, kSkyLayer = 10;
struct StarSpawn {
  float x;
  int32_t xRange;
  float y;
  int32_t yRange;
  float delay;
};
constexpr StarSpawn kShootingStars[] = {
    {800, 50, 50, 50, 3.0f}, {720, 50, 90, 50, 7.0f}, {680, 50, 150, 50, 11.0f}};
constexpr StarSpawn kRestingStar = {50, 950, 50, 300, 0.0f};
constexpr float kStarsSeconds = 15.0f, kTwinkleSeconds = 0.1f;
constexpr float kFlightSeconds = 1.0f, kFlightDX = 50.0f, kFlightDY = 450.0f;
constexpr float kFlightStart = 0.00001f;  // a flight time above 0 marks a star in flight
constexpr float kNoStarPending = 1000.0f;
constexpr float kAnnounceFrom = 0.5f, kAnnounceTo = 1.2f;  // seconds before a launch
constexpr float kAnnounceSpan = 0.7f;                      // the two apart
constexpr int32_t kAnnounceFrames = 8, kFlightGlowFrame = 8, kFlightGlowFrames = 10;
constexpr float kBurstRise = 0.5f, kBurstEnd = 1.1f, kBurstFade = 0.6f;  // fade: end - rise
constexpr int32_t kBurstGlowFrame = 18, kBurstGlowFrames = 6;

// The tear.
constexpr uint32_t kTearStepMs = 80, kTearHoldMs = 500;  // held longer on its first and last look
constexpr int32_t kTearHeldFrame = 28, kTearLayer = 1;

void Show(int32_t object, int32_t slot, int32_t x, int32_t y, int32_t layer) {
  SpriteObject* o = Object(object);
  AttachSprite(SpriteSlot(slot), o);
  SetObjectFrame(o, 0);
  PlaceObject(o, x, y, layer);
}

// The timer grows by the frame; once above `ms` it is zeroed and the object steps (true).
bool StepAfter(uint32_t* timer, uint32_t ms, SpriteObject* o) {
  *timer += FrameMs();
  if (*timer <= ms) return false;
  *timer = 0;
  NextFrame(o);
  return true;
}

// The hero, the princess and the side object on the menu backdrop, all on their first frame.
void PutUpFigures(int32_t sideSprite) {
  HideAllObjects();
  ShowBackdrop(BackdropPicture(kMenuBackdrop));
  Show(kHero, kHeroSprite, 0, 0, 100);
  Show(kPrincess, kPrincessSprite, 50, 0, 101);
  Show(kSide, sideSprite, 0, 100, 102);
}

// One frame of a run of phases; true once the last phase has ended.
template <int32_t N>
bool RunPhases(SceneTimeline* t, const ScenePhase (&phases)[N]) {
  if (t->phase >= N) return true;
  SpriteObject* side = Object(kSide);
  StepAfter(&t->sideMs, kSideStepMs, side);
  t->phaseMs += FrameMs();
  const ScenePhase& p = phases[t->phase];
  bool ended;
  if (p.object < 0) {
    ended = t->phaseMs >= p.ms;
  } else {
    SpriteObject* o = Object(p.object);
    ended = StepAfter(&t->stepMs, p.ms, o) && o->frame >= p.untilFrame;
  }
  if (!ended) return false;
  t->phaseMs = 0;
  return ++t->phase >= N;
}

void Restart(SceneTimeline* t, int32_t start) {
  if (start) *t = SceneTimeline{};
}

// The title picture with a row of road tiles stamped along its top, and the big heart.
void ShowEndingTitle() {
  ShowBackdrop(BackdropPicture(kTitleBackdrop));
  SpriteObject* tile = Object(kHero);
  AttachSprite(SpriteSlot(kRoadTileSprite), tile);
  SetObjectFrame(tile, 0);
  for (int32_t i = 0; i < kRoadTiles; ++i) {
    PlaceObject(tile, kRoadTileDX * i + kRoadTileX, kRoadTileY, -1);
    StampObject(tile);
  }
  PlaceObject(Object(kEndingLoveObject), 0, 0, kLoveLayer);
  HideObjects(kHero, 3);
}

void UpdateEndingScene(int32_t start) {
  SceneTimeline& t = gChapterScenes.ending;
  Restart(&t, start);
  if (t.setup) {
    t.setup = 0;
    PutUpFigures(kHeartbeatSprite);
    SpriteObject* love = Object(kEndingLoveObject);
    AttachSprite(SpriteSlot(kLoveSprite), love);
    SetObjectFrame(love, 0);
  }
  const int32_t phase = t.phase;
  const bool ended = RunPhases(&t, kEndingPhases);
  if (phase != t.phase && t.phase == kEndingTitlePhase) ShowEndingTitle();
  if (ended) EndStoryScene(1);
}

// The frame of a shooting star along its flight: the launch, then a loop of four.
int32_t FlightFrame(float flight) {
  if (flight < 0.05f) return 2;
  if (flight < 0.1f) return 3;
  if (flight < 0.15f) return 4;
  if (flight < 0.2f) return 5;
  return 6 + static_cast<int32_t>((flight - 0.2f) / 0.05f) % 4;
}

void SpawnStar(int32_t i, const StarSpawn& spawn) {
  StarParticle& p = gChapterScenes.stars[i];
  p.active = 1;
  p.x = spawn.x + static_cast<float>(RandomInt(spawn.xRange));
  p.y = spawn.y + static_cast<float>(RandomInt(spawn.yRange));
  p.frame = RandomInt(2);
  p.delay = spawn.delay;
  SpriteObject* o = Object(i);
  AttachSprite(SpriteSlot(kFirstStarSprite + i % kStarSprites), o);
  SetObjectFrame(o, p.frame);
  PlaceObject(o, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), kSkyLayer + i);
}

// One star for one frame of s seconds; lowers *nearest to its launch delay while one is pending.
void UpdateStar(int32_t i, float s, bool twinkle, float* nearest) {
  ChapterScenesState& c = gChapterScenes;
  StarParticle& p = c.stars[i];
  SpriteObject* o = Object(i);
  if (!p.active) {
    HideObject(o);
    return;
  }
  if (p.delay > 0.0f) {
    *nearest = std::min(*nearest, p.delay);
    if (s + 0.001f < p.delay) {
      p.delay -= s;
    } else {
      p.delay = 0.0f;
      p.flight = kFlightStart;
    }
  }
  if (p.flight > 0.0f) {
    p.flight += s;
    p.x += kFlightDX * s;
    p.y += kFlightDY * s;
    if (p.flight > kFlightSeconds) {
      p.active = 0;
      HideObject(o);
      c.burstSeconds = 0.001f;
      return;
    }
    const int32_t glow = static_cast<int32_t>(p.flight * 10.0f + 0.5f);
    SetObjectFrame(Object(kGlowObject), kFlightGlowFrame + std::min(glow, kFlightGlowFrames));
    *nearest = 0.0f;
    p.frame = FlightFrame(p.flight);
  } else if (twinkle && (p.frame == 0 || p.frame == 1)) {
    p.frame = 1 - p.frame;
  }
  PlaceObject(o, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), kSkyLayer + i);
  SetObjectFrame(o, p.frame);
}

}  // namespace

void StartStoryScene() {
  PlaySoundAt(kMusicStory, kDefaultSoundX, kDefaultSoundY, 0, 0, 0);
  StopSound(kMusicMenus);
  StopSound(kMusicPlay);
  gScreenFlags.storySceneShown = 1;
  UpdateStoryScene(1);
}

void UpdateStoryScene(int32_t start) {
  if (gGameState.LevelIndex >= kClosingSceneLevel) {
    UpdateEndingScene(start);
    return;
  }
  SceneTimeline& t = gChapterScenes.story;
  Restart(&t, start);
  if (t.setup) {
    t.setup = 0;
    PutUpFigures(kGoldSprite);
  }
  if (RunPhases(&t, kStoryPhases)) EndStoryScene(1);
}

void EndStoryScene(int32_t finished) {
  gScreenFlags.storySceneShown = 0;
  if (gGameState.LevelIndex >= kClosingSceneLevel) {
    HideObjects(0, kEndingLoveObject);
    HideObjects(kEndingLoveObject + 1, kObjectCount);
    EndGame();
  } else if (finished) {
    StartStarsScene();
  } else {
    HideAllObjects();
    StartCurrentLevel();
  }
}

void StartStarsScene() {
  ChapterScenesState& c = gChapterScenes;
  c.burstSeconds = 0.0f;
  gScreenFlags.starsSceneShown = 1;
  c.sceneSeconds = 0.0f;
  HideAllObjects();
  for (StarParticle& p : c.stars) p = StarParticle{};
  ShowBackdrop(BackdropPicture(kStarsBackdrop));
  Show(kMoonObject, kMoonSprite, kMoonX, kMoonY, kSkyLayer);
  Show(kGlowObject, kGlowSprite, 0, 0, kSkyLayer);
  constexpr int32_t kShooting = static_cast<int32_t>(std::size(kShootingStars));
  for (int32_t i = 0; i < kStarParticles; ++i)
    SpawnStar(i, i < kShooting ? kShootingStars[i] : kRestingStar);
}

void UpdateStarsScene() {
  ChapterScenesState& c = gChapterScenes;
  // Seconds from the exact frame length, so that the sky keeps time with the clock and not
  // with the rounded milliseconds.
  const float s = static_cast<float>(gGameState.FrameDeltaExact * 0.001);
  c.twinkleSeconds += s;
  const bool twinkle = c.twinkleSeconds > kTwinkleSeconds;
  if (twinkle) c.twinkleSeconds = 0.0f;
  c.sceneSeconds += s;
  float nearest = kNoStarPending;
  for (int32_t i = 0; i < kStarParticles; ++i) UpdateStar(i, s, twinkle, &nearest);
  SpriteObject* glow = Object(kGlowObject);
  if (nearest > kAnnounceFrom && nearest < kAnnounceTo) {
    const float rise = (nearest - kAnnounceFrom) / kAnnounceSpan;
    SetObjectFrame(glow, std::min(static_cast<int32_t>(rise * kAnnounceFrames), kAnnounceFrames));
  }
  if (c.burstSeconds > 0.0f) {
    c.burstSeconds += s;
    if (c.burstSeconds < kBurstRise) {
      SetObjectFrame(glow, kBurstGlowFrame);
    } else if (c.burstSeconds < kBurstEnd) {
      const float fade = (c.burstSeconds - kBurstRise) / kBurstFade;
      const int32_t step = static_cast<int32_t>(fade * kBurstGlowFrames + 0.5f);
      SetObjectFrame(glow, kBurstGlowFrame + std::clamp(step, 0, kBurstGlowFrames));
    } else {
      c.burstSeconds = 0.0f;
    }
  }
  if (c.sceneSeconds > kStarsSeconds) EndStarsScene(1);
}

void EndStarsScene(int32_t finished) {
  gScreenFlags.starsSceneShown = 0;
  gChapterScenes.sceneSeconds = 0.0f;
  HideAllObjects();
  if (finished)
    StartTearScene();
  else
    StartCurrentLevel();
}

void StartTearScene() {
  gScreenFlags.tearSceneShown = 1;
  HideAllObjects();
  ShowBackdrop(BackdropPicture(kTearBackdrop));
  AttachSprite(SpriteSlot(kTearSprite), Object(0));
  gChapterScenes.tearWaitMs = kTearStartWaitMs;
}

void UpdateTearScene() {
  ChapterScenesState& c = gChapterScenes;
  SpriteObject* tear = Object(0);
  if (c.tearWaitMs > 0) {
    const uint32_t ms = FrameMs();
    c.tearWaitMs = c.tearWaitMs > ms ? c.tearWaitMs - ms : 0;
    if (c.tearWaitMs == 0) {
      SetObjectFrame(tear, 0);
      PlaceObject(tear, 0, 0, kTearLayer);
      c.tearStepMs = 0;
    }
    return;
  }
  const bool held = tear->frame == 0 || tear->frame == kTearHeldFrame;
  if (StepAfter(&c.tearStepMs, held ? kTearHoldMs : kTearStepMs, tear) && tear->frame == 0)
    EndTearScene(1);
}

void EndTearScene(int32_t finished) {
  gScreenFlags.tearSceneShown = 0;
  HideAllObjects();
  if (finished)
    StartRoadMapTransition(1);
  else
    StartCurrentLevel();
}

}  // namespace tc
