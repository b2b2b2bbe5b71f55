// The scenes played between chapters: the story of the hero and the princess (after the last
// level the closing scene instead), the night sky with its shooting stars, and the tear. The
// calls that start, run and end them are in scenes.h; this is the state they keep.
#pragma once

#include <cstdint>

namespace tc {

constexpr int32_t kClosingSceneLevel = 116;  // from this LevelIndex on the story is the ending
constexpr int32_t kStarParticles = 16;       // on objects 0..15
constexpr int32_t kEndingLoveObject = 3;     // the big heart that stays when the game ends
constexpr uint32_t kTearStartWaitMs = 3000;  // the tear backdrop alone, before the tear forms

// A timed run of phases: waits and animations of one object each.
struct SceneTimeline {
  int32_t setup = 1;  // the next update first puts the scene's objects up
  int32_t phase = 0;
  uint32_t phaseMs = 0;  // in the current phase
  uint32_t stepMs = 0;   // since the animated figure last stepped
  uint32_t sideMs = 0;   // since the object animated throughout (gold, heartbeat) last stepped
};

struct StarParticle {
  int32_t active;
  float flight;  // seconds in flight; 0: not flying
  float delay;   // seconds until launch; 0: never launches
  float x, y;
  int32_t frame;
};

struct ChapterScenesState {
  SceneTimeline story, ending;
  StarParticle stars[kStarParticles] = {};
  float sceneSeconds = 0.0f;    // of the star scene
  float twinkleSeconds = 0.0f;  // since the resting stars last twinkled
  float burstSeconds = 0.0f;    // age of the glow's burst after a shooting star; 0: none
  uint32_t tearWaitMs = kTearStartWaitMs;
  uint32_t tearStepMs = 0;
};
extern ChapterScenesState gChapterScenes;

}  // namespace tc
