#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/score_file.h"
#include "tests/core/settings/score_report_decoder.h"

namespace tc::test {
namespace {

using Record = ReportRecord;

TEST(ScoreReport, EncodedReportDecodesBack) {
  std::mt19937 rng(7);
  for (uint32_t seed : {0u, 1u, 0xA5C3E1F7u, 0xFFFFFFFFu, static_cast<uint32_t>(rng())}) {
    Record original;
    for (uint8_t& b : original) b = static_cast<uint8_t>(rng());
    Record record = original;
    // An exactly sized buffer, so a write past its end is caught under the address sanitizer.
    auto out = std::make_unique<char[]>(kReportTextSize);
    std::memset(out.get(), 'x', kReportTextSize);
    EncodeScoreSubmission(record.data(), out.get(), seed);

    EXPECT_EQ(out[208], '\0');
    for (int i = 209; i < kReportTextSize; ++i) EXPECT_EQ(out[i], '\0') << "the rest is cleared";
    Record decoded;
    ASSERT_TRUE(DecodeReport(out.get(), &decoded)) << out.get();
    EXPECT_EQ(std::memcmp(decoded.data(), original.data(), 96), 0) << "seed " << seed;
    uint32_t crc = 0, storedSeed = 0;
    std::memcpy(&crc, decoded.data() + 96, 4);
    std::memcpy(&storedSeed, decoded.data() + 100, 4);
    EXPECT_EQ(crc, Crc32(original.data(), 96, 0));
    EXPECT_EQ(storedSeed, seed);
    EXPECT_EQ(record, [&] {
      Record scrambled = decoded;
      for (uint32_t p = 0; p < 100; ++p) scrambled[p] ^= SubmissionStreamByte(p, seed);
      return scrambled;
    }()) << "the record is left scrambled, as sent";
  }
}

TEST(ScoreReport, StreamBytePicksTheSeedByteOfItsPosition) {
  // With the position part taken off, what is left is seed byte (position mod 4).
  const uint32_t seed = 0x44332211u;
  for (uint32_t p : {0u, 1u, 2u, 3u, 4u, 99u}) {
    uint8_t mix = static_cast<uint8_t>((p * 0x9D) ^ (p >> 3) ^ 0x5B);
    EXPECT_EQ(SubmissionStreamByte(p, seed) ^ mix, 0x11 * ((p % 4) + 1)) << p;
  }
}

TEST(ScoreReport, LowNibbleLetterComesFirst) {
  Record record{};
  auto out = std::make_unique<char[]>(kReportTextSize);
  EncodeScoreSubmission(record.data(), out.get(), 0);
  // Seed 0: the last four bytes are 0, each the first letter of both alphabets.
  std::string zeros;
  for (int i = 0; i < 4; ++i) zeros += {formats::kReportAlphabetLow[0], formats::kReportAlphabetHigh[0]};
  EXPECT_EQ(std::string(out.get() + 200, 8), zeros);
  // Byte 0 is 0 XOR the stream: 0x5B gives letters for 0xB then 0x5.
  EXPECT_EQ(out[0], formats::kReportAlphabetLow[0xB]);
  EXPECT_EQ(out[1], formats::kReportAlphabetHigh[0x5]);
}

}  // namespace
}  // namespace tc::test
