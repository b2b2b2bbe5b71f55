/*
 * Feeds script texts to ParseScript and checks either the timed entries it yields or the error it
 * reports. Good scripts are compared field by field with Want records, which the small builder
 * functions fill so that a table row names just what matters to it. Bad scripts must fail with a
 * message that names the line, and must leave the caller's vector as it was. Both tables drive
 * parameterized tests, so each script runs and is listed as a test of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace tc::plat {
namespace {

using Kind = ScriptEvent::Kind;

// What one parsed entry must hold; fields that do not apply to its kind stay at their defaults.
struct Want {
  uint64_t atMs;
  Kind kind;
  EventType type = EventType::None;
  int x = 0, y = 0;
  uint8_t button = 0;
  uint8_t vk = 0, scan = 0;
  bool alt = false;
  std::string text;
  int line = 1;
};

// For events that carry no position, button or key, such as focus changes and close.
Want In(uint64_t at, EventType type, int line = 1) { return {at, Kind::Input, type, 0, 0, 0, 0, 0, false, {}, line}; }
Want Mouse(uint64_t at, EventType type, uint8_t button, int x, int y, int line = 1) {
  return {at, Kind::Input, type, x, y, button, 0, 0, false, {}, line};
}
// The expected codes come from the key table by name, so the cases hold no raw key numbers. The
// name must be one FindKeyByName knows, because the result is dereferenced at once.
Want Key(uint64_t at, EventType type, const char* name, bool alt = false, int line = 1) {
  const KeyInfo* k = FindKeyByName(name);
  return {at, Kind::Input, type, 0, 0, 0, k->vk, k->scan, alt, {}, line};
}
// For entries that are not input: their payload is the text, and the event inside them must keep
// type None.
Want Text(uint64_t at, Kind kind, const char* text, int line = 1) {
  return {at, kind, EventType::None, 0, 0, 0, 0, 0, false, text, line};
}

// One script may yield no entries, or more entries than it has commands: a click or a bare key
// command gives a press and a release with the same time and line.
struct GoodCase {
  const char* script;
  std::vector<Want> want;
};

// Short names in test listings: the first line of the script.
std::string FirstLine(const char* script) {
  // Without a newline, find gives npos and substr then returns the whole script.
  std::string s(script);
  return s.substr(0, s.find('\n'));
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoodCase.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << '"' << FirstLine(c.script) << '"'; }

class GoodScript : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodScript, ParsesIntoTimedEntries) {
  const GoodCase& c = GetParam();
  std::vector<ScriptEvent> got;
  std::string error;
  ASSERT_TRUE(ParseScript(c.script, &got, &error)) << error;
  // The loop below indexes c.want by the position in got, so a size mismatch must end the test
  // here.
  ASSERT_EQ(got.size(), c.want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const ScriptEvent& g = got[i];
    const Want& w = c.want[i];
    EXPECT_EQ(g.atMs, w.atMs);
    EXPECT_EQ(g.kind, w.kind);
    EXPECT_EQ(g.line, w.line);
    EXPECT_EQ(g.text, w.text);
    EXPECT_EQ(g.event.type, w.type);
    EXPECT_EQ(g.event.x, w.x);
    EXPECT_EQ(g.event.y, w.y);
    EXPECT_EQ(g.event.button, w.button);
    EXPECT_EQ(g.event.vk, w.vk);
    EXPECT_EQ(g.event.scanCode, w.scan);
    EXPECT_EQ(g.event.alt, w.alt);
    EXPECT_FALSE(g.event.repeat);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GoodScript,
    testing::Values(
        GoodCase{"", {}},
        GoodCase{"# only a comment\n\n   \t\n", {}},
        GoodCase{"move 0 0\nmove 1023 767",
                 {Mouse(0, EventType::MouseMove, 0, 0, 0), Mouse(0, EventType::MouseMove, 0, 1023, 767, 2)}},
        GoodCase{"down left 10 20\nup RIGHT 30 40",
                 {Mouse(0, EventType::MouseDown, kMouseLeft, 10, 20),
                  Mouse(0, EventType::MouseUp, kMouseRight, 30, 40, 2)}},
        GoodCase{"click right 512 384",
                 {Mouse(0, EventType::MouseDown, kMouseRight, 512, 384),
                  Mouse(0, EventType::MouseUp, kMouseRight, 512, 384)}},
        GoodCase{"key down ESCAPE\nKEY UP escape alt",
                 {Key(0, EventType::KeyDown, "ESCAPE"), Key(0, EventType::KeyUp, "ESCAPE", true, 2)}},
        GoodCase{"key f12 alt", {Key(0, EventType::KeyDown, "F12", true), Key(0, EventType::KeyUp, "F12", true)}},
        // Bare "key down" / "key up" are the arrow keys; "key down alt" presses the Alt key.
        GoodCase{"key down", {Key(0, EventType::KeyDown, "DOWN"), Key(0, EventType::KeyUp, "DOWN")}},
        GoodCase{"key up alt", {Key(0, EventType::KeyUp, "ALT")}},
        GoodCase{"key down down alt", {Key(0, EventType::KeyDown, "DOWN", true)}},
        GoodCase{"focus lost\nFocus GAINED",
                 {In(0, EventType::FocusLost), In(0, EventType::FocusGained, 2)}},
        GoodCase{"dialog Yes\nshot intro-1_B\nclose",
                 {Text(0, Kind::DialogAnswer, "yes"), Text(0, Kind::Shot, "intro-1_B", 2),
                  In(0, EventType::Close, 3)}},
        // The answer's verb in lower case, its words joined by single spaces; names keep theirs.
        GoodCase{"dialog TYPE  Ann\tDe Vries\ndialog Set 1000 09\ndialog click 51",
                 {Text(0, Kind::DialogAnswer, "type Ann De Vries"),
                  Text(0, Kind::DialogAnswer, "set 1000 09", 2),
                  Text(0, Kind::DialogAnswer, "click 51", 3)}},
        GoodCase{"wait 250\nmove 1 2\n\twait\t50 # settle\nclose\nat 1000\nat 1000\nclose\r\nwait 86400000\nclose\n",
                 {Mouse(250, EventType::MouseMove, 0, 1, 2, 2), In(300, EventType::Close, 4),
                  In(1000, EventType::Close, 7), In(86401000, EventType::Close, 9)}},
        GoodCase{"wait 007\nclose", {In(7, EventType::Close, 2)}}));

struct BadCase {
  const char* script;
  int line;
  const char* what;  // a word the message must contain
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << '"' << FirstLine(c.script) << '"'; }

class BadScript : public testing::TestWithParam<BadCase> {};

TEST_P(BadScript, NamesTheLine) {
  const BadCase& c = GetParam();
  // One entry is put in beforehand so that a parser that clears or appends to the output before it
  // fails is caught by the size check.
  std::vector<ScriptEvent> got{ScriptEvent{}};
  std::string error;
  ASSERT_FALSE(ParseScript(c.script, &got, &error));
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // message begins with the prefix.
  EXPECT_EQ(error.rfind("script line " + std::to_string(c.line) + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(c.what), std::string::npos) << error;
  EXPECT_EQ(got.size(), 1u) << "a failed parse leaves the output alone";
}

// Limits are tried one step outside: 1024 and 768 where 1023 and 767 parse, and 86400001 where
// 86400000 does. A number with too many digits must be a range error and not wrap round. Time may
// stand still but not go back, and time gained by wait counts too: after wait 100, at 50 fails on
// its own line.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScript,
    testing::Values(
        BadCase{"jump 1", 1, "unknown command"},
        BadCase{"move 1 2\n\n# fine so far\nwarp 1 2", 4, "unknown command"},
        BadCase{"move 1", 1, "missing"},
        BadCase{"move 1 2 3", 1, "extra"},
        BadCase{"move 1 2 3 4 5 6 7 8 9", 1, "extra"},
        BadCase{"close now", 1, "extra"},
        BadCase{"dialog", 1, "missing"},
        BadCase{"dialog yes please", 1, "extra"},
        BadCase{"dialog maybe", 1, "unknown dialog answer"},
        BadCase{"dialog type", 1, "missing text"},
        BadCase{"dialog set 1000", 1, "set ID VALUE"},
        BadCase{"dialog set 1000 -1", 1, "decimal"},
        BadCase{"dialog click", 1, "click ID"},
        BadCase{"dialog click 70000", 1, "range"},
        BadCase{"move 1024 0", 1, "range"},
        BadCase{"move 0 768", 1, "range"},
        BadCase{"move -1 0", 1, "decimal"},
        BadCase{"move +1 0", 1, "decimal"},
        BadCase{"move 0x10 0", 1, "decimal"},
        BadCase{"move 1.5 0", 1, "decimal"},
        BadCase{"wait 86400001", 1, "range"},
        BadCase{"wait 99999999999999999999999", 1, "range"},
        BadCase{"at 18446744073709552", 1, "range"},
        BadCase{"click middle 1 2", 1, "button"},
        BadCase{"key FOO", 1, "unknown key"},
        BadCase{"key down FOO", 1, "unknown key"},
        BadCase{"key a ctrl", 1, "alt"},
        BadCase{"key a alt alt", 1, "extra"},
        BadCase{"focus sideways", 1, "lost"},
        BadCase{"at 100\nat 99", 2, "back in time"},
        BadCase{"wait 100\nclose\nat 50", 3, "back in time"},
        BadCase{"shot ../escape", 1, "shot name"},
        BadCase{"shot a/b", 1, "shot name"},
        BadCase{"shot frame.bmp", 1, "shot name"}));

}  // namespace
}  // namespace tc::plat
