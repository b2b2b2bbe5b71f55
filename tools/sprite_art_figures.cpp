// The recipes of the people: the faces (the hero's following the game's action table), the
// standing figures and the traveller on the road.
#include "tools/sprite_art_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/rules/hero.h"
#include "tools/data_pictures.h"
#include "tools/sprite_art_draw.h"

namespace tc::art {

namespace {

// Colours are 0xRRGGBB, dx and dy are canvas pixels, and tilt is in radians. The defaults make a
// calm face with open eyes, which a recipe changes field by field.
struct Face {
  uint32_t skin = 0xF4C8A0, hair = 0x6A3A1A;
  double eyes = 1;     // 1 open .. 0 shut
  double look = 0;     // pupils -1 left .. 1 right
  double smile = 0.5;  // -1 frown .. 1 grin
  double open = 0;     // mouth opening 0 .. 1
  double tilt = 0, dx = 0, dy = 0;
};

// The origin moves to the centre of the head, so the features scale with r and tilt turns them
// together about that centre.
void DrawFace(cairo_t* cr, const Face& face, double x, double y, double r) {
  cairo_save(cr);
  cairo_translate(cr, x + face.dx, y + face.dy);
  cairo_rotate(cr, face.tilt);
  Disc(cr, 0, 0, r, face.skin, 0x5A3010, r * 0.06);
  SetRgb(cr, face.hair);
  cairo_new_path(cr);
  // Cairo's y axis points down, so the arc from 189 to 351 degrees runs over the top of the head,
  // and closing it gives a cap of hair.
  cairo_arc(cr, 0, 0, r, M_PI * 1.05, M_PI * 1.95);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int side : {-1, 1}) {
    const double ex = side * r * 0.35, ey = -r * 0.1;
    cairo_save(cr);
    cairo_translate(cr, ex, ey);
    // The floor of 0.08 leaves a slit for a shut eye. A scale of 0 has no inverse and would put
    // the Cairo context into an error state, which stops all further drawing.
    cairo_scale(cr, 1, std::max(0.08, face.eyes));
    Disc(cr, 0, 0, r * 0.17, 0xFFFFFF, 0x202020, r * 0.03);
    // The pupil shifts by at most 0.07 r and has radius 0.08 r, so it stays inside the white of
    // 0.17 r.
    Disc(cr, face.look * r * 0.07, 0, r * 0.08, 0x202020, 0x202020, 0);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  // A positive bend lifts the corners and lowers the middle. With r = 52 and smile = 1 it is 13:
  // the corners rise 6.5 and the control points drop 13.
  const double my = r * 0.4, mw = r * 0.4, bend = face.smile * r * 0.25;
  cairo_move_to(cr, -mw, my - bend * 0.5);
  cairo_curve_to(cr, -mw * 0.5, my + bend, mw * 0.5, my + bend, mw, my - bend * 0.5);
  if (face.open > 0.05) {
    // A second, deeper curve leads back to the left corner, so the mouth becomes a closed shape.
    // The fill keeps the path for the lip line below.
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
    // Ranges of a single frame are refused, which also keeps the divisor below from being 0. For a
    // range 10..20, frame 15 gives t = 0.5.
    if (f < a.first || f > a.last || a.last <= a.first) return false;
    *t = (f - a.first) / double(a.last - a.first);
    return true;
  };
  double t = 0;
  // The actions are tried from 5 down to 1, so the higher one wins a shared frame. A frame in no
  // range keeps the default face.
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
    // The eyes are shut only in the middle of the range, for t between 0.35 and 0.65.
    face.eyes = std::fabs(t - 0.5) < 0.15 ? 0.1 : 1;
    face.smile = 0.8;
  }
  return face;
}

}  // namespace

void FaceRecipe(const Frame& f) {
  const std::string& who = f.Arg(0);
  Face face;
  if (who == "hero") {
    face = HeroFace(f.index);
  } else {
    // Dividing by the frame count, not by the last index, leaves the last frame one step short of
    // the first, so the loop closes without a repeated frame.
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

// Heights are fixed pixels and only the middle follows the row's width; the legs end at y = 295.
// The head comes last, its chin touching the coat at 78 + 52 = 130.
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
    // Each arm hangs down from its shoulder at the origin. An angle of 0.3 moves the left one
    // slightly outward, while -2.5 raises the right one, which swings twice in a loop.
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
    // Facing left, the way the travellers go.
    cairo_save(cr);
    // Mirrors x to width - x. The shift must come before the flip, or the horse would land left of
    // the canvas.
    cairo_translate(cr, f.w(), 0);
    cairo_scale(cr, -1, 1);
    SetRgb(cr, 0x7A4A20);
    for (int i = 0; i < 4; ++i) {  // legs, trotting in pairs
      // Legs 0 and 2 swing together, half a cycle against legs 1 and 3.
      const double swing = 0.35 * std::sin(t + (i % 2) * M_PI), x = 28 + i * 20;
      cairo_save(cr);
      cairo_translate(cr, x, 62);
      cairo_rotate(cr, swing);
      cairo_rectangle(cr, -4, 0, 8, 32);
      // Cairo keeps the path through a restore, so the leg stays turned although it is filled
      // afterwards. The body's ellipse below relies on the same.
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
    cairo_restore(cr);
  } else {
    RoundRect(cr, 10, 40, 100, 34, 6);
    SetRgb(cr, 0xA87840);
    cairo_fill(cr);
    for (double x : {30.0, 90.0}) {  // wheels with turning spokes
      Disc(cr, x, 80, 16, 0x5A3A1A, 0x2A1A08, 3);
      for (int k = 0; k < 3; ++k) {
        // The wheel makes half a turn in a loop. That maps each spoke, drawn as a full diameter,
        // onto itself, so there is no jump at the end.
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

}  // namespace tc::art
