/*
 * Turns the text of the sprite table into checked rows, and archive paths into paths with forward
 * slashes. Each line loses its comment, is split at white space and is checked column by column,
 * and the first bad line ends the parse. Rows accepted before that line stay in the output vector,
 * so callers must go by the return value.
 */
#include "tools/sprite_table.h"

#include <charconv>
#include <sstream>

namespace tc {
namespace {

// The whole word must be used up, so "12px" fails, as does a number beyond 32 bits or one with a
// leading plus.
bool ToInt(const std::string& s, int32_t* out) {
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, *out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

bool ParseSpriteTable(const std::string& text, std::vector<SpriteTableRow>* rows,
                      std::string* error) {
  rows->clear();
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (w.size() < 8)
      return fail("a row needs path, slot, frames, width, height, hot spot, recipe");
    SpriteTableRow row;
    row.path = w[0];
    row.line = number;
    int32_t* numbers[] = {&row.slot, &row.frames, &row.width, &row.height, &row.hotX, &row.hotY};
    for (int i = 0; i < 6; ++i)
      if (!ToInt(w[1 + i], numbers[i])) return fail("\"" + w[1 + i] + "\" is not a number");
    if (row.path.size() >= 64) return fail("the path does not fit the sprite list's 64 bytes");
    if (row.slot < 0 || row.slot > 511) return fail("the slot is outside 0..511");
    if (row.frames < 1 || row.width < 1 || row.height < 1)
      return fail("frames, width and height must be at least 1");
    row.recipe = w[7];
    // Words are split at white space, so an argument can carry a space only as an underscore:
    // "New_Game" becomes "New Game".
    for (size_t i = 8; i < w.size(); ++i) {
      for (char& c : w[i])
        if (c == '_') c = ' ';
      row.args.push_back(w[i]);
    }
    rows->push_back(std::move(row));
  }
  return true;
}

std::string StagePath(const std::string& archivePath) {
  std::string p = archivePath;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace tc
