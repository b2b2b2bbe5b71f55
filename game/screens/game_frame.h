// The game tick: one frame of play after the screens' own frame. While the intro runs it plays
// only the intro; while another screen is up only the mascot moves; in play it animates the
// board, runs the HUD and the effects, the turn steps, the placing of the board sprites, the
// hammer, the arcade timer and the end-of-turn check, in that order.
#pragma once

#include <cstdint>

namespace tc {

// The steps the tick runs, as a table so that tests can watch their order.
struct GameFrameSteps {
  void (*playIntroPartOne)(int32_t running);  // 0: clears the intro's objects
  void (*playIntroPartTwo)(int32_t running);  // the second sequence, once it has begun
  void (*animateMascot)();
  void (*animateBoard)();
  void (*updatePathPreview)();
  void (*drawScoreDigits)();
  void (*drawLevelNumber)();
  void (*drawArcadeTimeBar)();
  void (*updateEffects)(uint32_t elapsedMs);
  int32_t (*runTurnSteps)();  // 1: a level was completed, the tick ends
  void (*placeBoardSprites)();
  void (*runHammer)();
  void (*runArcadeTimer)();
  void (*runEndOfTurnCheck)();
  int32_t (*otherScreenShown)();  // a screen other than the field is up
};
extern const GameFrameSteps kGameFrameSteps;

struct GameFrameState {
  int32_t firstGameFrame = 1;  // the first tick outside the intro has not run yet
  const GameFrameSteps* steps = &kGameFrameSteps;
};
extern GameFrameState gGameFrame;

void UpdateGameFrame();

}  // namespace tc
