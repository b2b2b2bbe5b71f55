// Table-driven reflected CRC-32; the table is built at compile time.
#include "core/crc32.h"

#include <array>

#include "core/char_class.h"

namespace tc {
namespace {

// Computes a checksum one byte at a time, each step using a table entry that stands for eight
// single-bit steps.
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // For n = 128, seven shifts bring the bit down to 1 and the eighth step yields the polynomial
    // itself.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

// Zero length gives 0; folding works on a copy, so the data is unchanged.
uint32_t Crc32(const void* data, size_t length, int upperCase) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = p[i];
    if (upperCase) b = static_cast<uint8_t>(CharToUpper(b));
    crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

}  // namespace tc
