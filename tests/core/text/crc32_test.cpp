/*
 * Pins Crc32 to well-known check values and shows that its last argument folds ASCII letters to
 * upper case before they are summed.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tc {
namespace {

TEST(Crc32, KnownValues) {
  struct Case {
    const char* text;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(Crc32(c.text, std::strlen(c.text), 0), c.crc) << c.text;
  // A null pointer is accepted with length 0; cdata_test.cpp uses this for its header-only
  // container.
  EXPECT_EQ(Crc32(nullptr, 0, 0), 0u);
}

TEST(Crc32, UpperCaseFoldsAsciiLettersOnly) {
  EXPECT_EQ(Crc32("mixed Case 1", 12, 1), Crc32("MIXED CASE 1", 12, 0));
  EXPECT_NE(Crc32("mixed", 5, 0), Crc32("mixed", 5, 1));
  // Bytes above 127 are no letters: folding leaves them alone.
  EXPECT_EQ(Crc32("\xE1\xFF", 2, 1), Crc32("\xE1\xFF", 2, 0));
}

}  // namespace
}  // namespace tc
