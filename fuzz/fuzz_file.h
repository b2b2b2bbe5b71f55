// For fuzz targets whose code under test reads a file: a private temporary folder made once per
// run, each input written to the same file in it before the call, and a check that stops the run
// (a finding) when a promise of the code under test is broken.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tc::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// "<a new folder under /tmp>/<name>"; call once (e.g. from a static initialiser).
inline std::string TempFilePath(const char* name) {
  char dir[] = "/tmp/tc_fuzz_XXXXXX";
  Check(mkdtemp(dir) != nullptr);
  return std::string(dir) + "/" + name;
}

// The input becomes the whole content of the file at path.
inline void WriteInputFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr);
  Check(size == 0 || std::fwrite(data, 1, size, f) == size);
  Check(std::fclose(f) == 0);
}

}  // namespace tc::fuzz
