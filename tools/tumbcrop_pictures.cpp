// tumbcrop-pictures: one font strip, backdrop or field picture of the data set per call, so the
// build makes them side by side.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/palette/game_palette.h"
#include "tools/data_pictures.h"

namespace tc::art {
namespace {

// The flag tells only whether the open succeeded: an empty file gives an empty string with ok
// true, so a caller that needs a certain length checks it itself.
std::string ReadText(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entries 0..9 and 246..255 black; the game colours a cube of 6 x 6 x 6 and a grey ramp. Only
// used while the set has no palette of its own.
std::vector<uint8_t> FallbackPalette() {
  std::vector<uint8_t> p(kPaletteBytes, 0);
  // The index runs on from the cube into the grey loop. Starting at entry 10, the 216 cube colours
  // fill 10..225 and the greys take 226..245.
  int i = kFirstGameColour;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b, ++i) {
        // Steps of 51 spread the six levels evenly over a byte: 0, 51, 102, 153, 204, 255.
        p[i * 3] = static_cast<uint8_t>(r * 51);
        p[i * 3 + 1] = static_cast<uint8_t>(g * 51);
        p[i * 3 + 2] = static_cast<uint8_t>(b * 51);
      }
  // Twenty greys climb from 8 to 8 + 19 * 12 = 236, so the value still fits a byte.
  for (int k = 0; i <= kLastGameColour; ++i, ++k)
    p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = static_cast<uint8_t>(8 + k * 12);
  return p;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tumbcrop-pictures font NAME OUT --palette PAL --glyphs FILE\n"
               "       tumbcrop-pictures backdrop NAME OUT [--tuning FILE]\n"
               "       tumbcrop-pictures field NAME OUT [--tuning FILE]\n");
  return 2;
}

}  // namespace
}  // namespace tc::art

int main(int argc, char** argv) {
  using namespace tc;
  if (argc < 4) return art::Usage();
  const std::string command = argv[1], name = argv[2], out = argv[3];
  std::string palettePath, glyphsPath, tuningPath;
  // Options come in pairs, and the i + 1 bound keeps argv[i + 1] valid. A lone last option is
  // never looked at here; the parity test after the loop turns it down.
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--palette") palettePath = argv[i + 1];
    else if (option == "--glyphs") glyphsPath = argv[i + 1];
    else if (option == "--tuning") tuningPath = argv[i + 1];
    else return art::Usage();
  }
  if ((argc - 4) % 2 != 0) return art::Usage();

  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(out).parent_path();
  // A bare file name has an empty parent path, so there is no directory to make.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::string error;
  if (command == "font") {
    std::vector<uint8_t> palette = art::FallbackPalette();
    // Without --palette, or with "-" as its value, the fallback colours stay.
    if (!palettePath.empty() && palettePath != "-") {
      bool ok = false;
      const std::string bytes = art::ReadText(palettePath, &ok);
      if (!ok || bytes.size() != static_cast<size_t>(kPaletteBytes)) {
        std::fprintf(stderr, "tumbcrop-pictures: %s is not a 768-byte palette\n",
                     palettePath.c_str());
        return 1;
      }
      palette.assign(bytes.begin(), bytes.end());
    }
    error = art::BuildFont(name, out, palette, glyphsPath);
  } else if (command == "backdrop" || command == "field") {
    std::string tuning;
    if (!tuningPath.empty()) {
      bool ok = false;
      tuning = art::ReadText(tuningPath, &ok);
      if (!ok) error = "cannot read " + tuningPath;
    }
    // A failed read has already set the error, which skips both the load and the build. With no
    // --tuning the loader still runs, on an empty text, before either picture is built.
    if (error.empty() && art::LoadFieldTuning(tuning, &error))
      error = command == "field" ? art::BuildFieldPicture(name, out)
                                 : art::BuildBackdrop(name, out);
  } else {
    return art::Usage();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "tumbcrop-pictures: %s %s: %s\n", command.c_str(), name.c_str(),
                 error.c_str());
    // Failures while building exit with 1, a wrong command line with 2.
    return 1;
  }
  return 0;
}
