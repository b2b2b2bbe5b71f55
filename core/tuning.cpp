#include "core/tuning.h"

namespace tc {

int LoadTuningFile() { return 0; }

}  // namespace tc
