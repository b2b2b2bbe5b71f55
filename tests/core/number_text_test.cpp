/*
 * Pins down the text that three formatters build from a prefix and a number: thousands commas, the
 * number times ten, and zero padding to a width. Tables cover ordinary values and the int32_t
 * limits; the later tests cover the size limit of kNumberTextSize, terminator included. When room
 * runs out, the comma and times-ten forms shorten the prefix and keep the digits. A returned
 * pointer may be passed back as the prefix of a following call.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace tc {
namespace {

struct Case {
  const char* prefix;
  int32_t n;
  const char* want;
};

TEST(NumberTextTest, Commas) {
  const Case cases[] = {
      {"Score ", 0, "Score "},  // empty rows show no number
      {"", 7, "7"},
      {"", 999, "999"},
      {"", 1000, "1,000"},
      {"", 100000, "100,000"},
      {"", 1234567, "1,234,567"},
      {"x", INT_MAX, "x2,147,483,647"},
      {"x", -1, "x0"},
      {"x", INT_MIN, "x0"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatNumberCommas(c.prefix, c.n), c.want) << c.n;
}

// Zero is written here, unlike in the comma form. INT_MAX gives 21,474,836,470, which is too large
// for 32 bits, so the product needs a wider type or a digit appended as text.
TEST(NumberTextTest, TimesTen) {
  const Case cases[] = {
      {"P", 0, "P0"},
      {"P", -5, "P0"},
      {"P", INT_MIN, "P0"},
      {"", 1, "10"},
      {"", 99, "990"},
      {"", 100, "1,000"},
      {"", 1234, "12,340"},
      {"", 123456, "1,234,560"},
      {"", INT_MAX, "21,474,836,470"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatNumberTimesTen(c.prefix, c.n), c.want) << c.n;
}

// A positive count fixes the number of digits: 7 at 3 becomes 007, and 12345 at 3 keeps only 345.
// A count of 0 or less gives the natural width.
TEST(NumberTextTest, Padded) {
  struct PadCase {
    int32_t n, count;
    const char* want;
  };
  const PadCase cases[] = {
      {0, 0, "L0"},        {0, -3, "L0"},
      {12345, 0, "L12345"}, {12345, 3, "L345"},
      {7, 3, "L007"},      {INT_MAX, 12, "L002147483647"},
      {-5, 3, "L000"},     {-5, 0, "L0"},  // negatives are written as 0
  };
  for (const PadCase& c : cases) {
    EXPECT_STREQ(FormatNumberPadded("L", c.n, c.count), c.want) << c.n << "/" << c.count;
  }
}

TEST(NumberTextTest, NullPrefixIsEmpty) {
  EXPECT_STREQ(FormatNumberCommas(nullptr, 1000), "1,000");
  EXPECT_STREQ(FormatNumberCommas(nullptr, 0), "");
}

TEST(NumberTextTest, LongPrefixIsCutAndNumberKept) {
  const std::string prefix(1000, 'p');
  const size_t limit = kNumberTextSize - 1;

  const std::string commas = FormatNumberCommas(prefix.c_str(), INT_MAX);
  EXPECT_EQ(commas.size(), limit);
  // The number takes 13 characters, ten digits and three commas.
  EXPECT_EQ(commas.substr(limit - 13), "2,147,483,647");
  EXPECT_EQ(commas.find_first_not_of('p'), limit - 13);

  const std::string ten = FormatNumberTimesTen(prefix.c_str(), INT_MAX);
  EXPECT_EQ(ten.size(), limit);
  EXPECT_EQ(ten.substr(limit - 14), "21,474,836,470");

  EXPECT_EQ(std::string(FormatNumberCommas(prefix.c_str(), 0)), prefix.substr(0, limit));

  // A prefix that exactly fills the room is kept whole.
  const std::string fits(limit - 5, 'f');
  EXPECT_EQ(std::string(FormatNumberCommas(fits.c_str(), 1000)), fits + "1,000");
}

TEST(NumberTextTest, PaddingIsCappedAtBuffer) {
  const std::string padded = FormatNumberPadded("prefix", 42, 100000);
  ASSERT_EQ(padded.size(), kNumberTextSize - 1);
  // The first character other than '0' is the 4 of 42, so the padding has displaced the whole
  // prefix too.
  EXPECT_EQ(padded.find_first_not_of('0'), padded.size() - 2);
  EXPECT_EQ(padded.substr(padded.size() - 2), "42");
}

TEST(NumberTextTest, PrefixMayBeAnEarlierResult) {
  const char* first = FormatNumberCommas("a", 1000);
  EXPECT_STREQ(FormatNumberCommas(first, 5), "a1,0005");
  const std::string full(kNumberTextSize - 1, 'q');
  const char* filled = FormatNumberCommas(full.c_str(), 0);
  ASSERT_EQ(std::strlen(filled), kNumberTextSize - 1);
  const std::string again = FormatNumberTimesTen(filled, 12);
  // 12 becomes 120, so the last three q's give way.
  EXPECT_EQ(again, std::string(kNumberTextSize - 1 - 3, 'q') + "120");
}

}  // namespace
}  // namespace tc
