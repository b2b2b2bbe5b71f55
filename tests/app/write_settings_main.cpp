// Writes a fresh TUMBCROP.SCO in the current folder whose settings pick a video mode, with the
// game's own writer, so that a test can start the game in that mode.
// Usage: tc_write_settings RESOLUTION COLOUR_DEPTH (0..2 and 0..4, as the settings store them)
#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RESOLUTION COLOUR_DEPTH\n", argv[0]);
    return 2;
  }
  const long resolution = std::strtol(argv[1], nullptr, 10);
  const long depth = std::strtol(argv[2], nullptr, 10);
  if (resolution < 0 || resolution > 2 || depth < 0 || depth > 4) {
    std::fprintf(stderr, "resolution 0..2, colour depth 0..4\n");
    return 2;
  }
  tc::ResetProgram();
  tc::InitGameDefaults(1);  // the game's hooks: the file carries the block of a fresh game
  tc::ResetScoreFile();
  tc::gScoreFile.settings[tc::kSettingResolution] = static_cast<uint32_t>(resolution);
  tc::gScoreFile.settings[tc::kSettingColourDepth] = static_cast<uint32_t>(depth);
  tc::SaveScoreFile();
  // The writer says on stderr why a save failed; the file is there only when it succeeded.
  FILE* written = std::fopen("TUMBCROP.SCO", "rb");
  if (written == nullptr) return 1;
  std::fclose(written);
  return 0;
}
