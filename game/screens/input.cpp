/*
 * Routes clicks, keys, commands and the pointer to whichever screen is up. OnLeftClick tests the
 * screens in a fixed order and gives the click to the first match; on the board a click strikes
 * with the hammer, picks or moves a fruit, or is queued while a turn runs. The board handlers work
 * through gGameState, where SelRow and SelCol hold the picked fruit and -1 means none. UpdateHover
 * runs apart from the messages and reads the pointer itself.
 */
#include "game/screens/input.h"

#include <cmath>
#include <cstdint>

#include "core/score_file.h"
#include "game/board/board.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/hero.h"
#include "game/rules/lines.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"
#include "game/screens/road_map.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/widgets.h"
#include "graphics/renderer.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace tc {
namespace {

// Sounds of clicks.
enum ClickSound : int32_t {
  kSoundCorrectMove = 3,
  kSoundEmptyClick = 4,
  kSoundWrongMove = 6,
  kSoundSelect = 7,
};
// Animations queued on the selected fruit.
constexpr int32_t kAnimNoPath = 40, kAnimNoPathLast = 42;
constexpr int32_t kTipCoinClicked = 4;
constexpr int32_t kMaxDifficultySetting = 2;
constexpr uint32_t kEscapeKey = plat::kVkEscape, kPauseKey = plat::kVkPause;

constexpr const char* kLockedLevelText = "Complete previous levels to unlock this level";
constexpr int32_t kLockedTextX = 512, kLockedTextY = 735, kLockedTextScaledY = 730;
constexpr int32_t kNarrowDisplayWidth = 640;  // its font spacing is one pixel tighter

// The fruit under the point, else the nearest cell; 1 when it is a valid cell.
int32_t CellAt(int32_t x, int32_t y, int32_t* r, int32_t* c) {
  if (PieceUnderPoint(x, y, r, c)) return 1;
  return NearestCell(x, y, r, c);
}

// The cell's animation is left alone, so a caller that wants kAnimDeselect must queue it while
// SelRow and SelCol still name the cell.
void Deselect() { gGameState.SelRow = gGameState.SelCol = -1; }

void RefuseAt(int32_t r, int32_t c) {
  PlayCellSound(kSoundWrongMove, r, c);
  SetHeroAction(kHeroCannotMove);
}

void PlayCentred(int32_t slot) {
  GameHost& host = CurrentGameHost();
  int32_t x = 0, y = 0;
  host.DefaultSoundPosition(&x, &y);
  host.PlaySoundAt(slot, x, y, 0, 0, 0);
}

void ShowLockedLevelText() {
  TextLayer& layer = gText.mainTextLayer;
  int32_t x = kLockedTextX, y = kLockedTextY;
  const DisplayInfo& d = gVideo.displayInfo;
  const bool narrow = d.Scaled && d.Width == kNarrowDisplayWidth && layer.font != nullptr;
  if (d.Scaled) {
    // The text is placed in display pixels, so layout positions are scaled: at Scale 0.625 it is
    // centred at x 320 with y 456.
    x = static_cast<int32_t>(kLockedTextX * d.Scale);
    y = static_cast<int32_t>(kLockedTextScaledY * d.Scale);
  }
  if (narrow) --layer.font->letterSpacing;
  DrawTextToLayer(&layer, x, y, kLockedLevelText, kAlignCentre, 1, 1);
  if (narrow) ++layer.font->letterSpacing;
}

// The level pick: the nearest point (the lowest index on a tie) starts its level when it is
// reached and the click is close enough.
void PickLevel(int32_t x, int32_t y) {
  int32_t best = 0;
  float bestDistance = 0.0f;
  for (int32_t i = 0; i < kRoadMapPointCount; ++i) {
    const float dx = static_cast<float>(static_cast<int64_t>(x) - kRoadMapPoints[i].x);
    const float dy = static_cast<float>(static_cast<int64_t>(y) - kRoadMapPoints[i].y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (i == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  uint32_t* settings = gScoreFile.settings;
  // The setting picks one best level per difficulty, so a value above 2 is reset to 0 in the
  // settings before it serves as an index.
  if (settings[kSettingDifficulty] > kMaxDifficultySetting) settings[kSettingDifficulty] = 0;
  const uint32_t reached = settings[kSettingBestLevel0 + settings[kSettingDifficulty]];
  // The highest reached level is itself open: with reached 3, points 0 to 3 can start and point 4
  // is locked. This comes before the distance test, so even a far click shows the text when its
  // nearest point is locked.
  if (static_cast<uint32_t>(best) > reached) {
    ShowLockedLevelText();
    PlayCentred(kSoundWrongMove);
    return;
  }
  if (!(bestDistance < kRoadMapHitDistance)) {
    PlayCentred(kSoundWrongMove);
    return;
  }
  ScreenFlagsState& f = gScreenFlags;
  HideRoadMap();
  // OnLeftClick looks at levelSelectShown and gameMenuShown before the board, so either one left
  // set would keep taking the clicks meant for the new level.
  f.levelSelectShown = 0;
  HideButtonPanel(kLevelSelectPanel);
  f.gameMenuShown = 0;
  f.levelSelectPanelShown = 0;
  gGameState.GameMode = kGameTimed;
  StartChosenLevel(static_cast<uint32_t>(best));
}

// A click while a hammer is held: a stone aims the strike at its head.
void HammerClick(int32_t x, int32_t y) {
  GameState& g = gGameState;
  if (g.HammerStrikeFrame != 0) return;
  int32_t r = -1, c = -1;
  if (!NearestCell(x, y, &r, &c)) return;
  const Cell& cell = g.Board[r][c];
  if (!IsStoneCell(cell)) {
    RefuseAt(r, c);
    return;
  }
  // A non-zero frame also stops UpdateHover from moving the hammer, so it stays at the clicked
  // point during the strike. The head cell is stored, so any cell of a stone gives the same
  // target.
  g.HammerStrikeFrame = 1;
  g.HammerStoneRow = cell.HeadRow;
  g.HammerStoneCol = cell.HeadCol;
  g.HammerX = x;
  g.HammerY = y;
}

// Set on a pick as well as on a move: the first flag ends the blinking of the gauge surface at 20
// % and above, the second the blinking of the money goal.
void NoteMoveMade() { gPieces.moveMade = gPieces.goalTextSteady = 1; }

// Needs a picked fruit, since the refusal indexes the board with SelRow and SelCol; SelectOrMove
// checks this first. A click while a removal is unfinished is dropped without a sound.
void TryMove(int32_t r, int32_t c) {
  GameState& g = gGameState;
  if (!RemovalFinished()) return;
  const int32_t selR = g.SelRow, selC = g.SelCol;
  g.TargetRow = r;
  g.TargetCol = c;
  if (StartMove()) {
    PlayMoveVoice(selR, selC, r, c);
    PlayCellSound(kSoundCorrectMove, r, c);
    NoteMoveMade();
    return;
  }
  // No free path; while the refusal plays further clicks stay silent.
  Cell& selected = g.Board[selR][selC];
  const auto refusing = [](int32_t anim) { return anim >= kAnimNoPath && anim <= kAnimNoPathLast; };
  // Both the running and the queued animation are tested, because a second click can come before
  // the queued one has started.
  if (refusing(selected.AnimId) || refusing(selected.QueuedAnim)) return;
  selected.QueuedAnim = kAnimNoPath;
  RefuseAt(r, c);
}

// A click on an idle turn: pick a fruit, or move the picked one.
void SelectOrMove(int32_t x, int32_t y) {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  CellAt(x, y, &g.ClickedRow, &g.ClickedCol);
  const int32_t r = g.ClickedRow, c = g.ClickedCol;
  const bool picked = IsValidCell(g.SelRow, g.SelCol) != 0;
  if (!IsValidCell(r, c)) {
    if (picked) g.Board[g.SelRow][g.SelCol].QueuedAnim = kAnimDeselect;
    Deselect();
    PlayCellSound(kSoundEmptyClick, r, c);
    host.SetTip(kTipPickFruit, 1);
    return;
  }
  Cell& cell = g.Board[r][c];
  if (cell.Kind == kCellFruit && !cell.Static) {
    if (r == g.SelRow && c == g.SelCol) return;
    g.SelRow = r;
    g.SelCol = c;
    cell.QueuedAnim = kAnimPick;
    NoteMoveMade();
    PlaySelectVoice(r, c);
    PlayCellSound(kSoundSelect, r, c);
    if (cell.Value == kFruitJoker) host.SetTip(kTipJoker, 1);
    return;
  }
  if (cell.Kind == kCellFruit) {  // a fixed fruit
    Deselect();
    RefuseAt(r, c);
    return;
  }
  if (cell.Kind == kCellCoin || cell.Kind == kCellStoneHead) {
    Deselect();
    host.SetTip(cell.Kind == kCellCoin ? kTipCoinClicked : kTipPickFruit, 1);
    RefuseAt(r, c);
    return;
  }
  if (!picked) {
    host.SetTip(kTipPickFruit, 1);
    PlayCellSound(kSoundEmptyClick, r, c);
    return;
  }
  TryMove(r, c);
}

// A click while a turn runs is taken up when the turn is idle again.
void QueueClick(int32_t x, int32_t y) {
  GameState& g = gGameState;
  // One click is remembered: a later one replaces it, and one that hits no cell cancels it.
  if (!CellAt(x, y, &g.QueuedClickRow, &g.QueuedClickCol)) g.QueuedClickRow = g.QueuedClickCol = -1;
}

// A click or Escape during the road between levels or a chapter scene skips it and starts the
// level; false when none of them is up.
bool SkipRoadOrScene() {
  const ScreenFlagsState& f = gScreenFlags;
  if (f.roadMapTransitionMs != 0) {
    EndRoadMapTransition();
  } else if (f.tearSceneShown) {
    EndTearScene(0);
  } else if (f.starsSceneShown) {
    EndStarsScene(0);
  } else if (f.storySceneShown) {
    EndStoryScene(0);
  } else {
    return false;
  }
  return true;
}

}  // namespace

static_assert(kCommandGameMenu == kFieldMenuCommand, "the field's menu button opens the game menu");

// Adding 0.5 before the cut rounds to the nearest: with InvScale 1.6, pixel 333 gives 533.3 and so
// 533.
int ToLayout(uint16_t windowPixel) {
  return static_cast<int>(static_cast<double>(windowPixel) * gVideo.displayInfo.InvScale + 0.5);
}

intptr_t OnLeftClick(int x, int y) {
  const ScreenFlagsState& f = gScreenFlags;
  const GameState& g = gGameState;
  if (f.introActive) return 0;
  // The order is the priority: each branch hides those below it, so a click that closes the flyer
  // does not also reach a level or the board.
  if (gRenderer.flyerShown) {
    CloseFlyerScreen();
  } else if (f.gameMenuShown) {
    // The panel takes its own clicks.
  } else if (f.levelSelectShown) {
    PickLevel(x, y);
  } else if (SkipRoadOrScene()) {
    // The level started at once.
  } else if (f.menuShown) {
    GameState& s = gGameState;
    // A click near a cell while the menu is up asks for the level choice through the postCommand
    // hook; without the hook it does nothing more.
    if (NearestCell(x, y, &s.ClickedRow, &s.ClickedCol) && gScreenFlow.postCommand != nullptr)
      gScreenFlow.postCommand(kCommandLevelSelect);
  } else if (g.Hammers > 0) {
    // Tested before the turn state, so a held hammer can strike while a turn runs.
    HammerClick(x, y);
  } else if (g.TurnState == kTurnIdle) {
    SelectOrMove(x, y);
  } else {
    QueueClick(x, y);
  }
  return 0;
}

// The open control panel, else the field's buttons; nothing reaches them during the intro.
intptr_t DispatchUiMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (gScreenFlags.introActive) return 0;
  return DispatchWidgetMessage(message, wParam, lParam);
}

intptr_t OnLeftButtonUp(int, int) { return 0; }
intptr_t OnRightButtonUp(int, int) { return 0; }
intptr_t OnMouseMove(int, int) { return 0; }  // hover is polled each frame

intptr_t OnRightButtonDown(int x, int y) {
  if (gScreenFlags.introActive) return 0;
  GameState& g = gGameState;
  NearestCell(x, y, &g.ClickedRow, &g.ClickedCol);
  g.ClickedRow = g.ClickedCol = -1;
  return 0;
}

intptr_t OnKeyDown(uintptr_t key, intptr_t) {
  ScreenFlagsState& f = gScreenFlags;
  const bool escape = key == kEscapeKey || key == kPauseKey;
  if (f.introActive) {
    if (!escape) return 0;
    if (f.introSkipAllowed) {
      f.introActive = 0;
      ResumeOrEnterMenu();
    } else {
      f.introSkipRequested = 1;
    }
    return 0;
  }
  if (gRenderer.flyerShown) {
    CloseFlyerScreen();
  } else if (!escape) {
    // Only Escape and Pause work outside the flyer.
  } else if (SkipRoadOrScene()) {
    // The level started at once.
  } else if (f.gameMenuShown || !f.menuShown) {
    // With the main menu up and the game menu closed the key does nothing; during play, or with
    // the game menu open, it toggles that menu.
    ToggleGameMenu();
  }
  return 0;
}

int OnMenuCommand(uint32_t commandId, intptr_t) {
  ScreenFlagsState& f = gScreenFlags;
  if (gRenderer.flyerShown) {
    CloseFlyerScreen();
    return 1;
  }
  if (commandId != kCommandGameMenu) return 0;
  gVideo.redrawFrames = 3;
  f.gameMenuShown = 1;
  f.levelSelectPanelShown = 0;
  OpenButtonPanel(kGameMenuPanel);
  return 1;
}

void OnTimerTick() {}
int SetCursorHook() { return 0; }

void UpdateHover() {
  if (gScreenFlags.introActive) return;
  GameState& g = gGameState;
  int wx = 0, wy = 0;
  if (plat::Platform* p = plat::Current()) p->GetCursor(&wx, &wy);
  // ToLayout takes 16 bits, and a pointer left of the window at -5 would otherwise wrap to 65531.
  const auto clamp = [](int v) {
    return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
  };
  g.MouseX = ToLayout(clamp(wx));
  g.MouseY = ToLayout(clamp(wy));
  if (g.Hammers != 0 && g.HammerStrikeFrame == 0) {
    g.HammerX = g.MouseX;
    g.HammerY = g.MouseY;
  }
  int32_t r = -1, c = -1;
  // Leaving the board clears the candidate too, so coming back to the same cell starts the rest
  // from 0.
  if (!CellAt(g.MouseX, g.MouseY, &r, &c)) {
    g.HoverRow = g.HoverCol = g.HoverCandidateRow = g.HoverCandidateCol = -1;
    g.HoverDwellMs = 0;
    return;
  }
  // The first frame on a cell counts 0 and each later one adds its time: with a delay of 500 ms
  // and 16 ms frames the cell is hovered from the 33rd frame on.
  uint32_t dwell = 0;
  if (r == g.HoverCandidateRow && c == g.HoverCandidateCol) {
    // The dwell stops at its largest value instead of wrapping while the pointer rests.
    const uint32_t before = static_cast<uint32_t>(g.HoverDwellMs);
    const uint32_t add = static_cast<uint32_t>(g.FrameDeltaMs);
    dwell = before + add < before ? UINT32_MAX : before + add;
  } else {
    g.HoverCandidateRow = r;
    g.HoverCandidateCol = c;
  }
  g.HoverDwellMs = static_cast<int32_t>(dwell);
  // Compared without sign, because a full UINT32_MAX is stored in HoverDwellMs as -1.
  const bool rested = dwell >= static_cast<uint32_t>(g.MaxTMouseDelay);
  g.HoverRow = rested ? r : -1;
  g.HoverCol = rested ? c : -1;
}

// The fruit test fills locals, but the fallback writes ClickedRow and ClickedCol, so asking can
// change the clicked cell.
int IsPointOverField(int x, int y) {
  int32_t r = -1, c = -1;
  if (PieceUnderPoint(x, y, &r, &c)) return 1;
  GameState& g = gGameState;
  return NearestCell(x, y, &g.ClickedRow, &g.ClickedCol);
}

int IsKeyHeld(uint8_t virtualKey) {
  plat::Platform* p = plat::Current();
  // The keyboard state is indexed by scan code, so the virtual key is looked up first; an unknown
  // key or no platform counts as not held.
  const plat::KeyInfo* key = plat::FindKeyByVk(virtualKey);
  if (p == nullptr || key == nullptr) return 0;
  const uint8_t* state = p->KeyboardState();
  return state != nullptr && (state[key->scan] & 0x80) != 0;
}

int IsCtrlDown() { return IsKeyHeld(plat::kVkControl); }

}  // namespace tc
