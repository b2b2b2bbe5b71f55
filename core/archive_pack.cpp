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
#include <cstring>
#include <string>
#include <vector>

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "platform/file_system.h"

namespace tc {
namespace {

namespace fmt = tc::formats;

constexpr size_t kMaxListLine = 254;

bool ReadDiskFile(const char* path, std::vector<uint8_t>* out) {
  FILE* f = OpenDiskFile(path);
  if (f == nullptr) return false;
  const int64_t size = plat::OpenFileSize(f);
  bool ok = size >= 0;
  if (ok) {
    out->resize(static_cast<size_t>(size));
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

}  // namespace

int WriteFileAtomically(const char* path, const void* bytes, size_t size) {
  if (path == nullptr || path[0] == '\0') return 0;
  return plat::ReplaceFileWithBytes(path, bytes, size, nullptr) ? 1 : 0;
}

std::string PrintableEntryName(const char* name) {
  std::string out;
  for (const char* p = name; p != nullptr && *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != 0x7F) {
      out += *p;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
  }
  return out;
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
  bool reported = false;  // a failure inside was told already
  auto report = [&](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    reported = true;
    return false;
  };
  auto write = [&](FILE* out) {
    if (std::fwrite(head.data(), 1, head.size(), out) != head.size())
      return report("Can't write temporary file");
    bool ok = true;
    int64_t offset = 0;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
      const ListLine& line = lines[i];
      std::printf("Adding %s\n", PrintableEntryName(line.name.c_str()).c_str());
      if (!ReadDiskFile(line.diskPath.c_str(), &bytes)) {
        report("Can't read file '" + PrintableEntryName(line.diskPath.c_str()) + "'");
        ok = false;
        continue;
      }
      if (offset + static_cast<int64_t>(bytes.size()) > INT32_MAX)
        return report("Archive too large at '" + PrintableEntryName(line.diskPath.c_str()) + "'");
      if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        return report("Can't write temporary file");
      uint8_t* e = head.data() + fmt::kArchiveHeaderSize + i * fmt::kArchiveEntrySize;
      std::memcpy(e, line.name.data(), line.name.size());
      PutU32(e + 64, HashFileName(line.name.c_str()));
      PutU32(e + 68, static_cast<uint32_t>(offset));
      PutU32(e + 72, static_cast<uint32_t>(bytes.size()));
      offset += static_cast<int64_t>(bytes.size());
    }
    if (!ok) return report("Archive not written: files are missing");

    std::memcpy(head.data(), fmt::kArchiveMagic, sizeof fmt::kArchiveMagic);
    PutU32(head.data() + 16, fmt::kArchiveVersion);
    PutU32(head.data() + 20, static_cast<uint32_t>(count));
    ScrambleDirectory(head.data() + fmt::kArchiveHeaderSize, count * fmt::kArchiveEntrySize);
    return std::fseek(out, 0, SEEK_SET) == 0 &&
           std::fwrite(head.data(), 1, head.size(), out) == head.size();
  };
  std::string why;
  if (!plat::ReplaceFile(outPath, write, &why, 0644)) {
    if (!reported) std::fprintf(stderr, "Can't write %s: %s\n", outPath, why.c_str());
    return 0;
  }
  return 1;
}

int UnpackArchive(const char* path) {
  std::vector<ArchiveEntryInfo> entries;
  std::string refusal;
  if (!ReadArchiveDirectory(path, &entries, &refusal)) {
    std::fprintf(stderr, "Can't open archive %s%s%s\n", path != nullptr ? path : "",
                 refusal.empty() ? "" : ": refused, ", refusal.c_str());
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
    const std::string shown = PrintableEntryName(e.name.c_str());
    const char* name = shown.c_str();
    std::printf("Writing %s ...\n", name);
    std::vector<std::string> parts;
    if (!SafeComponents(e.name.c_str(), &parts)) {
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
    switch (plat::WriteNewFileBelow(parts, bytes.data(), bytes.size())) {
      case plat::NewFile::Written: break;
      case plat::NewFile::Existed:
        std::fprintf(stderr, "File %s already exist : SKIPPING...\n", name);
        ok = false;
        break;
      case plat::NewFile::Failed:
        std::fprintf(stderr, "Can't create %s\n", name);
        ok = false;
        break;
    }
  }
  std::fclose(f);
  return ok ? 1 : 0;
}

}  // namespace tc
