// The recipes of the road map and of the story scenes: the road, its dots and coins, the
// title, the gold, the tear, the moon, the stars and the glow.
#include "tools/sprite_art_recipes.h"

#include <cmath>
#include <cstdint>

#include "tools/data_pictures.h"
#include "tools/sprite_art_draw.h"

namespace tc::art {

// --- road map ------------------------------------------------------------------------------

void Road(const Frame& f) {
  // The road is a band from y 38 to y 72, and the two dark kerbs are 3 units high and lie inside
  // it, at 38 to 41 and 69 to 72.
  cairo_t* cr = f.cr;
  SetRgb(cr, 0x8A6A3A);
  cairo_rectangle(cr, 0, 38, f.w(), 34);
  cairo_fill(cr);
  SetRgb(cr, 0x5A3A1A);
  cairo_rectangle(cr, 0, 38, f.w(), 3);
  cairo_rectangle(cr, 0, 69, f.w(), 3);
  cairo_fill(cr);
  SetRgb(cr, 0xF0E0A0);
  // Over the row the dashes move right by one whole width. They repeat every 32 units, so the last
  // frame runs into frame 0 without a jump when the width is a multiple of 32. Starting a full
  // width to the left keeps the left edge covered at every shift.
  const double shift = f.index * f.w() / f.row.frames;
  for (double x = -f.w() + shift; x < f.w(); x += 32) cairo_rectangle(cr, x, 53, 16, 4);
  cairo_fill(cr);
}

void Dots(const Frame& f) {
  static constexpr uint32_t kColours[] = {0xF0E8C0, 0xD8C890, 0xE8D8A8,
                                          0xC8B880, 0xF8F0D0, 0xE0D098};
  // The colour index wraps after six frames, so frame 6 has the colour of frame 0 again.
  Disc(f.cr, f.w() / 2, f.h() / 2, f.w() * 0.3, kColours[f.index % 6], 0x5A4A20, 1.5);
}

void MapCoin(const Frame& f) {
  cairo_t* cr = f.cr;
  // Eight frames make one group: index 19 is group 2, step 3.
  const int group = f.index / 8, k = f.index % 8;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.38;
  if (group == 0) {  // the current point blinks: a halo that swells and shrinks
    // The sine gives 0 at step 0 and 1 at step 4, so the radius swells from r to 1.25 r and is
    // back near r when the group starts over.
    const double glow = std::fabs(std::sin(M_PI * k / 8));
    Disc(cr, cx, cy, r * (1 + 0.25 * glow), Mix(0xF8D040, 0xFFFFFF, glow), 0xFFFFFF, 2);
  } else {
    // Group 1 is gold and every later group is grey.
    Disc(cr, cx, cy, r, group == 1 ? 0xE8B020 : 0x909098, group == 1 ? 0x6A4000 : 0x404048, 2);
  }
  // The glint moves an eighth of a turn each step, on a circle of half the coin's radius, and so
  // closes its round within one group.
  const double a = kTau * k / 8;
  SetRgb(cr, 0xFFFFFF, group == 2 ? 0.5 : 1.0);
  StarPath(cr, cx + r * 0.5 * std::cos(a), cy + r * 0.5 * std::sin(a), 3, 1, 4);
  cairo_fill(cr);
}

// --- scenes --------------------------------------------------------------------------------

// A title word; with "fade" it grows opaque over its frames, else every frame shows it whole.
void Title(const Frame& f) {
  const double t = f.Arg(1) == "fade" ? (f.index + 1.0) / f.row.frames : 1.0;
  Faded(f.cr, t, [&] {
    Text(f.cr, f.Arg(0), f.w() / 2, f.h() / 2, f.h() * 0.7, 0xFFD040, 0x6A2000, 6, f.w() - 20);
  });
}

void Gold(const Frame& f) {
  cairo_t* cr = f.cr;
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i <= row; ++i) {
      // Row 0 has one coin, row 2 has three. Subtracting half the row number centres each row: in
      // row 2 the offsets are -34, 0 and 34.
      const double x = f.w() / 2 + (i - row / 2.0) * 34, y = 24 + row * 22;
      // The squash to 0.55 must not reach the next coin or the star, so each coin gets its own
      // saved state.
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1, 0.55);
      Disc(cr, 0, 0, 20, 0xE8B020, 0x6A4000, 3);
      cairo_restore(cr);
    }
  // One full turn over the row, on a flat ellipse of 40 by 18 around the pile.
  const double a = kTau * f.index / f.row.frames;
  SetRgb(cr, 0xFFFFF0);
  StarPath(cr, f.w() / 2 + 40 * std::cos(a), 45 + 18 * std::sin(a), 8, 2, 4);
  cairo_fill(cr);
}

void Tear(const Frame& f) {
  cairo_t* cr = f.cr;
  // 0 a bead on the cheek, 1-10 it swells, 11-27 it falls, 28 it splashes. Drawn large, with a
  // rim and a highlight, so that it stands out against a rainy backdrop.
  const int i = f.index;
  double y = 40, s = 12;
  if (i >= 1 && i <= 10) s = 12 + i * 2.6;
  if (i > 10) {
    s = 38;
    y = 40 + (i - 10) * (i - 10) * 0.95;
  }
  if (i >= 28) {
    for (int k = 0; k < 7; ++k) {
      const double a = M_PI + k * M_PI / 6;
      Disc(cr, f.w() / 2 + 36 * std::cos(a), f.h() - 30 + 18 * std::sin(a), 7, 0x80C8FF, 0x2060B0,
           2);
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
  SetRgb(cr, 0x2060B0);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  Disc(cr, x - s * 0.35, y - s * 0.1, s * 0.22, 0xF0F8FF, 0xF0F8FF, 1);
}

void Moon(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w() / 2, cy = f.h() / 2, r = f.w() * 0.42;
  // The full disc less the part a second disc covers; the second disc reaches beyond the first,
  // so the crescent is clipped to the first.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + r * 0.45, cy - r * 0.2, r * 0.85, 0, kTau);
  SetRgb(cr, f.index == 0 ? 0xF0E8B0 : 0xFFF8D0);
  cairo_fill(cr);
  cairo_reset_clip(cr);
}

void Star(const Frame& f) {
  cairo_t* cr = f.cr;
  const uint32_t c = f.Colour(0, 0xFFFFFF);
  const double cx = f.w() / 2, cy = f.h() / 2;
  // Each branch leaves only a star path behind, and the shared fill at the end paints it.
  if (f.index < 2) {  // twinkling
    StarPath(cr, cx, cy, f.index == 0 ? 7 : 10, 3, 4);
  } else if (f.index < 6) {  // the launch: growing brighter
    // Over indices 2 to 5 the size argument goes from 10 to 16 and the last one from 0 to 0.6.
    StarPath(cr, cx, cy, 10 + (f.index - 2) * 2, 3.5, 4, (f.index - 2) * 0.2);
  } else {  // flying down to the right with a tail behind it
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx - 12, cy - 20);
    SetRgb(cr, c, 0.6);
    cairo_set_line_width(cr, 4 - (f.index - 6) * 0.5);
    // Stroking clears the path, so the tail is not part of the final fill.
    cairo_stroke(cr);
    StarPath(cr, cx, cy, 9, 3, 5, (f.index - 6) * 0.3);
  }
  SetRgb(cr, c);
  cairo_fill(cr);
}

void Glow(const Frame& f) {
  cairo_t* cr = f.cr;
  // Frame 0 is the quiet sky and 24 the sky after a burst: the scene rests on them, so they hold
  // only a few faint points of light like the backdrop's. 1-8 the announcement, brighter by the
  // frame; 8-18 the flight; 18-24 the burst spreads and fades out.
  const int i = f.index;
  double strength = 0, radius = 60;
  if (i <= 8) {
    strength = 0.06 * i;
    radius = 60 + 5 * i;
  } else if (i <= 18) {
    strength = 0.5 + 0.05 * (i - 8);
    radius = 100 + 4 * (i - 8);
  } else {
    strength = 1 - (i - 18) / 6.0;
    radius = 140 + 12 * (i - 18);
  }
  if (strength <= 0) {
    static constexpr double kPoints[][2] = {{90, 60}, {170, 150}, {260, 40}, {330, 200}, {40, 230}};
    SetRgb(cr, 0xC8D0E8);
    for (const auto& p : kPoints) cairo_rectangle(cr, p[0], p[1], 2, 2);
    cairo_fill(cr);
    return;
  }
  const double cx = f.w() / 2, cy = f.h() * 0.4;
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, strength);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.7, 1, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

}  // namespace tc::art
