// Any bytes as a colour-map file: loaded only with the "MAPS" header and a whole table, which
// then holds exactly the file's bytes after the header; refused otherwise, the table untouched.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/colour_maps.h"

#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tc::fuzz::TempFilePath("MAPS.DAT");
  tc::fuzz::WriteInputFile(path, data, size);
  std::vector<uint8_t> table(tc::kColourMapTableBytes, 0x5A);
  const int ok = tc::LoadColourMaps(path.c_str(), table.data());
  constexpr size_t kHeader = tc::kColourMapHeaderBytes, kTable = tc::kColourMapTableBytes;
  const bool fits = size >= kHeader + kTable && std::memcmp(data, "MAPS", 5) == 0;
  tc::fuzz::Check(ok == (fits ? 1 : 0));
  if (ok)
    tc::fuzz::Check(std::memcmp(table.data(), data + kHeader, kTable) == 0);
  else
    tc::fuzz::Check(table == std::vector<uint8_t>(kTable, 0x5A));
  return 0;
}
