/*
 * Moves the game between its screens and keeps picture and music in step with them. The state
 * shared by all of it is gScreenFlags: the flow operations write the flags, and UpdateScreensFrame
 * and UpdateMusic read them to choose what to update and which track to play. TickIntro counts the
 * intro down and hands over to ResumeOrEnterMenu, which continues the saved game or opens the
 * level select. The window is reached only through the function pointers in gScreenFlow, which are
 * tested for null before each call.
 */
#include "game/screens/screen_flow.h"

#include <cstdint>

#include "audio/sound.h"
#include "core/tuning.h"
#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/rules/level_start.h"
#include "game/rules/saved_game.h"
#include "game/screens/frame_clock.h"
#include "game/screens/game_frame.h"
#include "game/screens/hud.h"
#include "game/screens/input.h"
#include "game/screens/intro.h"
#include "game/screens/road_map.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/tips.h"
#include "game/screens/widgets.h"
#include "game/ui/dialogs.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"

namespace tc {

ScreenFlowState gScreenFlow;

namespace {

// The clamp in StartChosenLevel compares unsigned values, so a negative number that was cast on
// the way in also ends here: -1 arrives as 4294967295 and becomes 511.
constexpr uint32_t kMaxLevelIndex = 511;
constexpr int kPresentsAfterFlyer = 3;

void Present(int times) {
  for (int i = 0; i < times; ++i)
    if (gScreenFlow.presentFrame != nullptr) gScreenFlow.presentFrame();
}

// The second zero is the restart flag. It has to stay 0, because UpdateMusic comes through here
// every frame and would otherwise begin the track again each time.
void PlayMusic(int32_t slot, int loop) {
  PlaySoundAt(slot, kDefaultSoundX, kDefaultSoundY, 0, 0, loop);
}

// Plays one track (when it is not already playing) and stops the other two.
void PlayOnly(int32_t slot, int loop) {
  PlayMusic(slot, loop);
  for (int32_t other : {kMusicMenus, kMusicPlay, kMusicStory})
    if (other != slot) StopSound(other);
}

bool SceneShown() {
  const ScreenFlagsState& f = gScreenFlags;
  return f.tearSceneShown || f.starsSceneShown || f.storySceneShown;
}

// The first NewGame clears the field; the reload brings the tuning file's values, which the
// second NewGame then applies.
void FreshGame() {
  NewGame();
  LoadTuningFile();
  NewGame();
}

void DrawHud() {
  DrawScoreDigits();
  DrawLevelNumber();
  DrawArcadeTimeBar();
}

}  // namespace

int StartupHook() { return 1; }
int ConfirmExitHook() { return 1; }

// The order of the tests decides the track. The panels come before menuShown because the game menu
// can be open in the menu state too (CloseFlyerScreen sets that up), and the panel's branch then
// wins.
void UpdateMusic() {
  const ScreenFlagsState& f = gScreenFlags;
  if (f.introActive) {
    // The menu track started when the sounds were loaded and keeps playing.
    StopSound(kMusicPlay);
    StopSound(kMusicStory);
  } else if (f.gameMenuShown || f.levelSelectShown) {
    PlayOnly(kMusicMenus, 0);  // without the loop it starts again on the frame after its end
  } else if (f.menuShown) {
    PlayOnly(kMusicMenus, 1);
  } else if (!SceneShown()) {
    PlayOnly(kMusicPlay, 1);
  }
  // A scene runs: the story scene chose its track itself.
}

// Updates one screen per frame: the first flag that is set wins. Hovering and music come before
// the flyer test, so they go on while the flyer holds everything else still.
void UpdateScreensFrame() {
  const ScreenFlagsState& f = gScreenFlags;
  UpdateHover();
  if (f.appActive) UpdateMusic();
  if (gRenderer.flyerShown) return;
  if (f.roadMapTransitionMs != 0) {
    UpdateRoadMapTransition();
  } else if (f.tearSceneShown) {
    UpdateTearScene();
  } else if (f.starsSceneShown) {
    UpdateStarsScene();
  } else if (f.storySceneShown) {
    UpdateStoryScene(0);
  } else if (f.gameMenuShown) {
    DrawButtonPanel(kGameMenuPanel, gFrameClock.uiFrameMs, f.menuShown);
  } else if (f.levelSelectShown) {
    DrawButtonPanel(kLevelSelectPanel, gFrameClock.uiFrameMs, f.menuShown);
    UpdateRoadMap();
  } else if (!f.introActive) {
    UpdateButtonMenu(gFrameClock.uiFrameMs);
    // Tips belong to play, so the line stands still in the menu state and, through the branches
    // above, while a panel, scene or transition is up.
    if (!f.menuShown) UpdateTip();
  }
}

// A restarted program leaves by itself on tick 11, about 550 ms in. Otherwise tick 101 only allows
// the skip, and the intro goes on until introSkipRequested is set; a request that is already
// standing takes effect on that same tick.
intptr_t TickIntro() {
  ScreenFlagsState& f = gScreenFlags;
  if (!f.appActive) return 0;
  // Stops at the top of the range, since overflow of a signed counter is undefined.
  if (f.introTicks < INT32_MAX) ++f.introTicks;
  if (gScreenFlow.restarted) {
    if (f.introTicks > kRestartedIntroTicks) f.introSkipAllowed = f.introSkipRequested = 1;
  } else if (f.introTicks > kIntroSkipTicks) {
    f.introSkipAllowed = 1;
  }
  if (f.introSkipAllowed && f.introSkipRequested) {
    f.introActive = 0;
    ResumeOrEnterMenu();
  }
  return 0;
}

void ResumeOrEnterMenu() {
  // An intro cut short in its second sequence would leave its figures and story line behind.
  if (gScreenFlags.introPartTwo) {
    gScreenFlags.introPartTwo = 0;
    PlayIntroPartTwo(0);
  }
  GameState& g = gGameState;
  const GameState& saved = gSavedGame.state;
  // Only a timed game that is not over is resumed. Any other record leads to a new game marked as
  // over, with the level select on top.
  if (saved.GameMode != kGameTimed || saved.TurnState == kTurnGameOver) {
    LoadTuningFile();
    NewGame();
    g.TurnState = kTurnGameOver;
    gScreenFlags.menuShown = 1;
    EnterLevelSelect();
    return;
  }
  gScreenFlags.menuShown = 0;
  LoadTuningFile();
  NewGame();
  // The saved record is copied last, because NewGame sets up the same record and would overwrite
  // the resumed values.
  g = saved;
  g.SelRow = g.SelCol = -1;
  // -1 differs even from 0, the number for no tip, so UpdateTip sees a change and starts the line
  // once the saved delay has run down.
  g.ShownTip = -1;  // the tip is drawn afresh
  DrawFieldBackground();
  UpdateGameFrame();
  DrawArcadeTimeBar();
}

void StartChosenLevel(uint32_t levelIndex) {
  gScreenFlags.loadingRoadShown = 0;
  gScreenFlags.menuShown = 0;
  FreshGame();
  // Written between the two calls: FreshGame sets up the record anew, and StartCurrentLevel reads
  // the index to start from.
  gGameState.LevelIndex =
      static_cast<int32_t>(levelIndex > kMaxLevelIndex ? kMaxLevelIndex : levelIndex);
  StartCurrentLevel();
  DrawHud();
  Present(1);
}

void ToggleGameMenu() {
  ScreenFlagsState& f = gScreenFlags;
  if (f.gameMenuShown) {
    HideButtonPanel(kGameMenuPanel);
    f.gameMenuShown = 0;
    f.levelSelectPanelShown = 0;
    gVideo.redrawFrames = 3;
    // Opening the panel put the menu backdrop over the field, so the field has to be drawn again
    // on closing.
    DrawFieldBackground();
    return;
  }
  OpenButtonPanel(kGameMenuPanel);
  f.gameMenuShown = 1;
  f.levelSelectPanelShown = 0;
}

void OpenFlyerScreen() {
  if (gScreenFlags.introActive) return;
  gRenderer.flyerShown = 1;
  ShowBackdrop(FlyerPicture());
  gVideo.redrawFrames = 3;
  Present(kPresentsAfterFlyer);
}

// In the menu state the flyer gives way to the game menu panel, in play to the field.
void CloseFlyerScreen() {
  ScreenFlagsState& f = gScreenFlags;
  if (f.menuShown) {
    ShowBackdrop(MenuBackdropPicture());
    f.gameMenuShown = 1;
    f.levelSelectPanelShown = 0;
    OpenButtonPanel(kGameMenuPanel);
  } else {
    DrawFieldBackground();
  }
  Present(kPresentsAfterFlyer);
  gVideo.redrawFrames = 3;
  // Cleared last: until then UpdateScreensFrame returns early and updates no screen under the
  // flyer.
  gRenderer.flyerShown = 0;
}

// Outside the intro and the scenes the silence lasts only until the next UpdateMusic, which starts
// the screen's track again.
void StopMusic() {
  for (int32_t slot : {kMusicMenus, kMusicPlay, kMusicStory}) StopSound(slot);
}

// Unlike StartChosenLevel, this writes no screen flag and takes LevelIndex as FreshGame leaves it.
void RestartGame() {
  FreshGame();
  StartCurrentLevel();
  DrawHud();
  Present(1);
}

// The command is posted, not carried out here, so the level select opens after this call has
// returned to the message loop.
void RequestNewGame() {
  if (ui::ConfirmNewGame() == kIdOk && gScreenFlow.postCommand != nullptr)
    gScreenFlow.postCommand(kCommandLevelSelect);
}

void EndGame() {
  gGameState.TurnState = kTurnGameOver;
  // menuShown doubles as the mark that the game has ended: a second call stops here and does not
  // run the score entry again.
  if (gScreenFlags.menuShown) return;
  gScreenFlags.menuShown = 1;
  FinishGameScores();
}

}  // namespace tc
