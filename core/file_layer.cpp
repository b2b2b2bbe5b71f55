// Disk side of the file layer. The archive reader joins it here; until then an "open" archive
// only records that the file could be opened, and every read goes to the disk.
#include "core/file_layer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"

namespace tc {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EqualsIgnoreCaseAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

int gOpenArchives = 0;

}  // namespace

std::string MapDiskPath(const char* path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  struct stat st {};
  if (stat(p.c_str(), &st) == 0) return p;

  // Walk the components, replacing each missing one by a case-insensitive match.
  std::string out = (!p.empty() && p[0] == '/') ? "/" : "";
  size_t pos = (out == "/") ? 1 : 0;
  while (pos <= p.size()) {
    size_t slash = p.find('/', pos);
    std::string part = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = (slash == std::string::npos) ? p.size() + 1 : slash + 1;
    if (part.empty()) continue;
    std::string candidate = out + part;
    if (stat(candidate.c_str(), &st) != 0) {
      std::string folder = out.empty() ? "." : out;
      if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
          if (EqualsIgnoreCaseAscii(e->d_name, part.c_str())) {
            candidate = out + e->d_name;
            break;
          }
        }
        closedir(d);
      }
    }
    out = candidate;
    if (slash != std::string::npos) out += '/';
  }
  return out;
}

int OpenArchive(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  std::string disk = MapDiskPath(path);
  if (!IsRegularFile(disk)) return 0;
  FILE* f = std::fopen(disk.c_str(), "rb");
  if (f == nullptr) return 0;
  std::fclose(f);
  ++gOpenArchives;
  return 1;
}

void CloseAllArchives() { gOpenArchives = 0; }

void* LoadFileToMemory(const char* path, int32_t* size) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  std::string disk = MapDiskPath(path);
  if (!IsRegularFile(disk)) return nullptr;
  FILE* f = std::fopen(disk.c_str(), "rb");
  if (f == nullptr) return nullptr;
  void* result = nullptr;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long length = std::ftell(f);
    if (length >= 0 && length <= INT32_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
      void* buf = MemAlloc(static_cast<size_t>(length));
      if (buf != nullptr) {
        if (std::fread(buf, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length)) {
          result = buf;
          *size = static_cast<int32_t>(length);
        } else {
          MemFree(buf);
        }
      }
    }
  }
  std::fclose(f);
  return result;
}

int MFileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  return IsRegularFile(MapDiskPath(path)) ? 1 : 0;
}

}  // namespace tc
