// The recipes of the HUD: the rolling and plain numbers, the hearts, the time gauge and its
// water, and the panels, buttons and banners.
#include "tools/sprite_art_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/data_pictures.h"
#include "tools/sprite_art_draw.h"

namespace tc::art {

// --- numbers and the HUD -------------------------------------------------------------------

namespace {

void Digit(cairo_t* cr, int d, double x, double y, double size) {
  Text(cr, std::to_string(d), x, y, size, 0xFFF4C0, 0x5A2A00, size * 0.1);
}

}  // namespace

// Each digit takes three frames: at rest, then one and two thirds of the way up. Frame 4 has step
// 1 and roll 1/3, so the 2 has moved up a third of the height and the 3 follows one full height
// below it.
void RollDigits(const Frame& f) {
  static constexpr int kOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  cairo_t* cr = f.cr;
  const int step = f.index / 3;
  const double roll = (f.index % 3) / 3.0, size = f.h() * 0.95;  // wide enough for 38 px steps
  // The clip keeps the rolling digits out of the top and bottom two pixel rows.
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
  // Paints around the origin, so the caller must first move the origin to the heart's place. The
  // rim width depends on s alone and does not thin out as the heart shrinks.
  const auto paint = [&](double scale) {
    HeartPath(cr, 0, 0, s * scale);
    SetRgb(cr, 0xE02838);
    cairo_fill_preserve(cr);
    SetRgb(cr, 0x600010);
    cairo_set_line_width(cr, std::max(1.5, s * 0.06));
    cairo_stroke(cr);
  };
  // Frame 0 falls through to the whole heart below. Here the index is at least 1, so the row has
  // two frames or more and the divisor is not 0.
  if (motion == "break" && f.index > 0) {  // the two halves part and fade
    const double t = f.index / double(f.row.frames - 1);
    for (int side : {-1, 1}) {
      cairo_save(cr);
      // Each half is a whole heart seen through one half of the canvas. The clip is set before the
      // move and turn, so it stays upright at the centre while the heart shifts beneath it.
      cairo_rectangle(cr, side < 0 ? 0 : cx, 0, cx, f.h());
      cairo_clip(cr);
      // In the last frame t is 1, leaving an opacity of 0.15 and a scale of 0.8.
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
  // The pulse runs between 0.7 and 1. Growth starts at one step, not at 0, and ends at full size:
  // with 5 frames, 0.2 to 1.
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
  // Under the even-odd rule this inner rectangle cuts a hole in the outer one, so the tube stays
  // transparent and the water can show through.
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
  // The wave repeats after six frames, whatever the length of the row.
  const double phase = kTau * f.index / 6;
  cairo_new_path(cr);
  cairo_move_to(cr, 0, f.h());
  // The surface swings between y = 1.5 and 6.5. The path started at the bottom left corner, so
  // closing it fills everything below the wave.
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
  // After cairo_new_path the first cairo_line_to acts as a move, so no starting point is needed.
  // Adding pi for each frame turns crests into troughs, which makes two alternating pictures.
  for (int x = 2; x <= f.w() - 2; x += 2)
    cairo_line_to(cr, x, f.h() / 2 + 2 * std::sin(x * 0.4 + f.index * M_PI));
  SetRgb(cr, 0xFFFFFF);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// --- panels and buttons --------------------------------------------------------------------

namespace {

// The look of a button in highlight state h: 0 idle, 1 pressed or hovered, 2 and 3 the two
// blink phases.
void ButtonFace(cairo_t* cr, double w, double h, int state, const std::string& label) {
  // Both tables are indexed by state, which must be 0..3; the callers ensure it with index % 4.
  static constexpr uint32_t kFill[4] = {0x2A5A9A, 0x3A7AC8, 0xC88A20, 0xE8B040};
  static constexpr uint32_t kRim[4] = {0xB0C8E8, 0xFFFFFF, 0xFFF0B0, 0xFFFFFF};
  // The radius is at most half the inner height, so low buttons get round ends: a height of 30
  // gives 12, and from 38 upward it stays 16.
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
  // The context holds its own reference to the gradient since cairo_set_source, so this one can be
  // dropped.
  cairo_pattern_destroy(g);
  SetRgb(cr, kRim[state]);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  Text(cr, label, w / 2, h / 2, h * 0.42, 0xFFFFFF, 0x102040, 2, w - 20);
}

}  // namespace

void Panel(const Frame& f) {
  // Four states follow one another for each label, so frame 6 shows argument 1 in state 2. An
  // index past the arguments yields an empty label.
  const size_t label = static_cast<size_t>(f.index / 4);
  ButtonFace(f.cr, f.w(), f.h(), f.index % 4, f.Arg(label));
}

// The single label serves all frames, and the four states repeat from frame 4 on.
void Button(const Frame& f) { ButtonFace(f.cr, f.w(), f.h(), f.index % 4, f.Arg(0)); }

void Banner(const Frame& f) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 4, 4, f.w() - 8, f.h() - 8, 30);
  SetRgb(cr, f.index == 0 ? 0x801020 : 0x981830);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0xFFD040);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // The text shrinks to leave 20 pixels free on either side, clear of the rounded border.
  Text(cr, f.Arg(0), f.w() / 2, f.h() / 2, f.h() * 0.42, 0xFFF0C0, 0x400008, 4, f.w() - 40);
}

}  // namespace tc::art
