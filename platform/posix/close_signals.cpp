/*
 * Turns three termination signals into a flag that the program polls. Installing is counted: the
 * first holder saves the old actions and the last one to leave puts them back. All state lives in
 * one record, of which the handler touches nothing but the flag.
 */
#include "platform/posix/close_signals.h"

#include <signal.h>

#include <cstring>

namespace tc::plat::posix {

CloseSignalState gCloseSignals;

namespace {

constexpr int kCloseSignals[kCloseSignalCount] = {SIGTERM, SIGINT, SIGHUP};
// Installing copies a whole struct sigaction into a slot of this size, so a larger struct must
// stop the build.
static_assert(sizeof(struct sigaction) <= kSavedActionBytes);

// Async-signal-safe: one store to a sig_atomic_t, nothing else.
void OnCloseSignal(int) { gCloseSignals.requested = 1; }

}  // namespace

void InstallCloseSignals() {
  CloseSignalState& s = gCloseSignals;
  if (s.holders++ > 0) return;
  s.requested = 0;
  struct sigaction action {};
  action.sa_handler = &OnCloseSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls: a read or a sleep in progress is not failed by the request.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kCloseSignalCount; ++i) {
    struct sigaction previous {};
    sigaction(kCloseSignals[i], &action, &previous);
    std::memcpy(s.previous[i], &previous, sizeof previous);
  }
  s.installed = true;
}

void RestoreCloseSignals() {
  if (gCloseSignals.holders <= 0) return;
  if (--gCloseSignals.holders == 0) ReleaseCloseSignals();
}

bool TakeCloseRequest() {
  if (gCloseSignals.requested == 0) return false;
  // Signals that arrive before a poll merge into one request.
  gCloseSignals.requested = 0;
  return true;
}

// Ignores the holder count; a repeated call leaves the signals alone because installed is already
// false.
void ReleaseCloseSignals() {
  CloseSignalState& s = gCloseSignals;
  if (s.installed) {
    for (int i = 0; i < kCloseSignalCount; ++i) {
      struct sigaction previous {};
      std::memcpy(&previous, s.previous[i], sizeof previous);
      sigaction(kCloseSignals[i], &previous, nullptr);
    }
  }
  s.installed = false;
  s.holders = 0;
}

}  // namespace tc::plat::posix
