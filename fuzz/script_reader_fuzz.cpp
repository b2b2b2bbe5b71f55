// Scripts come from files: any bytes must split into terminated lines and tokens within their
// buffers, and the number parsers must keep their grammars and bounds on every token.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/script_reader.h"

namespace {

// Feeds the input to one script reader in two passes, with the upperCase flag off and then on,
// splitting each line and handing each token to the number parsers. Their results are compared
// with simple reference code, and a failed check aborts. A separate walk with ReadToken over a
// terminated copy follows, before CloseScript.
void Check(bool ok) {
  if (!ok) std::abort();
}

bool Digits(const char* s) {
  // Empty text is no number, so the ParseInt check below expects a lone "-" to be refused.
  if (*s == '\0') return false;
  for (; *s != '\0'; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The value of a short run of digits, computed the slow way.
int64_t SlowDecimal(const char* s) {
  // Nothing here stops overflow; the callers pass nine digits at most, so v stays under
  // 1,000,000,000.
  int64_t v = 0;
  for (; *s != '\0'; ++s) v = v * 10 + (*s - '0');
  return v;
}

void CheckParsers(const char* token) {
  const size_t length = std::strlen(token);
  uint32_t u = 12345;
  const int okU = tc::ParseUnsigned(token, &u, 1000);
  Check(okU == (Digits(token) ? 1 : 0));
  // With the limit of 1000, "0007" must give 7 and "1234" must give 1000. Past nine characters
  // only the bound is checked. A refused token that isn't empty must leave u untouched.
  if (okU) Check(u <= 1000 && (length > 9 || u == std::min<int64_t>(SlowDecimal(token), 1000)));
  else if (length > 0) Check(u == 12345);

  int32_t i = 0;
  const bool negative = token[0] == '-';
  const int okI = tc::ParseInt(token, &i);
  // Just one minus is skipped, so "--5" must be refused.
  Check(okI == (Digits(token + (negative ? 1 : 0)) ? 1 : 0));
  if (okI && length <= 9) Check(i == (negative ? -1 : 1) * SlowDecimal(token + (negative ? 1 : 0)));
  int32_t clamped = 0;
  tc::ParseIntClamped(token, &clamped, -50, 50);
  Check(clamped >= -50 && clamped <= 50);

  float f = 0.0f;
  const int okF = tc::ParseFloat(token, &f);
  if (okF) Check(!std::isnan(f));
  if (okI) Check(okF == 1);  // every integer token is a float token
  if (okF) Check(std::strchr(token, '+') == nullptr && std::strstr(token, "e-") == nullptr &&
                 std::strstr(token, "E-") == nullptr);
  // Starting from NaN, which fails both comparisons below, proves that the parser stores a value
  // in range even for a token it can't read.
  float g = std::nanf("");
  tc::ParseFloatClamped(token, &g, -2.5f, 7.0f);
  Check(g >= -2.5f && g <= 7.0f);
}

void ReadAll(tc::ScriptReader* reader, int upperCase, size_t size) {
  uint32_t lines = 0;
  while (tc::ReadScriptLine(reader, upperCase)) {
    ++lines;
    // Each line must use up at least one byte, which bounds the loop. lineNumber must count from 1
    // again on the second pass.
    Check(lines <= size && reader->lineNumber == lines);
    Check(reader->lineLength <= 1022 && std::strlen(reader->line) == reader->lineLength);
    // The buffer behind the text must be all zero, so nothing of a longer earlier line is left.
    static const char kZeros[tc::kScriptLineSize] = {};
    Check(std::memcmp(reader->line + reader->lineLength, kZeros,
                      tc::kScriptLineSize - reader->lineLength) == 0);
    Check(std::memchr(reader->line, '#', reader->lineLength) == nullptr);
    Check(std::strpbrk(reader->line, "\r\n") == nullptr);
    Check(tc::SplitTokens(reader) == 1 && reader->tokenCount <= tc::kScriptMaxTokens);
    for (uint32_t t = 0; t < reader->tokenCount; ++t) {
      Check(std::memchr(reader->tokens[t], '\0', tc::kScriptTokenSize) != nullptr);
      CheckParsers(reader->tokens[t]);
    }
  }
  Check(tc::SplitTokens(reader) == 1 && reader->tokenCount == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  auto* text = static_cast<char*>(tc::MemAlloc(size));
  if (size > 0) std::memcpy(text, data, size);
  tc::ScriptReader reader;
  std::memset(&reader, 0, sizeof reader);
  Check(tc::OpenScriptText(&reader, text, static_cast<uint32_t>(size)) == 1);
  ReadAll(&reader, 0, size);
  tc::ResetScriptCursor(&reader);
  ReadAll(&reader, 1, size);

  // The token steps on a terminated text with a limit of its own: they end within the limit.
  std::vector<char> terminated(data, data + size);
  terminated.push_back('\0');
  // The limit, 0 to 255, may fall short of the text or lie beyond its end.
  const uint32_t limit = size > 0 ? data[0] : 0;
  const char* cursor = terminated.data();
  uint32_t index = 0;
  char token[tc::kScriptTokenSize];
  size_t count = 0;
  while (tc::ReadToken(&reader, &cursor, token, &index, limit)) {
    Check(++count <= size && index <= limit && std::strlen(token) < tc::kScriptTokenSize);
    Check(cursor == terminated.data() + index);
  }
  tc::CloseScript(&reader);
  return 0;
}
