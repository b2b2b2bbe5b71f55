// The receiving side of the score report, written from the format's description: letters to
// bytes, then the stream taken off bytes 0..99. Shared by the encoder's tests and the tests of
// the game-over flow that sends a report.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/format_constants.h"
#include "core/score_file.h"

namespace tc::test {

using ReportRecord = std::array<uint8_t, kReportRecordSize>;

// false when the text is not 208 letters of the two alphabets.
inline bool DecodeReport(const char* text, ReportRecord* record) {
  if (std::strlen(text) != 2 * kReportRecordSize) return false;
  for (int i = 0; i < kReportRecordSize; ++i) {
    const char* low = std::strchr(formats::kReportAlphabetLow, text[2 * i]);
    const char* high = std::strchr(formats::kReportAlphabetHigh, text[2 * i + 1]);
    if (low == nullptr || high == nullptr) return false;
    (*record)[i] = static_cast<uint8_t>((low - formats::kReportAlphabetLow) |
                                        (high - formats::kReportAlphabetHigh) << 4);
  }
  uint32_t seed = 0;
  std::memcpy(&seed, record->data() + 100, 4);
  for (uint32_t p = 0; p < 100; ++p) {
    uint32_t mix = (p * 0x9D) ^ (p >> 3) ^ 0x5B;
    (*record)[p] ^= static_cast<uint8_t>((seed >> (8 * (p % 4))) ^ mix);
  }
  return true;
}

}  // namespace tc::test
