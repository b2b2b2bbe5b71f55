// Start-up state of the program, alive for the whole run.
#pragma once

#include <cstdint>

#include "app/messages.h"

namespace tc {

struct AppState {
  Window mainWindow = 0;
  int32_t safeVideoFlag = 0;   // "/0": 640x480 in 256 colours, also written to the settings
  int32_t restartedFlag = 0;   // "/R": started by the program's own restart
  int32_t inMenuLoop = 0;      // a window menu loop runs; no frame runs meanwhile
  int32_t accelTable = 0;      // the F1 accelerator is loaded
};
extern AppState gApp;

}  // namespace tc
