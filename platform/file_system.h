// The file system as the program uses it: status, folders, the current folder, environment
// values, read-only opening of regular files, and replacing a file atomically. core/ and the
// tools reach the operating system's files only through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tc::plat {

enum class FileKind : uint8_t { Missing, Regular, Folder, Other };

struct FileStatus {
  FileKind kind = FileKind::Missing;
  int64_t size = 0;
  int error = 0;  // errno when the status could not be read (ENOENT for a missing file)
};

// The status of path; of a link itself when followLinks is false.
FileStatus StatFile(const std::string& path, bool followLinks = true);
// The names in a folder, without "." and ".."; false when it cannot be read.
bool ListFolder(const std::string& path, std::vector<std::string>* names);
// Makes path and every missing folder above it; true when path is a folder in the end.
bool MakeFolders(const std::string& path, unsigned mode);
// The current folder ("" when it cannot be told) and a change of it (false and *why).
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& path, std::string* why);
// An environment value; false when unset.
bool GetEnvironment(const char* name, std::string* value);
bool SetEnvironment(const char* name, const std::string& value);  // for this process and its children
std::string ErrorText(int error);  // strerror, as text

// A regular file opened read-only (a FIFO or device of that name neither blocks nor is read).
// nullptr otherwise; *error (when given) is ENOENT for a missing file, EISDIR for a folder,
// EINVAL for another kind, or what the open said.
FILE* OpenFileForReading(const std::string& path, int* error = nullptr);
std::string OpenFailureText(int error);  // the error of OpenFileForReading, as text
int64_t OpenFileSize(FILE* file);  // -1 when it cannot be told

// Makes an empty file unless one is there (never truncating); true when path is a regular file.
bool CreateFileIfMissing(const std::string& path);
// Writes a new file at the folders and name of `parts` below the current folder, making the
// folders, following no link and replacing nothing; a file left half written is removed.
enum class NewFile : uint8_t { Written, Existed, Failed };
NewFile WriteNewFileBelow(const std::vector<std::string>& parts, const void* bytes, size_t size);

// Replaces path with what write puts into the stream: through a temporary "NAME.tmp-XXXXXX"
// beside it, made durable, renamed over path, then the folder made durable. At any moment the
// file is the old one or the whole new one; on failure the temporary is gone and *why says why.
// The new file gets the mode given (ReplaceFileWithBytes: 0644).
using FileWriter = std::function<bool(FILE*)>;
bool ReplaceFile(const std::string& path, const FileWriter& write, std::string* why,
                 unsigned mode);
bool ReplaceFileWithBytes(const std::string& path, const void* bytes, size_t size,
                          std::string* why);
// Whether ReplaceFile could make its temporary for path now (one is made and removed at once).
bool CanReplaceFile(const std::string& path, std::string* why = nullptr);
// Removes the temporaries a killed ReplaceFile left for fileName in folder (nothing else).
void RemoveLeftoverTemporaries(const std::string& folder, const std::string& fileName);
// Gives the file from the name to, never replacing what is there; false and *why otherwise.
bool MoveWithoutReplacing(const std::string& from, const std::string& to, std::string* why);
bool RemoveFile(const std::string& path);

// Faults a headless run injects into the calls above (HeadlessConfig, tests).
struct FileFaults {
  std::string lockedFolder;  // no file can be made in this folder ("*": in any folder)
  bool renameFails = false;  // the final rename of ReplaceFile fails, and so does every move
  bool shortWrite = false;   // the device fills up while ReplaceFile writes
};

}  // namespace tc::plat
