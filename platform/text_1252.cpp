/*
 * Converts text between Windows-1252 bytes and UTF-8, with one table serving both directions.
 * Decoding looks bytes up in it and replaces what has no code point; encoding searches it
 * backwards and gives up at the first character it cannot place.
 */
#include "platform/text_1252.h"

namespace tc::plat {
namespace {

// Code points of bytes 0x80..0x9F; 0 where the code page leaves the byte undefined. Every other
// byte is its own code point.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint32_t CodePointOf(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

// There is no four-byte form, so cp must not exceed 0xFFFF; the table and 0xFFFD keep to that.
// 0x20AC becomes E2 82 AC.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int Windows1252Of(uint32_t codePoint) {
  if (codePoint == 0 || codePoint > 0xFFFF) return -1;
  // Code points 0x80..0x9F are left out here, so they fall through to the table search and get -1.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<int>(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == codePoint) return 0x80 + i;
  return -1;
}

std::string Utf8FromWindows1252(std::string_view text) {
  std::string out;
  for (char c : text) {
    uint32_t cp = CodePointOf(static_cast<uint8_t>(c));
    // A zero byte also yields 0, so it becomes U+FFFD just like an undefined byte such as 0x81.
    AppendUtf8(cp != 0 ? cp : 0xFFFD, &out);
  }
  return out;
}

bool Windows1252FromUtf8(std::string_view text, std::string* out) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const int extra = b < 0x80            ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    // i is below the size, so the subtraction cannot wrap; a sequence cut short fails here, before
    // text[i + k] is read.
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<uint8_t>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const int byte = Windows1252Of(cp);
    if (byte < 0) return false;
    result += static_cast<char>(byte);
    i += static_cast<size_t>(extra) + 1;
  }
  *out = std::move(result);
  return true;
}

}  // namespace tc::plat
