// tumbcrop-sprites: draws one sprite file of the data set from its row of the sprite table, so
// the build makes the files side by side and remakes only those whose inputs changed.
//   tumbcrop-sprites TABLE PATH OUT --palette PAL
// PATH is the file's archive path (with "\" or "/"); PAL the game palette every frame is
// matched to. Ink only in the game colours, index 0 transparent; the same inputs give the same
// bytes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/palette/game_palette.h"
#include "graphics/sprite_format.h"
#include "tools/data_pictures.h"
#include "tools/sprite_art.h"
#include "tools/sprite_table.h"
#include "tools/sprite_writer.h"

namespace tc {
namespace {

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Colour to the nearest game colour of the palette, cached on a 5-5-5 grid.
class Matcher {
 public:
  explicit Matcher(const std::vector<uint8_t>& palette) : palette_(palette) { cache_.fill(-1); }
  uint8_t Index(uint8_t r, uint8_t g, uint8_t b) {
    const int cell = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    if (cache_[cell] < 0) cache_[cell] = Nearest((r & 0xF8) | 4, (g & 0xF8) | 4, (b & 0xF8) | 4);
    return static_cast<uint8_t>(cache_[cell]);
  }

 private:
  int Nearest(int r, int g, int b) const {
    int best = kFirstGameColour;
    long bestDistance = -1;
    for (int i = kFirstGameColour; i <= kLastGameColour; ++i) {
      const long dr = r - palette_[i * 3], dg = g - palette_[i * 3 + 1],
                 db = b - palette_[i * 3 + 2];
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (bestDistance < 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }
  const std::vector<uint8_t>& palette_;
  std::array<int, 32768> cache_;
};

std::string BuildSprite(const SpriteTableRow& row, const std::vector<uint8_t>& palette,
                        const std::string& out) {
  Matcher match(palette);
  SpriteFileContents contents;
  contents.palettes.push_back(palette);
  // Delta storage keeps long runs of similar frames small; it needs two or more frames of one
  // size and hot spot, which every row's frames are.
  contents.storageMode =
      row.frames >= 2 ? formats::kSpriteStorageDelta : formats::kSpriteStoragePacked;
  for (int i = 0; i < row.frames; ++i) {
    art::Canvas canvas(row.width, row.height);
    const std::string error = art::DrawSpriteFrame(row, i, canvas.cr());
    if (!error.empty()) return error;
    const std::vector<uint8_t> rgba = canvas.Rgba();
    SpriteFileFrame frame;
    frame.width = row.width;
    frame.height = row.height;
    frame.hotX = row.hotX;
    frame.hotY = row.hotY;
    frame.key = 0;
    frame.pixels.assign(static_cast<size_t>(row.width) * row.height, 0);
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x) {
        const size_t p = static_cast<size_t>(y) * row.width + x;
        const uint8_t* c = &rgba[p * 4];
        if (c[3] >= art::AlphaThreshold(x, y)) frame.pixels[p] = match.Index(c[0], c[1], c[2]);
      }
    contents.frames.push_back(std::move(frame));
  }
  std::string error;
  if (!WriteSpriteFile(out.c_str(), contents, &error)) return error;
  return "";
}

int Usage() {
  std::fprintf(stderr, "usage: tumbcrop-sprites TABLE PATH OUT --palette PAL\n");
  return 2;
}

}  // namespace
}  // namespace tc

int main(int argc, char** argv) {
  using namespace tc;
  if (argc != 6 || std::string(argv[4]) != "--palette") return Usage();
  const std::string tablePath = argv[1], wanted = StagePath(argv[2]), out = argv[3];
  std::string text, paletteBytes, error;
  std::vector<SpriteTableRow> rows;
  if (!ReadFile(tablePath, &text))
    error = "cannot read " + tablePath;
  else if (!ReadFile(argv[5], &paletteBytes) ||
           paletteBytes.size() != static_cast<size_t>(kPaletteBytes))
    error = std::string(argv[5]) + " is not a 768-byte palette";
  else if (!ParseSpriteTable(text, &rows, &error))
    error = tablePath + ": " + error;
  const SpriteTableRow* row = nullptr;
  for (const SpriteTableRow& r : rows)
    if (StagePath(r.path) == wanted) {
      row = &r;
      break;
    }
  if (error.empty() && row == nullptr) error = "no row of " + tablePath + " names " + wanted;
  if (error.empty()) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const std::vector<uint8_t> palette(paletteBytes.begin(), paletteBytes.end());
    error = BuildSprite(*row, palette, out);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "tumbcrop-sprites: %s: %s\n", wanted.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
