// Line-oriented text scripts: a whole text (from a "CDATA" container or plain) handed out line by
// line, optionally upper-cased outside quotes, each line split into at most 64 tokens.
#pragma once

#include <cstdint>

#include "core/char_class.h"

namespace tc {

constexpr int kScriptLineSize = 1024;   // holds at most 1,022 characters
constexpr int kScriptMaxTokens = 64;
constexpr int kScriptTokenSize = 80;    // holds at most 79 characters

struct ScriptReader {
  char* text;  // owned, from MemAlloc; not NUL-terminated
  uint32_t size;
  const char* cursor;
  uint32_t position;
  FlagSet separators;  // tab, space, '=', ',', ';', ':'
  char line[kScriptLineSize];
  uint32_t lineLength;
  uint32_t lineNumber;
  uint32_t tokenCount;
  char tokens[kScriptMaxTokens][kScriptTokenSize];
};

// A file that begins with the container magic is read as a container and refused when the
// container is; any other file is read as plain text. 1 when a text was loaded.
int OpenScript(ScriptReader* reader, const char* path);
// Takes ownership of a MemAlloc'ed text (for texts that do not come from a file).
int OpenScriptText(ScriptReader* reader, char* text, uint32_t size);
void ResetScriptCursor(ScriptReader* reader);
void CloseScript(ScriptReader* reader);
int ReadScriptLine(ScriptReader* reader, int upperCase);
int SplitTokens(ScriptReader* reader);
int SkipSeparators(ScriptReader* reader, const char** cursor, uint32_t* index, uint32_t limit);
int ReadToken(ScriptReader* reader, const char** cursor, char* token, uint32_t* index,
              uint32_t limit);

// Strict number parsers: the token's characters are checked before it is converted; a failure
// leaves the value untouched (a null or empty token sets it to 0). Overflow saturates (unsigned
// values at 2^32 - 1; ParseNonNegative then refuses values above the signed maximum, giving 0).
// Float values too large for a float become infinities, too small ones zeros.
int ParseUnsigned(const char* token, uint32_t* value, uint32_t max);
int ParseUnsignedAny(const char* token, uint32_t* value);
int ParseNonNegative(const char* token, int32_t* value);
int ParseInt(const char* token, int32_t* value);
int ParseIntClamped(const char* token, int32_t* value, int32_t min, int32_t max);
int ParseFloat(const char* token, float* value);
int ParseFloatClamped(const char* token, float* value, float min, float max);

}  // namespace tc
