// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and final XOR all ones).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

// With upperCase set, each byte passes through CharToUpper first.
uint32_t Crc32(const void* data, size_t length, int upperCase);

}  // namespace tc
