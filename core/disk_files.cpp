// Disk side of the file layer: data paths mapped to the disk, loose files opened read-only and
// only when they are regular files, and the small folder and existence helpers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/char_class.h"
#include "core/file_layer.h"

namespace tc {
namespace {

// The first name of the folder, in byte order, that equals part without regard to case; part
// itself when there is none. Byte order makes the choice independent of the directory's layout.
std::string FindComponent(const std::string& folder, const std::string& part) {
  std::string best;
  if (DIR* d = opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (StrEqualNoCase(e->d_name, part.c_str()) && (best.empty() || best > e->d_name))
        best = e->d_name;
    }
    closedir(d);
  }
  return best.empty() ? part : best;
}

}  // namespace

std::string MapDiskPath(const char* path) {
  std::string p(path != nullptr ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  struct stat st {};
  if (p.empty() || lstat(p.c_str(), &st) == 0) return p;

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
    if (lstat(candidate.c_str(), &st) != 0) candidate = out + FindComponent(out, part);
    out = candidate;
    if (slash < p.size()) out += '/';
  }
  return out;
}

FILE* OpenDiskFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  std::string disk = MapDiskPath(path);
  // Non-blocking so that a FIFO or device named like a resource cannot hang the open; it is
  // refused right after by the type check.
  int fd = open(disk.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "rb");
  if (f == nullptr) close(fd);
  return f;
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
  int fd = open(MapDiskPath(path).c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  struct stat st {};
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular ? 1 : 0;
}

int MakeDirectories(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  std::string p = MapDiskPath(path);
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
  }
  return mkdir(p.c_str(), 0755) == 0 ? 1 : 0;
}

}  // namespace tc
