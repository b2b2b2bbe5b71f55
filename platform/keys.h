// Keys as the game sees them: virtual-key codes in key messages, keyboard scan codes as the index
// of the 256-byte key state. Both backends describe a key through this one table.
#pragma once

#include <cstdint>
#include <string_view>

namespace tc::plat {

// Virtual-key codes used by the game and the core.
enum : uint8_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
  kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
  kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
  kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
  kVkNumpad0 = 0x60, kVkF1 = 0x70, kVkF10 = 0x79, kVkF12 = 0x7B,
};

struct KeyInfo {
  const char* name;  // upper-case name used by scripts, e.g. "ESCAPE", "F1", "A"
  uint8_t vk;        // virtual-key code
  uint8_t scan;      // scan code: index into the key state
};

// The whole table, for backends that build their own lookup.
const KeyInfo* KeyTable(int* count);

// Case-insensitive lookup by name; nullptr when unknown.
const KeyInfo* FindKeyByName(std::string_view name);
// Lookup by virtual-key code; nullptr when the code has no entry.
const KeyInfo* FindKeyByVk(uint8_t vk);
// The name a player reads for the key of scan code `scan` ("Esc", "Page Up", "A"); nullptr when
// the scan code has no key.
const char* KeyLabel(uint8_t scan);

}  // namespace tc::plat
