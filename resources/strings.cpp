#include "resources/strings.h"

namespace tc {
namespace {

struct StringEntry {
  int id;
  const char* text;
};

constexpr StringEntry kStrings[] = {
    {kStringWindowTitle, "Tumblecrop"},
    {kStringVersion, "Version 1.02"},
    {kStringPlayer1, "Player 1"},
    {kStringPlayer2, "Player 2"},
};

}  // namespace

const char* LoadResourceString(int id) {
  for (const StringEntry& s : kStrings)
    if (s.id == id) return s.text;
  return nullptr;
}

}  // namespace tc
