// Disk side of the file layer: data paths mapped to the disk, loose files opened read-only and
// only when they are regular files, and the small folder and existence helpers.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/char_class.h"
#include "core/file_layer.h"
#include "platform/file_system.h"

namespace tc {
namespace {

// The first name of the folder, in byte order, that equals part without regard to case; part
// itself when there is none. Byte order makes the choice independent of the directory's layout.
std::string FindComponent(const std::string& folder, const std::string& part) {
  std::string best;
  std::vector<std::string> names;
  if (plat::ListFolder(folder.empty() ? "." : folder, &names)) {
    for (const std::string& n : names)
      if (StrEqualNoCase(n.c_str(), part.c_str()) && (best.empty() || best > n)) best = n;
  }
  return best.empty() ? part : best;
}

}  // namespace

std::string MapDiskPath(const char* path) {
  std::string p(path != nullptr ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  auto present = [](const std::string& at) {
    return plat::StatFile(at, false).kind != plat::FileKind::Missing;
  };
  if (p.empty() || present(p)) return p;

  // Walk the components, replacing each missing one by a case-insensitive match.
  std::string out = (p[0] == '/') ? "/" : "";
  size_t pos = out.size();
  while (pos <= p.size()) {
    size_t slash = p.find('/', pos);
    if (slash == std::string::npos) slash = p.size();
    std::string part = p.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::string candidate = out + part;
    if (!present(candidate)) candidate = out + FindComponent(out, part);
    out = candidate;
    if (slash < p.size()) out += '/';
  }
  return out;
}

FILE* OpenDiskFile(const char* path, int* error) {
  if (error != nullptr) *error = 0;
  if (path == nullptr || path[0] == '\0') {
    if (error != nullptr) *error = ENOENT;
    return nullptr;
  }
  // Only a regular file: a FIFO or device named like a resource neither hangs nor is read.
  return plat::OpenFileForReading(MapDiskPath(path), error);
}

int FileExistsOnDisk(const char* path) {
  FILE* f = OpenDiskFile(path);
  if (f == nullptr) return 0;
  std::fclose(f);
  return 1;
}

int HasWildcards(const char* path) {
  return (path != nullptr && std::strpbrk(path, "*?") != nullptr) ? 1 : 0;
}

int EnsureFileExists(const char* path) {
  if (MFileExists(path)) return 1;
  if (path == nullptr || path[0] == '\0' || HasWildcards(path)) return 0;
  // Created without truncation, so a file that appeared meanwhile is left as it is.
  return plat::CreateFileIfMissing(MapDiskPath(path)) ? 1 : 0;
}

int MakeDirectories(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  const std::string p = MapDiskPath(path);
  if (plat::StatFile(p).kind != plat::FileKind::Missing) return 0;  // only a new folder counts
  return plat::MakeFolders(p, 0755) ? 1 : 0;
}

}  // namespace tc
