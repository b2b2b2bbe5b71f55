// Lines and tokens of scripts held in memory; loading from files is covered with the container.
#include "core/script_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"

namespace tc {
namespace {

using Strings = std::vector<std::string>;

// Holds a reader over a private copy of the text and closes it on destruction. It cannot be
// copied, because two objects would then release the same text.
class ScriptText {
 public:
  explicit ScriptText(const std::string& text) {
    std::memset(&reader_, 0, sizeof reader_);
    // The reader takes over this buffer and releases it on close, so it comes from MemAlloc and is
    // not freed here. It has no terminator; the length passed on marks its end.
    char* copy = static_cast<char*>(MemAlloc(text.size()));
    std::memcpy(copy, text.data(), text.size());
    EXPECT_EQ(OpenScriptText(&reader_, copy, static_cast<uint32_t>(text.size())), 1);
  }
  ~ScriptText() { CloseScript(&reader_); }
  ScriptText(const ScriptText&) = delete;
  ScriptText& operator=(const ScriptText&) = delete;

  Strings Lines(int upperCase) {
    Strings lines;
    while (ReadScriptLine(&reader_, upperCase)) {
      EXPECT_EQ(reader_.lineLength, std::strlen(reader_.line));
      // The number counts the lines handed out, starting at 1, so skipped empty lines do not raise
      // it.
      EXPECT_EQ(reader_.lineNumber, lines.size() + 1);
      lines.emplace_back(reader_.line, reader_.lineLength);
    }
    return lines;
  }

  // Reads one line and splits it; further lines of the text stay unread. The tokens are copied
  // into strings, so the result does not depend on the reader afterwards.
  Strings Tokens() {
    EXPECT_TRUE(ReadScriptLine(&reader_, 0));
    EXPECT_EQ(SplitTokens(&reader_), 1);
    return Strings(reader_.tokens, reader_.tokens + reader_.tokenCount);
  }

  ScriptReader reader_;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(ScriptReaderLines, Table) {
  struct Case {
    const char* name;
    std::string text;
    int upperCase;
    Strings lines;
  };
  // 1,022 characters is the most one line can hold. With two more before the break, those two come
  // out as the next line.
  const std::string line1022 = Repeat('x', 1022);
  // The breaks that follow a line are consumed along with it, so a run of them gives no empty
  // lines. At the start there is no line before them, and "\n\nA" gives one empty line. A comment
  // line is not skipped but returned empty. The quote state starts anew on each line, so the c
  // after an unclosed quote is upper-cased again.
  const Case cases[] = {
      {"last line without a break", "a\nb", 0, {"a", "b"}},
      {"CR LF is one break", "a\r\nb\r\n", 0, {"a", "b"}},
      {"empty lines are skipped", "a\n\n\r\n\r\rb\n\n", 0, {"a", "b"}},
      {"a leading break gives one empty line", "\n\nA", 0, {"", "A"}},
      {"NUL ends a line", std::string("a\0b", 3), 0, {"a", "b"}},
      {"comment lines are empty", "# note\nx # more", 0, {"", "x "}},
      {"'#' cuts inside quotes", "say \"x # y\" z", 0, {"say \"x "}},
      {"upper-cased outside quotes", "key \"MiXed\" word", 1, {"KEY \"MiXed\" WORD"}},
      {"a quote toggles per line", "a \"b\nc", 1, {"A \"b", "C"}},
      {"high bytes are not letters", "\xE1z", 1, {"\xE1Z"}},
      {"empty text", "", 0, {}},
      {"1,022 characters fit", line1022 + "\n", 0, {line1022}},
      {"a longer line continues", line1022 + "yz\nw", 0, {line1022, "yz", "w"}},
      {"cut just before a break", line1022 + "\r\nw", 0, {line1022, "w"}},
  };
  for (const Case& c : cases) {
    ScriptText s(c.text);
    EXPECT_EQ(s.Lines(c.upperCase), c.lines) << c.name;
  }
}

TEST(ScriptReaderLines, CommentCutClearsTheRestOfTheBuffer) {
  ScriptText s("abc # a long comment");
  ASSERT_EQ(ReadScriptLine(&s.reader_, 0), 1);
  // The cut falls at the '#', so the space before it stays and the length is 4.
  EXPECT_EQ(s.reader_.lineLength, 4u);
  for (int i = 4; i < kScriptLineSize; ++i) ASSERT_EQ(s.reader_.line[i], 0) << i;
}

TEST(ScriptReaderLines, ResetRewinds) {
  ScriptText s("one\ntwo\n");
  EXPECT_EQ(s.Lines(0), (Strings{"one", "two"}));
  // The text itself is unchanged by reading, so rewinding the cursor is enough to get the same
  // lines and numbers again.
  ResetScriptCursor(&s.reader_);
  EXPECT_EQ(s.reader_.lineNumber, 0u);
  EXPECT_EQ(s.Lines(0), (Strings{"one", "two"}));
}

TEST(ScriptReaderTokens, Table) {
  struct Case {
    const char* name;
    std::string line;
    Strings tokens;
  };
  // 79 characters is the longest token. A longer run is split without losing a character, so 200
  // give 79, 79 and 42. The closing quote after a quoted 79 is still consumed and does not start
  // another token.
  const std::string t79 = Repeat('t', 79);
  const Case cases[] = {
      {"the example line", "A = 1, \"b c\" ; 2", {"A", "1", "b c", "2"}},
      {"every separator", "a:b;c,d=e\tf g", {"a", "b", "c", "d", "e", "f", "g"}},
      {"separator runs", " ,;= a ::: b ", {"a", "b"}},
      {"empty quoted token", "\"\" x", {"", "x"}},
      {"unterminated quote", "\"open x", {"open x"}},
      {"quote inside a token", "ab\"c d", {"ab\"c", "d"}},
      {"comment only", "# all comment", {}},
      {"79 characters fit", t79 + " z", {t79, "z"}},
      {"80 characters: the last is the next token", t79 + "u z", {t79, "u", "z"}},
      {"a quoted 79 fits with its quote", "\"" + t79 + "\" z", {t79, "z"}},
      {"a long token is cut again and again", Repeat('L', 200), {Repeat('L', 79), Repeat('L', 79), Repeat('L', 42)}},
  };
  for (const Case& c : cases) {
    ScriptText s(c.line);
    EXPECT_EQ(s.Tokens(), c.tokens) << c.name;
  }
}

TEST(ScriptReaderTokens, SeventyTokensKeepTheFirstSixtyFour) {
  std::string line;
  // The line has 270 characters, well within one script line, so what cuts the list is the limit
  // of 64 tokens. SplitTokens still reports 1.
  for (int i = 0; i < 70; ++i) line += "t" + std::to_string(i) + " ";
  ScriptText s(line);
  const Strings tokens = s.Tokens();
  ASSERT_EQ(tokens.size(), 64u);
  EXPECT_EQ(tokens.front(), "t0");
  EXPECT_EQ(tokens.back(), "t63");
}

TEST(ScriptReaderTokens, ReadTokenStopsAtTheLimitAndAtTheTerminator) {
  // ReadToken takes its characters from the cursor, so the reader's own text can be empty.
  ScriptText s("");
  const char text[] = "abc def";
  struct Case {
    uint32_t limit;
    Strings tokens;
  };
  const Case cases[] = {{5, {"abc", "d"}}, {3, {"abc"}}, {100, {"abc", "def"}}, {0, {}}};
  for (const Case& c : cases) {
    const char* cursor = text;
    // The index counts characters consumed across calls and is what the limit applies to: with 5,
    // "abc" and the space use four, leaving room for just the "d".
    uint32_t index = 0;
    char token[kScriptTokenSize];
    Strings got;
    while (got.size() < 10 && ReadToken(&s.reader_, &cursor, token, &index, c.limit)) got.push_back(token);
    EXPECT_EQ(got, c.tokens) << c.limit;
    EXPECT_LE(index, c.limit);
  }
}

TEST(ScriptReader, WithoutTextNothingIsRead) {
  // A zeroed reader is a valid closed one: reading and splitting return 0, and a failed open
  // leaves its text null.
  ScriptReader r;
  std::memset(&r, 0, sizeof r);
  EXPECT_EQ(ReadScriptLine(&r, 0), 0);
  EXPECT_EQ(SplitTokens(&r), 0);
  EXPECT_EQ(OpenScript(&r, "no such script.txt"), 0);
  EXPECT_EQ(r.text, nullptr);
  EXPECT_EQ(ReadScriptLine(&r, 0), 0);
}

TEST(ScriptReader, CloseZeroFillsAndReopenReleasesTheOldText) {
  ScriptText s("first");
  char* second = static_cast<char*>(MemAlloc(6));
  std::memcpy(second, "second", 6);
  // The reader now owns the second buffer, so the test does not free it.
  ASSERT_EQ(OpenScriptText(&s.reader_, second, 6), 1);  // the first text must not leak (ASan)
  EXPECT_EQ(s.Lines(0), (Strings{"second"}));
  CloseScript(&s.reader_);
  // The whole structure must be zero, padding included. The destructor of s then closes the reader
  // once more, so closing a zeroed reader has to be harmless.
  const std::vector<char> zero(sizeof s.reader_, 0);
  EXPECT_EQ(std::memcmp(&s.reader_, zero.data(), zero.size()), 0);
}

}  // namespace
}  // namespace tc
