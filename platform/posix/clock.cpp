/*
 * Supplies monotonic time, sleeping, the data folder and the fixed system palette on POSIX. The
 * functions stand alone, except that the millisecond tick is cut from the nanosecond reading.
 */
#include <sched.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix.h"

namespace tc::plat::posix {
int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint32_t MonotonicTickMs() { return static_cast<uint32_t>(MonotonicNs() / 1000000); }

void SleepMs(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  // The nanosecond field must stay below one second: 1500 ms becomes 1 s and 500000000 ns. An
  // interrupted sleep continues with the remainder, so a signal does not shorten it.
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

std::string DefaultInstallPath() {
  const char* env = std::getenv("TUMBCROP_INSTALL_PATH");
  if (env != nullptr && env[0] != '\0') return env;
  return TUMBCROP_DATA_DIR;
}

void SystemPalette(uint8_t rgbx[256 * 4]) {
  static const uint8_t kLow[10][3] = {
      {0, 0, 0},       {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
  };
  static const uint8_t kHigh[10][3] = {
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
  };
  // Entries 10 to 245 stay black; the ten high colours land on 246 to 255.
  std::memset(rgbx, 0, 256 * 4);
  for (int i = 0; i < 10; ++i) {
    std::memcpy(rgbx + i * 4, kLow[i], 3);
    std::memcpy(rgbx + (246 + i) * 4, kHigh[i], 3);
  }
}

}  // namespace tc::plat::posix
