#include "tools/sprite_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>

#include "game/rules/hero.h"
#include "tools/data_pictures.h"

namespace tc::art {
namespace {

constexpr double kTau = 2 * M_PI;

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

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s <= 16; s += 8) {
    const double ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << s;
  }
  return out;
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double x, double y, double outer, double inner, int points,
              double turn = 0) {
  cairo_new_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    const double r = i % 2 == 0 ? outer : inner, a = -M_PI / 2 + turn + i * M_PI / points;
    cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void HeartPath(cairo_t* cr, double x, double y, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, x, y + s * 0.45);
  cairo_curve_to(cr, x - s * 0.9, y - s * 0.1, x - s * 0.45, y - s * 0.75, x, y - s * 0.3);
  cairo_curve_to(cr, x + s * 0.45, y - s * 0.75, x + s * 0.9, y - s * 0.1, x, y + s * 0.45);
  cairo_close_path(cr);
}

void Disc(cairo_t* cr, double x, double y, double r, uint32_t fill, uint32_t rim, double line) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, kTau);
  SetRgb(cr, fill);
  cairo_fill_preserve(cr);
  SetRgb(cr, rim);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

// Text centred on (x, y) in DejaVu Sans Bold, filled with fill and outlined with rim; made
// smaller when it would be wider than maxWidth (0: no limit).
void Text(cairo_t* cr, const std::string& text, double x, double y, double size, uint32_t fill,
          uint32_t rim, double outline, double maxWidth = 0) {
  if (cairo_font_face_t* face = DejaVuFace("DejaVuSans-Bold.ttf"))
    cairo_set_font_face(cr, face);
  else
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  if (maxWidth > 0 && e.width > maxWidth) {
    cairo_set_font_size(cr, size * maxWidth / e.width);
    cairo_text_extents(cr, text.c_str(), &e);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text.c_str());
  if (outline > 0) {
    SetRgb(cr, rim);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  SetRgb(cr, fill);
  cairo_fill(cr);
}

// Draws what paint draws at the given opacity (a fade), through a group.
void Faded(cairo_t* cr, double alpha, const std::function<void()>& paint) {
  cairo_push_group(cr);
  paint();
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
}

// --- board pieces --------------------------------------------------------------------------

void Fruit(const Frame& f) {
  cairo_t* cr = f.cr;
  const int kind = std::atoi(f.Arg(0).c_str());
  const double cx = f.w() / 2, cy = f.h() * 0.55, size = f.w() * 0.66;
  double dx = 0, dy = 0, sx = 1, sy = 1, turn = 0, alpha = 1;
  if (f.index < 144) {  // walk: a hop per cycle, leaning and squashing toward the direction
    const int dir = f.index / 24;
    const double t = f.Phase(dir * 24, 24), a = dir * M_PI / 3;
    dy = -std::fabs(std::sin(M_PI * t)) * f.h() * 0.1 + std::sin(a) * 2;
    dx = std::cos(a) * 3 * std::sin(M_PI * t);
    turn = 0.18 * std::cos(a) * std::sin(kTau * t);
    sx = 1 + 0.07 * std::cos(kTau * t);
    sy = 1 - 0.07 * std::cos(kTau * t);
    if (std::cos(a) < -0.1) sx = -sx;  // walking left: the drawing faces left
  } else if (f.index < 168) {          // bounce: squash on the ground, stretch in the air
    const double t = f.Phase(144, 24);
    dy = -std::fabs(std::sin(M_PI * t)) * f.h() * 0.12;
    sx = 1 + 0.12 * std::cos(kTau * t);
    sy = 1 - 0.12 * std::cos(kTau * t);
  } else if (f.index < 192) {  // turn about the upright axis
    const double c = std::cos(kTau * f.Phase(168, 24));
    sx = std::fabs(c) < 0.12 ? (c < 0 ? -0.12 : 0.12) : c;
  } else if (f.index < 216) {  // shrink and fade
    const double t = f.Phase(192, 24);
    sx = sy = 1 - 0.7 * t;
    alpha = 1 - t;
  } else {  // grow from nothing with a little overshoot
    const double t = (f.index - 215) / 24.0;
    sx = sy = 0.2 + 0.8 * std::sin(t * M_PI * 0.6) / std::sin(M_PI * 0.6);
    alpha = std::min(1.0, 0.4 + t * 1.6);
  }
  Faded(cr, alpha, [&] {
    cairo_translate(cr, cx + dx, cy + dy);
    cairo_rotate(cr, turn);
    cairo_scale(cr, sx, sy);
    DrawFruit(cr, kind, 0, 0, size);
  });
}

void Coin(const Frame& f) {
  cairo_t* cr = f.cr;
  const int value = f.index / 16, sparkle = f.index % 16;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.4;
  Disc(cr, cx, cy, r, 0xE8B020, 0x7A5000, 2.5);
  Disc(cr, cx, cy, r * 0.78, 0xF8D040, 0xB08010, 1.2);
  Text(cr, std::to_string(value + 1), cx, cy + 1, value >= 9 ? r * 0.9 : r * 1.1, 0x6A3A00,
       0xFFF0B0, 2);
  const double a = kTau * sparkle / 16 - M_PI / 2,
               s = 3 + 3 * std::fabs(std::sin(M_PI * sparkle / 8));
  SetRgb(cr, 0xFFFFF0);
  StarPath(cr, cx + r * 0.8 * std::cos(a), cy + r * 0.8 * std::sin(a), s, s * 0.3, 4);
  cairo_fill(cr);
}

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
    Disc(cr, x, y, r * 0.25, 0xF04060, 0x600010, 1.2);
  } else {  // "black" or "white": a shiny ball
    const bool white = icon == "white";
    Disc(cr, x, y, r, white ? 0xF0F0F0 : 0x202020, white ? 0x707070 : 0x000000, 2);
    Disc(cr, x - r * 0.35, y - r * 0.35, r * 0.22, white ? 0xFFFFFF : 0x909090,
         white ? 0xFFFFFF : 0x909090, 0);
  }
}

void Bonus(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.38;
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
  Text(cr, std::to_string(f.index), cx, cy, f.index >= 10 ? r * 0.95 : r * 1.2, 0xFFFFFF, 0x000000,
       0);
}

// --- numbers and the HUD -------------------------------------------------------------------

void Digit(cairo_t* cr, int d, double x, double y, double size) {
  Text(cr, std::to_string(d), x, y, size, 0xFFF4C0, 0x5A2A00, size * 0.1);
}

void RollDigits(const Frame& f) {
  static constexpr int kOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  cairo_t* cr = f.cr;
  const int step = f.index / 3;
  const double roll = (f.index % 3) / 3.0, size = f.h() * 0.8;
  cairo_rectangle(cr, 0, 2, f.w(), f.h() - 4);
  cairo_clip(cr);
  Digit(cr, kOrder[step % 10], f.w() / 2, f.h() / 2 - roll * f.h(), size);
  if (roll > 0) Digit(cr, kOrder[(step + 1) % 10], f.w() / 2, f.h() / 2 + (1 - roll) * f.h(), size);
}

void Numerals(const Frame& f) { Digit(f.cr, f.index % 10, f.w() / 2, f.h() / 2, f.h() * 0.8); }

void Heart(const Frame& f) {
  cairo_t* cr = f.cr;
  const std::string& motion = f.Arg(0);
  const double cx = f.w() / 2, cy = f.h() / 2, s = std::min(f.w(), f.h()) * 0.48;
  const auto paint = [&](double scale) {
    HeartPath(cr, 0, 0, s * scale);
    SetRgb(cr, 0xE02838);
    cairo_fill_preserve(cr);
    SetRgb(cr, 0x600010);
    cairo_set_line_width(cr, std::max(1.5, s * 0.06));
    cairo_stroke(cr);
  };
  if (motion == "break" && f.index > 0) {  // the two halves part and fade
    const double t = f.index / double(f.row.frames - 1);
    for (int side : {-1, 1}) {
      cairo_save(cr);
      cairo_rectangle(cr, side < 0 ? 0 : cx, 0, cx, f.h());
      cairo_clip(cr);
      Faded(cr, 1 - t * 0.85, [&] {
        cairo_translate(cr, cx + side * t * s * 0.4, cy + t * s * 0.3);
        cairo_rotate(cr, side * t * 0.5);
        paint(1 - t * 0.2);
      });
      cairo_restore(cr);
    }
    return;
  }
  double scale = 1;
  if (motion == "pulse") scale = 0.85 + 0.15 * std::sin(kTau * f.index / f.row.frames);
  if (motion == "grow") scale = (f.index + 1.0) / f.row.frames;
  cairo_translate(cr, cx, cy);
  paint(scale);
}

void Gauge(const Frame& f) {
  cairo_t* cr = f.cr;
  // The glass: a frame around the tube window (x 20..60, y 10..100 of the frame), a solid base
  // below it that covers the water standing lower than the tube.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  RoundRect(cr, 4, 2, f.w() - 8, f.h() - 4, 10);
  RoundRect(cr, 20, 10, 40, 91, 6);
  SetRgb(cr, f.index == 0 ? 0x4A6A8A : 0x5A7A9A);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  RoundRect(cr, 20, 10, 40, 91, 6);
  SetRgb(cr, 0xE0F0FF);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Text(cr, "TIME", f.w() / 2, 140, 16, 0xFFFFFF, 0x203040, 2);
}

void Water(const Frame& f) {
  cairo_t* cr = f.cr;
  const uint32_t c = f.Colour(0, 0x3070E0);
  const double phase = kTau * f.index / 6;
  cairo_new_path(cr);
  cairo_move_to(cr, 0, f.h());
  for (int x = 0; x <= f.w(); x += 2) cairo_line_to(cr, x, 4 + 2.5 * std::sin(phase + x * 0.3));
  cairo_line_to(cr, f.w(), f.h());
  cairo_close_path(cr);
  SetRgb(cr, c);
  cairo_fill(cr);
  SetRgb(cr, Mix(c, 0xFFFFFF, 0.5));
  cairo_rectangle(cr, 6, 10, 5, f.h() - 14);
  cairo_fill(cr);
}

void Surface(const Frame& f) {
  cairo_t* cr = f.cr;
  cairo_new_path(cr);
  for (int x = 2; x <= f.w() - 2; x += 2)
    cairo_line_to(cr, x, f.h() / 2 + 2 * std::sin(x * 0.4 + f.index * M_PI));
  SetRgb(cr, 0xFFFFFF);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// --- road map ------------------------------------------------------------------------------

void Road(const Frame& f) {
  cairo_t* cr = f.cr;
  SetRgb(cr, 0x8A6A3A);
  cairo_rectangle(cr, 0, 38, f.w(), 34);
  cairo_fill(cr);
  SetRgb(cr, 0x5A3A1A);
  cairo_rectangle(cr, 0, 38, f.w(), 3);
  cairo_rectangle(cr, 0, 69, f.w(), 3);
  cairo_fill(cr);
  SetRgb(cr, 0xF0E0A0);
  const double shift = f.index * f.w() / f.row.frames;
  for (double x = -f.w() + shift; x < f.w(); x += 32) cairo_rectangle(cr, x, 53, 16, 4);
  cairo_fill(cr);
}

void Dots(const Frame& f) {
  static constexpr uint32_t kColours[] = {0xF0E8C0, 0xD8C890, 0xE8D8A8,
                                          0xC8B880, 0xF8F0D0, 0xE0D098};
  Disc(f.cr, f.w() / 2, f.h() / 2, f.w() * 0.3, kColours[f.index % 6], 0x5A4A20, 1.5);
}

void MapCoin(const Frame& f) {
  cairo_t* cr = f.cr;
  const int group = f.index / 8, k = f.index % 8;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.38;
  if (group == 0) {  // the current point blinks: a halo that swells and shrinks
    const double glow = std::fabs(std::sin(M_PI * k / 8));
    Disc(cr, cx, cy, r * (1 + 0.25 * glow), Mix(0xF8D040, 0xFFFFFF, glow), 0xFFFFFF, 2);
  } else {
    Disc(cr, cx, cy, r, group == 1 ? 0xE8B020 : 0x909098, group == 1 ? 0x6A4000 : 0x404048, 2);
  }
  const double a = kTau * k / 8;
  SetRgb(cr, 0xFFFFFF, group == 2 ? 0.5 : 1.0);
  StarPath(cr, cx + r * 0.5 * std::cos(a), cy + r * 0.5 * std::sin(a), 3, 1, 4);
  cairo_fill(cr);
}

// --- figures and scenes --------------------------------------------------------------------

struct Face {
  uint32_t skin = 0xF4C8A0, hair = 0x6A3A1A;
  double eyes = 1;     // 1 open .. 0 shut
  double look = 0;     // pupils -1 left .. 1 right
  double smile = 0.5;  // -1 frown .. 1 grin
  double open = 0;     // mouth opening 0 .. 1
  double tilt = 0, dx = 0, dy = 0;
};

void DrawFace(cairo_t* cr, const Face& face, double x, double y, double r) {
  cairo_save(cr);
  cairo_translate(cr, x + face.dx, y + face.dy);
  cairo_rotate(cr, face.tilt);
  Disc(cr, 0, 0, r, face.skin, 0x5A3010, r * 0.06);
  SetRgb(cr, face.hair);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, r, M_PI * 1.05, M_PI * 1.95);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int side : {-1, 1}) {
    const double ex = side * r * 0.35, ey = -r * 0.1;
    cairo_save(cr);
    cairo_translate(cr, ex, ey);
    cairo_scale(cr, 1, std::max(0.08, face.eyes));
    Disc(cr, 0, 0, r * 0.17, 0xFFFFFF, 0x202020, r * 0.03);
    Disc(cr, face.look * r * 0.07, 0, r * 0.08, 0x202020, 0x202020, 0);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  const double my = r * 0.4, mw = r * 0.4, bend = face.smile * r * 0.25;
  cairo_move_to(cr, -mw, my - bend * 0.5);
  cairo_curve_to(cr, -mw * 0.5, my + bend, mw * 0.5, my + bend, mw, my - bend * 0.5);
  if (face.open > 0.05) {
    cairo_curve_to(cr, mw * 0.5, my + bend + face.open * r * 0.35, -mw * 0.5,
                   my + bend + face.open * r * 0.35, -mw, my - bend * 0.5);
    cairo_close_path(cr);
    SetRgb(cr, 0x801818);
    cairo_fill_preserve(cr);
  }
  SetRgb(cr, 0x401008);
  cairo_set_line_width(cr, r * 0.06);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The hero's expression in frame f, by the range of the game's action table it falls in.
Face HeroFace(int f) {
  Face face;
  const auto in = [&](int action, double* t) {
    const HeroActionFrames& a = kHeroActions[action];
    if (f < a.first || f > a.last || a.last <= a.first) return false;
    *t = (f - a.first) / double(a.last - a.first);
    return true;
  };
  double t = 0;
  if (in(5, &t)) {  // a line: cheering with a hop
    face.smile = 1;
    face.open = 0.7;
    face.dy = -std::fabs(std::sin(kTau * t)) * 10;
  } else if (in(4, &t)) {  // a refused click: frowning, shaking the head
    face.smile = -0.8;
    face.dx = std::sin(3 * kTau * t) * 5;
    face.eyes = 0.7;
  } else if (in(3, &t)) {  // laughing
    face.smile = 1;
    face.open = std::fabs(std::sin(3 * M_PI * t));
    face.tilt = 0.1 * std::sin(kTau * t);
  } else if (in(2, &t)) {  // looking about
    face.look = std::sin(kTau * t);
    face.smile = 0.3;
  } else if (in(1, &t)) {  // blinking with a smile
    face.eyes = std::fabs(t - 0.5) < 0.15 ? 0.1 : 1;
    face.smile = 0.8;
  }
  return face;
}

void FaceRecipe(const Frame& f) {
  const std::string& who = f.Arg(0);
  Face face;
  if (who == "hero") {
    face = HeroFace(f.index);
  } else {
    const double t = f.index / double(f.row.frames);
    if (who == "mire") {
      face.skin = 0xF8D8C0;
      face.hair = 0xE0A020;
      face.smile = 0.7;
    }
    face.dy = std::sin(kTau * t) * 4;
    face.tilt = 0.12 * std::sin(kTau * t);
    face.eyes = f.index == f.row.frames / 2 ? 0.1 : 1;
  }
  DrawFace(f.cr, face, f.w() / 2, f.h() / 2 + 4, std::min(f.w(), f.h()) * 0.4);
}

void Figure(const Frame& f) {
  cairo_t* cr = f.cr;
  const uint32_t coat = f.Colour(0, 0x2E6AD0), hair = f.Colour(1, 0x6A3A1A);
  const double t = f.index / double(f.row.frames), cx = f.w() / 2;
  RoundRect(cr, cx - 45, 130, 90, 140, 30);
  SetRgb(cr, coat);
  cairo_fill(cr);
  SetRgb(cr, Mix(coat, 0x000000, 0.5));
  cairo_rectangle(cr, cx - 35, 265, 25, 30);
  cairo_rectangle(cr, cx + 10, 265, 25, 30);
  cairo_fill(cr);
  for (int side : {-1, 1}) {  // arms; the right one waves
    const double a = side < 0 ? 0.3 : -2.5 + 0.45 * std::sin(kTau * t * 2);
    cairo_save(cr);
    cairo_translate(cr, cx + side * 42, 150);
    cairo_rotate(cr, a);
    RoundRect(cr, -10, 0, 20, 80, 10);
    SetRgb(cr, coat);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  Face face;
  face.skin = Mix(0xF4C8A0, coat, 0.08);
  face.hair = hair;
  face.smile = 0.6 + 0.4 * std::sin(kTau * t);
  face.open = 0.3 * std::fabs(std::sin(kTau * t * 2));
  DrawFace(cr, face, cx, 78, 52);
}

void Traveller(const Frame& f) {
  cairo_t* cr = f.cr;
  const double t = kTau * f.index / f.row.frames;
  if (f.Arg(0) == "horse") {
    SetRgb(cr, 0x7A4A20);
    for (int i = 0; i < 4; ++i) {  // legs, trotting in pairs
      const double swing = 0.35 * std::sin(t + (i % 2) * M_PI), x = 28 + i * 20;
      cairo_save(cr);
      cairo_translate(cr, x, 62);
      cairo_rotate(cr, swing);
      cairo_rectangle(cr, -4, 0, 8, 32);
      cairo_restore(cr);
      cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 58, 52 + 2 * std::sin(2 * t));
    cairo_scale(cr, 42, 18);
    cairo_arc(cr, 0, 0, 1, 0, kTau);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 88, 48);
    cairo_line_to(cr, 104, 16);
    cairo_line_to(cr, 116, 24);
    cairo_line_to(cr, 98, 56);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetRgb(cr, 0x2A1A08);
    cairo_rectangle(cr, 92, 20, 6, 26);  // mane
    cairo_fill(cr);
  } else {
    RoundRect(cr, 10, 40, 100, 34, 6);
    SetRgb(cr, 0xA87840);
    cairo_fill(cr);
    for (double x : {30.0, 90.0}) {  // wheels with turning spokes
      Disc(cr, x, 80, 16, 0x5A3A1A, 0x2A1A08, 3);
      for (int k = 0; k < 3; ++k) {
        const double a = t / 2 + k * M_PI / 3;
        cairo_new_path(cr);
        cairo_move_to(cr, x - 14 * std::cos(a), 80 - 14 * std::sin(a));
        cairo_line_to(cr, x + 14 * std::cos(a), 80 + 14 * std::sin(a));
        SetRgb(cr, 0xD8B070);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
    }
    Face face;
    face.dy = 1.5 * std::sin(2 * t);
    DrawFace(cr, face, 60, 24, 18);
  }
}

void Title(const Frame& f) {
  const double t = (f.index + 1.0) / f.row.frames;
  Faded(f.cr, t, [&] {
    Text(f.cr, f.Arg(0), f.w() / 2, f.h() / 2, f.h() * 0.7, 0xFFD040, 0x6A2000, 6, f.w() - 20);
  });
}

void Gold(const Frame& f) {
  cairo_t* cr = f.cr;
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i <= row; ++i) {
      const double x = f.w() / 2 + (i - row / 2.0) * 34, y = 24 + row * 22;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1, 0.55);
      Disc(cr, 0, 0, 20, 0xE8B020, 0x6A4000, 3);
      cairo_restore(cr);
    }
  const double a = kTau * f.index / f.row.frames;
  SetRgb(cr, 0xFFFFF0);
  StarPath(cr, f.w() / 2 + 40 * std::cos(a), 45 + 18 * std::sin(a), 8, 2, 4);
  cairo_fill(cr);
}

void Tear(const Frame& f) {
  cairo_t* cr = f.cr;
  // 0 a bead on the cheek, 1-10 it swells, 11-27 it falls, 28 it splashes.
  const int i = f.index;
  double y = 20, s = 6;
  if (i >= 1 && i <= 10) s = 6 + i * 1.2;
  if (i > 10) {
    s = 18;
    y = 20 + (i - 10) * (i - 10) * 1.1;
  }
  if (i >= 28) {
    for (int k = 0; k < 6; ++k) {
      const double a = M_PI + k * M_PI / 5;
      Disc(cr, f.w() / 2 + 22 * std::cos(a), f.h() - 20 + 12 * std::sin(a), 4, 0x80C8FF, 0x3070C0,
           1);
    }
    return;
  }
  const double x = f.w() / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - s * 1.6);
  cairo_curve_to(cr, x + s, y - s * 0.2, x + s, y + s, x, y + s);
  cairo_curve_to(cr, x - s, y + s, x - s, y - s * 0.2, x, y - s * 1.6);
  SetRgb(cr, 0x80C8FF);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0x3070C0);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void Moon(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.42;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + r * 0.45, cy - r * 0.2, r * 0.85, 0, kTau);
  SetRgb(cr, f.index == 0 ? 0xF0E8B0 : 0xFFF8D0);
  cairo_fill(cr);
}

void Star(const Frame& f) {
  cairo_t* cr = f.cr;
  const uint32_t c = f.Colour(0, 0xFFFFFF);
  const double cx = f.w() / 2, cy = f.h() / 2;
  if (f.index < 2) {  // twinkling
    StarPath(cr, cx, cy, f.index == 0 ? 7 : 10, 3, 4);
  } else if (f.index < 6) {  // the launch: growing brighter
    StarPath(cr, cx, cy, 10 + (f.index - 2) * 2, 3.5, 4, (f.index - 2) * 0.2);
  } else {  // flying down to the right with a tail behind it
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx - 12, cy - 20);
    SetRgb(cr, c, 0.6);
    cairo_set_line_width(cr, 4 - (f.index - 6) * 0.5);
    cairo_stroke(cr);
    StarPath(cr, cx, cy, 9, 3, 5, (f.index - 6) * 0.3);
  }
  SetRgb(cr, c);
  cairo_fill(cr);
}

void Glow(const Frame& f) {
  cairo_t* cr = f.cr;
  // 0-8 the announcement grows, 8-18 the flight, 18-24 the burst spreads and fades.
  const int i = f.index;
  double strength = 0, radius = 60;
  if (i <= 8) {
    strength = 0.1 + 0.05 * i;
    radius = 60 + 5 * i;
  } else if (i <= 18) {
    strength = 0.5 + 0.05 * (i - 8);
    radius = 100 + 4 * (i - 8);
  } else {
    strength = 1 - 0.14 * (i - 18);
    radius = 140 + 12 * (i - 18);
  }
  const double cx = f.w() / 2, cy = f.h() * 0.4;
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, strength);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.7, 1, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

// --- panels and buttons --------------------------------------------------------------------

// The look of a button in highlight state h: 0 idle, 1 pressed or hovered, 2 and 3 the two
// blink phases.
void ButtonFace(cairo_t* cr, double w, double h, int state, const std::string& label) {
  static constexpr uint32_t kFill[4] = {0x2A5A9A, 0x3A7AC8, 0xC88A20, 0xE8B040};
  static constexpr uint32_t kRim[4] = {0xB0C8E8, 0xFFFFFF, 0xFFF0B0, 0xFFFFFF};
  const double m = 3, r = std::min(h / 2 - m, 16.0);
  RoundRect(cr, m, m, w - 2 * m, h - 2 * m, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  const uint32_t top = Mix(kFill[state], 0xFFFFFF, 0.35), bottom = Mix(kFill[state], 0, 0.3);
  cairo_pattern_add_color_stop_rgb(g, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0,
                                   (top & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((bottom >> 16) & 255) / 255.0,
                                   ((bottom >> 8) & 255) / 255.0, (bottom & 255) / 255.0);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetRgb(cr, kRim[state]);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  Text(cr, label, w / 2, h / 2, h * 0.42, 0xFFFFFF, 0x102040, 2, w - 20);
}

void Panel(const Frame& f) {
  const size_t label = static_cast<size_t>(f.index / 4);
  ButtonFace(f.cr, f.w(), f.h(), f.index % 4, f.Arg(label));
}

void Button(const Frame& f) { ButtonFace(f.cr, f.w(), f.h(), f.index % 4, f.Arg(0)); }

void Banner(const Frame& f) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 4, 4, f.w() - 8, f.h() - 8, 30);
  SetRgb(cr, f.index == 0 ? 0x801020 : 0x981830);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0xFFD040);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  Text(cr, f.Arg(0), f.w() / 2, f.h() / 2, f.h() * 0.42, 0xFFF0C0, 0x400008, 4, f.w() - 40);
}

// --- effects -------------------------------------------------------------------------------

void Effect(const Frame& f) {
  cairo_t* cr = f.cr;
  const std::string& kind = f.Arg(0);
  const uint32_t c = f.Colour(1, 0xF07020);
  const double t = (f.index + 1.0) / f.row.frames, cx = f.w() / 2, cy = f.h() / 2;
  const double reach = f.w() * 0.42;
  Faded(cr, 1.2 - t, [&] {
    if (kind == "flash") {
      SetRgb(cr, Mix(0xFFFFFF, c, t));
      StarPath(cr, cx, cy, reach * (0.3 + 0.7 * t), reach * 0.15 * (1 + t), 8, t);
      cairo_fill(cr);
    } else if (kind == "splash") {
      for (int k = 0; k < 8; ++k) {
        const double a = -M_PI * (0.1 + 0.8 * k / 7.0);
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
  cairo_rotate(cr, M_PI / 4 + kSwing[f.index % 8]);
  RoundRect(cr, -46, -5, 46, 10, 4);
  SetRgb(cr, 0xC08850);
  cairo_fill(cr);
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
    const double a = turn + kind * kTau / 7;
    DrawFruit(cr, kind, cx + std::cos(a) * f.w() * 0.33, cy + std::sin(a) * f.h() * 0.33,
              f.w() * 0.22);
  }
}

using Recipe = void (*)(const Frame&);

const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> recipes = {{"fruit", Fruit},
                                                        {"coin", Coin},
                                                        {"bonus", Bonus},
                                                        {"marker", Marker},
                                                        {"rolldigits", RollDigits},
                                                        {"numerals", Numerals},
                                                        {"heart", Heart},
                                                        {"gauge", Gauge},
                                                        {"water", Water},
                                                        {"surface", Surface},
                                                        {"road", Road},
                                                        {"dots", Dots},
                                                        {"mapcoin", MapCoin},
                                                        {"face", FaceRecipe},
                                                        {"figure", Figure},
                                                        {"traveller", Traveller},
                                                        {"title", Title},
                                                        {"gold", Gold},
                                                        {"tear", Tear},
                                                        {"moon", Moon},
                                                        {"star", Star},
                                                        {"glow", Glow},
                                                        {"panel", Panel},
                                                        {"button", Button},
                                                        {"banner", Banner},
                                                        {"effect", Effect},
                                                        {"hammer", Hammer},
                                                        {"loading", Loading}};
  return recipes;
}

}  // namespace

std::string DrawSpriteFrame(const SpriteTableRow& row, int frame, cairo_t* cr) {
  const auto it = Recipes().find(row.recipe);
  if (it == Recipes().end()) return "unknown recipe \"" + row.recipe + "\"";
  if (row.recipe == "panel" && row.args.size() * 4 < static_cast<size_t>(row.frames))
    return "a panel needs a label for every four frames";
  if ((row.recipe == "fruit" || row.recipe == "bonus" || row.recipe == "effect" ||
       row.recipe == "title" || row.recipe == "button" || row.recipe == "banner" ||
       row.recipe == "face" || row.recipe == "traveller") &&
      row.args.empty())
    return "recipe \"" + row.recipe + "\" needs an argument";
  cairo_save(cr);
  it->second(Frame{row, frame, cr});
  cairo_restore(cr);
  return "";
}

int AlphaThreshold(int x, int y) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return 8 + kBayer[y & 3][x & 3] * 15;  // 8 .. 233
}

}  // namespace tc::art
