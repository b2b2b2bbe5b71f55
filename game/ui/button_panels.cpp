/*
 * Keeps two tables of sprite buttons and turns mouse messages into the index of a button for the
 * caller to carry out. OnPanelMouse maintains pressed and hovered, and DrawButtonPanel reads them
 * each frame to choose frames and place the objects. Hit testing reads the boxes of those same
 * objects, so it relies on an earlier draw. The difficulty setting reaches the screen by way of
 * its button's base frame, which the next draw picks up.
 */
#include "game/ui/button_panels.h"

#include "core/score_file.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/ui/dialog_host.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"
#include "platform/platform.h"

namespace tc {
namespace {

// Both numbers lie beyond their tables, so the row ends the list for ButtonRows and for
// HideButtonPanel, which looks at the object alone.
constexpr PanelButton kEndRow = {~0u, ~0u, 0, 0, 0, 0};
constexpr int32_t kMenuSprite = 50, kDifficultySprite = 51;
constexpr int32_t kMenuButtonX = 512, kMenuButtonY0 = 139, kMenuButtonStep = 70;
constexpr uint32_t kFirstObject = 900;
constexpr uint32_t kPanelBlinkMs = 100;
constexpr int32_t kPanelLayer = 1000;
constexpr uint32_t kDifficulties = 3;

constexpr PanelRecord EmptyPanel(int32_t count) {
  PanelRecord p{};
  p.count = count;
  // A zeroed row would pass for a button with sprite 0 and object 0, so every row starts as an end
  // row. pressed and hovered stay 0 here, which lights button 0 until ResetButtonPanel or
  // HideButtonPanel sets them to -1.
  for (PanelButton& b : p.buttons) b = kEndRow;
  p.blinkPeriod = kPanelBlinkMs;
  p.layer = kPanelLayer;
  return p;
}

constexpr PanelRecord GameMenuStart() {
  PanelRecord p = EmptyPanel(7);
  // The row index is the GameMenuButton value, and each button has four frames of the shared
  // sprite. Row 3, options, gets object 903, y 139 + 70 * 3 = 349 and idle frame 12.
  for (int32_t i = 0; i < p.count; ++i)
    p.buttons[i] = {kMenuSprite,  kFirstObject + static_cast<uint32_t>(i),
                    kMenuButtonX, kMenuButtonY0 + kMenuButtonStep * i,
                    4 * i,        0};
  return p;
}

constexpr PanelRecord LevelSelectStart() {
  PanelRecord p = EmptyPanel(2);
  // Borrows the game menu's exit frames, from 4 * 6 = 24 on. Objects 900 and 901 belong to the
  // game menu's first two rows as well, so hiding either panel also hides these objects for the
  // other until its next draw.
  p.buttons[kLevelSelectExitButton] = {kMenuSprite, kFirstObject, 810, 690, 4 * kExitButton, 0};
  p.buttons[kDifficultyButton] = {kDifficultySprite, kFirstObject + 1, 100, 125, 0, 0};
  return p;
}

// The rows of a panel that hold a button: below its count, before the first end row, and
// never past the table even without one.
int32_t ButtonRows(const PanelRecord& p) {
  const int32_t limit = p.count < kPanelRows ? p.count : kPanelRows;
  int32_t n = 0;
  while (n < limit && p.buttons[n].spriteSlot < static_cast<uint32_t>(kSpriteSlots) &&
         p.buttons[n].object < static_cast<uint32_t>(kObjectCount))
    ++n;
  return n;
}

SpriteObject* ObjectOf(const PanelButton& b) { return &gObjects.table[b.object]; }

// In play the menu offers to go on while the game is not over, and to restart while a life is
// left; in the menu state there is nothing to resume.
bool ButtonShown(int32_t panel, int32_t i, int32_t menuShown) {
  if (panel != kGameMenuPanel || (i != kResumeButton && i != kRestartButton)) return true;
  const GameState& g = gGameState;
  if (menuShown || g.TurnState == kTurnGameOver) return false;
  // With no life left but the game not yet over, resume shows and restart does not.
  return i == kResumeButton || g.Lives > 0;
}

int32_t Highlight(PanelRecord& p, int32_t i, uint32_t frameMs) {
  // A held button is lit only while the pointer is on it, and it keeps the others dark: pressed 2
  // with hovered 3 lights neither.
  const bool lit = p.pressed == i ? p.hovered == i : p.pressed < 0 && p.hovered == i;
  if (!lit) return 0;
  if (p.blinkPeriod == 0) return 1;
  PanelButton& b = p.buttons[i];
  return SpriteBlinkFrame(&b.blinkTimer, p.blinkPeriod, frameMs);
}


// The pointer moved onto `hit`: a new button under it clicks once.
void Hover(PanelRecord& p, int32_t hit) {
  if (hit < 0) {
    p.hovered = -1;
  } else if (hit != p.hovered) {
    p.hovered = hit;
    PlayWidgetClick();
  }
}

}  // namespace

// These two must stay defined before gButtonPanels, which copies them as its starting panels.
const PanelRecord kGameMenuPanelStart = GameMenuStart();
const PanelRecord kLevelSelectPanelStart = LevelSelectStart();
ButtonPanelsState gButtonPanels;

PanelRecord* FindButtonPanel(int32_t panel) {
  return panel >= 0 && panel < kButtonPanels ? &gButtonPanels.panels[panel] : nullptr;
}

void ResetButtonPanel(int32_t panel) {
  if (PanelRecord* p = FindButtonPanel(panel)) p->pressed = p->hovered = -1;
}

void HideButtonPanel(int32_t panel) {
  PanelRecord* p = FindButtonPanel(panel);
  if (p == nullptr) return;
  for (const PanelButton& b : p->buttons) {
    if (b.object >= static_cast<uint32_t>(kObjectCount)) break;
    HideObject(ObjectOf(b));
  }
  p->pressed = p->hovered = -1;
}

void DrawButtonPanel(int32_t panel, uint32_t frameMs, int32_t menuShown) {
  PanelRecord* p = FindButtonPanel(panel);
  if (p == nullptr) return;
  const int32_t rows = ButtonRows(*p);
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t h = Highlight(*p, i, frameMs);
    const PanelButton& b = p->buttons[i];
    SpriteObject* object = ObjectOf(b);
    if (!ButtonShown(panel, i, menuShown)) {
      HideObject(object);
      continue;
    }
    // Attached and placed anew each frame, which lets the two panels share objects with different
    // sprites and places, and lets SetDifficultyButtonY work by changing the table alone.
    AttachSprite(&gSprites.table[b.spriteSlot], object);
    PlaceObject(object, b.x, b.y, p->layer);
    SetObjectFrame(object, b.baseFrame + h);
  }
}

int32_t HitTestButtonPanel(int32_t panel, int32_t x, int32_t y) {
  const PanelRecord* p = FindButtonPanel(panel);
  if (p == nullptr) return -1;
  const int32_t rows = ButtonRows(*p);
  for (int32_t i = 0; i < rows; ++i) {
    Rect box{};
    GetObjectRect(ObjectOf(p->buttons[i]), &box);
    // Edges are included, and the lowest row wins where boxes overlap.
    if (box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1) return i;
  }
  return -1;
}

PanelMouseResult OnPanelMouse(int32_t panel, uint32_t message, uintptr_t, intptr_t lParam) {
  PanelMouseResult result;
  PanelRecord* p = FindButtonPanel(panel);
  if (p == nullptr || gDialogHost.modalDialogOpen) return result;
  switch (message) {
    case kWidgetActivateApp: p->pressed = p->hovered = -1; break;
    case kWidgetTimer: {
      int32_t x = 0, y = 0;
      if (PolledCursor(&x, &y)) Hover(*p, HitTestButtonPanel(panel, x, y));
      break;
    }
    case kWidgetMouseMove:
      Hover(*p, HitTestButtonPanel(panel, PointX(lParam), PointY(lParam)));
      break;
    case kWidgetLeftDown: {
      const int32_t hit = HitTestButtonPanel(panel, PointX(lParam), PointY(lParam));
      // A press beside the buttons is not consumed and leaves pressed and hovered alone.
      if (hit < 0) break;
      p->pressed = p->hovered = hit;
      PlayWidgetClick();
      result.consumed = 1;
      break;
    }
    case kWidgetLeftUp: {
      const int32_t hit = HitTestButtonPanel(panel, PointX(lParam), PointY(lParam));
      // With nothing held, pressed is -1, the same as a miss; testing hit first keeps a release
      // over the bare backdrop from counting as a click.
      if (hit >= 0 && hit == p->pressed) {
        PlayWidgetClick();
        result.carriedOut = hit;
        result.consumed = 1;
      }
      // Cleared on every release, so a press that was dragged off its button cannot be completed
      // by a later one.
      p->pressed = p->hovered = -1;
      break;
    }
    default: break;
  }
  return result;
}

void UpdateDifficultyButton() {
  uint32_t& difficulty = gScoreFile.settings[kSettingDifficulty];
  // difficulty is a reference, so an out-of-range value is replaced in the settings themselves,
  // not just for display.
  if (difficulty >= kDifficulties) difficulty = 0;
  // Difficulty 2 gives idle frame 8, with 10 and 11 as its blinking frames.
  gButtonPanels.panels[kLevelSelectPanel].buttons[kDifficultyButton].baseFrame =
      kDifficultyFramesPerStep * static_cast<int32_t>(difficulty);
}

void SetDifficultyButtonY(int32_t y) {
  gButtonPanels.panels[kLevelSelectPanel].buttons[kDifficultyButton].y = y;
}

}  // namespace tc
