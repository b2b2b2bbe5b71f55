/*
 * Turns a score record into letters for sending: seed and CRC go in first, then the bytes are
 * XORed with a stream made from position and seed, and at last each byte becomes two letters.
 */
#include <cstring>

#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/score_file.h"

namespace tc {

namespace {

constexpr int kScrambledBytes = 100;
constexpr int kCrcOffset = 96;
constexpr int kSeedOffset = 100;

void StoreWord(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint8_t SubmissionStreamByte(uint32_t position, uint32_t seed) {
  uint32_t seedByte = seed >> (8 * (position % 4));
  uint32_t mix = (position * formats::kReportPositionMul) ^
                 (position >> formats::kReportPositionShift) ^ formats::kReportPositionXor;
  return static_cast<uint8_t>((seedByte ^ mix) & 0xFF);
}

void EncodeScoreSubmission(uint8_t* record, char* out, uint32_t seed) {
  std::memset(out, 0, kReportTextSize);
  StoreWord(record + kSeedOffset, seed);
  // Must precede the scrambling, as the CRC covers the bytes in clear.
  StoreWord(record + kCrcOffset, Crc32(record, kCrcOffset, 0));
  for (int p = 0; p < kScrambledBytes; ++p)
    record[p] ^= SubmissionStreamByte(static_cast<uint32_t>(p), seed);
  for (int i = 0; i < kReportRecordSize; ++i) {
    // Low half first: 0xA7 gives entry 7 of the low alphabet, then entry 10 of the high one.
    out[2 * i] = formats::kReportAlphabetLow[record[i] & 0xF];
    out[2 * i + 1] = formats::kReportAlphabetHigh[record[i] >> 4];
  }
}

}  // namespace tc
