/*
 * Path builders and painters on a Cairo context. The path builders only lay down an outline, which
 * the caller then fills or strokes, while the painters set their own colours and leave the last
 * one as the current source.
 */
#include "tools/sprite_art_draw.h"

#include <algorithm>

#include "tools/data_pictures.h"

namespace tc::art {

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  // Blue, green, then red. Mix(0x2E6AD0, 0, 0.5) halves 46, 106 and 208 to give 0x173568. A t
  // outside 0 .. 1 could push a channel past its 8 bits into its neighbour.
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
              double turn) {
  cairo_new_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    // Even steps are tips and odd ones notches; -M_PI / 2 is straight up because y grows downward.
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

void Text(cairo_t* cr, const std::string& text, double x, double y, double size, uint32_t fill,
          uint32_t rim, double outline, double maxWidth) {
  if (cairo_font_face_t* face = DejaVuFace("DejaVuSans-Bold.ttf"))
    cairo_set_font_face(cr, face);
  else
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  if (maxWidth > 0 && e.width > maxWidth) {
    // Width grows about linearly with size, so one scaling is enough, but the extents must be
    // measured again for the centring below.
    cairo_set_font_size(cr, size * maxWidth / e.width);
    cairo_text_extents(cr, text.c_str(), &e);
  }
  cairo_new_path(cr);
  // The bearings are taken off so that the inked box, not the pen origin, is centred.
  cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text.c_str());
  if (outline > 0) {
    SetRgb(cr, rim);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroked before the fill, which then covers the inner half of the line and leaves the letters
    // at full weight.
    cairo_stroke_preserve(cr);
  }
  SetRgb(cr, fill);
  cairo_fill(cr);
}

void Faded(cairo_t* cr, double alpha, const std::function<void()>& paint) {
  // Overlapping shapes fade as one picture instead of showing through each other. The group also
  // saves and restores the state, so transforms made inside paint end with it.
  cairo_push_group(cr);
  paint();
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
}

}  // namespace tc::art
