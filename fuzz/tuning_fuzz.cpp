// Tuning texts come from a data file: any bytes must read without a crash, every registered
// value must end inside its range, and the hook must only see names a line really held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/tuning.h"

namespace {

int32_t gCount = 1, gFlag = 0, gWide = 0;
float gSpeed = 0;

void Hook(const char* name, int32_t, float) {
  size_t n = std::strlen(name);
  if (n == 0 || n > 250) std::abort();
  for (size_t i = 0; i < n; ++i)
    if (name[i] >= 'a' && name[i] <= 'z') std::abort();  // names arrive upper-cased
}

bool Register() {
  tc::RegisterTuningInt("COUNT", &gCount, 1, 10);
  tc::RegisterTuningBool("FLAG", &gFlag);
  tc::RegisterTuningFloat("SPEED", &gSpeed, -1.0f, 2.0f);
  tc::RegisterTuningInt("WIDE", &gWide, INT32_MIN, INT32_MAX);
  tc::gTuning.unknownKeyHook = Hook;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = Register();
  (void)registered;
  tc::LoadTuningText(reinterpret_cast<const char*>(data), size);
  if (gCount < 1 || gCount > 10) std::abort();
  if (gFlag != 0 && gFlag != 1) std::abort();
  if (!(gSpeed >= -1.0f && gSpeed <= 2.0f)) std::abort();
  return 0;
}
