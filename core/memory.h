// The one allocation pair. Every buffer a loader hands out is released with MemFree.
#pragma once

#include <cstddef>

namespace tc {

// malloc. A request for 0 bytes allocates 1, so nullptr always means the allocation failed.
void* MemAlloc(size_t size);

// free; nullptr is ignored.
void MemFree(void* p);

}  // namespace tc
