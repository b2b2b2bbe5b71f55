/*
 * Maps keys between script names, virtual-key codes, scan codes and on-screen labels, all from one
 * constant table. Each lookup scans that table from the front and returns a pointer into constant
 * data, or null when nothing matches, so callers never free a result. Labels come from a short
 * list of exceptions first, then from title-cased copies of the names prepared at compile time.
 * The name ties the tables together, and nothing here changes at run time, so calls may come in
 * any order.
 */
#include "platform/keys.h"

#include <iterator>

namespace tc::plat {
namespace {

// Names, virtual-key codes and scan codes are each unique here; the lookups stop at the first
// match, so a duplicate would hide the later row. Digits and letters use their upper-case
// character as the virtual-key code. Arrow and numpad keys stay distinct by scan code: UP is 200,
// NUMPAD8 is 72.
constexpr KeyInfo kKeys[] = {
    {"ESCAPE", 0x1B, 1},   {"1", '1', 2},          {"2", '2', 3},         {"3", '3', 4},
    {"4", '4', 5},         {"5", '5', 6},          {"6", '6', 7},         {"7", '7', 8},
    {"8", '8', 9},         {"9", '9', 10},         {"0", '0', 11},        {"MINUS", 0xBD, 12},
    {"EQUALS", 0xBB, 13},  {"BACK", 0x08, 14},     {"TAB", 0x09, 15},     {"Q", 'Q', 16},
    {"W", 'W', 17},        {"E", 'E', 18},         {"R", 'R', 19},        {"T", 'T', 20},
    {"Y", 'Y', 21},        {"U", 'U', 22},         {"I", 'I', 23},        {"O", 'O', 24},
    {"P", 'P', 25},        {"LBRACKET", 0xDB, 26}, {"RBRACKET", 0xDD, 27}, {"RETURN", 0x0D, 28},
    {"CONTROL", 0x11, 29}, {"A", 'A', 30},         {"S", 'S', 31},        {"D", 'D', 32},
    {"F", 'F', 33},        {"G", 'G', 34},         {"H", 'H', 35},        {"J", 'J', 36},
    {"K", 'K', 37},        {"L", 'L', 38},         {"SEMICOLON", 0xBA, 39}, {"APOSTROPHE", 0xDE, 40},
    {"GRAVE", 0xC0, 41},   {"SHIFT", 0x10, 42},    {"BACKSLASH", 0xDC, 43}, {"Z", 'Z', 44},
    {"X", 'X', 45},        {"C", 'C', 46},         {"V", 'V', 47},        {"B", 'B', 48},
    {"N", 'N', 49},        {"M", 'M', 50},         {"COMMA", 0xBC, 51},   {"PERIOD", 0xBE, 52},
    {"SLASH", 0xBF, 53},   {"MULTIPLY", 0x6A, 55}, {"ALT", 0x12, 56},     {"SPACE", 0x20, 57},
    {"CAPITAL", 0x14, 58}, {"F1", 0x70, 59},       {"F2", 0x71, 60},      {"F3", 0x72, 61},
    {"F4", 0x73, 62},      {"F5", 0x74, 63},       {"F6", 0x75, 64},      {"F7", 0x76, 65},
    {"F8", 0x77, 66},      {"F9", 0x78, 67},       {"F10", 0x79, 68},     {"NUMLOCK", 0x90, 69},
    {"SCROLL", 0x91, 70},  {"NUMPAD7", 0x67, 71},  {"NUMPAD8", 0x68, 72}, {"NUMPAD9", 0x69, 73},
    {"SUBTRACT", 0x6D, 74}, {"NUMPAD4", 0x64, 75}, {"NUMPAD5", 0x65, 76}, {"NUMPAD6", 0x66, 77},
    {"ADD", 0x6B, 78},     {"NUMPAD1", 0x61, 79},  {"NUMPAD2", 0x62, 80}, {"NUMPAD3", 0x63, 81},
    {"NUMPAD0", 0x60, 82}, {"DECIMAL", 0x6E, 83},  {"F11", 0x7A, 87},     {"F12", 0x7B, 88},
    {"DIVIDE", 0x6F, 181}, {"PAUSE", 0x13, 197},   {"HOME", 0x24, 199},   {"UP", 0x26, 200},
    {"PRIOR", 0x21, 201},  {"LEFT", 0x25, 203},    {"RIGHT", 0x27, 205},  {"END", 0x23, 207},
    {"DOWN", 0x28, 208},   {"NEXT", 0x22, 209},    {"INSERT", 0x2D, 210}, {"DELETE", 0x2E, 211},
};

// Labels of the keys whose script name is not what a player reads; every other key shows its
// script name with only the first letter upper-case ("SPACE" -> "Space").
struct KeyLabelEntry {
  // Must match a name in kKeys; after a rename on one side only, the key falls back to title case,
  // so RETURN would show "Return" instead of "Enter".
  const char* name;
  const char* label;
};
constexpr KeyLabelEntry kLabels[] = {
    {"ESCAPE", "Esc"},        {"MINUS", "-"},          {"EQUALS", "="},
    {"BACK", "Backspace"},    {"LBRACKET", "["},       {"RBRACKET", "]"},
    {"RETURN", "Enter"},      {"CONTROL", "Ctrl"},     {"SEMICOLON", ";"},
    {"APOSTROPHE", "'"},      {"GRAVE", "`"},          {"BACKSLASH", "\\"},
    {"COMMA", ","},           {"PERIOD", "."},         {"SLASH", "/"},
    {"MULTIPLY", "Num *"},    {"CAPITAL", "Caps Lock"}, {"NUMLOCK", "Num Lock"},
    {"SCROLL", "Scroll Lock"}, {"NUMPAD7", "Num 7"},   {"NUMPAD8", "Num 8"},
    {"NUMPAD9", "Num 9"},     {"SUBTRACT", "Num -"},   {"NUMPAD4", "Num 4"},
    {"NUMPAD5", "Num 5"},     {"NUMPAD6", "Num 6"},    {"ADD", "Num +"},
    {"NUMPAD1", "Num 1"},     {"NUMPAD2", "Num 2"},    {"NUMPAD3", "Num 3"},
    {"NUMPAD0", "Num 0"},     {"DECIMAL", "Num Del"},  {"DIVIDE", "Num /"},
    {"PRIOR", "Page Up"},     {"NEXT", "Page Down"},
};

// "SPACE" -> "Space", built once per key.
struct TitleCaseLabels {
  // Row k belongs to kKeys[k]. Zero-filling supplies the terminator that the copy loop doesn't
  // write.
  char text[std::size(kKeys)][16] = {};
  constexpr TitleCaseLabels() {
    for (size_t k = 0; k < std::size(kKeys); ++k) {
      const char* from = kKeys[k].name;
      // Stops after 15 characters at most, so the last byte stays zero; a longer name would be
      // cut.
      for (size_t i = 0; from[i] != 0 && i + 1 < sizeof text[k]; ++i) {
        char c = from[i];
        if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        text[k][i] = c;
      }
    }
  }
};
constexpr TitleCaseLabels kTitleCase;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Whole names only: "F1" must not match "F10".
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const KeyInfo* KeyTable(int* count) {
  *count = static_cast<int>(std::size(kKeys));
  return kKeys;
}

// Ignores case but searches script names, not labels: "return" is found, "Enter" gives null. The
// script parser reports null as an unknown key.
const KeyInfo* FindKeyByName(std::string_view name) {
  for (const KeyInfo& k : kKeys)
    if (EqualsIgnoreCase(k.name, name)) return &k;
  return nullptr;
}

// Scan code 28 finds RETURN and gives "Enter"; 57 finds SPACE, which has no exception, and gives
// "Space".
const char* KeyLabel(uint8_t scan) {
  for (size_t k = 0; k < std::size(kKeys); ++k) {
    if (kKeys[k].scan != scan) continue;
    for (const KeyLabelEntry& l : kLabels)
      if (EqualsIgnoreCase(l.name, kKeys[k].name)) return l.label;
    return kTitleCase.text[k];
  }
  return nullptr;
}

// Expects a virtual-key code, not a typed character: 'a' is 0x61 and would find NUMPAD1, while 'A'
// finds the letter.
const KeyInfo* FindKeyByVk(uint8_t vk) {
  for (const KeyInfo& k : kKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

}  // namespace tc::plat
