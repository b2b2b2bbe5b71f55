#include "core/number_text.h"

#include <algorithm>
#include <cstring>

namespace tc {

NumberTextState gNumberText;

namespace {

// Digits are built from the right into the tail of a scratch buffer.
struct Digits {
  char text[kNumberTextSize];
  size_t begin = kNumberTextSize;
  void Push(char c) { text[--begin] = c; }
  const char* data() const { return text + begin; }
  size_t size() const { return kNumberTextSize - begin; }
};

// The digits of n > 0 with a comma before every third digit from the right that has more
// digits to its left; `position` is where the lowest digit counts from.
void PushGrouped(Digits& out, int32_t n, int position) {
  for (; n > 0; n /= 10, ++position) {
    if (position > 0 && position % 3 == 0) out.Push(',');
    out.Push(static_cast<char>('0' + n % 10));
  }
}

// The prefix, cut so the number fits, followed by the number. Copies the prefix first and with
// memmove, since it may itself lie in the result buffer.
const char* Compose(const char* prefix, const Digits& number) {
  const size_t room = kNumberTextSize - 1 - number.size();
  const size_t prefixLength = prefix != nullptr ? strnlen(prefix, room) : 0;
  char* text = gNumberText.text;
  if (prefixLength > 0) std::memmove(text, prefix, prefixLength);
  std::memcpy(text + prefixLength, number.data(), number.size());
  text[prefixLength + number.size()] = '\0';
  return text;
}

}  // namespace

const char* FormatNumberCommas(const char* prefix, int32_t n) {
  Digits number;
  if (n < 0) number.Push('0');
  PushGrouped(number, n, 0);
  return Compose(prefix, number);
}

const char* FormatNumberPadded(const char* prefix, int32_t n, int32_t count) {
  Digits number;
  n = std::max(n, 0);
  const int32_t limit = static_cast<int32_t>(kNumberTextSize - 1);
  count = std::min(count, limit);
  if (count < 1) {
    count = 1;
    for (int32_t rest = n / 10; rest > 0; rest /= 10) ++count;
  }
  for (int32_t i = 0; i < count; ++i, n /= 10) number.Push(static_cast<char>('0' + n % 10));
  return Compose(prefix, number);
}

const char* FormatNumberTimesTen(const char* prefix, int32_t n) {
  Digits number;
  number.Push('0');
  PushGrouped(number, n, 1);
  return Compose(prefix, number);
}

}  // namespace tc
