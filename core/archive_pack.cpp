// The archive packer and unpacker (developer facilities of the data tools) and atomic file
// output. Progress goes to stdout, every problem to stderr; a run that skips anything fails.
//
// The list file, one entry a line (lines end at LF, CR or NUL; runs of line ends are skipped;
// a line may hold at most 254 characters; trailing spaces and tabs are cut):
//   NAME            packs the file NAME of the staging folder under its own name
//   NAME  PATH      packs the file at PATH (everything after the blanks) under the name NAME
//   ; text          a line starting with ';', a space or a tab is a comment
// NAME is the entry name in its backslash form ("RES\TABLES\P_FIELD.PAL"), at most 63
// characters; files are read from the disk with the same mapping as loose resource files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/file_layer.h"
#include "core/format_constants.h"

namespace tc {
namespace {

namespace fmt = tc::formats;

constexpr size_t kMaxListLine = 254;

bool WriteAll(int fd, const void* bytes, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A new file built under a temporary name beside its destination and renamed over it only by
// Commit, so readers see the old file or the whole new one. Until then the temporary is removed
// whatever path the caller leaves by.
class AtomicOutput {
 public:
  explicit AtomicOutput(const char* path) : path_(path) {
    std::string tmpl = path_ + ".XXXXXX";
    fd_ = mkstemp(tmpl.data());
    if (fd_ >= 0) temp_ = tmpl;
  }
  ~AtomicOutput() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
  }
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool Append(const void* bytes, size_t size) { return ok() && WriteAll(fd_, bytes, size); }
  bool WriteAt(const void* bytes, size_t size, off_t at) {
    return ok() && pwrite(fd_, bytes, size, at) == static_cast<ssize_t>(size);
  }
  bool Commit() {
    if (!ok() || fchmod(fd_, 0644) != 0 || fsync(fd_) != 0) return false;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 || rename(temp_.c_str(), path_.c_str()) != 0) return false;
    temp_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

bool ReadDiskFile(const char* path, std::vector<uint8_t>* out) {
  FILE* f = OpenDiskFile(path);
  if (f == nullptr) return false;
  struct stat st {};
  bool ok = fstat(fileno(f), &st) == 0 && st.st_size >= 0;
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    ok = std::fread(out->data(), 1, out->size(), f) == out->size() && std::fgetc(f) == EOF;
  }
  std::fclose(f);
  return ok;
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct ListLine {
  std::string name;
  std::string diskPath;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// The entries of a list file; false (reported) when the list cannot be used at all.
bool ParseList(const std::vector<uint8_t>& text, std::vector<ListLine>* lines) {
  const char* p = reinterpret_cast<const char*>(text.data());
  const char* end = p + text.size();
  bool ok = true;
  while (p < end) {
    while (p < end && IsLineEnd(*p)) ++p;
    const char* start = p;
    while (p < end && !IsLineEnd(*p)) ++p;
    if (p == start) break;
    std::string line(start, p);
    if (line.size() > kMaxListLine) {
      std::fprintf(stderr, "String in list too long\n");
      return false;
    }
    if (IsBlank(line[0]) || line[0] == ';') continue;
    while (IsBlank(line.back())) line.pop_back();

    ListLine entry;
    const size_t blank = line.find_first_of(" \t");
    entry.name = line.substr(0, blank);
    entry.diskPath = entry.name;
    if (blank != std::string::npos) {
      entry.diskPath = line.substr(line.find_first_not_of(" \t", blank));
    }
    if (entry.name.size() >= static_cast<size_t>(fmt::kArchiveNameSize)) {
      std::fprintf(stderr, "Name too long for the archive (at most %d characters): %s\n",
                   fmt::kArchiveNameSize - 1, entry.name.c_str());
      ok = false;
      continue;
    }
    if (lines->size() + 1 >= static_cast<size_t>(fmt::kArchiveMaxEntries)) {
      std::fprintf(stderr, "Too many files in list\n");
      return false;
    }
    lines->push_back(std::move(entry));
  }
  if (ok && lines->empty()) {
    std::fprintf(stderr, "No files in list\n");
    return false;
  }
  return ok;
}

// The folders and the file name of an entry below the current folder; false for a name that
// could leave it or that names no file (absolute, "..", an empty component).
bool SafeComponents(const char* name, std::vector<std::string>* parts) {
  std::string part;
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (part.empty() || part == "..") return false;
      parts->push_back(part);
      part.clear();
      if (*p == '\0') return true;
    } else {
      part += *p;
    }
  }
}

enum class Unpacked { kWritten, kExisted, kFailed };

// Creates the entry's folders and file without following links and without replacing
// anything; a file left half written is removed.
Unpacked WriteEntry(const std::vector<std::string>& parts, const std::vector<uint8_t>& bytes) {
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Unpacked::kFailed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    mkdirat(dir, parts[i].c_str(), 0755);
    int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    if (next < 0) return Unpacked::kFailed;
    dir = next;
  }
  const char* leaf = parts.back().c_str();
  int fd = openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    const bool existed = errno == EEXIST;
    close(dir);
    return existed ? Unpacked::kExisted : Unpacked::kFailed;
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = (close(fd) == 0) && ok;
  if (!ok) unlinkat(dir, leaf, 0);
  close(dir);
  return ok ? Unpacked::kWritten : Unpacked::kFailed;
}

}  // namespace

int WriteFileAtomically(const char* path, const void* bytes, size_t size) {
  if (path == nullptr || path[0] == '\0') return 0;
  AtomicOutput out(path);
  return out.Append(bytes, size) && out.Commit() ? 1 : 0;
}

int PackArchive(const char* outPath, const char* listPath) {
  if (outPath == nullptr || outPath[0] == '\0') return 0;
  std::vector<uint8_t> listText;
  if (listPath == nullptr || !ReadDiskFile(listPath, &listText)) {
    std::fprintf(stderr, "Can't read list file '%s'\n", listPath != nullptr ? listPath : "");
    return 0;
  }
  std::vector<ListLine> lines;
  if (!ParseList(listText, &lines)) return 0;

  const size_t count = lines.size();
  std::vector<uint8_t> head(fmt::kArchiveHeaderSize + count * fmt::kArchiveEntrySize, 0);
  AtomicOutput out(outPath);
  if (!out.Append(head.data(), head.size())) {
    std::fprintf(stderr, "Can't write temporary file\n");
    return 0;
  }

  bool ok = true;
  int64_t offset = 0;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i) {
    const ListLine& line = lines[i];
    std::printf("Adding %s\n", line.name.c_str());
    if (!ReadDiskFile(line.diskPath.c_str(), &bytes)) {
      std::fprintf(stderr, "Can't read file '%s'\n", line.diskPath.c_str());
      ok = false;
      continue;
    }
    if (offset + static_cast<int64_t>(bytes.size()) > INT32_MAX) {
      std::fprintf(stderr, "Archive too large at '%s'\n", line.diskPath.c_str());
      return 0;
    }
    if (!out.Append(bytes.data(), bytes.size())) {
      std::fprintf(stderr, "Can't write temporary file\n");
      return 0;
    }
    uint8_t* e = head.data() + fmt::kArchiveHeaderSize + i * fmt::kArchiveEntrySize;
    std::memcpy(e, line.name.data(), line.name.size());
    PutU32(e + 64, HashFileName(line.name.c_str()));
    PutU32(e + 68, static_cast<uint32_t>(offset));
    PutU32(e + 72, static_cast<uint32_t>(bytes.size()));
    offset += static_cast<int64_t>(bytes.size());
  }
  if (!ok) {
    std::fprintf(stderr, "Archive not written: files are missing\n");
    return 0;
  }

  std::memcpy(head.data(), fmt::kArchiveMagic, sizeof fmt::kArchiveMagic);
  PutU32(head.data() + 16, fmt::kArchiveVersion);
  PutU32(head.data() + 20, static_cast<uint32_t>(count));
  ScrambleDirectory(head.data() + fmt::kArchiveHeaderSize, count * fmt::kArchiveEntrySize);
  if (!out.WriteAt(head.data(), head.size(), 0) || !out.Commit()) {
    std::fprintf(stderr, "Can't write %s\n", outPath);
    return 0;
  }
  return 1;
}

int UnpackArchive(const char* path) {
  std::vector<ArchiveEntryInfo> entries;
  if (!ReadArchiveDirectory(path, &entries)) {
    std::fprintf(stderr, "Can't open archive %s\n", path != nullptr ? path : "");
    return 0;
  }
  FILE* f = OpenDiskFile(path);
  if (f == nullptr) {
    std::fprintf(stderr, "Can't open archive %s\n", path);
    return 0;
  }
  const uint64_t dataStart =
      fmt::kArchiveHeaderSize + static_cast<uint64_t>(fmt::kArchiveEntrySize) * entries.size();
  bool ok = true;
  std::vector<uint8_t> bytes;
  for (const ArchiveEntryInfo& e : entries) {
    const char* name = e.name.c_str();
    std::printf("Writing %s ...\n", name);
    std::vector<std::string> parts;
    if (!SafeComponents(name, &parts)) {
      std::fprintf(stderr, "Unsafe name %s : SKIPPING...\n", name);
      ok = false;
      continue;
    }
    bytes.resize(static_cast<size_t>(e.size));
    if (fseeko(f, static_cast<off_t>(dataStart + static_cast<uint64_t>(e.offset)), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "Can't load %s from resource\n", name);
      ok = false;
      continue;
    }
    switch (WriteEntry(parts, bytes)) {
      case Unpacked::kWritten: break;
      case Unpacked::kExisted:
        std::fprintf(stderr, "File %s already exist : SKIPPING...\n", name);
        ok = false;
        break;
      case Unpacked::kFailed:
        std::fprintf(stderr, "Can't create %s\n", name);
        ok = false;
        break;
    }
  }
  std::fclose(f);
  return ok ? 1 : 0;
}

}  // namespace tc
