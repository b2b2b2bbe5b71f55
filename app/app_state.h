// Start-up state of the program, alive for the whole run.
#pragma once

#include <cstdint>

#include "app/messages.h"

namespace tc {

extern Window gMainWindow;
extern int32_t gSafeVideoFlag;   // "/0": 640x480 in 256 colours, also written to the settings
extern int32_t gRestartedFlag;   // "/R": started by the program's own restart
extern int32_t gRestartOnExit;   // set by the options after a confirmed video-mode change
extern int32_t gInMenuLoop;      // a window menu loop runs; no frame runs meanwhile
extern int32_t gAccelTable;      // the F1 accelerator is loaded

void ResetAppState();

}  // namespace tc
