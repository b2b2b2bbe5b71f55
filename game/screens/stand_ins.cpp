// The later screens and widgets in their smallest form: the scenes, the tips and the
// mascot do nothing, the panels show the menu backdrop, the dialogs answer at once, and the end
// of a game brings up the menu state.
#include "game/rules/game_state.h"
#include "game/screens/hud.h"
#include "game/screens/input.h"
#include "game/screens/loading.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "game/screens/widgets.h"
#include "graphics/video/video.h"

namespace tc {

void StartStoryScene() {}
void UpdateStoryScene(int32_t) {}
void EndStoryScene(int32_t) { gScreenFlags.storySceneShown = 0; }
void StartStarsScene() {}
void UpdateStarsScene() {}
void EndStarsScene(int32_t) { gScreenFlags.starsSceneShown = 0; }
void StartTearScene() {}
void UpdateTearScene() {}
void EndTearScene(int32_t) { gScreenFlags.tearSceneShown = 0; }

void UpdateTip() {}

const ImageBuffer* MenuBackdropPicture() { return BackdropPicture(kMenuBackdrop); }
const ImageBuffer* FlyerPicture() { return BackdropPicture(kFlyerBackdrop); }

void OpenButtonPanel(int32_t) {
  HideAllObjects();
  ShowBackdrop(MenuBackdropPicture());
}
void HideButtonPanel(int32_t) {}
void DrawButtonPanel(int32_t) {}
void UpdateDifficultyButton() {}

int32_t LoadButtonMenu() { return 1; }
void UpdateButtonMenu(uint32_t) {}
void HideButtonMenu() {}

int32_t ConfirmNewGame() { return 2; }
void ShowTopScores() {}
void ShowAbout() {}
void ShowOptionsDialog(int) {}

intptr_t DispatchPanelMouse(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t DispatchUiMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

void FinishGameScores() {
  gVideo.redrawFrames = 3;
  gGameState.TurnState = kTurnGameOver;
  gScreenFlags.menuShown = 1;
}

}  // namespace tc
