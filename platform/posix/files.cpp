// The file system on POSIX. The faults of a headless run are asked of the current platform.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_system.h"
#include "platform/platform.h"

namespace tc::plat {
namespace {

constexpr const char* kTemporaryInfix = ".tmp-";
constexpr size_t kTemporaryRandom = 6;  // the X of mkostemp

// Asked afresh on each call, so a change of the current platform takes effect at once. Null means
// no faults, also when no platform is set.
const FileFaults* Faults() {
  Platform* p = Current();
  return p != nullptr ? p->InjectedFileFaults() : nullptr;
}

// "f" gives ".", "/f" gives "/" and "/a/f" gives "/a". The root is a case of its own because the
// text before its slash is empty.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Comparing device and inode makes different spellings of one folder match, and links to it too. A
// path that stat cannot reach matches nothing.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool FolderLockedByFault(const std::string& folder) {
  const FileFaults* f = Faults();
  if (f == nullptr || f->lockedFolder.empty()) return false;
  return f->lockedFolder == "*" || SameFolder(f->lockedFolder, folder);
}

// A new temporary for path, open for writing; -1 and errno when none can be made.
int MakeTemporary(const std::string& path, std::string* temporary) {
  if (FolderLockedByFault(FolderOf(path))) {
    errno = EACCES;
    return -1;
  }
  *temporary = path + kTemporaryInfix + std::string(kTemporaryRandom, 'X');
  // The temporary sits beside its target because rename cannot cross file systems. mkostemp
  // replaces the X characters in place, so the caller's string then holds the real name.
  return mkostemp(temporary->data(), O_CLOEXEC);
}

// Flushes the folder's own entries, so that a finished rename can survive a power loss. This is
// best effort: the new file is already in place, so a failure is not reported.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool WriteAll(int fd, const void* bytes, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop moves on by what was taken. A return of 0
    // counts as failure, or the loop could spin forever.
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Fail(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return false;
}

}  // namespace

// With followLinks false a symbolic link is described itself and comes out as Other, whatever it
// points to.
FileStatus StatFile(const std::string& path, bool followLinks) {
  FileStatus s;
  struct stat st {};
  if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
    s.error = errno;
    return s;
  }
  s.kind = S_ISREG(st.st_mode) ? FileKind::Regular
           : S_ISDIR(st.st_mode) ? FileKind::Folder
                                 : FileKind::Other;
  s.size = static_cast<int64_t>(st.st_size);
  return s;
}

bool ListFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* d = opendir(path.empty() ? "." : path.c_str());
  if (d == nullptr) return false;
  names->clear();
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names->push_back(e->d_name);
  }
  closedir(d);
  return true;
}

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  // Each prefix that ends before a slash is made in turn: "a/b" makes "a", then "a/b". Starting at
  // 1 skips a leading slash.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  // EEXIST was accepted above even for a plain file, so the end result is checked here.
  return StatFile(path).kind == FileKind::Folder;
}

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

bool SetCurrentFolder(const std::string& path, std::string* why) {
  if (chdir(path.c_str()) == 0) return true;
  return Fail(why, ErrorText(errno));
}

bool GetEnvironment(const char* name, std::string* value) {
  const char* v = std::getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

bool SetEnvironment(const char* name, const std::string& value) {
  return setenv(name, value.c_str(), 1) == 0;
}

std::string ErrorText(int error) { return std::strerror(error); }

// EINVAL is how OpenFileForReading reports something that is neither a regular file nor a folder.
std::string OpenFailureText(int error) {
  return error == EINVAL ? "not a regular file" : ErrorText(error);
}

FILE* OpenFileForReading(const std::string& path, int* error) {
  int dummy = 0;
  int& e = error != nullptr ? *error : dummy;
  e = 0;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is then checked on
  // the descriptor, so it is that of the object really opened.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    e = errno;
    return nullptr;
  }
  struct stat st {};
  FILE* file = nullptr;
  if (fstat(fd, &st) != 0)
    e = errno;
  else if (!S_ISREG(st.st_mode))
    e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if ((file = fdopen(fd, "rb")) == nullptr)
    e = errno;
  // Once fdopen succeeds the stream owns the descriptor, so it is closed here only when there is
  // no stream.
  if (file == nullptr) close(fd);
  return file;
}

int64_t OpenFileSize(FILE* file) {
  struct stat st {};
  if (file == nullptr || fstat(fileno(file), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool CreateFileIfMissing(const std::string& path) {
  // Without O_TRUNC an existing file keeps its contents.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

// Walks down from the current folder through directory descriptors, one part at a time, and
// O_NOFOLLOW refuses a symbolic link at each part. The parts a, b, f make and open a, then b
// inside it, and create f there.
NewFile WriteNewFileBelow(const std::vector<std::string>& parts, const void* bytes, size_t size) {
  if (parts.empty()) return NewFile::Failed;
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return NewFile::Failed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    // The result is ignored because the folder may already exist; the openat below decides.
    mkdirat(dir, parts[i].c_str(), 0755);
    int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    if (next < 0) return NewFile::Failed;
    dir = next;
  }
  const char* leaf = parts.back().c_str();
  int fd = openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    // errno is read before close, which may overwrite it.
    const bool existed = errno == EEXIST;
    close(dir);
    return existed ? NewFile::Existed : NewFile::Failed;
  }
  bool ok = WriteAll(fd, bytes, size);
  ok = (close(fd) == 0) && ok;
  // A partial file is removed, or the next attempt would report it as Existed.
  if (!ok) unlinkat(dir, leaf, 0);
  close(dir);
  return ok ? NewFile::Written : NewFile::Failed;
}

// Writes a temporary, forces it to disk and renames it over the target, so a reader finds either
// the old contents or the new ones. Each step runs only while ok holds, and a failure up to the
// rename leaves the target untouched.
bool ReplaceFile(const std::string& path, const FileWriter& write, std::string* why,
                 unsigned mode) {
  std::string temporary;
  const int fd = MakeTemporary(path, &temporary);
  if (fd < 0) return Fail(why, "cannot create a file in " + FolderOf(path) + ": " + ErrorText(errno));
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    close(fd);
    unlink(temporary.c_str());
    return Fail(why, ErrorText(e));
  }
  const FileFaults* faults = Faults();
  std::string reason;
  auto failed = [&](const std::string& text) {
    if (reason.empty()) reason = text;
    return false;
  };
  // Cleared so that a writer returning false without a system error gets the general text, not a
  // stale errno.
  errno = 0;
  bool ok = write(file) || failed(errno != 0 ? ErrorText(errno) : "the data could not be made");
  if (ok && faults != nullptr && faults->shortWrite) ok = failed(ErrorText(ENOSPC));
  if (ok && (std::fflush(file) != 0 || std::ferror(file))) ok = failed(ErrorText(errno));
  // fsync sees only what the kernel has, so the stream had to be flushed first. fchmod replaces
  // the owner-only mode that mkostemp gives.
  if (ok && (fchmod(fd, static_cast<mode_t>(mode)) != 0 || fsync(fd) != 0))
    ok = failed(ErrorText(errno));
  // The stream is closed even after a failure, but its error counts only when nothing failed
  // earlier.
  if (std::fclose(file) != 0 && ok) ok = failed(ErrorText(errno));
  if (ok && faults != nullptr && faults->renameFails)
    ok = failed("cannot rename the temporary: " + ErrorText(EIO));
  if (ok && rename(temporary.c_str(), path.c_str()) != 0)
    ok = failed("cannot rename the temporary: " + ErrorText(errno));
  if (!ok) {
    unlink(temporary.c_str());
    return Fail(why, reason);
  }
  SyncFolder(FolderOf(path));
  return true;
}

bool ReplaceFileWithBytes(const std::string& path, const void* bytes, size_t size,
                          std::string* why) {
  // Empty contents skip fwrite, so bytes may be null when size is 0.
  return ReplaceFile(
      path, [&](FILE* f) { return size == 0 || std::fwrite(bytes, 1, size, f) == size; }, why,
      0644);
}

// Tries the first step of ReplaceFile and removes the result; the target itself is not opened.
bool CanReplaceFile(const std::string& path, std::string* why) {
  std::string temporary;
  const int fd = MakeTemporary(path, &temporary);
  if (fd < 0) return Fail(why, ErrorText(errno));
  close(fd);
  unlink(temporary.c_str());
  return true;
}

void RemoveLeftoverTemporaries(const std::string& folder, const std::string& fileName) {
  std::vector<std::string> names;
  if (!ListFolder(folder, &names)) return;
  const std::string prefix = fileName + kTemporaryInfix;
  for (const std::string& n : names) {
    // For "a.dat" a match is "a.dat.tmp-" plus exactly six characters, so longer names with the
    // same start are kept.
    if (n.size() != prefix.size() + kTemporaryRandom || n.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string path = folder + "/" + n;
    if (StatFile(path, false).kind == FileKind::Regular) unlink(path.c_str());
  }
}

bool MoveWithoutReplacing(const std::string& from, const std::string& to, std::string* why) {
  const FileFaults* faults = Faults();
  if (faults != nullptr && faults->renameFails) return Fail(why, ErrorText(EIO));
  // link fails when the new name exists, so the check and the creation are one step; rename would
  // silently replace a file.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  const int e = errno;
  if (e == EEXIST) return Fail(why, to + " exists");
  // A file system without hard links, or a folder: renamed, unless the name was taken meanwhile.
  if (StatFile(to, false).kind != FileKind::Missing) return Fail(why, to + " exists");
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  return Fail(why, ErrorText(errno));
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace tc::plat
