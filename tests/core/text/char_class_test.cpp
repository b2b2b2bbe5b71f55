#include "core/char_class.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

namespace tc {
namespace {

// The C locale is the reference for ASCII; bytes above 127 belong to no class whatever the
// locale, and folding leaves them unchanged.
TEST(CharClass, AgreesWithTheCLocaleOnAsciiAndIgnoresHighBytes) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(CharIsSpace(b), std::isspace(b) ? 1 : 0) << b;
    EXPECT_EQ(CharIsAlpha(b), std::isalpha(b) ? 1 : 0) << b;
    EXPECT_EQ(CharIsDigit(b), std::isdigit(b) ? 1 : 0) << b;
    EXPECT_EQ(CharToUpper(b), std::toupper(b)) << b;
  }
  for (int b = 128; b < 256; ++b) {
    EXPECT_EQ(CharIsSpace(b) + CharIsAlpha(b) + CharIsDigit(b), 0) << b;
    EXPECT_EQ(CharToUpper(b), b) << b;
  }
}

TEST(FlagSet, InitStopsAtTheFirstNegativeAndSkipsLargeValues) {
  FlagSet set;
  const int values[] = {1, 300, 255, 0, -1, 7};
  FlagSetInit(&set, values);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(FlagSetTest(&set, v), (v == 0 || v == 1 || v == 255) ? 1 : 0) << v;
  EXPECT_EQ(FlagSetTest(&set, -1), 0);
  EXPECT_EQ(FlagSetTest(&set, 256), 0);
  EXPECT_EQ(FlagSetTest(&set, 257), 0);  // 257 would alias 1 if the index wrapped
}

TEST(FlagSet, AddRemoveUnionSubtract) {
  FlagSet a, b;
  FlagSetClear(&a);
  FlagSetClear(&b);
  FlagSetAdd(&a, 'x');
  FlagSetAdd(&a, -5);   // ignored
  FlagSetAdd(&a, 256);  // ignored
  FlagSetAdd(&b, 'y');
  FlagSetAdd(&b, 'x');
  FlagSetUnion(&a, &b);
  EXPECT_EQ(FlagSetTest(&a, 'x') + FlagSetTest(&a, 'y'), 2);
  FlagSetRemove(&b, 'x');
  FlagSetSubtract(&a, &b);
  EXPECT_EQ(FlagSetTest(&a, 'x'), 1);
  EXPECT_EQ(FlagSetTest(&a, 'y'), 0);
  FlagSetRemove(&a, 'x');
  FlagSetRemove(&a, 1000);  // ignored
  for (int v = 0; v < 256; ++v) EXPECT_EQ(FlagSetTest(&a, v), 0) << v;
}

}  // namespace
}  // namespace tc
