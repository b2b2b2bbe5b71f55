/*
 * Steps the hero sprite through its actions, with the playing action, the queued one and the frame
 * kept in gGameState and the frame timer in gHero. AnimateHero first lets a long idle spell start
 * a random action through SetHeroAction, then advances the frame. At an action's last frame the
 * queued action takes over.
 */
#include "game/rules/hero.h"

#include <cstdint>

#include "core/random.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"

namespace tc {

HeroState gHero;

const HeroActionFrames kHeroActions[kHeroActionCount] = {
    {0, 0, -1}, {0, 11, 7}, {11, 21, 17}, {21, 36, 33}, {36, 52, -1}, {52, 67, -1},
};

namespace {

constexpr double kFrameSeconds = 0.07, kHoldFrameSeconds = 0.7;
constexpr HeroActionFrames kNoAction = {0, 0, -1};

// The action number comes from the saved record, so it is checked before it indexes the table.
const HeroActionFrames& Row(int32_t action) {
  return action >= 0 && action < kHeroActionCount ? kHeroActions[action] : kNoAction;
}

}  // namespace

int32_t HeroActionFirstFrame(int32_t action) { return Row(action).first; }
int32_t HeroActionLastFrame(int32_t action) { return Row(action).last; }
int32_t HeroActionHoldFrame(int32_t action) { return Row(action).hold; }

void SetHeroAction(int32_t action) {
  GameState& g = gGameState;
  if (g.HeroAction == kHeroIdle) {
    g.HeroAction = action;
    g.HeroFrame = HeroActionFirstFrame(action);
  } else {
    g.HeroQueuedAction = action;
  }
}

void AnimateHero(float seconds) {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  if (g.HeroAction == kHeroIdle) {
    g.HeroIdleTime += seconds;
    if (!host.MenuShown() && g.HeroIdleTime > kHeroIdleSeconds) {
      g.HeroIdleTime = 0.0f;
      SetHeroAction(kHeroIdle1 + RandomInt(3));
      // Clears the queue so that the hero returns to idle afterwards.
      g.HeroQueuedAction = kHeroIdle;
    }
  } else {
    g.HeroIdleTime = 0.0f;
  }

  gHero.frameTimer += seconds;
  // Action 1 shows frames 0 to 11 and holds frame 7, so it lasts at least 11 * 0.07 + 0.7 = 1.47
  // seconds.
  const double wait = g.HeroFrame == HeroActionHoldFrame(g.HeroAction) ? kHoldFrameSeconds
                                                                       : kFrameSeconds;
  if (static_cast<double>(gHero.frameTimer) > wait) {
    gHero.frameTimer = 0.0f;
    // Compared before the step, so that no frame number can overflow.
    if (g.HeroFrame >= HeroActionLastFrame(g.HeroAction)) {
      // Idle has last frame 0, so it also passes here on each timer run-out and simply restarts.
      g.HeroAction = g.HeroQueuedAction;
      g.HeroQueuedAction = kHeroIdle;
      g.HeroFrame = HeroActionFirstFrame(g.HeroAction);
    } else {
      g.HeroFrame += 1;
    }
  }
  host.ShowHeroFrame(g.HeroFrame);
}


}  // namespace tc
