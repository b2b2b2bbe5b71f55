// Containers come from files: any bytes must be refused whole or give a payload that seals back
// to exactly those bytes. The in-memory parser, the file loader and the script reader must agree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cdata.h"
#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "core/script_reader.h"

namespace {

constexpr size_t kHeader = 20;

uint32_t U32At(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// One file per process, rewritten for each input. It is unlinked at once and reached through
// its descriptor, so no run leaves it behind however the fuzzer stops.
int InputFd() {
  static const int fd = [] {
    std::string tmpl = "/tmp/fuzz-cdata-XXXXXX";
    const int created = mkstemp(tmpl.data());
    Check(created >= 0 && unlink(tmpl.c_str()) == 0);
    return created;
  }();
  return fd;
}

const std::string& InputPath() {
  static const std::string path = "/proc/self/fd/" + std::to_string(InputFd());
  return path;
}

void WriteInput(const uint8_t* data, size_t size) {
  Check(ftruncate(InputFd(), 0) == 0);
  Check(size == 0 || pwrite(InputFd(), data, size, 0) == static_cast<ssize_t>(size));
}

void CheckSealsBack(const uint8_t* data, size_t size, const uint8_t* payload, int32_t length) {
  Check(size > kHeader && length >= 0 && static_cast<size_t>(length) == size - kHeader);
  Check(tc::HasCDataMagic(data, size) == 1);
  const uint32_t mode = U32At(data + 8), key = U32At(data + 12);
  Check(mode == tc::formats::kCDataModeStream || mode == tc::formats::kCDataModeConstant);
  Check(tc::Crc32(data + kHeader, size - kHeader, 0) == U32At(data + 16));
  for (int32_t i = 0; i < length; ++i) {
    const uint32_t p = static_cast<uint32_t>(i);
    const uint8_t k = mode == tc::formats::kCDataModeStream ? tc::CDataStreamByte(p, key)
                                                            : tc::CDataConstantByte(p, key);
    Check(static_cast<uint8_t>(payload[i] ^ k) == data[kHeader + i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t parsedSize = -1;
  auto* parsed = static_cast<uint8_t*>(tc::ParseCDataBuffer(data, size, &parsedSize));
  if (parsed != nullptr)
    CheckSealsBack(data, size, parsed, parsedSize);
  else
    Check(parsedSize == -1);

  WriteInput(data, size);
  int32_t loadedSize = -1;
  auto* loaded = static_cast<uint8_t*>(tc::LoadCDataFile(InputPath().c_str(), &loadedSize));
  Check((loaded == nullptr) == (parsed == nullptr));
  if (loaded != nullptr)
    Check(loadedSize == parsedSize &&
          std::memcmp(loaded, parsed, static_cast<size_t>(loadedSize)) == 0);

  // A container is read as its payload (and refused with it); anything else as plain text.
  tc::ScriptReader reader;
  std::memset(&reader, 0, sizeof reader);
  const int opened = tc::OpenScript(&reader, InputPath().c_str());
  if (tc::HasCDataMagic(data, size)) {
    Check(opened == (parsed != nullptr ? 1 : 0));
    if (opened)
      Check(reader.size == static_cast<uint32_t>(parsedSize) &&
            std::memcmp(reader.text, parsed, reader.size) == 0);
  } else {
    Check(opened == 1 && reader.size == size && std::memcmp(reader.text, data, size) == 0);
  }
  while (tc::ReadScriptLine(&reader, 1)) tc::SplitTokens(&reader);
  tc::CloseScript(&reader);

  tc::MemFree(loaded);
  tc::MemFree(parsed);
  return 0;
}
