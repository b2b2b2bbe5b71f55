// Writing a data file the game will read: atomically (temporary file, fsync, rename), then read
// back from disk and compared with what was meant, so a writer never reports a file it did not
// make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tc {

// 1 when `image` is in place at `path` byte for byte; otherwise 0 and `*error` (when given) says
// why. An existing file is left untouched when the write fails.
bool WriteVerifiedFile(const char* path, const std::vector<uint8_t>& image, std::string* error);

}  // namespace tc
