/*
 * Holds the one non-owning pointer to the platform in use.
 */
#include "platform/platform.h"

namespace tc::plat {

PlatformState gPlatform;

Platform* Current() { return gPlatform.current; }
void SetCurrent(Platform* platform) { gPlatform.current = platform; }

}  // namespace tc::plat
