// The sprite-effect pool: fire-and-forget animations (explosions, flashes, splashes, stars) run
// once through their frames at their kind's frame rate and hidden at the end. 50 records, each
// driving its own sprite object 950 + index through the object operations. Times are unsigned
// milliseconds; an update steps a frame at most once and drops any overshoot.
#pragma once

#include <cstdint>

namespace tc {

constexpr int kEffectRecords = 50;
constexpr int kEffectKinds = 20;
constexpr int kEffectFirstObject = 950;

struct EffectKind {
  uint32_t SpriteSlot;
  uint32_t FramePeriod;  // milliseconds per frame; 0 steps on every update
  uint32_t Reserved;     // a constant 32 that nothing reads
  uint32_t Usable;       // set by InitEffects from the sprite list
};

struct SpriteEffect {
  uint32_t Active;
  uint32_t Kind;
  uint32_t ObjectIndex;  // 950 + index, fixed
  uint32_t FramePeriod;
  uint32_t TimeLeft;    // milliseconds until the next frame step
  uint32_t StartDelay;  // milliseconds before it is shown; 0 once shown
  int32_t StartFrame;
  int32_t EndFrame;  // 0: ends when the frame wraps to 0
  int32_t X, Y;      // layout pixels
  int32_t Depth;     // the object's layer while shown
  int32_t CurrentFrame;
};

struct EffectPool {
  EffectKind Kinds[kEffectKinds];
  SpriteEffect Records[kEffectRecords];
};
// The built-in kind table with nothing usable, and every record free on its own object.
extern const EffectPool kStartEffectPool;

// Everything the effect pool changes while it runs.
struct EffectPoolState {
  EffectPool pool = kStartEffectPool;
};
extern EffectPoolState gEffects;

// Marks each kind usable when its sprite slot was loaded by the last sprite list, and frees
// every record; 1.
int InitEffects();
void ClearEffects();  // every record freed and its object hidden
// The record index, or -1 (nothing changed) for an unknown or unusable kind or a full pool.
// A delayed effect waits hidden; negative start and end frames count as 0.
int SpawnEffect(uint32_t kind, int32_t x, int32_t y, int32_t depth, int32_t ignored,
                uint32_t delayMs, int32_t startFrame, int32_t endFrame);
void UpdateEffects(uint32_t elapsedMs);
int IsEffectKindActive(uint32_t kind);
uint32_t IsEffectActive(uint32_t index);  // 0 for an index of 50 or more
int32_t GetEffectFrame(uint32_t index);   // -1 for an index of 50 or more

}  // namespace tc
