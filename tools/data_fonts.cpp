// The four font strips: DejaVu glyphs rendered with FreeType into the cells of the engine's own
// glyph lists (Font1 twice in two colours, MsgFont), and the tiny Font5x5 from hand-drawn dots.
// Glyphs get a dark rim so they read on any backdrop; ink is mapped to the nearest colours of
// the game palette, which is also the strip's own palette.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "graphics/palette/game_palette.h"
#include "graphics/text/text_layers.h"
#include "tools/data_pictures.h"
#include "tools/font_writer.h"

namespace tc::art {
namespace {

struct FontRecipe {
  const char* name;   // the strip's file name without folder and extension
  const Font* font;   // the engine's record: glyph list and line height
  const char* face;   // DejaVu file, null for the dot font
  int pixelSize;      // largest size tried; smaller ones until every glyph fits its row
  uint32_t top, bottom, rim;  // ink from the top row to the bottom one, and the rim (shadow)
};

const FontRecipe kFonts[] = {
    {"FONT1_G", &gText.font1G, "DejaVuSans-Bold.ttf", 23, 0xFFF4A0, 0xF09818, 0x3A1C04},
    {"FONT1_W", &gText.font1W, "DejaVuSans-Bold.ttf", 23, 0xFFFFFF, 0xC4D0E0, 0x1C2434},
    {"MSG_FONT", &gText.msgFont, "DejaVuSans-Bold.ttf", 19, 0xFFFCEC, 0xF4DC96, 0x2C1C0C},
    {"FONT5X5", &gText.font5x5, nullptr, 0, 0xFFFFFF, 0xD8DCE4, 0x282830},
};

constexpr int kRim = 1;           // rim pixels around a rendered glyph
constexpr int kSolid = 128;       // coverage from which a pixel is ink
constexpr int kEdge = 48;         // coverage from which a pixel is a half-tone edge

// The nearest game colour (10..245) to rgb; never a pure black, which direct-colour displays
// may treat as transparent.
uint8_t Nearest(const std::vector<uint8_t>& pal, uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = kFirstGameColour, bestD = 1 << 30;
  for (int i = kFirstGameColour; i <= kLastGameColour; ++i) {
    const int pr = pal[i * 3], pg = pal[i * 3 + 1], pb = pal[i * 3 + 2];
    if (pr == 0 && pg == 0 && pb == 0) continue;
    const int d = (pr - r) * (pr - r) * 3 + (pg - g) * (pg - g) * 4 + (pb - b) * (pb - b) * 2;
    if (d < bestD) bestD = d, best = i;
  }
  return static_cast<uint8_t>(best);
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s <= 16; s += 8) {
    const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    out |= static_cast<uint32_t>(std::lround(v)) << s;
  }
  return out;
}

// The ink of each row, its half-tone edge and the rim as palette indices.
struct Inks {
  std::vector<uint8_t> solid, edge;
  uint8_t rim;
};
Inks MakeInks(const FontRecipe& f, const std::vector<uint8_t>& pal, int rows) {
  Inks inks;
  for (int y = 0; y < rows; ++y) {
    const uint32_t c = Mix(f.top, f.bottom, rows > 1 ? y / double(rows - 1) : 0);
    inks.solid.push_back(Nearest(pal, c));
    inks.edge.push_back(Nearest(pal, Mix(c, f.rim, 0.55)));
  }
  inks.rim = Nearest(pal, f.rim);
  return inks;
}

// Coverage bitmaps of one font at one size, placed on a common baseline.
class GlyphRenderer {
 public:
  ~GlyphRenderer() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // Opens the face at the largest size not above `size` at which every listed glyph stands
  // inside lineHeight rows with its rim.
  std::string Open(const FontRecipe& f) {
    const std::string path = DejaVuPath(f.face);
    if (path.empty()) return std::string("the font file ") + f.face + " is not installed";
    if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0)
      return "FreeType cannot open " + path;
    lineHeight_ = f.font->lineHeight;
    for (int size = f.pixelSize; size >= 6; --size) {
      FT_Set_Pixel_Sizes(face_, 0, size);
      int top = 0, bottom = 0;
      for (const GlyphRow* g = f.font->glyphList; g->code != 0 && g->code != 255; ++g) {
        if (FT_Load_Char(face_, g->code, FT_LOAD_RENDER) != 0) return "no glyph for a code";
        top = std::max(top, face_->glyph->bitmap_top);
        bottom = std::max(bottom, static_cast<int>(face_->glyph->bitmap.rows) -
                                      face_->glyph->bitmap_top);
      }
      if (top + bottom + 2 * kRim <= lineHeight_) {
        baseline_ = kRim + top + (lineHeight_ - 2 * kRim - top - bottom) / 2;
        return "";
      }
    }
    return "no size fits the line height";
  }

  // The glyph's coverage in a width x lineHeight cell, centred, squeezed when it is too wide.
  std::vector<uint8_t> Cover(uint8_t code, int width) {
    std::vector<uint8_t> cell(static_cast<size_t>(width) * lineHeight_, 0);
    FT_Set_Transform(face_, nullptr, nullptr);
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) return cell;
    const int room = width - 2 * kRim;
    if (static_cast<int>(face_->glyph->bitmap.width) > room && room > 0) {
      FT_Matrix m = {static_cast<FT_Fixed>(65536.0 * room / (face_->glyph->bitmap.width + 1)), 0,
                     0, 0x10000};
      FT_Set_Transform(face_, &m, nullptr);
      if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) return cell;
    }
    const FT_Bitmap& bm = face_->glyph->bitmap;
    const int x0 = (width - static_cast<int>(bm.width)) / 2;
    const int y0 = baseline_ - face_->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned k = 0; k < bm.width; ++k) {
        const int x = x0 + static_cast<int>(k), y = y0 + static_cast<int>(r);
        if (x >= 0 && x < width && y >= 0 && y < lineHeight_)
          cell[static_cast<size_t>(y) * width + x] = bm.buffer[r * bm.pitch + k];
      }
    return cell;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int lineHeight_ = 0, baseline_ = 0;
};

// Solid ink, a half-tone edge, and a one-pixel rim around both.
void InkFromCoverage(const std::vector<uint8_t>& cover, int w, int h, const Inks& inks,
                     uint8_t* cell) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t c = cover[static_cast<size_t>(y) * w + x];
      if (c >= kSolid) cell[y * w + x] = inks.solid[y];
      else if (c >= kEdge) cell[y * w + x] = inks.edge[y];
    }
  std::vector<uint8_t> inked(cell, cell + static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (inked[y * w + x] != 0) continue;
      bool near = false;
      for (int dy = -kRim; dy <= kRim && !near; ++dy)
        for (int dx = -kRim; dx <= kRim && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < w && ny < h && inked[ny * w + nx] != 0;
        }
      if (near) cell[y * w + x] = inks.rim;
    }
}

// The dot font's pictures: a line 'X' (the glyph, quoted) and then rows of '#' and '.'.
std::string ReadDotGlyphs(const std::string& path,
                          std::map<uint8_t, std::vector<std::string>>* glyphs) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  std::string line;
  std::vector<std::string>* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("# ", 0) == 0) continue;
    if (line.size() == 3 && line[0] == '\'' && line[2] == '\'') {
      current = &(*glyphs)[static_cast<uint8_t>(line[1])];
    } else if (current != nullptr && line.find_first_not_of("#.") == std::string::npos) {
      current->push_back(line);
    } else {
      return "bad line in " + path + ": " + line;
    }
  }
  return "";
}

// Dots drawn one row down with a shadow one pixel to the lower right.
std::string DrawDotGlyph(const std::vector<std::string>& rows, int w, int h, const Inks& inks,
                         uint8_t* cell) {
  if (rows.empty() || static_cast<int>(rows.size()) + 2 > h) return "a glyph of the wrong height";
  for (const std::string& row : rows)
    if (static_cast<int>(row.size()) + 1 > w) return "a glyph wider than its cell";
  for (int pass = 0; pass < 2; ++pass)
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t k = 0; k < rows[r].size(); ++k) {
        if (rows[r][k] != '#') continue;
        const int x = static_cast<int>(k) + (pass == 0 ? 1 : 0);
        const int y = static_cast<int>(r) + (pass == 0 ? 2 : 1);
        cell[y * w + x] = pass == 0 ? inks.rim : inks.solid[y];
      }
  return "";
}

}  // namespace

std::string BuildFont(const std::string& name, const std::string& outPath,
                      const std::vector<uint8_t>& palette, const std::string& smallGlyphsPath) {
  const FontRecipe* recipe = nullptr;
  for (const FontRecipe& f : kFonts)
    if (name == f.name) recipe = &f;
  if (recipe == nullptr) return "no font of that name";
  const int h = recipe->font->lineHeight;
  const Inks inks = MakeInks(*recipe, palette, h);

  std::string failure;
  GlyphRasteriser rasterise;
  GlyphRenderer renderer;
  std::map<uint8_t, std::vector<std::string>> dots;
  if (recipe->face != nullptr) {
    failure = renderer.Open(*recipe);
    rasterise = [&](uint8_t code, int32_t w, int32_t height, uint8_t* cell) {
      InkFromCoverage(renderer.Cover(code, w), w, height, inks, cell);
    };
  } else {
    failure = ReadDotGlyphs(smallGlyphsPath, &dots);
    // Every listed glyph must have dots that fit its cell before anything is written.
    for (const GlyphRow* g = recipe->font->glyphList; failure.empty() && g->code != 0; ++g) {
      std::vector<uint8_t> scratch(static_cast<size_t>(g->width) * h, 0);
      auto it = dots.find(g->code);
      failure = it == dots.end() ? std::string("no dots for a glyph")
                                 : DrawDotGlyph(it->second, g->width, h, inks, scratch.data());
      if (!failure.empty()) failure += std::string(" ('") + char(g->code) + "')";
    }
    rasterise = [&](uint8_t code, int32_t w, int32_t height, uint8_t* cell) {
      auto it = dots.find(code);
      if (it != dots.end()) DrawDotGlyph(it->second, w, height, inks, cell);
    };
  }
  if (!failure.empty()) return failure;
  std::string error;
  if (!WriteFontStrip(outPath.c_str(), *recipe->font, palette, rasterise, &error)) return error;
  return "";
}

}  // namespace tc::art
