/*
 * Loads, draws and hit-tests a menu of picture or sprite items, and turns a left press and release
 * on the same item into a window command. Messages enter at DispatchWidgetMessage, frames at
 * UpdateButtonMenu, and both go to the current menu while no control panel is open. The mouse
 * handler writes pressed and hovered, and the animation reads them through Highlight to pick each
 * item's frame. The LoadButtonMenu without arguments must run first: until it sets the current
 * menu, neither messages nor frames reach one.
 */
#include "game/ui/button_menu.h"

#include <algorithm>

#include "game/ui/control_panel.h"
#include "game/ui/dialog_host.h"
#include "game/ui/widget_host.h"
#include "graphics/objects.h"
#include "graphics/pictures/spr24.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"

namespace tc {

ButtonMenuState gButtonMenus;

namespace {

bool IsPictureItem(const MenuItem& item) { return item.pictureSlot < kSpr24Slots; }
bool HasSprite(const MenuItem& item) {
  return item.spriteSlot < static_cast<uint32_t>(kSpriteSlots) &&
         item.spriteObject < static_cast<uint32_t>(kObjectCount);
}
// Picture and Object index their tables unchecked, so callers ask IsPictureItem or HasSprite
// first.
Spr24Image* Picture(const MenuItem& item) { return &gSpr24.slots[item.pictureSlot]; }
SpriteObject* Object(const MenuItem& item) { return &gObjects.table[item.spriteObject]; }

// The items that count: never more than the table holds, whatever the count says.
int32_t ItemCount(const ButtonMenu& menu) { return std::clamp(menu.count, 0, kMenuItems); }

bool Selectable(const ButtonMenu& menu, int32_t item) {
  return item >= 0 && item >= menu.firstSelectable;
}

// The item under the pointer becomes the hovered one; a new one clicks.
void Hover(ButtonMenu& menu, int32_t hit) {
  if (!Selectable(menu, hit)) {
    menu.hovered = -1;
  } else if (hit != menu.hovered) {
    menu.hovered = hit;
    PlayWidgetClick();
  }
}

// While an item is held, only that item can light up. Press item 0 and drag to item 1: pressed is
// 0 and hovered is 1, so neither lights; dragging back lights item 0 again.
int32_t Highlight(const ButtonMenu& menu, int32_t item) {
  return menu.hovered == item && (menu.pressed == item || menu.pressed == -1) ? 1 : 0;
}

int32_t ScaledOffset(int32_t layout) {
  return static_cast<int32_t>(layout * gVideo.displayInfo.Scale + 0.5);
}

}  // namespace

int32_t LoadButtonMenu(ButtonMenu& menu) {
  int32_t ok = 1;
  for (MenuItem& item : menu.items) {
    if (IsPictureItem(item)) {
      // Ends the whole load, so sprite items after this entry would not be placed either. The loop
      // runs over the table, not the count: in the field's menu it stops at the third, zeroed
      // entry.
      if (item.path[0] == '\0') break;
      item.state = -1;
      Spr24Image* picture = Picture(item);
      if (LoadSpr24Image(picture, item.path, nullptr, 0, 0)) {
        // The offset is added to the position the picture has after loading, so this must follow
        // the load.
        picture->X += ScaledOffset(menu.offsetX);
        picture->Y += ScaledOffset(menu.offsetY);
      } else {
        // A failed picture only clears the result; the remaining items still load.
        ok = 0;
      }
    } else if (HasSprite(item)) {
      // Placed but hidden until its first frame is animated.
      AttachSprite(&gSprites.table[item.spriteSlot], Object(item));
      PlaceObject(Object(item), item.x, item.y, -1);
    }
  }
  ResetButtonMenu(menu);
  return ok;
}

void ResetButtonMenu(ButtonMenu& menu) {
  menu.pressed = -1;
  // Highlight gives 0 or 1, so -1 makes the next AnimateButtonMenu draw every counted picture item
  // even if its highlight has not changed.
  for (MenuItem& item : menu.items) item.state = -1;
}

void HideButtonMenuSprites(const ButtonMenu& menu) {
  for (int32_t i = 0; i < ItemCount(menu); ++i)
    if (!IsPictureItem(menu.items[i]) && HasSprite(menu.items[i]))
      HideObject(Object(menu.items[i]));
}

int32_t HitTestButtonMenu(const ButtonMenu& menu, int32_t x, int32_t y) {
  // A click that belongs to the field is never the menu's.
  const double inv = gVideo.displayInfo.InvScale;
  // The field test takes layout pixels, while the boxes below are compared with the window point
  // itself. With an InvScale of 0.5, x 301 becomes 150.5 + 0.5 = 151.
  const auto layout = [inv](int32_t v) { return static_cast<int32_t>(v * inv + 0.5); };
  if (gWidgetHost.isPointOverField != nullptr && gWidgetHost.isPointOverField(layout(x), layout(y)))
    return -1;
  for (int32_t i = 0; i < ItemCount(menu); ++i) {
    const MenuItem& item = menu.items[i];
    Rect box{};
    if (IsPictureItem(item)) {
      GetSpr24Rect(Picture(item), &box);
    } else if (!HasSprite(item) || !GetObjectRect(Object(item), &box)) {
      continue;  // nothing on screen to click
    }
    // All four edges count as inside, and the first item in table order wins where boxes overlap.
    if (box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1) return i;
  }
  return -1;
}

intptr_t OnButtonMenuMessage(ButtonMenu& menu, uint32_t message, uintptr_t, intptr_t lParam) {
  if (gDialogHost.modalDialogOpen) return 0;
  int32_t x = PointX(lParam), y = PointY(lParam);
  switch (message) {
    case kWidgetActivateApp: menu.pressed = menu.hovered = -1; return 0;
    case kWidgetTimer:
      // The polled position replaces the one taken from lParam, so hovering can change without a
      // mouse move message. If the poll fails, hovered stays as it is.
      if (PolledCursor(&x, &y)) Hover(menu, HitTestButtonMenu(menu, x, y));
      return 0;
    case kWidgetMouseMove: Hover(menu, HitTestButtonMenu(menu, x, y)); return 0;
    case kWidgetLeftDown: {
      const int32_t hit = HitTestButtonMenu(menu, x, y);
      if (!Selectable(menu, hit)) return 0;
      // Setting hovered too lights the item at once and keeps the next move over it from clicking
      // a second time.
      menu.pressed = menu.hovered = hit;
      PlayWidgetClick();
      return 1;
    }
    case kWidgetLeftUp: {
      // The release is never consumed: the game sees it after the command has run.
      const int32_t hit = HitTestButtonMenu(menu, x, y);
      // Must be worked out before pressed is cleared below. A press on item 0 released over item 1
      // sends nothing.
      const bool clicked = Selectable(menu, hit) && hit == menu.pressed;
      menu.pressed = menu.hovered = -1;  // the command may open a dialog or a panel over us
      if (clicked) {
        PlayWidgetClick();
        if (gWidgetHost.sendCommand != nullptr) gWidgetHost.sendCommand(menu.items[hit].command);
      }
      return 0;
    }
    default: return 0;
  }
}

void AnimateButtonMenu(ButtonMenu& menu, int enable, uint32_t ms) {
  if (!enable) return;
  for (int32_t i = 0; i < ItemCount(menu); ++i) {
    MenuItem& item = menu.items[i];
    int32_t h = Highlight(menu, i);
    if (IsPictureItem(item)) {
      if (h == 1 && menu.blinkPeriod > 0)
        h = PictureBlinkFrame(&item.blinkTimer, menu.blinkPeriod, ms);
      // A picture stays in the background once drawn, so it is drawn again only when its frame
      // changes. After a new backdrop, ResetButtonMenu has to clear state or the picture stays
      // covered.
      if (h == item.state) continue;
      SetSpr24Frame(Picture(item), h);
      DrawSpr24Image(Picture(item));
      item.state = h;
    } else if (HasSprite(item)) {
      // Sprites blink by the widgets' own frame clock.
      if (h == 1 && menu.blinkPeriod != 0)
        h = SpriteBlinkFrame(&item.blinkTimer, menu.blinkPeriod, WidgetFrameMs());
      SetObjectFrame(Object(item), static_cast<int32_t>(item.baseFrame) + h);
      SetObjectLayer(Object(item), 1);  // shown from its first animated frame on
      item.state = h;
    }
  }
}

int32_t LoadButtonMenu() {
  // Set before loading, so the menu is current even when a picture fails and 0 is returned.
  gButtonMenus.current = &gButtonMenus.field;
  return LoadButtonMenu(gButtonMenus.field);
}

void ResetButtonMenu() { ResetButtonMenu(gButtonMenus.field); }
void HideButtonMenu() { HideButtonMenuSprites(gButtonMenus.field); }

void UpdateButtonMenu(uint32_t ms) {
  if (gControlPanels.current == nullptr && gButtonMenus.current != nullptr)
    AnimateButtonMenu(*gButtonMenus.current, 1, ms);
}

intptr_t DispatchWidgetMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The panel's answer is final: a message it returns 0 for is not offered to the menu, whose
  // pressed and hovered stand still meanwhile.
  if (gControlPanels.current != nullptr)
    return OnControlPanelMessage(*gControlPanels.current, message, wParam, lParam);
  if (gButtonMenus.current != nullptr)
    return OnButtonMenuMessage(*gButtonMenus.current, message, wParam, lParam);
  return 0;
}

}  // namespace tc
