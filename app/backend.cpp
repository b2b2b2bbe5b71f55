#include "app/backend.h"

#include <cstdlib>
#include <cstring>

namespace tc {

Backend CreateBackendFromEnvironment(bool windowed, std::string* error) {
  Backend b;
  const char* kind = std::getenv("TUMBCROP_PLATFORM");
  if (kind != nullptr && std::strcmp(kind, "headless") == 0) {
    std::unique_ptr<plat::HeadlessPlatform> h = plat::CreateHeadlessFromEnvironment(error);
    b.headless = h.get();
    b.platform = std::move(h);
    return b;
  }
  if (kind != nullptr && kind[0] != '\0' && std::strcmp(kind, "sdl") != 0) {
    *error = std::string("unknown TUMBCROP_PLATFORM '") + kind + "' (use sdl or headless)";
    return b;
  }
  plat::SdlOptions options;
  options.windowed = windowed;
  b.platform = plat::CreateSdlPlatform(options, error);
  return b;
}

}  // namespace tc
