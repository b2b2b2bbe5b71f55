/*
 * Runs a stack of control panels, linked through their previous pointers with
 * gControlPanels.current on top. A panel is loaded, then pushed; from then on mouse messages
 * change its pressed, hovered and toggle state and are reported to its callback, while
 * DrawControlPanel paints that state into the frame. Popping returns to the panel below. The stack
 * holds plain pointers to its callers' panels, so a panel must stay alive until it is popped.
 */
#include "game/ui/control_panel.h"

#include "game/ui/widget_host.h"
#include "graphics/objects.h"
#include "graphics/pictures/image.h"
#include "graphics/pictures/spr24.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"

namespace tc {

ControlPanelState gControlPanels;

namespace {

// The controls up to the end of the list, never past the table.
int32_t ControlCount(const ControlPanel& panel) {
  // A zeroed control ends the list by itself, since kControlEnd is 0.
  int32_t n = 0;
  while (n < kPanelControls && panel.controls[n].type != kControlEnd) ++n;
  return n;
}

bool IsPictureControl(const PanelControl& c) {
  return c.type != kControlFullScreen && c.type != kControlSprite;
}
bool HasPicture(const PanelControl& c) {
  return IsPictureControl(c) && c.pictureSlot < kSpr24Slots && c.path[0] != '\0';
}
bool HasSprite(const PanelControl& c) {
  return c.type == kControlSprite && c.spriteSlot < static_cast<uint32_t>(kSpriteSlots) &&
         c.spriteObject < static_cast<uint32_t>(kObjectCount);
}
// Picture and Object do not check their index; HasPicture or HasSprite must have said yes first.
Spr24Image* Picture(const PanelControl& c) { return &gSpr24.slots[c.pictureSlot]; }
SpriteObject* Object(const PanelControl& c) { return &gObjects.table[c.spriteObject]; }

void Report(ControlPanel& panel, int32_t event, intptr_t argument) {
  if (panel.callback != nullptr) panel.callback(&panel, event, argument);
}

int32_t Highlight(const ControlPanel& panel, int32_t i) {
  return panel.hovered == i && (panel.pressed == i || panel.pressed == -1) ? 1 : 0;
}

// The control's box, narrowed to its answering part; false when it has none.
bool HitBox(const PanelControl& c, Rect* box) {
  if (HasPicture(c)) {
    GetSpr24Rect(Picture(c), box);
  } else if (!HasSprite(c) || !GetObjectRect(Object(c), box)) {
    return false;
  }
  // A fraction left at 0 keeps the full width. With 0.25, a box 200 wide answers only in its left
  // 50 pixels, though the whole picture is still drawn.
  if (c.widthFraction > 0.1f)
    box->x1 = box->x0 +
              static_cast<int32_t>(static_cast<float>(box->x1 - box->x0) * c.widthFraction + 0.5f);
  return true;
}

int32_t HitTest(const ControlPanel& panel, int32_t x, int32_t y, bool toggles) {
  for (int32_t i = 0; i < ControlCount(panel); ++i) {
    const PanelControl& c = panel.controls[i];
    // Toggles are searched apart from buttons because they act on the press. Backdrops and plain
    // pictures match neither search, so they never cover a button listed after them.
    const bool wanted =
        toggles ? c.type == kControlToggle : c.type == kControlButton || c.type == kControlSprite;
    Rect box{};
    if (!wanted || !HitBox(c, &box)) continue;
    if (box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1) return i;
  }
  return -1;
}

void Hover(ControlPanel& panel, int32_t hit) {
  if (hit == -1) {
    panel.hovered = -1;
  } else if (hit != panel.hovered) {
    panel.hovered = hit;
    PlayWidgetClick();
  }
}

int32_t Scaled(int32_t v) { return static_cast<int32_t>(v * gVideo.displayInfo.Scale + 0.5); }

void DrawSprite(const ControlPanel& panel, int32_t i, PanelControl& c) {
  int32_t h = Highlight(panel, i);
  if (h == 1 && panel.blinkPeriod != 0)
    h = SpriteBlinkFrame(&c.blinkTimer, panel.blinkPeriod, WidgetFrameMs());
  SpriteObject* object = Object(c);
  SetObjectFrame(object, static_cast<int32_t>(c.baseFrame) + h);
  SetObjectLayer(object, 1);
  // Straight into the frame; hidden again so that the renderer does not draw it twice.
  DrawObject(object, 0);
  HideObject(object);
  c.state = h;
}

void DrawPicture(const ControlPanel& panel, int32_t i, PanelControl& c) {
  Spr24Image* picture = Picture(c);
  // Toggles and plain pictures show their value as the frame; only push buttons follow the
  // pointer.
  int32_t h = static_cast<int32_t>(c.value);
  if (c.type == kControlButton) {
    h = Highlight(panel, i);
    // A latched button uses frame 2 when idle and 3 when highlighted, in place of 0 and 1. With
    // fewer than four frames the latch does not show.
    if (c.value == 1 && picture->FrameCount >= 4) h = h == 1 ? 3 : 2;  // latched
  }
  // This also covers a toggle or plain picture whose value is 1: with more than two frames it
  // blinks without being hovered. A latched button with four frames has 2 or 3 here and does not
  // blink.
  if (h == 1 && panel.blinkPeriod != 0 && picture->FrameCount > 2)
    h = PictureBlinkFrame(&c.blinkTimer, panel.blinkPeriod, WidgetFrameMs());
  SetSpr24Frame(picture, h);
  DrawSpr24ImageToSurface(picture);
  c.state = h;
}

}  // namespace

int32_t LoadControlPanel(ControlPanel& panel) {
  int32_t ok = 1, dx = 0, dy = 0;
  const DisplayInfo& d = gVideo.displayInfo;
  for (int32_t i = 0; i < ControlCount(panel); ++i) {
    PanelControl& c = panel.controls[i];
    if (HasSprite(c)) {
      AttachSprite(&gSprites.table[c.spriteSlot], Object(c));
      PlaceObject(Object(c), c.x + dx, c.y + dy, -1);  // placed and hidden
    } else if (HasPicture(c)) {
      Spr24Image* picture = Picture(c);
      if (!LoadSpr24Image(picture, c.path, nullptr, 0, 0)) {
        ok = 0;
        // A backdrop that fails leaves dx and dy as they were, so later controls are not moved to
        // it.
        continue;
      }
      if (c.type == kControlBackdrop) {
        // The new offset applies to the backdrop itself and to the controls after it, so the
        // backdrop belongs first in the list. With a display Width of 1024 and a picture Width of
        // 640, dx is 192: a sprite at x 10 is placed at 202, and at a Scale of 1.25 a picture
        // moves by 240.
        dx = (d.Width - picture->Width) / 2;
        dy = (d.Height - picture->Height) / 2;
      }
      picture->X += Scaled(dx);
      picture->Y += Scaled(dy);
    }
  }
  return ok;
}

void ResetControlPanel(ControlPanel& panel) {
  panel.pressed = panel.hovered = -1;
  // Only the drawing state is reset; toggle values and button latches survive.
  for (int32_t i = 0; i < ControlCount(panel); ++i) panel.controls[i].state = -1;
}

int32_t PushControlPanel(ControlPanel& panel) {
  // The panel must not be on the stack already: previous would be overwritten, and a panel pushed
  // onto itself would point to itself.
  panel.previous = gControlPanels.current;
  gControlPanels.current = &panel;
  ResetControlPanel(panel);
  Report(panel, kPanelPushed, -1);
  return 1;
}

int32_t PopControlPanel(ControlPanel& panel) {
  // Set before the check below, so the redraw is requested even when the panel is not on top and 0
  // is returned.
  gVideo.redrawFrames = 3;  // what the panel covered comes back whole
  if (gControlPanels.current != &panel) return 0;
  // Reported while the panel is still the current one; the panel below takes over after the
  // callback returns.
  Report(panel, kPanelPopped, -1);
  gControlPanels.current = panel.previous;
  // The uncovered panel starts with nothing pressed, so a press from before it was covered cannot
  // turn into a click.
  if (gControlPanels.current != nullptr) ResetControlPanel(*gControlPanels.current);
  return 1;
}

void DrawControlPanel(ControlPanel& panel) {
  gVideo.redrawFrames = 3;
  // Controls are painted in list order, so a backdrop or full-screen picture has to come before
  // what lies on it.
  for (int32_t i = 0; i < ControlCount(panel); ++i) {
    PanelControl& c = panel.controls[i];
    if (c.type == kControlFullScreen) {
      if (c.image != nullptr) BlitImageFullScreen(*c.image, gRenderer.target);
    } else if (HasSprite(c)) {
      DrawSprite(panel, i, c);
    } else if (HasPicture(c)) {
      DrawPicture(panel, i, c);
    }
  }
}

void DrawActivePanel() {
  if (gControlPanels.current != nullptr) DrawControlPanel(*gControlPanels.current);
}

int32_t HitTestControlPanel(const ControlPanel& panel, int32_t x, int32_t y) {
  return HitTest(panel, x, y, false);
}

int32_t HitTestControlPanelToggle(const ControlPanel& panel, int32_t x, int32_t y) {
  return HitTest(panel, x, y, true);
}

intptr_t OnControlPanelMessage(ControlPanel& panel, uint32_t message, uintptr_t, intptr_t lParam) {
  int32_t x = PointX(lParam), y = PointY(lParam);
  switch (message) {
    case kWidgetActivateApp: panel.pressed = panel.hovered = -1; return 0;
    case kWidgetTimer:
      if (PolledCursor(&x, &y)) Hover(panel, HitTestControlPanel(panel, x, y));
      return 0;
    // Consumed even when no control is hit, so the game behind the panel sees no mouse moves. The
    // timer and activation messages return 0 and go on.
    case kWidgetMouseMove: Hover(panel, HitTestControlPanel(panel, x, y)); return 1;
    case kWidgetLeftDown: {
      Report(panel, kPanelLeftDown, lParam);
      // A toggle acts on the press.
      const int32_t toggle = HitTestControlPanelToggle(panel, x, y);
      if (toggle != -1) {
        PanelControl& c = panel.controls[toggle];
        // Changed before the report, so a callback that asks GetControlValue gets the new state.
        // Any value other than 0 turns to 0. pressed is not set, so the release clicks nothing.
        c.value = c.value == 0 ? 1 : 0;
        Report(panel, kPanelToggled, c.command);
        return 1;
      }
      const int32_t hit = HitTestControlPanel(panel, x, y);
      if (hit != -1) {
        panel.pressed = panel.hovered = hit;
        PlayWidgetClick();
      }
      return 1;
    }
    case kWidgetLeftUp: {
      Report(panel, kPanelLeftUp, lParam);
      const int32_t hit = HitTestControlPanel(panel, x, y);
      if (hit != -1 && hit == panel.pressed) {
        PlayWidgetClick();
        // The callback may pop the panel here but must not destroy it, because pressed and hovered
        // are still written below.
        Report(panel, kPanelClicked, panel.controls[hit].command);
      }
      panel.pressed = panel.hovered = -1;
      return 1;
    }
    default: return 0;
  }
}

int32_t SetControlValue(ControlPanel& panel, uint32_t command, uint32_t value) {
  for (int32_t i = 0; i < ControlCount(panel); ++i)
    if (panel.controls[i].command == command) {
      // Only the first control with the command changes. Nothing is reported or drawn at once; the
      // next DrawControlPanel shows the value.
      panel.controls[i].value = value;
      return 1;
    }
  return 0;
}

int32_t GetControlValue(const ControlPanel& panel, uint32_t command, uint32_t* value) {
  for (int32_t i = 0; i < ControlCount(panel); ++i)
    if (panel.controls[i].command == command) {
      *value = panel.controls[i].value;
      return 1;
    }
  *value = 0;
  // A missing command also stores 0, so only the return value tells it from a control whose value
  // is 0.
  return 0;
}

}  // namespace tc
