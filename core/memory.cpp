#include "core/memory.h"

#include <cstdlib>

namespace tc {

void* MemAlloc(size_t size) {
  // malloc(0) may return nullptr, which callers would take for a failure.
  return std::malloc(size == 0 ? 1 : size);
}

void MemFree(void* p) { std::free(p); }

}  // namespace tc
