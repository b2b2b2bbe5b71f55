// ASCII classes on a byte taken as a signed char: bytes 128..255 are negative and belong to no
// class, whatever the C library's locale would say about them.
#include "core/char_class.h"

#include <cstring>

namespace tc {
namespace {

// Tests and folds single characters against fixed ASCII ranges, compares strings by folding both
// sides, and keeps sets of byte values as one flag per value. The classifiers go through InRange,
// which narrows its argument first, while the FlagSet functions work on the caller's array and
// ignore values that have no flag.
int AsSigned(int ch) { return static_cast<signed char>(ch); }

bool InRange(int ch, int low, int high) {
  const int c = AsSigned(ch);
  return c >= low && c <= high;
}

}  // namespace

// Only letters are rebuilt from the narrowed value ('a', 97, gives 65); anything else comes back
// as passed, so 200 stays 200 and does not turn negative.
int CharToUpper(int ch) { return InRange(ch, 'a', 'z') ? AsSigned(ch) - ('a' - 'A') : ch; }

int CharIsSpace(int ch) { return (InRange(ch, '\t', '\r') || AsSigned(ch) == ' ') ? 1 : 0; }

int CharIsAlpha(int ch) { return (InRange(ch, 'A', 'Z') || InRange(ch, 'a', 'z')) ? 1 : 0; }

int CharIsDigit(int ch) { return InRange(ch, '0', '9') ? 1 : 0; }

// A shorter text differs at its NUL, so neither pointer runs past its end; both must be non-null.
int StrEqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = CharToUpper(static_cast<unsigned char>(*a));
    const int y = CharToUpper(static_cast<unsigned char>(*b));
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}

int FlagSetTest(const FlagSet* set, int value) {
  return (value >= 0 && value < 256 && set->member[value] != 0) ? 1 : 0;
}

void FlagSetAdd(FlagSet* set, int value) {
  if (value >= 0 && value < 256) set->member[value] = 1;
}

void FlagSetRemove(FlagSet* set, int value) {
  if (value >= 0 && value < 256) set->member[value] = 0;
}

void FlagSetUnion(FlagSet* set, const FlagSet* other) {
  for (int v = 0; v < 256; ++v)
    if (other->member[v] != 0) set->member[v] = 1;
}

void FlagSetSubtract(FlagSet* set, const FlagSet* other) {
  for (int v = 0; v < 256; ++v)
    if (other->member[v] != 0) set->member[v] = 0;
}

void FlagSetClear(FlagSet* set) { std::memset(set->member, 0, sizeof set->member); }

// A null list leaves the set empty.
void FlagSetInit(FlagSet* set, const int* valuesEndingInNegative) {
  FlagSetClear(set);
  if (valuesEndingInNegative == nullptr) return;
  for (const int* v = valuesEndingInNegative; *v >= 0; ++v) FlagSetAdd(set, *v);
}

}  // namespace tc
