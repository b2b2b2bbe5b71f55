/*
 * Hands the image to the file layer, then reads the path back in 64 KiB chunks and succeeds only
 * if both byte vectors are equal.
 */
#include "tools/verified_write.h"

#include <cstdio>

#include "core/file_layer.h"

namespace tc {

bool WriteVerifiedFile(const char* path, const std::vector<uint8_t>& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (path == nullptr || path[0] == '\0') return fail("no output path");
  if (!WriteFileAtomically(path, image.data(), image.size()))
    return fail(std::string("cannot write ") + path);
  std::vector<uint8_t> back;
  if (FILE* in = std::fopen(path, "rb")) {
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      back.insert(back.end(), buffer, buffer + got);
    std::fclose(in);
  }
  // When the reopen fails, back stays empty, so a non-empty image is reported as differing.
  if (back != image) return fail(std::string("the file on disk differs: ") + path);
  return true;
}

}  // namespace tc
