// The recipes of the board: the fruits, coins, bonuses and markers, the effects played on
// the board and the loading picture.
#include "tools/sprite_art_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/data_pictures.h"
#include "tools/sprite_art_draw.h"

namespace tc::art {

// --- board pieces --------------------------------------------------------------------------

void Fruit(const Frame& f) {
  cairo_t* cr = f.cr;
  // The frame index picks the motion in blocks of 24: six walking directions (0 .. 143), bounce,
  // turn, shrink, and from 216 on grow. Each block only sets the shift, scale, turn and opacity
  // that the single drawing at the end uses.
  const int kind = std::atoi(f.Arg(0).c_str());
  const double cx = f.w() / 2, cy = f.h() * 0.55, size = f.w() * 0.66;
  double dx = 0, dy = 0, sx = 1, sy = 1, turn = 0, alpha = 1;
  if (f.index < 144) {  // walk: a hop per cycle, leaning and squashing toward the direction
    // Directions are 60 degrees apart. Frame 50 is direction 2 at t = 2 / 24, heading 120 degrees,
    // which is left and down the screen.
    const int dir = f.index / 24;
    const double t = f.Phase(dir * 24, 24), a = dir * M_PI / 3;
    dy = -std::fabs(std::sin(M_PI * t)) * f.h() * 0.1 + std::sin(a) * 2;
    dx = std::cos(a) * 3 * std::sin(M_PI * t);
    turn = 0.18 * std::cos(a) * std::sin(kTau * t);
    // Width and height change in opposition: 1.07 by 0.93 on the ground at t = 0, and 0.93 by 1.07
    // at the top of the hop.
    sx = 1 + 0.07 * std::cos(kTau * t);
    sy = 1 - 0.07 * std::cos(kTau * t);
    // Holds for directions 2, 3 and 4, whose cosines are -0.5, -1 and -0.5. The mirroring comes
    // after the squash so that it keeps its size.
    if (std::cos(a) < -0.1) sx = -sx;  // walking left: the drawing faces left
  } else if (f.index < 168) {          // bounce: squash on the ground, stretch in the air
    const double t = f.Phase(144, 24);
    dy = -std::fabs(std::sin(M_PI * t)) * f.h() * 0.12;
    sx = 1 + 0.12 * std::cos(kTau * t);
    sy = 1 - 0.12 * std::cos(kTau * t);
  } else if (f.index < 192) {  // turn about the upright axis
    const double c = std::cos(kTau * f.Phase(168, 24));
    // Edge-on the width would be about 0, as at frame 174, and a zero scale is an invalid matrix
    // in Cairo. A thin sliver is kept instead, with the sign telling front from mirrored back.
    sx = std::fabs(c) < 0.12 ? (c < 0 ? -0.12 : 0.12) : c;
  } else if (f.index < 216) {  // shrink and fade
    const double t = f.Phase(192, 24);
    sx = sy = 1 - 0.7 * t;
    alpha = 1 - t;
  } else {  // grow from nothing with a little overshoot
    // Counted from 215 so that frame 216 already shows something and frame 239 lands on t = 1.
    const double t = (f.index - 215) / 24.0;
    // Dividing by the end value makes the scale exactly 1 at t = 1. The sine peaks earlier, near t
    // = 0.83, where the scale is about 1.04.
    sx = sy = 0.2 + 0.8 * std::sin(t * M_PI * 0.6) / std::sin(M_PI * 0.6);
    alpha = std::min(1.0, 0.4 + t * 1.6);
  }
  // The squash is the innermost transform, so it follows the leaning fruit's own axes and not the
  // screen's.
  Faded(cr, alpha, [&] {
    cairo_translate(cr, cx + dx, cy + dy);
    cairo_rotate(cr, turn);
    cairo_scale(cr, sx, sy);
    DrawFruit(cr, kind, 0, 0, size);
  });
}

void Coin(const Frame& f) {
  cairo_t* cr = f.cr;
  // Sixteen frames per value. Frame 20 is value 1, shown as 2, with sparkle 4: the glint is at the
  // right edge and at its largest, 6 pixels.
  const int value = f.index / 16, sparkle = f.index % 16;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.4;
  Disc(cr, cx, cy, r, 0xE8B020, 0x7A5000, 2.5);
  Disc(cr, cx, cy, r * 0.78, 0xF8D040, 0xB08010, 1.2);
  // From value 9 on the number has two digits and is set smaller to fit the inner disc.
  Text(cr, std::to_string(value + 1), cx, cy + 1, value >= 9 ? r * 0.9 : r * 1.1, 0x6A3A00,
       0xFFF0B0, 2);
  const double a = kTau * sparkle / 16 - M_PI / 2,
               s = 3 + 3 * std::fabs(std::sin(M_PI * sparkle / 8));
  SetRgb(cr, 0xFFFFF0);
  StarPath(cr, cx + r * 0.8 * std::cos(a), cy + r * 0.8 * std::sin(a), s, s * 0.3, 4);
  cairo_fill(cr);
}

namespace {

// Every measure is a share of r, so an icon scales as a whole. A name that matches none of the
// tests ends up as the dark ball.
void BonusIcon(cairo_t* cr, const std::string& icon, double x, double y, double r) {
  if (icon == "flash") {
    Disc(cr, x, y, r, 0x2850C0, 0x10204A, 2);
    cairo_new_path(cr);
    const double p[][2] = {{0.15, -0.75}, {-0.4, 0.1},   {-0.02, 0.1},
                           {-0.2, 0.75},  {0.42, -0.12}, {0.04, -0.12}};
    for (const auto& q : p) cairo_line_to(cr, x + q[0] * r, y + q[1] * r);
    cairo_close_path(cr);
    SetRgb(cr, 0xFFE830);
    cairo_fill(cr);
  } else if (icon == "wand") {
    Disc(cr, x, y, r, 0x7A2AA0, 0x30104A, 2);
    cairo_new_path(cr);
    cairo_move_to(cr, x - r * 0.55, y + r * 0.55);
    cairo_line_to(cr, x + r * 0.2, y - r * 0.2);
    SetRgb(cr, 0xF0F0F0);
    cairo_set_line_width(cr, r * 0.16);
    cairo_stroke(cr);
    SetRgb(cr, 0xFFE040);
    // Painted after the stick, whose end lies within the star's inner radius and is hidden.
    StarPath(cr, x + r * 0.3, y - r * 0.3, r * 0.42, r * 0.17, 5);
    cairo_fill(cr);
  } else if (icon == "star") {
    Disc(cr, x, y, r, 0xC82020, 0x500808, 2);
    SetRgb(cr, 0xFFD030);
    StarPath(cr, x, y + r * 0.05, r * 0.75, r * 0.3, 5);
    cairo_fill(cr);
  } else if (icon == "watch") {
    Disc(cr, x, y, r, 0x1A8A8A, 0x083838, 2);
    Disc(cr, x, y, r * 0.62, 0xFFFFFF, 0x202020, 2);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - r * 0.48);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + r * 0.35, y + r * 0.1);
    // No colour is set for the hands: they use 0x202020, which the dial's Disc left as the source.
    cairo_set_line_width(cr, r * 0.1);
    cairo_stroke(cr);
  } else if (icon == "hammer") {
    Disc(cr, x, y, r, 0x8A6A4A, 0x3A2A10, 2);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -M_PI / 4);
    SetRgb(cr, 0xD8A060);
    cairo_rectangle(cr, -r * 0.08, -r * 0.3, r * 0.16, r * 0.9);
    cairo_fill(cr);
    SetRgb(cr, 0x505860);
    // The head comes after the handle and overlaps its end, so no gap shows between them.
    cairo_rectangle(cr, -r * 0.45, -r * 0.6, r * 0.9, r * 0.34);
    cairo_fill(cr);
    cairo_restore(cr);
  } else if (icon == "rose") {
    Disc(cr, x, y, r, 0x3A8A30, 0x143A10, 2);
    for (int i = 0; i < 5; ++i) {
      const double a = i * kTau / 5;
      Disc(cr, x + std::cos(a) * r * 0.3, y + std::sin(a) * r * 0.3, r * 0.36, 0xD01838, 0x600010,
           1);
    }
    // Last, to cover the place where the five overlapping petals meet.
    Disc(cr, x, y, r * 0.25, 0xF04060, 0x600010, 1.2);
  } else {  // "black" or "white": a shiny ball
    const bool white = icon == "white";
    Disc(cr, x, y, r, white ? 0xF0F0F0 : 0x202020, white ? 0x707070 : 0x000000, 2);
    Disc(cr, x - r * 0.35, y - r * 0.35, r * 0.22, white ? 0xFFFFFF : 0x909090,
         white ? 0xFFFFFF : 0x909090, 0);
  }
}

}  // namespace

void Bonus(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.38;
  // Frames alternate between plain and ringed. The ring lies outside the icon's rim, so the icon
  // drawn next does not cover it.
  if (f.index % 2 == 1) {  // the sparkle frame: a bright ring
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r + 4, 0, kTau);
    SetRgb(cr, 0xFFF8C0);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  BonusIcon(cr, f.Arg(0), cx, cy, r);
}

void Marker(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.42;
  if (f.index == 0) {  // the fixed mark: a padlock
    SetRgb(cr, 0x303030);
    cairo_set_line_width(cr, 3);
    cairo_new_path(cr);
    // An end angle below the start is raised by a full turn, so this runs over the top and makes
    // the shackle's arch.
    cairo_arc(cr, cx, cy - r * 0.15, r * 0.42, M_PI, 0);
    cairo_stroke(cr);
    RoundRect(cr, cx - r * 0.7, cy - r * 0.15, r * 1.4, r * 1.05, 3);
    SetRgb(cr, 0xC8A030);
    cairo_fill_preserve(cr);
    SetRgb(cr, 0x403010);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return;
  }
  Disc(cr, cx, cy, r, 0x202020, 0xF03020, 2.5);
  // The number is the frame index itself. With an outline of 0 Text skips the stroke, so the rim
  // colour has no effect.
  Text(cr, std::to_string(f.index), cx, cy, f.index >= 10 ? r * 0.95 : r * 1.2, 0xFFFFFF, 0x000000,
       0);
}

// --- effects -------------------------------------------------------------------------------

void Effect(const Frame& f) {
  cairo_t* cr = f.cr;
  const std::string& kind = f.Arg(0);
  const uint32_t c = f.Colour(1, 0xF07020);
  // Runs from one step above 0 to exactly 1, so the first frame already shows something.
  const double t = (f.index + 1.0) / f.row.frames, cx = f.w() / 2, cy = f.h() / 2;
  const double reach = f.w() * 0.42;
  // Faded clamps the opacity, so the effect stays solid until t = 0.2 and then falls to 0.2 on the
  // last frame.
  Faded(cr, 1.2 - t, [&] {
    if (kind == "flash") {
      SetRgb(cr, Mix(0xFFFFFF, c, t));
      StarPath(cr, cx, cy, reach * (0.3 + 0.7 * t), reach * 0.15 * (1 + t), 8, t);
      cairo_fill(cr);
    } else if (kind == "splash") {
      for (int k = 0; k < 8; ++k) {
        // Fans the drops from 18 to 162 degrees above the horizontal, all of them upward.
        const double a = -M_PI * (0.1 + 0.8 * k / 7.0);
        // The outward path is linear in t while the fall grows with its square, so the drops rise
        // and then curve down.
        const double x = cx + std::cos(a) * reach * t,
                     y = cy + std::sin(a) * reach * t + reach * t * t * 0.8;
        Disc(cr, x, y, 3 + 3 * (1 - t), c, Mix(c, 0, 0.5), 1);
      }
    } else if (kind == "stars") {
      for (int k = 0; k < 6; ++k) {
        const double a = k * kTau / 6 + t;
        SetRgb(cr, c);
        StarPath(cr, cx + std::cos(a) * reach * t, cy + std::sin(a) * reach * t, 8 - 3 * t, 3, 5,
                 t * 2);
        cairo_fill(cr);
      }
    } else {  // burst
      // The core shrinks as the sparks fly out, both ending at radius 2. An unrecognised kind is
      // drawn this way too.
      Disc(cr, cx, cy, reach * 0.25 * (1 - t) + 2, 0xFFF8C0, c, 2);
      for (int k = 0; k < 10; ++k) {
        const double a = k * kTau / 10 + 0.3;
        Disc(cr, cx + std::cos(a) * reach * t, cy + std::sin(a) * reach * t, 5 * (1 - t) + 2, c,
             Mix(c, 0, 0.5), 1);
      }
    }
  });
}

void Hammer(const Frame& f) {
  // Raised, swinging down onto the stone, a small rebound, raised again.
  static constexpr double kSwing[8] = {0.55, 0.35, 0.1, -0.2, -0.35, -0.25, 0.0, 0.3};
  cairo_t* cr = f.cr;
  cairo_translate(cr, f.w() - 10, f.h() - 10);  // the grip end, the handle rising to the left
  // The handle points left from the grip, so a larger angle lifts the head: the first frame, at
  // about 77 degrees, is nearly upright and frame 4, at about 25, is the lowest.
  cairo_rotate(cr, M_PI / 4 + kSwing[f.index % 8]);
  RoundRect(cr, -46, -5, 46, 10, 4);
  SetRgb(cr, 0xC08850);
  cairo_fill(cr);
  // Reaches 6 pixels over the handle's end, so it is painted second.
  RoundRect(cr, -58, -18, 18, 36, 4);
  SetRgb(cr, 0x707880);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0x303438);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void Loading(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w() / 2, cy = f.h() / 2, turn = kTau * f.index / f.row.frames;
  for (int kind = 1; kind <= 7; ++kind) {
    // Kinds 1 to 7 sit evenly on an ellipse that follows the canvas's proportions and makes one
    // full turn over the row. The fruits move around it but are not themselves turned.
    const double a = turn + kind * kTau / 7;
    DrawFruit(cr, kind, cx + std::cos(a) * f.w() * 0.33, cy + std::sin(a) * f.h() * 0.33,
              f.w() * 0.22);
  }
}

}  // namespace tc::art
