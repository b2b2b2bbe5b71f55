// The six full-screen backdrops, drawn in the layout size with Cairo: the countryside of the
// title and the menus, the rainy and the starry scenes, the playfield with its bed of soil under
// the cell grid, and the flyer. Written as JPEG by the backdrop writer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "resources/road_map_points.h"
#include "tools/backdrop_writer.h"
#include "tools/data_pictures.h"

namespace tc::art {
namespace {

// Taken from the writer's own constants because WriteBackdropJpeg refuses a picture of any other
// size.
constexpr int32_t kW = kBackdropWidth, kH = kBackdropHeight;
constexpr int32_t kQuality = 86;
constexpr char kTitle[] = "Tumblecrop";

// Fills only the band from y0 to y1, across the full width. A scene that stops short of the bottom
// must cover the rest itself, or the black base laid by BuildBackdrop shows.
void VerticalGradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  for (auto [at, c] : {std::pair{0.0, top}, std::pair{1.0, bottom}})
    cairo_pattern_add_color_stop_rgb(g, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                     (c & 0xFF) / 255.0);
  cairo_rectangle(cr, 0, y0, kW, y1 - y0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A band of rolling hills from the left edge to the right, its crest near y.
void Hills(cairo_t* cr, double y, double height, uint32_t rgb, uint32_t seed) {
  Random rnd{seed};
  const double p1 = rnd.Range(0, 6.28), p2 = rnd.Range(0, 6.28);
  const double f1 = rnd.Range(0.004, 0.008), f2 = rnd.Range(0.011, 0.02);
  cairo_move_to(cr, 0, kH);
  // The sine weights add up to 1, so the crest stays within height of y: 430 and 40 give 390 to
  // 470. Steps of 8 end exactly on 1024, and the shape is filled down to the canvas bottom, so
  // farther hills must be drawn first.
  for (int x = 0; x <= kW; x += 8)
    cairo_line_to(cr, x, y + height * (0.6 * std::sin(x * f1 + p1) + 0.4 * std::sin(x * f2 + p2)));
  cairo_line_to(cr, kW, kH);
  cairo_close_path(cr);
  SetRgb(cr, rgb);
  cairo_fill(cr);
}

void Cloud(cairo_t* cr, double x, double y, double s, uint32_t rgb, double alpha) {
  SetRgb(cr, rgb, alpha);
  // Each puff is filled separately, so with alpha below 1 the overlaps come out denser than the
  // edges.
  for (auto [dx, dy, r] : {std::array{0.0, 0.0, 0.5}, std::array{0.45, 0.1, 0.4},
                           std::array{-0.45, 0.12, 0.38}, std::array{0.2, -0.25, 0.38}}) {
    cairo_arc(cr, x + dx * s, y + dy * s, r * s, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// The game's name, large, in a golden gradient with a dark rim, centred on (x, baseline).
void Title(cairo_t* cr, double x, double baseline, double size) {
  cairo_font_face_t* face = DejaVuFace("DejaVuSans-Bold.ttf");
  // Without the font the scene goes on and is simply left without the name.
  if (face == nullptr) return;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, kTitle, &e);
  // Centres the visible ink, not the pen position: with width 800, bearing 10 and x 512 the pen
  // starts at 102 and the ink runs from 112 to 912.
  const double x0 = x - e.width / 2 - e.x_bearing;
  cairo_move_to(cr, x0 + size * 0.05, baseline + size * 0.06);  // the shadow
  cairo_text_path(cr, kTitle);
  SetRgb(cr, 0x201008, 0.55);
  cairo_fill(cr);
  cairo_move_to(cr, x0, baseline);
  cairo_text_path(cr, kTitle);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, baseline - size * 0.75, 0, baseline);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.96, 0.6);
  cairo_pattern_add_color_stop_rgb(g, 0.55, 0.98, 0.7, 0.1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.35, 0.05);
  cairo_set_source(cr, g);
  // Keeps the outline for the rim stroke below, which is centred on the letter edges and so covers
  // the border of the gradient.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, size * 0.045);
  SetRgb(cr, 0x4A1E04);
  cairo_stroke(cr);
}

void DaySky(cairo_t* cr) {
  // The sky ends at about 538; the farthest hills of Countryside never dip below 470, so no gap is
  // left between them.
  VerticalGradient(cr, 0, kH * 0.7, 0x4A8EE0, 0xCDEBFF);
  cairo_arc(cr, 860, 130, 62, 0, 2 * M_PI);
  SetRgb(cr, 0xFFF2A8);
  cairo_fill(cr);
  Cloud(cr, 180, 120, 90, 0xFFFFFF, 0.9);
  Cloud(cr, 560, 80, 70, 0xFFFFFF, 0.85);
  Cloud(cr, 700, 230, 55, 0xFFFFFF, 0.8);
}

void Countryside(cairo_t* cr, uint32_t seed) {
  Hills(cr, 430, 40, 0x7CB850, seed);
  Hills(cr, 500, 35, 0x5C9E3A, seed + 1);
  Hills(cr, 590, 25, 0x4A8A2E, seed + 2);
}

// Rows of fruits on the ground, smaller toward the back.
void FruitRows(cairo_t* cr, double y, int rows, uint32_t seed) {
  Random rnd{seed};
  for (int row = 0; row < rows; ++row) {
    // Three rows from y 600 give sizes 34, 48 and 62 at 600, 648 and 696; nearer rows are drawn
    // later and overlap those behind.
    const double s = 34 + row * 14, yy = y + row * 48;
    for (double x = s * 0.7 + rnd.Range(0, s); x < kW; x += s * rnd.Range(1.4, 2.2))
      DrawFruit(cr, 1 + static_cast<int>(rnd.Next() % 7), x, yy + rnd.Range(-6, 6), s);
  }
}

void TitleScene(cairo_t* cr) {
  DaySky(cr);
  Countryside(cr, 11);
  FruitRows(cr, 600, 3, 5);
  Title(cr, kW / 2.0, 180, 120);  // in the sky, above the intro's title words
}

// One chapter's road: a smooth curve through its points in order (a Catmull-Rom spline drawn as
// Bezier pieces), as a path of the context.
void ChapterPath(cairo_t* cr, int32_t first, int32_t end) {
  auto at = [&](int32_t i) { return kRoadMapPoints[std::clamp(i, first, end - 1)]; };
  cairo_move_to(cr, at(first).x, at(first).y);
  for (int32_t i = first; i + 1 < end; ++i) {
    const RoadMapPoint p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6.0, p1.y + (p2.y - p0.y) / 6.0,
                   p2.x - (p3.x - p1.x) / 6.0, p2.y - (p3.y - p1.y) / 6.0, p2.x, p2.y);
  }
}

// The winding dirt road of the level select through the level points, chapter by chapter: a
// dark rim, the sandy track, and a pale line of wheel ruts along its middle.
void Road(cairo_t* cr) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  struct Stroke {
    double width;
    uint32_t rgb;
    double alpha;
    bool shadow;  // falls a little down and right
  };
  const Stroke strokes[] = {{30, 0x000000, 0.22, true},
                            {26, 0x6A4A24, 1.0, false},
                            {20, 0xD8B878, 1.0, false},
                            {3, 0xF4E2B0, 0.9, false}};
  for (const Stroke& s : strokes)
    for (int32_t k = 0; k < kRoadMapChapters; ++k) {
      cairo_save(cr);
      if (s.shadow) cairo_translate(cr, 3, 4);
      ChapterPath(cr, kChapterStarts[k], kChapterStarts[k + 1]);
      cairo_restore(cr);
      cairo_set_line_width(cr, s.width);
      SetRgb(cr, s.rgb, s.alpha);
      cairo_stroke(cr);
    }
}

// Seen from above: patches of fields, a river and trees, for the road map.
void MenuScene(cairo_t* cr) {
  SetRgb(cr, 0x78B048);
  cairo_paint(cr);
  Random rnd{23};
  const uint32_t fields[] = {0x9CC860, 0xC8B860, 0x6E9E3C, 0xA88A58, 0x88BC50, 0xD8C878};
  for (int i = 0; i < 40; ++i) {
    const double x = rnd.Range(-60, kW), y = rnd.Range(-60, kH), w = rnd.Range(110, 220),
                 h = rnd.Range(80, 160);
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_rotate(cr, rnd.Range(-0.25, 0.25));
    cairo_rectangle(cr, -w / 2, -h / 2, w, h);
    SetRgb(cr, fields[rnd.Next() % 6]);
    cairo_fill(cr);
    SetRgb(cr, 0x000000, 0.12);  // furrows
    cairo_set_line_width(cr, 2);
    for (double fy = -h / 2 + 6; fy < h / 2; fy += 10) {
      cairo_move_to(cr, -w / 2, fy);
      cairo_line_to(cr, w / 2, fy);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_move_to(cr, -20, 600);
  cairo_curve_to(cr, 300, 480, 520, 760, 1044, 560);
  SetRgb(cr, 0x3C7CC8);
  cairo_set_line_width(cr, 34);
  cairo_stroke(cr);
  for (int i = 0; i < 60; ++i) {
    const double x = rnd.Range(0, kW), y = rnd.Range(0, kH), r = rnd.Range(9, 18);
    cairo_arc(cr, x + 3, y + 4, r, 0, 2 * M_PI);
    SetRgb(cr, 0x000000, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetRgb(cr, 0x2E6A22);
    cairo_fill(cr);
  }
  SetRgb(cr, 0xFFFFFF, 0.18);  // paler, so the road map stands out
  cairo_paint(cr);
  Road(cr);
}

void TearScene(cairo_t* cr) {
  VerticalGradient(cr, 0, kH * 0.7, 0x3A4658, 0x8C98A8);
  for (int i = 0; i < 5; ++i) Cloud(cr, 100 + i * 220, 90 + (i % 2) * 50, 110, 0x5A6272, 0.9);
  Hills(cr, 470, 35, 0x3E5A3A, 31);
  Hills(cr, 560, 30, 0x2E4A2C, 32);
  Random rnd{33};
  SetRgb(cr, 0xC8D4E8, 0.45);
  cairo_set_line_width(cr, 1.5);
  // All streaks go into one path stroked once, so crossing streaks don't get brighter at their
  // half-transparent colour. They come after the hills to fall in front of them.
  for (int i = 0; i < 420; ++i) {
    const double x = rnd.Range(-40, kW), y = rnd.Range(-40, kH), l = rnd.Range(14, 30);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + l * 0.3, y + l);
  }
  cairo_stroke(cr);
}

void StarsScene(cairo_t* cr) {
  VerticalGradient(cr, 0, kH, 0x060A28, 0x283C78);
  Random rnd{41};
  for (int i = 0; i < 360; ++i) {
    // Stars reach down to 576, below the highest possible crest at 530; the hills drawn afterwards
    // hide the low ones.
    const double x = rnd.Range(0, kW), y = rnd.Range(0, kH * 0.75), r = rnd.Range(0.6, 2.1);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetRgb(cr, i % 7 == 0 ? 0xFFE8A0 : 0xFFFFFF, rnd.Range(0.5, 1.0));
    cairo_fill(cr);
  }
  Hills(cr, 560, 30, 0x121C30, 42);
  Hills(cr, 640, 25, 0x0A1020, 43);
}

// The playfield: grass, a bed of soil under every cell of the grid, bands behind the goal
// line at the top and the hint line at the bottom.
void FieldScene(cairo_t* cr) {
  VerticalGradient(cr, 0, kH, 0x6AAA40, 0x3E7A28);
  Random rnd{51};
  cairo_set_line_width(cr, 1.2);
  for (int i = 0; i < 2600; ++i) {  // blades of grass
    const double x = rnd.Range(0, kW), y = rnd.Range(0, kH);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rnd.Range(-2, 2), y - rnd.Range(4, 9));
    SetRgb(cr, rnd.Next() % 2 ? 0x8CCC58 : 0x2E6420, 0.6);
    cairo_stroke(cr);
  }
  // The beds are 7 pixels wider in radius than PieceW0. The grid values come from gGameState, so
  // it must be filled in before this scene is drawn.
  const double r = gGameState.PieceW0 + 7, ky = gGameState.PlaneKY;
  // The dark pass covers the whole grid before the lighter one, 3 pixels smaller and 3 higher,
  // goes on top. Done cell by cell, a neighbour's dark soil would cover light soil already laid.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t row = 0; row < gGameState.PlaneH; ++row)
      for (int32_t col = 0; col < gGameState.PlaneW; ++col) {
        if (!IsValidCell(row, col)) continue;
        const double cx = CellScreenX(row, col), cy = CellScreenY(row, col) + pass * -3;
        const double rr = r - pass * 3;
        // Drops the current point, so the first corner starts a new outline instead of being
        // joined to the previous cell.
        cairo_new_sub_path(cr);
        for (int k = 0; k < 6; ++k)
          cairo_line_to(cr, cx + rr * std::cos(k * M_PI / 3),
                        cy + rr * ky * std::sin(k * M_PI / 3));
        cairo_close_path(cr);
      }
    SetRgb(cr, pass == 0 ? 0x3A2410 : 0x7A5230);
    cairo_fill(cr);
  }
  SetRgb(cr, 0x1C1008, 0.35);
  cairo_rectangle(cr, 360, 2, 370, 46);
  cairo_rectangle(cr, 0, 734, kW, 34);
  cairo_fill(cr);
}

void FlyerScene(cairo_t* cr) {
  VerticalGradient(cr, 0, kH, 0xFFE6A8, 0xF0A048);
  cairo_rectangle(cr, 40, 40, kW - 80, kH - 80);
  SetRgb(cr, 0x6A3A10);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  Title(cr, kW / 2.0, 210, 130);
  for (int k = 0; k < 8; ++k) {
    // Starts at the top and goes clockwise in steps of 45 degrees, since y grows downward: k = 0
    // lands at (512, 300), k = 2 at (742, 470).
    const double a = -M_PI / 2 + k * M_PI / 4;
    DrawFruit(cr, k, kW / 2.0 + 230 * std::cos(a), 470 + 170 * std::sin(a), 96);
  }
  DrawFruit(cr, 1, kW / 2.0, 470, 150);
}

struct Scene {
  const char* name;
  void (*draw)(cairo_t*);
};
const Scene kScenes[] = {
    {"TITLE", TitleScene}, {"MENUBACK", MenuScene},  {"TEAR", TearScene},
    {"STARS", StarsScene}, {"P_FIELD", FieldScene}, {"FLYER", FlyerScene},
};

}  // namespace

// Returns an empty string on success and otherwise the error text. Names must match the table
// exactly, including case.
std::string BuildBackdrop(const std::string& name, const std::string& outPath) {
  for (const Scene& s : kScenes) {
    if (name != s.name) continue;
    Canvas canvas(kW, kH);
    // An opaque black base, so whatever a scene leaves unpainted has a defined colour in the JPEG.
    SetRgb(canvas.cr(), 0x000000);
    cairo_paint(canvas.cr());
    s.draw(canvas.cr());
    const std::vector<uint8_t> rgb = canvas.Rgb();
    if (!WriteBackdropJpeg(outPath.c_str(), rgb.data(), kW, kH, kQuality))
      return "the JPEG cannot be written";
    return "";
  }
  return "no backdrop of that name";
}

}  // namespace tc::art
