/*
 * Starts child processes and finds this program's own path. Both public starters go through
 * SpawnArgv: Spawn returns once the child is started, while OpenUrlWithXdgOpen waits for its exit
 * status.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/posix/posix.h"

extern char** environ;

namespace tc::plat::posix {

std::string SelfExePath() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "/proc/self/exe";
  buf[n] = '\0';
  return buf;
}

namespace {

bool SpawnArgv(const std::string& exe, const std::vector<std::string>& argvText, bool searchPath,
               pid_t* pidOut, std::string* why) {
  std::vector<char*> argv;
  argv.reserve(argvText.size() + 1);
  // The pointers borrow argvText's strings, which outlive the call; the spawn interface wants
  // char* but does not change them.
  for (const std::string& a : argvText) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = searchPath ? posix_spawnp(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ)
                      : posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    // posix_spawn returns the error number itself instead of setting errno.
    if (why) *why = exe + ": " + std::strerror(rc);
    return false;
  }
  if (pidOut) *pidOut = pid;
  return true;
}

}  // namespace

bool Spawn(const std::string& exe, const std::vector<std::string>& args, std::string* why) {
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), args.begin(), args.end());
  return SpawnArgv(exe, argv, false, nullptr, why);
}

bool OpenUrlWithXdgOpen(const std::string& url) {
  pid_t pid = 0;
  if (!SpawnArgv("xdg-open", {"xdg-open", url}, true, &pid, nullptr)) return false;
  int status = 0;
  // A signal may interrupt the wait; only then is it repeated.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tc::plat::posix
