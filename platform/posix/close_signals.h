// SIGTERM, SIGINT and SIGHUP as a request to close: while a backend has its window open, the
// signals only set a flag, and the backend's event polling turns it into the same Close event
// the window's close button gives, so the program shuts down (and saves) the normal way.
#pragma once

#include <csignal>

namespace tc::plat::posix {

inline constexpr int kCloseSignalCount = 3;  // SIGTERM, SIGINT, SIGHUP
// Room for one saved struct sigaction; the header stays free of POSIX includes.
inline constexpr int kSavedActionBytes = 256;

struct CloseSignalState {  // everything the close-signal module changes while it runs
  volatile std::sig_atomic_t requested = 0;  // set by the handler, taken by TakeCloseRequest
  int holders = 0;  // InstallCloseSignals calls not yet matched by a restore
  bool installed = false;  // the handler is in place and `previous` holds the old actions
  alignas(16) unsigned char previous[kCloseSignalCount][kSavedActionBytes] = {};
};
extern CloseSignalState gCloseSignals;

// The first call takes the signals over (sigaction); later calls only count. A pending request
// from before is dropped.
void InstallCloseSignals();
// The last matching call gives the signals back what they did before; extra calls do nothing.
void RestoreCloseSignals();
// True once after one of the signals arrived.
bool TakeCloseRequest();
// The release of the module's record: the signals get back their old actions.
void ReleaseCloseSignals();

}  // namespace tc::plat::posix
