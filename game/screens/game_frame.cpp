/*
 * Runs one tick of play by calling a table of steps in a fixed order, leaving early when the
 * intro, the flyer, another screen or a completed level claims the frame. The steps are reached
 * through gGameFrame.steps, so replacing that pointer changes what a tick calls.
 */
#include "game/screens/game_frame.h"

#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/rules/game_tick.h"
#include "game/rules/paths.h"
#include "game/screens/hud.h"
#include "game/screens/intro.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_objects.h"
#include "graphics/effects/effect_pool.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"

namespace tc {

GameFrameState gGameFrame;

namespace {

void PlaceSprites() {
  gGameState.ReplaceCellSprites = 1;
  PlaceBoardSprites();
}

int32_t OtherScreenShown() {
  const ScreenFlagsState& f = gScreenFlags;
  return f.roadMapTransitionMs != 0 || f.tearSceneShown || f.starsSceneShown ||
         f.storySceneShown || f.gameMenuShown || f.levelSelectShown || f.menuShown;
}

}  // namespace

// The entries are matched to the members by position. Many share one signature, so two swapped
// entries would still compile.
const GameFrameSteps kGameFrameSteps = {
    PlayIntroPartOne, PlayIntroPartTwo, AnimateMascot,     AnimateBoard,      UpdatePathPreview,
    DrawScoreDigits,  DrawLevelNumber,  DrawArcadeTimeBar, UpdateEffects,     RunTurnSteps,
    PlaceSprites,     RunHammer,        RunArcadeTimer,    RunEndOfTurnCheck, OtherScreenShown,
};

void UpdateGameFrame() {
  const GameFrameSteps& s = *gGameFrame.steps;
  GameState& g = gGameState;
  if (gScreenFlags.introActive) {
    if (gScreenFlags.introPartTwo)
      s.playIntroPartTwo(1);
    else
      s.playIntroPartOne(1);
    return;
  }
  // Runs once, ahead of the flyer and screen checks, so the intro's objects are cleared even if
  // another screen is up.
  if (gGameFrame.firstGameFrame) {
    gGameFrame.firstGameFrame = 0;
    s.playIntroPartOne(0);
  }
  // The flyer stops everything, the mascot included; the other screens stop play after it.
  if (gRenderer.flyerShown) return;
  s.animateMascot();
  if (s.otherScreenShown()) return;
  if (g.RedrawRequest != 0) gVideo.redrawFrames = 1;
  s.animateBoard();
  s.updatePathPreview();
  s.drawScoreDigits();
  s.drawLevelNumber();
  s.drawArcadeTimeBar();
  s.updateEffects(FrameMs());
  if (s.runTurnSteps()) return;  // a completed level: the road map takes over
  // Placed after the turn steps, so the sprites follow the board as those steps left it.
  s.placeBoardSprites();
  s.runHammer();
  s.runArcadeTimer();
  s.runEndOfTurnCheck();
}

}  // namespace tc
