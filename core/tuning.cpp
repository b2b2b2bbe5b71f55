#include "core/tuning.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/cdata.h"
#include "core/char_class.h"
#include "core/memory.h"

namespace tc {

TuningState gTuning;

namespace {

enum : uint32_t { kFree = 0, kBool = 1, kInt = 2, kFloat = 3 };

constexpr int kLineBufferSize = 256;
constexpr size_t kMaxLineLength = 250;
constexpr const char* kTuningPaths[] = {"TUMBCROP.DAC", "RES\\TUMBCROP.DAC"};

// The first free slot, filled with the upper-cased name and the variable; nullptr when the
// arguments are unusable or the registry is full.
TuningKey* Register(const char* name, void* variable, uint32_t type) {
  if (name == nullptr || name[0] == '\0' || variable == nullptr) return nullptr;
  // A name must stay terminated in its slot; a longer one could never be matched anyway.
  if (std::strlen(name) >= kTuningNameSize) return nullptr;
  for (TuningKey& k : gTuning.keys) {
    if (k.type != kFree) continue;
    k = TuningKey{};
    for (int i = 0; name[i] != '\0'; ++i)
      k.name[i] = static_cast<char>(CharToUpper(static_cast<unsigned char>(name[i])));
    k.type = type;
    k.variable = variable;
    return &k;
  }
  return nullptr;
}

// Into [min, max] while still in floating point, so that NaN, infinities and huge values never
// reach the integer conversion. NaN takes the minimum.
int32_t ClampToInt(double v, double min, double max) {
  if (std::isnan(v) || v < min) v = min;
  if (v > max) v = max;
  return static_cast<int32_t>(v);
}

double RoundHalfAway(double v) { return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

bool StartsWithWord(const char* s, const char* word) {
  for (; *word != '\0'; ++s, ++word)
    if (CharToUpper(static_cast<unsigned char>(*s)) != *word) return false;
  return true;
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  int u = CharToUpper(static_cast<unsigned char>(c));
  return u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
}

// Rough order of magnitude of a number's text (in decimal digits, or bits for hexadecimal):
// enough to tell an overflow from an underflow when the conversion is out of range.
long Magnitude(const char* s, const char* end, bool hex) {
  long mag = 0;
  bool point = false, nonZero = false;
  for (; s < end; ++s) {
    if (*s == '.') {
      point = true;
      continue;
    }
    int d = DigitValue(*s, hex);
    if (d < 0) break;
    if (d != 0) nonZero = true;
    if (!point && nonZero) ++mag;
    if (point && !nonZero) --mag;
  }
  if (hex) mag *= 4;
  if (s < end && (*s == 'e' || *s == 'E' || *s == 'p' || *s == 'P')) {
    ++s;
    bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    long e = 0;
    for (; s < end && *s >= '0' && *s <= '9'; ++s)
      if (e < 1000000) e = e * 10 + (*s - '0');
    mag += negative ? -e : e;
  }
  return mag;
}

// The number at the start of s as the C library's "%f" reads it, without the locale: an
// optional sign, then a decimal or "0x" hexadecimal number, "inf", "infinity" or "nan".
// Out-of-range values become infinity or zero. false when no number starts there.
bool ScanFloat(const char* s, float* out) {
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  float v = 0;
  if (StartsWithWord(s, "NAN")) {
    v = std::numeric_limits<float>::quiet_NaN();
  } else if (StartsWithWord(s, "INF")) {
    v = std::numeric_limits<float>::infinity();
  } else {
    bool hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
               (DigitValue(s[2], true) >= 0 || (s[2] == '.' && DigitValue(s[3], true) >= 0));
    if (hex) s += 2;
    // A leading sign after the one taken above is not part of the number.
    if (*s == '-' || *s == '+') return false;
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, v, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range)
      v = Magnitude(s, r.ptr, hex) > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  *out = negative ? -v : v;
  return true;
}

// One line as "%s %f" reads it: a name (when the line holds one) and a value (when a number
// follows it); whatever is missing keeps what the previous lines left.
void ScanLine(const char* line, char* name, float* value) {
  while (CharIsSpace(static_cast<unsigned char>(*line))) ++line;
  if (*line == '\0') return;
  size_t n = 0;
  while (*line != '\0' && !CharIsSpace(static_cast<unsigned char>(*line))) name[n++] = *line++;
  name[n] = '\0';
  while (CharIsSpace(static_cast<unsigned char>(*line))) ++line;
  ScanFloat(line, value);
}

bool IsBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

int RegisterTuningBool(const char* name, int32_t* variable) {
  TuningKey* k = Register(name, variable, kBool);
  if (k == nullptr) return 0;
  k->minInt = 0;
  k->maxInt = 1;
  return 1;
}

int RegisterTuningInt(const char* name, int32_t* variable, int32_t min, int32_t max) {
  TuningKey* k = Register(name, variable, kInt);
  if (k == nullptr) return 0;
  k->minInt = min;
  k->maxInt = max;
  return 1;
}

int RegisterTuningFloat(const char* name, float* variable, float min, float max) {
  TuningKey* k = Register(name, variable, kFloat);
  if (k == nullptr) return 0;
  k->minFloat = min;
  k->maxFloat = max;
  return 1;
}

int SetTuningValue(const char* name, float value) {
  if (name == nullptr || name[0] == '\0') return 0;
  for (TuningKey& k : gTuning.keys) {
    if (k.type == kFree) return 0;
    if (std::strcmp(k.name, name) != 0 || k.variable == nullptr) continue;
    switch (k.type) {
      case kBool:
        *static_cast<int32_t*>(k.variable) = value > 0.5f ? 1 : 0;
        break;
      case kInt:
        *static_cast<int32_t*>(k.variable) = ClampToInt(RoundHalfAway(value), k.minInt, k.maxInt);
        break;
      default: {
        float v = value;
        if (!(v >= k.minFloat)) v = k.minFloat;
        if (v > k.maxFloat) v = k.maxFloat;
        *static_cast<float*>(k.variable) = v;
        break;
      }
    }
    return 1;
  }
  return 0;
}

int LoadTuningText(const char* text, size_t size) {
  char name[kLineBufferSize] = {};
  float value = 0;
  int depth = 0;
  int32_t level = 0;
  size_t pos = 0;
  while (pos < size) {
    char line[kLineBufferSize] = {};
    size_t n = 0;
    while (pos < size && !IsBreak(text[pos])) {
      if (n == kMaxLineLength) return 0;
      line[n++] = text[pos++];
    }
    while (pos < size && IsBreak(text[pos])) ++pos;

    ScanLine(line, name, &value);
    for (char* c = name; *c != '\0'; ++c)
      *c = static_cast<char>(CharToUpper(static_cast<unsigned char>(*c)));

    if (name[0] == '\0') continue;  // blanks before the first entry: nothing to repeat
    if (name[0] == '/') continue;
    if (std::strcmp(name, "COMMENTBEGIN") == 0) {
      ++depth;
      continue;
    }
    if (std::strcmp(name, "COMMENTEND") == 0) {
      if (depth > 0) --depth;
      continue;
    }
    if (depth > 0) continue;
    if (std::strcmp(name, "LEVEL") == 0)
      level = std::isnan(value) ? 0 : ClampToInt(std::trunc(value + 0.5), INT32_MIN, INT32_MAX);
    if (!SetTuningValue(name, value) && gTuning.unknownKeyHook != nullptr)
      gTuning.unknownKeyHook(name, level, value);
  }
  return 1;
}

int LoadTuningFile() {
  for (const char* path : kTuningPaths) {
    int32_t size = 0;
    char* text = static_cast<char*>(LoadCDataFile(path, &size));
    if (text == nullptr) continue;
    int result = LoadTuningText(text, static_cast<size_t>(size));
    MemFree(text);
    return result;
  }
  return 0;
}

const TuningKey* TuningRegistryTable() { return gTuning.keys; }

}  // namespace tc
