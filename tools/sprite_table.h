// The sprite table of the data set (data/sprites/sprites.txt): one row a sprite slot with the
// file's archive path, its frame count, frame size and hot spot in layout pixels, and the recipe
// that draws it. Read by the sprite tool and by the tests of the data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tc {

struct SpriteTableRow {
  std::string path;  // archive path, backslashes as the game writes them
  int32_t slot = 0;
  int32_t frames = 0;
  int32_t width = 0, height = 0;
  int32_t hotX = 0, hotY = 0;
  std::string recipe;
  std::vector<std::string> args;  // "_" in an argument already turned into a space
  int line = 0;                   // line number in the table, for messages
};

// Rows in file order; "#" starts a comment, blank lines are skipped. false with the line and the
// reason in *error for a malformed row (missing column, a number that is not one, a size or
// frame count below 1, a slot outside 0..511, a path of 64 characters or more).
bool ParseSpriteTable(const std::string& text, std::vector<SpriteTableRow>* rows,
                      std::string* error);

// The archive path with "/" for every "\" (the staged file's place under the stage).
std::string StagePath(const std::string& archivePath);

}  // namespace tc
