/*
 * Keeps a non-owning pointer to the platform, null until set.
 */
#include "platform/platform.h"

namespace tc::plat {
namespace {
Platform* gCurrent = nullptr;
}

Platform* Current() { return gCurrent; }
void SetCurrent(Platform* platform) { gCurrent = platform; }

}  // namespace tc::plat
