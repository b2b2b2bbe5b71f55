// Any bytes, taken as a resource archive, must be refused or read without a read or write out
// of bounds: every entry is opened by name and read whole, by items, by bytes, after seeks and
// through the shared stream, and each way must agree with the others.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/file_layer.h"
#include "core/memory.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::string& ArchivePath() {
  static const std::string path = [] {
    std::string t = "/tmp/fuzz-archive-XXXXXX";
    int fd = mkstemp(t.data());
    Check(fd >= 0);
    close(fd);
    return t;
  }();
  return path;
}

void ReadEntry(const tc::ArchiveEntryInfo& info) {
  int32_t size = -1;
  void* whole = tc::LoadFileToMemory(info.name.c_str(), &size);
  Check(whole != nullptr);
  Check(size >= 0);
  const uint8_t* bytes = static_cast<const uint8_t*>(whole);

  tc::MFileHandle h;
  Check(tc::MFileOpen(info.name.c_str(), "rb", &h) == 1);
  Check(tc::MFileLength(&h) == size);
  // Items of 3 bytes: only whole ones, then the rest byte by byte, then 0 at the end.
  std::vector<uint8_t> buf(static_cast<size_t>(size) + 3);
  const size_t items = tc::MFileRead(buf.data(), 3, buf.size(), &h);
  Check(items == static_cast<size_t>(size) / 3);
  for (int32_t i = static_cast<int32_t>(items * 3); i < size; ++i)
    buf[static_cast<size_t>(i)] = static_cast<uint8_t>(tc::MFileGetc(&h));
  Check(std::memcmp(buf.data(), bytes, static_cast<size_t>(size)) == 0);
  Check(tc::MFileGetc(&h) == 0);
  // The last 4 bytes again, through a seek and through the stream.
  if (size >= 4) {
    Check(tc::MFileSeek(&h, -4, SEEK_END) == 0);
    uint8_t tail[4];
    Check(tc::MFileReadXor(tail, 4, 1, &h) == 1);
    FILE* s = tc::MFileGetStream(&h, -4, SEEK_END);
    Check(s != nullptr);
    uint8_t raw[4];
    Check(std::fread(raw, 1, 4, s) == 4);
    for (int i = 0; i < 4; ++i) Check(raw[i] == bytes[size - 4 + i]);
  }
  Check(tc::MFileSeek(&h, 1, SEEK_END) == 1);
  tc::MFileClose(&h);
  tc::MemFree(whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ArchivePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr);
  Check(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);

  std::vector<tc::ArchiveEntryInfo> entries;
  std::string listRefusal, openRefusal;
  const bool listed = tc::ReadArchiveDirectory(path.c_str(), &entries, &listRefusal);
  const int opened = tc::OpenArchive(path.c_str(), &openRefusal);
  Check(listed == (opened == 1));
  // A file that is there is refused with a reason, the same one both ways.
  Check(opened == 1 ? openRefusal.empty() : !openRefusal.empty());
  Check(listRefusal == openRefusal);
  if (opened) {
    // Later entries of the same name are hidden; read each name once.
    for (size_t i = 0; i < entries.size() && i < 256; ++i) {
      tc::MFileHandle h;
      if (tc::MFileOpen(entries[i].name.c_str(), "rb", &h) == 1 && h.entry == static_cast<int32_t>(i))
        ReadEntry(entries[i]);
      tc::MFileClose(&h);
    }
  }
  tc::CloseAllArchives();
  unlink(path.c_str());  // nothing is left behind however the run ends
  return 0;
}
