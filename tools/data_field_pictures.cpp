// The field pictures: the hexagonal field element stamped under every cell and the six stone
// shapes stamped over their cells, three variants each. Their sizes and the cells' places inside
// them follow from the tuning values the game reads (cell size, grid scale and the pictures'
// offsets), and the cells of a stone from the game's own neighbour steps, so every picture lies
// exactly over the cells it stands for.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "tools/data_pictures.h"
#include "tools/spr24_writer.h"

namespace tc::art {
namespace {

constexpr int kVariants = 3;  // FieldVariant 0..2
constexpr int kStripQuality = 90;

struct Point {
  double x, y;
};

// The steps from a stone's head to its parts, in the order of the stone table; the fourth
// cell of 4L and 4R is the one below the second part.
enum PartStep { kDown, kDownLeft, kDownRight, kDownLeftDown, kDownRightDown };
struct StoneShape {
  const char* name;
  std::vector<PartStep> parts;
};
const StoneShape kStones[] = {
    {"STONE_1", {}},
    {"STONE_3L", {kDown, kDownLeft}},
    {"STONE_3R", {kDown, kDownRight}},
    {"STONE_4", {kDown, kDownLeft, kDownRight}},
    {"STONE_4L", {kDown, kDownLeft, kDownLeftDown}},
    {"STONE_4R", {kDown, kDownRight, kDownRightDown}},
};

struct Variant {
  uint32_t base, light, rim;
};
const Variant kTiles[kVariants] = {
    {0xC0A070, 0xECD8A8, 0x5A3E20}, {0xA2B46A, 0xD8E8A0, 0x3E5224}, {0xB08A5C, 0xDCBC8C, 0x4E3218}};
const Variant kRocks[kVariants] = {
    {0x8E8E8A, 0xD4D4CE, 0x2E2C2A}, {0x9C9080, 0xDCD0BC, 0x322A22}, {0x848E98, 0xC8D2DC, 0x262C34}};

double Radius() { return gGameState.PieceW0; }
double HalfHeight() { return 0.866 * gGameState.PieceW0 * gGameState.PlaneKY; }

// Cell centres of a stone relative to its head, in layout pixels.
std::vector<Point> StoneCells(const StoneShape& shape) {
  const int32_t hr = 4, hc = 4;  // any head: the steps are the same in every column
  std::vector<Point> cells = {{0, 0}};
  int32_t r2, c2, r3, c3;
  for (PartStep step : shape.parts) {
    switch (step) {
      case kDown: CellDown(hr, hc, &r2, &c2); break;
      case kDownLeft: CellDownLeft(hr, hc, &r2, &c2); break;
      case kDownRight: CellDownRight(hr, hc, &r2, &c2); break;
      case kDownLeftDown: CellDownLeft(hr, hc, &r3, &c3), CellDown(r3, c3, &r2, &c2); break;
      case kDownRightDown: CellDownRight(hr, hc, &r3, &c3), CellDown(r3, c3, &r2, &c2); break;
    }
    cells.push_back({double(CellScreenX(r2, c2) - CellScreenX(hr, hc)),
                     double(CellScreenY(r2, c2) - CellScreenY(hr, hc))});
  }
  return cells;
}

void HexPath(cairo_t* cr, Point c, double r) {
  const double ky = gGameState.PlaneKY;
  cairo_new_sub_path(cr);
  for (int k = 0; k < 6; ++k)
    cairo_line_to(cr, c.x + r * std::cos(k * M_PI / 3), c.y + r * ky * std::sin(k * M_PI / 3));
  cairo_close_path(cr);
}

// The cells' hexagons shrunk by `inset`, corners rounded, joined across neighbouring cells.
void Silhouette(cairo_t* cr, const std::vector<Point>& cells, double inset) {
  const double r = Radius() - inset, round = std::min(4.0, r / 3);
  for (const Point& c : cells) HexPath(cr, c, r - round);
  cairo_fill_preserve(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2 * round);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.4 * (HalfHeight() - inset));
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j)
      if (std::hypot(cells[i].x - cells[j].x, cells[i].y - cells[j].y) < 2.2 * HalfHeight() + 1) {
        cairo_move_to(cr, cells[i].x, cells[i].y);
        cairo_line_to(cr, cells[j].x, cells[j].y);
        cairo_stroke(cr);
      }
}

cairo_pattern_t* Diagonal(double x0, double y0, double x1, double y1, const Variant& v) {
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (auto [at, c] : {std::pair{0.0, v.light}, std::pair{0.5, v.base},
                       std::pair{1.0, (v.base >> 1) & 0x7F7F7Fu}})
    cairo_pattern_add_color_stop_rgb(g, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                     (c & 0xFF) / 255.0);
  return g;
}

// A field tile: a dark rim, a bevelled face lit from the upper left, a few pebbles or tufts.
// r: the radius, at most a pixel short of the cell's so neighbouring tiles show a seam.
void DrawTile(cairo_t* cr, Point c, double r, int variant) {
  const Variant& v = kTiles[variant];
  HexPath(cr, c, r);
  SetRgb(cr, v.rim);
  cairo_fill(cr);
  HexPath(cr, c, r - 2);
  cairo_pattern_t* g = Diagonal(c.x - r, c.y - r, c.x + r, c.y + r, v);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  HexPath(cr, c, r - 5);
  SetRgb(cr, v.base, 0.85);
  cairo_fill(cr);
  Random rnd{101u + 7u * variant};
  for (int i = 0; i < 5 + variant * 2; ++i) {
    const double a = rnd.Range(0, 2 * M_PI), d = rnd.Range(0, r * 0.6);
    const Point p{c.x + d * std::cos(a), c.y + d * std::sin(a) * gGameState.PlaneKY};
    cairo_arc(cr, p.x, p.y, rnd.Range(0.8, 1.8), 0, 2 * M_PI);
    SetRgb(cr, i % 2 ? v.rim : v.light, 0.6);
    cairo_fill(cr);
  }
}

// A stone over its cells: dark rim, grey face with light from the upper left, speckles, cracks.
void DrawStone(cairo_t* cr, const std::vector<Point>& cells, int variant, uint32_t seed) {
  const Variant& v = kRocks[variant];
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Point& c : cells) {
    x0 = std::min(x0, c.x - Radius()), x1 = std::max(x1, c.x + Radius());
    y0 = std::min(y0, c.y - HalfHeight()), y1 = std::max(y1, c.y + HalfHeight());
  }
  SetRgb(cr, v.rim);
  Silhouette(cr, cells, 1);

  cairo_push_group(cr);
  SetRgb(cr, 0xFFFFFF);
  Silhouette(cr, cells, 3.5);
  cairo_pattern_t* face = cairo_pop_group(cr);

  cairo_push_group(cr);
  cairo_pattern_t* g = Diagonal(x0, y0, x1, y1, v);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  Random rnd{seed};
  const double area = (x1 - x0) * (y1 - y0);
  for (int i = 0; i < area / 40; ++i) {
    cairo_arc(cr, rnd.Range(x0, x1), rnd.Range(y0, y1), rnd.Range(0.6, 1.6), 0, 2 * M_PI);
    SetRgb(cr, rnd.Next() % 2 ? v.light : v.rim, rnd.Range(0.2, 0.5));
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 1.3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const Point& c : cells) {  // a crack or two across each cell
    for (int k = 0; k < 1 + static_cast<int>(rnd.Next() % 2); ++k) {
      Point p{c.x + rnd.Range(-0.5, 0.5) * Radius(), c.y + rnd.Range(-0.5, 0.5) * HalfHeight()};
      cairo_move_to(cr, p.x, p.y);
      const double a = rnd.Range(0, 2 * M_PI);
      for (int s = 0; s < 4; ++s) {
        p = {p.x + std::cos(a + rnd.Range(-0.7, 0.7)) * Radius() * 0.18,
             p.y + std::sin(a + rnd.Range(-0.7, 0.7)) * HalfHeight() * 0.18};
        cairo_line_to(cr, p.x, p.y);
      }
      SetRgb(cr, v.rim, 0.75);
      cairo_stroke(cr);
    }
  }
  cairo_pattern_t* texture = cairo_pop_group(cr);
  cairo_set_source(cr, texture);
  cairo_mask(cr, face);
  cairo_pattern_destroy(texture);
  cairo_pattern_destroy(face);
}

// A canvas of w x h, origin moved to `origin`, drawn by draw(cr, variant) for each variant.
template <typename Draw>
Spr24Picture Frames(int32_t w, int32_t h, Point origin, Draw draw) {
  Spr24Picture p;
  p.width = w;
  p.height = h;
  for (int variant = 0; variant < kVariants; ++variant) {
    Canvas canvas(w, h);
    cairo_translate(canvas.cr(), origin.x, origin.y);
    draw(canvas.cr(), variant);
    p.frames.push_back(canvas.Rgba());
  }
  MakeFieldPicture(&p);
  return p;
}

}  // namespace

std::string BuildFieldPicture(const std::string& name, const std::string& outPath) {
  const double margin = kFieldPictureMargin + 1;
  Spr24Picture picture;
  if (name == "ELEMENT") {
    // The picture's corner stands at the cell centre plus the offsets.
    const Point centre{-gGameState.FieldElDX, -gGameState.FieldElDY};
    // The tile shrinks to stay clear of the transparent ring when the offsets leave no room.
    const double ring = kFieldPictureMargin, ky = HalfHeight() / Radius();
    const double r = std::min({Radius() - 1, centre.x - ring, (centre.y - ring) / ky});
    if (r < Radius() / 2) return "FieldElDX and FieldElDY leave no room for the field element";
    const int32_t w = static_cast<int32_t>(std::ceil(std::max(0.0, centre.x) + Radius() + margin));
    const int32_t h =
        static_cast<int32_t>(std::ceil(std::max(0.0, centre.y) + HalfHeight() + margin));
    picture = Frames(w, h, centre, [r](cairo_t* cr, int v) { DrawTile(cr, {0, 0}, r, v); });
  } else {
    const StoneShape* shape = nullptr;
    for (const StoneShape& s : kStones)
      if (name == s.name) shape = &s;
    if (shape == nullptr) return "no field picture of that name";
    // Centred on the head plus the offsets: the picture reaches as far each way as the cells.
    const std::vector<Point> cells = StoneCells(*shape);
    const Point centre{gGameState.StoneDX, gGameState.StoneDY};
    double halfW = 0, halfH = 0;
    for (const Point& c : cells) {
      halfW = std::max(halfW, std::abs(c.x - centre.x) + Radius() + margin);
      halfH = std::max(halfH, std::abs(c.y - centre.y) + HalfHeight() + margin);
    }
    const int32_t w = 2 * static_cast<int32_t>(std::ceil(halfW));
    const int32_t h = 2 * static_cast<int32_t>(std::ceil(halfH));
    const uint32_t seed = 211u + 31u * static_cast<uint32_t>(shape - kStones);
    picture = Frames(w, h, {w / 2.0 - centre.x, h / 2.0 - centre.y}, [&](cairo_t* cr, int v) {
      DrawStone(cr, cells, v, seed + 1000u * v);
    });
    picture.jpegStrip = true;
    picture.quality = kStripQuality;
  }
  std::string error;
  if (!WriteSpr24File(outPath.c_str(), picture, &error)) return error;
  return "";
}

}  // namespace tc::art
