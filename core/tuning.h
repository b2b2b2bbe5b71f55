// The tuning registry (named bool, int and float values with ranges, bound to the game's own
// variables) and the tuning file that sets them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

constexpr int kTuningSlots = 256;
constexpr int kTuningNameSize = 64;

struct TuningKey {
  uint32_t type;  // 0 free, 1 bool, 2 int, 3 float
  char name[kTuningNameSize];
  void* variable;
  int32_t minInt, maxInt;
  float minFloat, maxFloat;
};

using TuningUnknownKeyHook = void (*)(const char* name, int32_t levelNumber, float value);

// Fresh: no keys and no hook (the game installs its hook when it loads its resources).
struct TuningState {
  TuningKey keys[kTuningSlots];
  TuningUnknownKeyHook unknownKeyHook = nullptr;  // lines whose name is not a key
};
extern TuningState gTuning;

int RegisterTuningBool(const char* name, int32_t* variable);
int RegisterTuningInt(const char* name, int32_t* variable, int32_t min, int32_t max);
int RegisterTuningFloat(const char* name, float* variable, float min, float max);
int SetTuningValue(const char* name, float value);
int LoadTuningFile();  // 1 when a tuning file was read to its end
// The reader behind LoadTuningFile, over a text already in memory (not NUL-terminated).
int LoadTuningText(const char* text, size_t size);

const TuningKey* TuningRegistryTable();  // kTuningSlots entries

}  // namespace tc
