#include "tools/verified_write.h"

#include <cstdio>

#include "platform/file_system.h"

namespace tc {

bool WriteVerifiedFile(const char* path, const std::vector<uint8_t>& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (path == nullptr || path[0] == '\0') return fail("no output path");
  std::string why;
  if (!plat::ReplaceFileWithBytes(path, image.data(), image.size(), &why))
    return fail(std::string("cannot write ") + path + ": " + why);
  // Read back from the disk: the check that the bytes in place are the bytes meant.
  std::vector<uint8_t> back;
  if (FILE* in = plat::OpenFileForReading(path)) {
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      back.insert(back.end(), buffer, buffer + got);
    std::fclose(in);
  }
  if (back != image) return fail(std::string("the file on disk differs: ") + path);
  return true;
}

}  // namespace tc
