// tumbcrop-pictures: builds one picture file of the data set per call, so the build runs the
// files side by side and rebuilds only the one whose recipe changed.
//   tumbcrop-pictures font NAME OUT --palette PAL --glyphs SMALL_GLYPHS
//   tumbcrop-pictures backdrop NAME OUT [--tuning TUNING_TEXT]
//   tumbcrop-pictures field NAME OUT [--tuning TUNING_TEXT]
#include "tools/data_pictures.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/tuning.h"
#include "game/rules/game_state.h"
#include "game/rules/levels.h"
#include "graphics/palette/game_palette.h"

namespace tc::art {
namespace {

// The layout the pictures are drawn for when no tuning text is given: a 13 x 13 hexagon of
// cells 28 pixels from centre to corner, the field element centred on its cell.
constexpr char kDefaultTuning[] =
    "PlaneX0 230\nPlaneY0 70\nPieceW0 28\nPlaneKY 1\nPlaneW 13\nPlaneH 13\nPlaneSquare 0\n"
    "FieldElDX -30\nFieldElDY -27\nStoneDX 0\nStoneDY 0\n";

constexpr const char* kDejaVuFolders[] = {"/usr/share/fonts/truetype/dejavu",
                                          "/usr/share/fonts/dejavu",
                                          "/usr/local/share/fonts/dejavu"};

FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

}  // namespace

bool LoadFieldTuning(const std::string& tuningText, std::string* error) {
  gGameState = {};
  if (!RegisterTuningKeys()) {
    *error = "the tuning keys cannot be registered";
    return false;
  }
  const std::string& text = tuningText.empty() ? std::string(kDefaultTuning) : tuningText;
  if (!LoadTuningText(text.data(), text.size())) {
    *error = "the tuning text cannot be read";
    return false;
  }
  if (gGameState.PieceW0 < 4.0f) {
    *error = "PieceW0 is too small to draw a field element";
    return false;
  }
  return true;
}

Canvas::Canvas(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<uint8_t> Canvas::Rgba() const {
  cairo_surface_flush(surface_);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      uint32_t px;
      std::memcpy(&px, data + static_cast<size_t>(y) * stride + x * 4, 4);
      const uint32_t a = px >> 24;
      uint8_t* o = &out[(static_cast<size_t>(y) * width_ + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = (px >> (16 - 8 * c)) & 0xFF;  // premultiplied R, G, B
        o[c] = static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (v * 255 + a / 2) / a));
      }
      o[3] = static_cast<uint8_t>(a);
    }
  return out;
}

std::vector<uint8_t> Canvas::Rgb() const {
  const std::vector<uint8_t> rgba = Rgba();
  std::vector<uint8_t> out(rgba.size() / 4 * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
    for (int c = 0; c < 3; ++c)
      out[j + c] = static_cast<uint8_t>((rgba[i + c] * rgba[i + 3] + 127) / 255);
  return out;
}

std::string DejaVuPath(const char* fileName) {
  for (const char* folder : kDejaVuFolders) {
    const std::filesystem::path p = std::filesystem::path(folder) / fileName;
    if (std::filesystem::exists(p)) return p.string();
  }
  return "";
}

cairo_font_face_t* DejaVuFace(const char* fileName) {
  static std::map<std::string, cairo_font_face_t*> faces;
  auto it = faces.find(fileName);
  if (it != faces.end()) return it->second;
  cairo_font_face_t* face = nullptr;
  FT_Face ft = nullptr;
  const std::string path = DejaVuPath(fileName);
  if (FreeType() != nullptr && !path.empty() && FT_New_Face(FreeType(), path.c_str(), 0, &ft) == 0)
    face = cairo_ft_font_face_create_for_ft_face(ft, 0);  // the face lives as long as the run
  faces[fileName] = face;
  return face;
}

uint32_t Random::Next() {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}
double Random::Unit() { return Next() / 16777216.0; }
double Random::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

void SetRgb(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                        (rgb & 0xFF) / 255.0, alpha);
}

namespace {

// A leafy top of n leaves spreading upwards from (x, y).
void Leaves(cairo_t* cr, double x, double y, double size, int n, uint32_t rgb) {
  SetRgb(cr, rgb);
  for (int i = 0; i < n; ++i) {
    const double a = -M_PI / 2 + (i - (n - 1) / 2.0) * 0.5;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a + M_PI / 2);
    cairo_scale(cr, size * 0.12, size * 0.32);
    cairo_arc(cr, 0, -1, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
  }
}

// A filled ellipse with a soft highlight toward the upper left.
void Body(cairo_t* cr, double x, double y, double rx, double ry, uint32_t base, uint32_t light) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_pattern_t* g = cairo_pattern_create_radial(x - rx * 0.35, y - ry * 0.4, 0, x, y,
                                                   std::max(rx, ry) * 1.1);
  const auto stop = [&](double at, uint32_t c) {
    cairo_pattern_add_color_stop_rgb(g, at, ((c >> 16) & 0xFF) / 255.0,
                                     ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  };
  stop(0, light);
  stop(0.55, base);
  stop(1, ((base >> 1) & 0x7F7F7F));
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetRgb(cr, (base >> 2) & 0x3F3F3F);
  cairo_set_line_width(cr, std::max(1.0, std::min(rx, ry) * 0.08));
  cairo_stroke(cr);
}

}  // namespace

void DrawFruit(cairo_t* cr, int kind, double x, double y, double s) {
  cairo_save(cr);
  switch (kind) {
    case 1:  // tomato: round and red with a green star of a stalk
      Body(cr, x, y, s * 0.46, s * 0.40, 0xD82018, 0xFFB0A0);
      Leaves(cr, x, y - s * 0.34, s * 0.7, 5, 0x2E8A22);
      break;
    case 2:  // cucumber: long, lying, dark green
      Body(cr, x, y, s * 0.52, s * 0.2, 0x28882C, 0xB8F0A0);
      break;
    case 3:  // pumpkin: wide and ribbed
      for (double dx : {-0.22, 0.22, 0.0})
        Body(cr, x + dx * s, y, s * 0.3, s * 0.36, 0xEC7010, 0xFFD8A0);
      SetRgb(cr, 0x5A3A10);
      cairo_rectangle(cr, x - s * 0.05, y - s * 0.48, s * 0.1, s * 0.14);
      cairo_fill(cr);
      break;
    case 4:  // aubergine: a purple drop with a green cap
      Body(cr, x, y + s * 0.08, s * 0.28, s * 0.4, 0x682894, 0xD8B8F0);
      Leaves(cr, x, y - s * 0.26, s * 0.5, 3, 0x3A7A2A);
      break;
    case 5:  // carrot: an orange cone under green fronds
      cairo_move_to(cr, x - s * 0.2, y - s * 0.3);
      cairo_line_to(cr, x + s * 0.2, y - s * 0.3);
      cairo_line_to(cr, x, y + s * 0.5);
      cairo_close_path(cr);
      SetRgb(cr, 0xF6A014);
      cairo_fill_preserve(cr);
      SetRgb(cr, 0x7A4000);
      cairo_set_line_width(cr, s * 0.03);
      cairo_stroke(cr);
      Leaves(cr, x, y - s * 0.3, s * 0.8, 4, 0x3C9A2C);
      break;
    case 6:  // beetroot: deep red-violet with a thin root and leaves
      Body(cr, x, y + s * 0.05, s * 0.36, s * 0.34, 0x961050, 0xF0A8D0);
      Leaves(cr, x, y - s * 0.26, s * 0.7, 3, 0x4A8A30);
      break;
    case 7:  // cabbage: a pale green ball with veins
      Body(cr, x, y, s * 0.46, s * 0.44, 0x96D25A, 0xF0FFD8);
      SetRgb(cr, 0x5A8A30);
      cairo_set_line_width(cr, s * 0.035);
      for (double a : {-0.7, 0.0, 0.7}) {
        cairo_arc(cr, x + a * s * 0.4, y + s * 0.4, s * 0.45, M_PI * 1.25, M_PI * 1.75);
        cairo_stroke(cr);
      }
      break;
    default: {  // joker: a golden star
      cairo_new_path(cr);
      for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0 ? 0.48 : 0.2) * s, a = -M_PI / 2 + i * M_PI / 5;
        cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
      }
      cairo_close_path(cr);
      SetRgb(cr, 0xFFD030);
      cairo_fill_preserve(cr);
      SetRgb(cr, 0x8A5A00);
      cairo_set_line_width(cr, s * 0.04);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace tc::art
