// What the widgets over the screens (the button menu, the control panel) need of the program:
// the window messages they read, the hooks the program installs when its window is created,
// and the pieces both widgets share (the click sound, the polled cursor, the blink frames).
#pragma once

#include <cstdint>

namespace tc {

// The window messages the widgets answer; the numbers are the conventional ones, the same as
// the program's own.
constexpr uint32_t kWidgetActivateApp = 0x001C;
constexpr uint32_t kWidgetTimer = 0x0113;
constexpr uint32_t kWidgetMouseMove = 0x0200;
constexpr uint32_t kWidgetLeftDown = 0x0201;
constexpr uint32_t kWidgetLeftUp = 0x0202;

constexpr int32_t kWidgetClickSound = 0;  // the hover and click sound ("menuclick")

struct WidgetHostState {
  // WM_COMMAND to the game window, carried out before it returns.
  void (*sendCommand)(uint32_t command) = nullptr;
  // 1 when a layout point belongs to the playfield (a fruit or a cell under it).
  int (*isPointOverField)(int32_t x, int32_t y) = nullptr;
  // The length of the last frame in milliseconds, as the widgets count it.
  uint32_t (*uiFrameMs)() = nullptr;
};
extern WidgetHostState gWidgetHost;

uint32_t WidgetFrameMs();  // 0 until the program installs its clock
void PlayWidgetClick();    // centred, no restart, no loop
// The pointer in window pixels; false without a platform.
bool PolledCursor(int32_t* x, int32_t* y);
// A mouse message's point in window pixels: the low and the high word, unsigned.
inline int32_t PointX(intptr_t lParam) { return static_cast<int32_t>(lParam & 0xFFFF); }
inline int32_t PointY(intptr_t lParam) { return static_cast<int32_t>((lParam >> 16) & 0xFFFF); }

// Highlighted pictures count `ms` on *timer: frame 1 for one period, 2 for the next, then 1
// again from the start.
int32_t PictureBlinkFrame(uint32_t* timer, uint32_t period, uint32_t ms);
// Highlighted sprites count `ms` on *timer: frame offset 2 and 3, alternating every period.
int32_t SpriteBlinkFrame(uint32_t* timer, uint32_t period, uint32_t ms);

}  // namespace tc
