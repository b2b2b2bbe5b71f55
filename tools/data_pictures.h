// The picture part of the data-set builder: the four font strips, the six backdrops and the seven
// field pictures, all drawn from code (Cairo for vector art, FreeType with the DejaVu fonts for
// glyphs) and written with the game's own writers. The same sources always give the same bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tc::art {

// The playfield's placement: the tuning text is read with the game's own registry, so the
// pictures fit the grid the game computes (geometry of game/rules, cells of 13 x 13 at most).
// An empty text uses the builder's default layout. false with the reason in *error.
bool LoadFieldTuning(const std::string& tuningText, std::string* error);

// An ARGB drawing surface.
class Canvas {
 public:
  Canvas(int32_t width, int32_t height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  std::vector<uint8_t> Rgb() const;   // packed R, G, B rows (drawn opaque)
  std::vector<uint8_t> Rgba() const;  // packed R, G, B, A rows, alpha taken out of the colours

 private:
  int32_t width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// The DejaVu font file of that name (e.g. "DejaVuSans-Bold.ttf"); "" when it is not installed.
std::string DejaVuPath(const char* fileName);
// A Cairo face for the file, loaded once and kept for the run; null when it cannot be read.
cairo_font_face_t* DejaVuFace(const char* fileName);

// A small deterministic generator for scattered details (stars, pebbles, speckles).
struct Random {
  uint32_t state;
  uint32_t Next();
  double Unit();                          // [0, 1)
  double Range(double lo, double hi);     // [lo, hi)
};

void SetRgb(cairo_t* cr, uint32_t rgb, double alpha = 1.0);  // 0xRRGGBB
// One of the seven fruits (1 tomato .. 7 cabbage; 0 a joker star), centred at (x, y).
void DrawFruit(cairo_t* cr, int kind, double x, double y, double size);

// The builders behind the tool's commands; each writes one file and gives "" or the reason.
std::string BuildFont(const std::string& name, const std::string& outPath,
                      const std::vector<uint8_t>& palette, const std::string& smallGlyphsPath);
std::string BuildBackdrop(const std::string& name, const std::string& outPath);
std::string BuildFieldPicture(const std::string& name, const std::string& outPath);

}  // namespace tc::art
