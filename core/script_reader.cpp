// The script reader and the strict number parsers. Lines are cut, never refused: an over-long
// line continues as the next line and an over-long token as the next token, so the reader never
// leaves a buffer unterminated. The parsers check every character before converting and convert
// with std::from_chars, so the C locale never changes what a script means.
#include "core/script_reader.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "core/cdata.h"
#include "core/file_layer.h"
#include "core/memory.h"

namespace tc {
namespace {

constexpr int kSeparators[] = {'\t', ' ', '=', ',', ';', ':', -1};
constexpr uint32_t kMaxLineLength = kScriptLineSize - 2;
constexpr uint32_t kMaxTokenLength = kScriptTokenSize - 1;

bool IsLineBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

bool IsSeparator(const ScriptReader* reader, char c) {
  return FlagSetTest(&reader->separators, static_cast<unsigned char>(c)) != 0;
}

// The decimal value of a checked run of digits (after an optional '-' for signed types);
// out-of-range values saturate toward the sign.
template <typename T>
T SaturatingDecimal(const char* first, const char* last) {
  T v = 0;
  const std::from_chars_result r = std::from_chars(first, last, v);
  if (r.ec == std::errc::result_out_of_range)
    return (first != last && *first == '-') ? std::numeric_limits<T>::min()
                                            : std::numeric_limits<T>::max();
  return v;
}

bool IsEmpty(const char* token) { return token == nullptr || token[0] == '\0'; }

bool AllDigits(const char* s) {
  for (; *s != '\0'; ++s)
    if (!CharIsDigit(*s)) return false;
  return true;
}

bool IsFloatToken(const char* token) {
  int digits = 0;
  bool point = false;
  bool exponent = false;
  for (const char* p = token; *p != '\0'; ++p) {
    const char c = *p;
    if (CharIsDigit(c)) {
      ++digits;
    } else if (c == '-' && p == token) {
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && digits > 0) {
      exponent = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

// For a checked float token whose value does not fit a float: whether it is too large (rather
// than too small), from the decimal position of its leading nonzero digit and its exponent.
bool FloatTokenOverflows(const char* token) {
  const char* p = token + (token[0] == '-' ? 1 : 0);
  int64_t integerDigits = 0, fractionDigits = 0;
  int64_t leadInteger = -1, leadFraction = -1;
  bool point = false;
  for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    const bool nonzero = *p != '0';
    if (!point) {
      if (nonzero && leadInteger < 0) leadInteger = integerDigits;
      ++integerDigits;
    } else {
      if (nonzero && leadFraction < 0) leadFraction = fractionDigits;
      ++fractionDigits;
    }
  }
  const int64_t magnitude =
      leadInteger >= 0 ? integerDigits - 1 - leadInteger : -(leadFraction + 1);
  const int64_t exponent =
      *p != '\0' ? SaturatingDecimal<int32_t>(p + 1, p + std::strlen(p)) : 0;
  return magnitude + exponent > 0;
}

}  // namespace

int OpenScriptText(ScriptReader* reader, char* text, uint32_t size) {
  if (reader == nullptr) {
    MemFree(text);
    return 0;
  }
  CloseScript(reader);  // a text still held is released, not leaked
  if (text == nullptr) return 0;
  reader->text = text;
  reader->size = size;
  ResetScriptCursor(reader);
  return 1;
}

// A file that begins with the container magic is a container: when it is refused, it is not
// read as plain text either, so a damaged script is refused whole instead of run as noise.
int OpenScript(ScriptReader* reader, const char* path) {
  if (reader == nullptr) return 0;
  int32_t size = 0;
  void* bytes = LoadFileToMemory(path, &size);
  if (bytes != nullptr && HasCDataMagic(bytes, static_cast<size_t>(size))) {
    void* payload = ParseCDataBuffer(bytes, static_cast<size_t>(size), &size);
    MemFree(bytes);
    bytes = payload;
  }
  if (bytes == nullptr) {
    CloseScript(reader);
    return 0;
  }
  return OpenScriptText(reader, static_cast<char*>(bytes), static_cast<uint32_t>(size));
}

void ResetScriptCursor(ScriptReader* reader) {
  if (reader == nullptr) return;
  reader->cursor = reader->text;
  reader->position = 0;
  reader->lineNumber = 0;
  FlagSetInit(&reader->separators, kSeparators);
}

void CloseScript(ScriptReader* reader) {
  if (reader == nullptr) return;
  MemFree(reader->text);
  std::memset(reader, 0, sizeof *reader);
}

int ReadScriptLine(ScriptReader* reader, int upperCase) {
  if (reader == nullptr) return 0;
  std::memset(reader->line, 0, sizeof reader->line);
  reader->lineLength = 0;
  if (reader->text == nullptr || reader->position >= reader->size) return 0;
  ++reader->lineNumber;

  const char* text = reader->text;
  uint32_t pos = reader->position;
  uint32_t length = 0;
  bool quoted = false;
  while (pos < reader->size && length < kMaxLineLength && !IsLineBreak(text[pos])) {
    char c = text[pos++];
    if (c == '"')
      quoted = !quoted;
    else if (upperCase && !quoted)
      c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
    reader->line[length++] = c;
  }
  while (pos < reader->size && IsLineBreak(text[pos])) ++pos;
  reader->position = pos;
  reader->cursor = text + pos;

  // A comment starts at the first '#', inside quotes too.
  if (char* hash = static_cast<char*>(std::memchr(reader->line, '#', length))) {
    length = static_cast<uint32_t>(hash - reader->line);
    std::memset(hash, 0, sizeof reader->line - length);
  }
  reader->lineLength = length;
  return 1;
}

int SplitTokens(ScriptReader* reader) {
  if (reader == nullptr) return 0;
  reader->tokenCount = 0;
  std::memset(reader->tokens, 0, sizeof reader->tokens);
  if (reader->text == nullptr) return 0;
  const char* cursor = reader->line;
  uint32_t index = 0;
  while (reader->tokenCount < kScriptMaxTokens &&
         ReadToken(reader, &cursor, reader->tokens[reader->tokenCount], &index,
                   reader->lineLength))
    ++reader->tokenCount;
  return 1;
}

// 1 when a character other than a separator is left before the limit and the terminator.
int SkipSeparators(ScriptReader* reader, const char** cursor, uint32_t* index, uint32_t limit) {
  if (reader == nullptr || cursor == nullptr || *cursor == nullptr || index == nullptr) return 0;
  while (**cursor != '\0' && *index < limit && IsSeparator(reader, **cursor)) {
    ++*cursor;
    ++*index;
  }
  return (**cursor != '\0' && *index < limit) ? 1 : 0;
}

// Reads one token into token (kScriptTokenSize bytes). A token holds at most 79 characters;
// the characters after them are left for the next call, so a longer token continues as the
// next token. A text's terminator ends the tokens like the limit does.
int ReadToken(ScriptReader* reader, const char** cursor, char* token, uint32_t* index,
              uint32_t limit) {
  if (token == nullptr) return 0;
  token[0] = '\0';
  if (!SkipSeparators(reader, cursor, index, limit)) return 0;
  const bool quoted = **cursor == '"';
  if (quoted) {
    ++*cursor;
    ++*index;
  }
  uint32_t length = 0;
  while (length < kMaxTokenLength && *index < limit && **cursor != '\0' &&
         (quoted ? **cursor != '"' : !IsSeparator(reader, **cursor))) {
    token[length++] = *(*cursor)++;
    ++*index;
  }
  if (quoted && *index < limit && **cursor == '"') {
    ++*cursor;
    ++*index;
  }
  token[length] = '\0';
  return 1;
}

// Unsigned values saturate at 2^32 - 1 before max is applied.
int ParseUnsigned(const char* token, uint32_t* value, uint32_t max) {
  if (IsEmpty(token)) {
    *value = 0;
    return 0;
  }
  if (!AllDigits(token)) return 0;
  const uint32_t v = SaturatingDecimal<uint32_t>(token, token + std::strlen(token));
  *value = v > max ? max : v;
  return 1;
}

int ParseUnsignedAny(const char* token, uint32_t* value) {
  return ParseUnsigned(token, value, std::numeric_limits<uint32_t>::max());
}

// A value above the signed maximum gives 0, as a failure.
int ParseNonNegative(const char* token, int32_t* value) {
  uint32_t v = 0;
  if (!ParseUnsignedAny(token, &v)) {
    if (IsEmpty(token)) *value = 0;
    return 0;
  }
  if (v > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    *value = 0;
    return 0;
  }
  *value = static_cast<int32_t>(v);
  return 1;
}

int ParseInt(const char* token, int32_t* value) {
  if (IsEmpty(token)) {
    *value = 0;
    return 0;
  }
  const char* digits = token + (token[0] == '-' ? 1 : 0);
  if (digits[0] == '\0' || !AllDigits(digits)) return 0;
  *value = SaturatingDecimal<int32_t>(token, token + std::strlen(token));
  return 1;
}

int ParseIntClamped(const char* token, int32_t* value, int32_t min, int32_t max) {
  const int result = ParseInt(token, value);
  if (*value < min) *value = min;
  if (*value > max) *value = max;
  return result;
}

// A value too large for a float becomes an infinity and one too small a zero, as the C
// library's conversion gives them.
int ParseFloat(const char* token, float* value) {
  if (IsEmpty(token)) {
    *value = 0.0f;
    return 0;
  }
  if (!IsFloatToken(token)) return 0;
  float v = 0.0f;
  const std::from_chars_result r = std::from_chars(token, token + std::strlen(token), v);
  if (r.ec == std::errc::result_out_of_range) {
    v = FloatTokenOverflows(token) ? std::numeric_limits<float>::infinity() : 0.0f;
    if (token[0] == '-') v = -v;
  }
  *value = v;
  return 1;
}

int ParseFloatClamped(const char* token, float* value, float min, float max) {
  const int result = ParseFloat(token, value);
  if (!(*value >= min))
    *value = min;
  else if (*value > max)
    *value = max;
  return result;
}

}  // namespace tc
