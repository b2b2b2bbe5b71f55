// Windows-1252, the code page of the game's texts and stored names, to and from UTF-8, which
// the dialogs' drawing works in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tc::plat {

// The Windows-1252 byte of a code point; -1 when the code page has none for it.
int Windows1252Of(uint32_t codePoint);
std::string Utf8FromWindows1252(std::string_view text);
// False (and *out untouched) when the text holds a character the code page lacks, or bytes
// that are not UTF-8.
bool Windows1252FromUtf8(std::string_view text, std::string* out);

}  // namespace tc::plat
