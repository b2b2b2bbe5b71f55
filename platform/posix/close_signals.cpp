#include "platform/posix/close_signals.h"

namespace tc::plat::posix {

CloseSignalState gCloseSignals;

namespace {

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
  for (int i = 0; i < kCloseSignalCount; ++i)
    sigaction(kCloseSignals[i], &action, &s.previous[i]);
  s.installed = true;
}

void RestoreCloseSignals() {
  if (gCloseSignals.holders <= 0) return;
  if (--gCloseSignals.holders == 0) ReleaseCloseSignals();
}

bool TakeCloseRequest() {
  if (gCloseSignals.requested == 0) return false;
  gCloseSignals.requested = 0;
  return true;
}

void ReleaseCloseSignals() {
  CloseSignalState& s = gCloseSignals;
  if (s.installed) {
    for (int i = 0; i < kCloseSignalCount; ++i)
      sigaction(kCloseSignals[i], &s.previous[i], nullptr);
  }
  s.installed = false;
  s.holders = 0;
}

}  // namespace tc::plat::posix
