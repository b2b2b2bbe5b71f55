// The hero emotion sprite beside the field: its actions (frame ranges of one sprite strip), the
// queue of one action behind the playing one, the idle actions played at random, and the frame
// clock that steps it each frame.
#pragma once

#include <cstdint>

namespace tc {

enum HeroActionId : int32_t {
  kHeroIdle = 0, kHeroIdle1, kHeroIdle2, kHeroIdle3,
  kHeroCannotMove = 4,  // a click that cannot be carried out
  kHeroLine = 5,        // a line found
};
constexpr int32_t kHeroActionCount = 6;
constexpr float kHeroIdleSeconds = 5.0f;  // without an action before an idle one plays

struct HeroActionFrames {
  int32_t first, last, hold;  // hold: the frame shown ten times as long, -1 none
};
extern const HeroActionFrames kHeroActions[kHeroActionCount];

// The action's row; an action outside 0..5 has frames 0, 0 and no hold frame.
int32_t HeroActionFirstFrame(int32_t action);
int32_t HeroActionLastFrame(int32_t action);
int32_t HeroActionHoldFrame(int32_t action);

// Plays the action now when the hero is idle, else queues it (replacing a queued one).
void SetHeroAction(int32_t action);
// Each frame, seconds since the last: the idle clock, the frame clock, the end of an action
// (the queued one follows), and the frame shown.
void AnimateHero(float seconds);

struct HeroState {
  float frameTimer = 0.0f;  // seconds the hero's frame has been shown
};
extern HeroState gHero;

}  // namespace tc
