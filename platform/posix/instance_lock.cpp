/*
 * Keeps a second copy of the program out with an advisory lock on a file: the caller builds the
 * path, takes the lock and keeps the descriptor until release. The kernel drops the lock when the
 * descriptor closes, so a crash leaves the file behind but not the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix.h"

namespace tc::plat::posix {

std::string InstanceLockPath(const std::string& folder) {
  if (!folder.empty()) return folder + "/TUMBCROP.SCO.lock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path would name another file for each working directory, so it is passed over.
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat st {};
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
      return std::string(runtime) + "/TUMBCROPGameMtx.lock";
    }
  }
  return "/tmp/TUMBCROPGameMtx-" + std::to_string(static_cast<unsigned long>(getuid())) + ".lock";
}

LockResult AcquireLock(const std::string& path, int* fd, std::string* why) {
  *fd = -1;
  int f = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (f < 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return LockResult::Unavailable;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the file locked.
  if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    if (why) *why = path + ": not a regular file of this user";
    close(f);
    return LockResult::Unavailable;
  }
  if (flock(f, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno.
    int e = errno;
    close(f);
    if (e == EWOULDBLOCK) return LockResult::Held;
    if (why) *why = path + ": " + std::strerror(e);
    return LockResult::Unavailable;
  }
  *fd = f;
  return LockResult::Acquired;
}

void ReleaseLock(int* fd) {
  if (*fd >= 0) {
    close(*fd);
    *fd = -1;
  }
}

}  // namespace tc::plat::posix
