/*
 * Draws a small picture from a circle and a tilted ellipse, taking each pixel's alpha from how
 * many of its 16 sample points hit a shape.
 */
#include "resources/icon.h"

#include <cmath>

namespace tc {
namespace {

// A red fruit with a green leaf on a transparent ground, antialiased by 4x4 supersampling.
struct Icon {
  uint32_t pixels[kIconSize * kIconSize];
  Icon() {
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        int fruit = 0, leaf = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) {
            double px = x + (sx + 0.5) / 4.0, py = y + (sy + 0.5) / 4.0;
            double fx = px - 16.0, fy = py - 18.5;
            if (fx * fx + fy * fy <= 12.5 * 12.5) ++fruit;
            // 0.8 and 0.6 form a unit vector (0.64 + 0.36 = 1), so this turns the point without
            // stretching the ellipse.
            double lx = (px - 20.0) * 0.8 + (py - 6.0) * 0.6;
            double ly = -(px - 20.0) * 0.6 + (py - 6.0) * 0.8;
            if ((lx * lx) / 36.0 + (ly * ly) / 6.0 <= 1.0) ++leaf;
          }
        }
        uint32_t a, r, g, b;
        if (leaf > 0) {
          a = static_cast<uint32_t>(leaf * 255 / 16);
          r = 60; g = 170; b = 50;
        } else {
          // A pixel that no shape hits gets alpha 0 here, so its colour stays invisible.
          a = static_cast<uint32_t>(fruit * 255 / 16);
          double shade = 1.0 - 0.35 * (x + y) / (2.0 * kIconSize);
          r = static_cast<uint32_t>(230 * shade); g = static_cast<uint32_t>(50 * shade); b = 40;
        }
        pixels[y * kIconSize + x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
};

}  // namespace

const uint32_t* WindowIcon() {
  // Built on the first call and kept until exit, so callers must not free the pixels.
  static const Icon icon;
  return icon.pixels;
}

}  // namespace tc
