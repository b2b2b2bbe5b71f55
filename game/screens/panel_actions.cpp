// What the two button panels do: the open panel gets every window message first, and a button
// carried out there moves the game to the screen it names.
#include <cstdint>

#include "core/score_file.h"
#include "game/board/board.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/pieces.h"
#include "game/screens/hud.h"
#include "game/screens/input.h"
#include "game/screens/road_map.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "game/screens/widgets.h"
#include "game/ui/button_menu.h"
#include "game/ui/button_panels.h"
#include "game/ui/dialog_host.h"
#include "game/ui/dialogs.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

constexpr uint32_t kCommandOptions = 103, kCommandExit = 107;

void PostCommand(uint32_t command) {
  if (gScreenFlow.postCommand != nullptr) gScreenFlow.postCommand(command);
}

void ClosePanel(int32_t panel) {
  HideButtonPanel(panel);
  gScreenFlags.gameMenuShown = 0;
  gScreenFlags.levelSelectPanelShown = 0;
  gVideo.redrawFrames = 3;
}

// A life buys a fresh start of the level: full time, the road shown once, the level again. With
// no life left the game ends as soon as play resumes.
void RestartForALife() {
  GameState& g = gGameState;
  if (g.Lives < 1) {
    g.TurnState = kTurnGameOver;
    g.Lives = -1;
    g.LifeLostTimer = kLifeLostAnimMs;
    return;  // the panel stays open
  }
  if (g.GameMode == kGameTimed) {
    g.ArcadeTime = g.ArcadeTime0;
    g.BarPercent = ArcadeBarPercent();
    g.ShownBarPercent = g.BarPercent;
  }
  --g.Lives;
  GameHost& host = CurrentGameHost();
  int32_t x = 0, y = 0;
  host.DefaultSoundPosition(&x, &y);
  host.PlaySoundAt(kSoundGameOver, x, y, 0, 0, 0);
  g.LifeLostTimer = kLifeLostAnimMs;
  gPieces.moveMade = 0;  // the goal line keeps its state
  if (IsValidCell(g.SelRow, g.SelCol)) g.Board[g.SelRow][g.SelCol].QueuedAnim = kAnimDeselect;
  g.SelRow = g.SelCol = -1;
  ClosePanel(kGameMenuPanel);
  StartRoadMapTransition(1);
}

void NewGameFromMenu() {
  if (ui::ConfirmNewGame() != kIdOk) return;
  gVideo.redrawFrames = 3;
  ClosePanel(kGameMenuPanel);
  gScreenFlags.menuShown = 1;
  FinishGameScores();
  ClosePanel(kGameMenuPanel);  // the scores may have drawn over it
  EnterLevelSelect();
}

void CarryOutGameMenuButton(int32_t button) {
  // In the menu state there is no game to resume, restart or leave: those enter the level select.
  if (gScreenFlags.menuShown && button <= kNewGameButton) {
    ClosePanel(kGameMenuPanel);
    EnterLevelSelect();
    return;
  }
  switch (button) {
    case kResumeButton:
      ClosePanel(kGameMenuPanel);
      DrawFieldBackground();
      break;
    case kRestartButton: RestartForALife(); break;
    case kNewGameButton: NewGameFromMenu(); break;
    case kOptionsButton: PostCommand(kCommandOptions); break;
    case kFlyerButton:
      ClosePanel(kGameMenuPanel);
      OpenFlyerScreen();
      break;
    case kAboutButton: ui::ShowAbout(); break;
    case kExitButton: PostCommand(kCommandExit); break;
    default: break;
  }
}

// EASY, MEDIUM, HARD and round again; the road shows the new difficulty's progress next frame.
void StepDifficulty() {
  ++gScoreFile.settings[kSettingDifficulty];
  UpdateDifficultyButton();  // past HARD (or any stored value out of range) back to EASY
}

}  // namespace

void OpenButtonPanel(int32_t panel) {
  HideButtonMenu();
  ResetButtonPanel(panel);
  HideAllObjects();
  ShowBackdrop(MenuBackdropPicture());
}

void OnPanelButton(int32_t panel, int32_t button) {
  if (panel == kGameMenuPanel) {
    CarryOutGameMenuButton(button);
  } else if (panel == kLevelSelectPanel) {
    if (button == kLevelSelectExitButton) PostCommand(kCommandExit);
    if (button == kDifficultyButton) StepDifficulty();
  }
}

intptr_t DispatchPanelMouse(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const ScreenFlagsState& f = gScreenFlags;
  if (f.introActive) return 0;
  int32_t panel = -1;
  if (f.gameMenuShown) {
    panel = kGameMenuPanel;
  } else if (f.levelSelectPanelShown) {
    panel = kLevelSelectPanel;
  } else {
    gButtonMenus.current = &gButtonMenus.field;  // no panel: the field's buttons take over
    return 0;
  }
  gButtonMenus.current = nullptr;  // an open panel keeps the field's buttons quiet
  const PanelMouseResult result = OnPanelMouse(panel, message, wParam, lParam);
  if (result.carriedOut >= 0) OnPanelButton(panel, result.carriedOut);
  return result.consumed;
}

}  // namespace tc
