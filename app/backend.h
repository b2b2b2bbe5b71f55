// Picks the platform backend for the executable: TUMBCROP_PLATFORM=headless runs on the virtual
// clock (driven by TUMBCROP_SCRIPT), anything else (or nothing) opens the SDL window.
#pragma once

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace tc {

struct Backend {
  std::unique_ptr<plat::Platform> platform;
  plat::HeadlessPlatform* headless = nullptr;  // set when the backend is the headless one
};

// nullptr platform and a message when the backend cannot start.
Backend CreateBackendFromEnvironment(bool windowed, std::string* error);

}  // namespace tc
