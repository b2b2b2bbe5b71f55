// The standard's 512-tap synthesis window D, kept as data.
#pragma once

#include <cstdint>

namespace tc {

extern const int32_t kSynthesisWindowHalf[257];  // D[0..256] x 65,536
double SynthesisWindow(int i);                     // D[i], i = 0..511

}  // namespace tc
