// Builds the game palette file (768 bytes of red, green, blue) from its text of ramps:
//   tumbcrop-palette IN.txt OUT.PAL
// A line is "first last r g b [r g b]" ('#' starts a comment): entries first..last run evenly
// from the first colour to the second, or all take the one colour. Every entry is named exactly
// once, so a slip in the text (a gap, an overlap, a value out of range) stops the build instead
// of leaving a black hole in the palette.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/palette/game_palette.h"
#include "platform/file_system.h"

namespace {

constexpr int kEntries = tc::kPaletteBytes / 3;

// The numbers of a line, locale-free; false when a token is not a plain decimal number.
bool SplitNumbers(std::string_view line, std::vector<int>* out) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    int v = 0;
    const auto [end, ec] = std::from_chars(line.data() + i, line.data() + line.size(), v);
    const size_t used = static_cast<size_t>(end - (line.data() + i));
    if (ec != std::errc() || used == 0) return false;
    i += used;
    if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
    out->push_back(v);
  }
  return true;
}

// Channel value of entry i of n on the way from a to b, rounded to the nearest.
uint8_t Blend(int a, int b, int i, int n) {
  if (n <= 1) return static_cast<uint8_t>(a);
  const int span = n - 1;
  return static_cast<uint8_t>((2 * (a * (span - i) + b * i) + span) / (2 * span));
}

int Fail(const char* path, int line, const char* why) {
  std::fprintf(stderr, "%s:%d: %s\n", path, line, why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tumbcrop-palette IN.txt OUT.PAL\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(argv[1], 0, "cannot read");

  uint8_t palette[tc::kPaletteBytes] = {};
  bool named[kEntries] = {};
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::vector<int> v;
    if (!SplitNumbers(line, &v)) return Fail(argv[1], lineNo, "not a list of numbers");
    if (v.empty()) continue;
    if (v.size() != 5 && v.size() != 8) return Fail(argv[1], lineNo, "want first last r g b [r g b]");
    const int first = v[0], last = v[1];
    if (first < 0 || last >= kEntries || first > last) return Fail(argv[1], lineNo, "bad entries");
    for (size_t k = 2; k < v.size(); ++k)
      if (v[k] < 0 || v[k] > 255) return Fail(argv[1], lineNo, "channel outside 0..255");
    if (v.size() == 5) v.insert(v.end(), {v[2], v[3], v[4]});
    const int n = last - first + 1;
    for (int e = first; e <= last; ++e) {
      if (named[e]) return Fail(argv[1], lineNo, "entry named twice");
      named[e] = true;
      for (int ch = 0; ch < 3; ++ch)
        palette[3 * e + ch] = Blend(v[2 + ch], v[5 + ch], e - first, n);
    }
  }
  for (int e = 0; e < kEntries; ++e)
    if (!named[e]) {
      std::fprintf(stderr, "%s: entry %d is not named\n", argv[1], e);
      return 1;
    }

  std::string why;
  if (!tc::plat::ReplaceFileWithBytes(argv[2], palette, sizeof palette, &why))
    return Fail(argv[2], 0, ("cannot write: " + why).c_str());
  return 0;
}
