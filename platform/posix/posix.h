// POSIX services shared by both backends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tc::plat::posix {

// The single-instance lock file: FOLDER/TUMBCROP.SCO.lock, so that there is one copy per save
// folder; without a folder $XDG_RUNTIME_DIR/TUMBCROPGameMtx.lock, else
// /tmp/TUMBCROPGameMtx-<uid>.lock.
std::string InstanceLockPath(const std::string& folder);

// flock(LOCK_EX | LOCK_NB) on the lock file, opened O_NOFOLLOW | O_CLOEXEC with mode 0600. The
// file is never unlinked: removing it would let a third copy lock a fresh file while the second
// still holds the old one. `fd` receives the open descriptor on Acquired.
LockResult AcquireLock(const std::string& path, int* fd, std::string* why);
// Releasing is closing the descriptor.
void ReleaseLock(int* fd);

// Starts `exe` with argv {exe, args...} through posix_spawn: no shell, so spaces and quotes in
// the path are harmless.
bool Spawn(const std::string& exe, const std::vector<std::string>& args, std::string* why);

// This program's own path (/proc/self/exe).
std::string SelfExePath();

// Opens a URL with xdg-open, by argv.
bool OpenUrlWithXdgOpen(const std::string& url);

}  // namespace tc::plat::posix

namespace tc::plat::posix {

// Where the data folder is: $TUMBCROP_INSTALL_PATH, else the data folder of this build.
std::string DefaultInstallPath();

// CLOCK_MONOTONIC in milliseconds, wrapping at 2^32: counts from boot, so seeds differ per run.
uint32_t MonotonicTickMs();
// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();
// nanosleep; 0 yields the processor.
void SleepMs(uint32_t ms);

// The fixed system palette: entries 0..9 and 246..255 hold the twenty standard colours, the
// others are black. R, G, B, flags per entry.
void SystemPalette(uint8_t rgbx[256 * 4]);

}  // namespace tc::plat::posix
