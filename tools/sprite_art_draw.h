// The shared drawing of the sprite recipes: the frame being drawn (its row, index and canvas) and
// the small Cairo helpers every recipe builds on. Internal to the sprite tool.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "tools/sprite_table.h"

namespace tc::art {

constexpr double kTau = 2 * M_PI;

// One frame being drawn: its row of the sprite table, its index in the row and the canvas.
struct Frame {
  const SpriteTableRow& row;
  int index;
  cairo_t* cr;
  double w() const { return row.width; }
  double h() const { return row.height; }
  // 0 .. 1 across count frames starting at first (the last frame just below 1).
  double Phase(int first, int count) const { return (index - first) / double(count); }
  const std::string& Arg(size_t i) const {
    static const std::string none;
    return i < row.args.size() ? row.args[i] : none;
  }
  uint32_t Colour(size_t i, uint32_t fallback) const {
    const std::string& s = Arg(i);
    return s.empty() ? fallback : static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 16));
  }
};

// 0xRRGGBB a moved toward b by t (0 .. 1), channel by channel.
uint32_t Mix(uint32_t a, uint32_t b, double t);
// A rectangle with corners of radius r, added to the path as a sub-path.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A new path: a star of points tips at radius outer and notches at radius inner around (x, y),
// the first tip straight up, turned by turn radians.
void StarPath(cairo_t* cr, double x, double y, double outer, double inner, int points,
              double turn = 0);
// A new path: a heart of size s around (x, y).
void HeartPath(cairo_t* cr, double x, double y, double s);
// A circle filled with fill and outlined with rim in a line of width line.
void Disc(cairo_t* cr, double x, double y, double r, uint32_t fill, uint32_t rim, double line);
// Text centred on (x, y) in DejaVu Sans Bold, filled with fill and outlined with rim; made
// smaller when it would be wider than maxWidth (0: no limit).
void Text(cairo_t* cr, const std::string& text, double x, double y, double size, uint32_t fill,
          uint32_t rim, double outline, double maxWidth = 0);
// Draws what paint draws at the given opacity (a fade), through a group.
void Faded(cairo_t* cr, double alpha, const std::function<void()>& paint);

}  // namespace tc::art
