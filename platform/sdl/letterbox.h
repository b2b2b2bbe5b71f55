// Where the display sits in the window: the largest rectangle of the display's aspect ratio
// inside the renderer output, centred. Presenting and mouse mapping share this one transform, so
// a click lands on the pixel that is drawn under the pointer. Window coordinates (points) and
// output pixels differ on HiDPI screens; both sizes travel in the transform.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tc::plat {

struct Letterbox {
  int windowW = 0, windowH = 0;    // window size in points (mouse coordinates)
  int outputW = 0, outputH = 0;    // renderer output in pixels
  int displayW = 0, displayH = 0;  // emulated display mode
  int x = 0, y = 0, w = 0, h = 0;  // display rectangle in output pixels
};

inline Letterbox MakeLetterbox(int windowW, int windowH, int outputW, int outputH, int displayW,
                               int displayH) {
  Letterbox lb{windowW, windowH, outputW, outputH, displayW, displayH};
  if (outputW <= 0 || outputH <= 0 || displayW <= 0 || displayH <= 0) return lb;
  // Compare aspect ratios by cross-multiplying: exact, no rounding picks the wrong side.
  if (int64_t{outputW} * displayH <= int64_t{outputH} * displayW) {
    lb.w = outputW;
    lb.h = static_cast<int>(int64_t{outputW} * displayH / displayW);
  } else {
    lb.h = outputH;
    lb.w = static_cast<int>(int64_t{outputH} * displayW / displayH);
  }
  lb.x = (outputW - lb.w) / 2;
  lb.y = (outputH - lb.h) / 2;
  return lb;
}

namespace letterbox_detail {

// One axis, window point -> display pixel, in integers: v * out / win is the output position in
// units of 1/win pixel, so nothing is rounded before the final division.
inline int64_t ToDisplay(int v, int win, int out, int origin, int size, int display) {
  int64_t scaled = int64_t{v} * out - int64_t{origin} * win;  // in 1/win output pixels
  int64_t span = int64_t{size} * win;
  if (scaled < 0) return -1;
  return scaled * display / span;
}

// One axis, display pixel -> window point nearest the centre of that pixel, ties going down:
// that point lies inside the pixel whenever the pixel is at least one point wide.
inline int ToWindow(int d, int win, int out, int origin, int size, int display) {
  // centre in window points = n / q
  int64_t n = (int64_t{origin} * 2 * display + (int64_t{d} * 2 + 1) * size) * win;
  int64_t q = int64_t{2} * display * out;
  // ceil(n / q - 1/2) = ceil((2n - q) / 2q)
  int64_t p = 2 * n - q;
  int64_t r = 2 * q;
  return static_cast<int>(p >= 0 ? (p + r - 1) / r : -(-p / r));
}

}  // namespace letterbox_detail

// Window point -> display pixel; false when the point is outside the display rectangle.
inline bool WindowToDisplay(const Letterbox& lb, int wx, int wy, int* dx, int* dy) {
  if (lb.w <= 0 || lb.h <= 0 || lb.windowW <= 0 || lb.windowH <= 0) return false;
  int64_t x = letterbox_detail::ToDisplay(wx, lb.windowW, lb.outputW, lb.x, lb.w, lb.displayW);
  int64_t y = letterbox_detail::ToDisplay(wy, lb.windowH, lb.outputH, lb.y, lb.h, lb.displayH);
  if (x < 0 || y < 0 || x >= lb.displayW || y >= lb.displayH) return false;
  *dx = static_cast<int>(x);
  *dy = static_cast<int>(y);
  return true;
}

// Window point -> display pixel, pulled to the nearest display pixel when outside.
inline void WindowToDisplayClamped(const Letterbox& lb, int wx, int wy, int* dx, int* dy) {
  *dx = 0;
  *dy = 0;
  if (lb.w <= 0 || lb.h <= 0 || lb.windowW <= 0 || lb.windowH <= 0) return;
  int64_t x = letterbox_detail::ToDisplay(wx, lb.windowW, lb.outputW, lb.x, lb.w, lb.displayW);
  int64_t y = letterbox_detail::ToDisplay(wy, lb.windowH, lb.outputH, lb.y, lb.h, lb.displayH);
  *dx = static_cast<int>(std::clamp<int64_t>(x, 0, lb.displayW - 1));
  *dy = static_cast<int>(std::clamp<int64_t>(y, 0, lb.displayH - 1));
}

// Display pixel -> the window point over its centre.
inline void DisplayToWindow(const Letterbox& lb, int dx, int dy, int* wx, int* wy) {
  *wx = 0;
  *wy = 0;
  if (lb.displayW <= 0 || lb.displayH <= 0 || lb.outputW <= 0 || lb.outputH <= 0) return;
  dx = std::clamp(dx, 0, lb.displayW - 1);
  dy = std::clamp(dy, 0, lb.displayH - 1);
  *wx = letterbox_detail::ToWindow(dx, lb.windowW, lb.outputW, lb.x, lb.w, lb.displayW);
  *wy = letterbox_detail::ToWindow(dy, lb.windowH, lb.outputH, lb.y, lb.h, lb.displayH);
}

}  // namespace tc::plat
