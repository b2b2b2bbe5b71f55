/*
 * Turns an environment variable into an owned platform, and refuses an unknown name instead of
 * falling back to SDL.
 */
#include "app/backend.h"

#include "platform/file_system.h"

namespace tc {

Backend CreateBackendFromEnvironment(bool windowed, std::string* error) {
  Backend b;
  std::string kind;
  plat::GetEnvironment("TUMBCROP_PLATFORM", &kind);
  if (kind == "headless") {
    std::unique_ptr<plat::HeadlessPlatform> h = plat::CreateHeadlessFromEnvironment(error);
    // Taken before the move empties h; b.platform owns the object, so this pointer must not
    // outlive it.
    b.headless = h.get();
    b.platform = std::move(h);
    return b;
  }
  if (!kind.empty() && kind != "sdl") {
    *error = std::string("unknown TUMBCROP_PLATFORM '") + kind + "' (use sdl or headless)";
    return b;
  }
  plat::SdlOptions options;
  options.windowed = windowed;
  b.platform = plat::CreateSdlPlatform(options, error);
  return b;
}

}  // namespace tc
