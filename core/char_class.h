// ASCII character classes (bytes 128..255 belong to no class) and FlagSet, a set of byte values.
#pragma once

#include <cstdint>

namespace tc {

int CharToUpper(int ch);  // 'a'..'z' to 'A'..'Z', every other byte unchanged
int CharIsSpace(int ch);  // 9..13 and space
int CharIsAlpha(int ch);
int CharIsDigit(int ch);

// 1 when the two texts are equal with ASCII letters folded to capitals.
int StrEqualNoCase(const char* a, const char* b);

struct FlagSet {
  uint8_t member[256];
};

int FlagSetTest(const FlagSet* set, int value);  // 0 for values outside 0..255
void FlagSetAdd(FlagSet* set, int value);
void FlagSetRemove(FlagSet* set, int value);
void FlagSetUnion(FlagSet* set, const FlagSet* other);
void FlagSetSubtract(FlagSet* set, const FlagSet* other);
void FlagSetClear(FlagSet* set);
// Clears the set and adds the values up to the first negative one (values >= 256 skipped).
void FlagSetInit(FlagSet* set, const int* valuesEndingInNegative);

}  // namespace tc
