// The script of a headless run: timed input, frame shots and dialog answers as plain text.
//
// One command per line; `#` starts a comment; blank lines are ignored; words are separated by
// spaces or tabs; keywords are case-insensitive; numbers are decimal. A clock starts at 0 ms;
// every command happens at the current clock time.
//
//     wait MS                    advance the clock by MS milliseconds (at most 86400000)
//     at MS                      set the clock to MS (must not be earlier than the current time)
//     move X Y                   the mouse moves to layout position (X, Y), 0..1023 x 0..767
//     down left|right X Y        a mouse button is pressed at (X, Y)
//     up left|right X Y          the button is released at (X, Y)
//     click left|right X Y       down, then up at the same time
//     key down NAME [alt]        a key is pressed (NAME from the key table: ESCAPE, RETURN, SPACE,
//                                F1..F12, A..Z, 0..9, LEFT, UP, ...), optionally with Alt held
//     key up NAME [alt]          the key is released
//     key NAME [alt]             down, then up
//     focus lost | focus gained  the program loses or regains the foreground
//     dialog ANSWER              the dialog in front is answered: ok (presses 1), yes (1), no
//                                (2), cancel (Escape), type TEXT (into its text box; up to
//                                three words), set ID VALUE (a trackbar's position, a check
//                                box's 0 or 1, a radio button chosen), click ID (a button,
//                                check box or radio button); a dialog waits for its answer
//     shot NAME                  the frame shown at that time is written to
//                                $TUMBCROP_FRAMES/NAME.bmp (NAME: letters, digits, '-', '_')
//     close                      the window is closed
//
// `key down` and `key up` with nothing after them press and release the DOWN and UP arrow keys;
// with a name after them they are the press and release forms. A line may end in CR (a script
// saved with CRLF line ends reads the same).
//
// Errors read "script line N: <what>": unknown command, missing or extra words, a number that is
// not a decimal integer or out of range, an unknown key or button name, `at` going back in time,
// a shot name with other characters, a dialog answer of another form.
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace tc::plat {
namespace {

constexpr uint64_t kMaxWaitMs = 86'400'000;
// The clock stays where its microseconds still fit 64 bits.
constexpr uint64_t kMaxClockMs = std::numeric_limits<uint64_t>::max() / 1000;
constexpr uint64_t kLayoutMaxX = 1023;
constexpr uint64_t kLayoutMaxY = 767;
// No command has more words than this; a longer line is reported as having extra words.
constexpr int kMaxWords = 5;

struct Words {
  std::array<std::string_view, kMaxWords> w;
  int count = 0;
  bool tooMany = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Is(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Upper(word[i]) != Upper(keyword[i])) return false;
  return true;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

Words Split(std::string_view line) {
  Words words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (words.count == kMaxWords) {
      words.tooMany = true;
      break;
    }
    words.w[words.count++] = line.substr(start, i - start);
  }
  return words;
}

class Parser {
 public:
  explicit Parser(std::vector<ScriptEvent>* out) : out_(out) {}

  bool Line(std::string_view text, int number, std::string* what);

 private:
  bool Number(std::string_view word, uint64_t max, uint64_t* value, std::string* what);
  bool Position(const Words& words, int first, int* x, int* y, std::string* what);
  bool Button(std::string_view word, uint8_t* button, std::string* what);
  void Input(const Event& event) { Emit(ScriptEvent::Kind::Input, event, {}); }
  void Emit(ScriptEvent::Kind kind, const Event& event, std::string_view text) {
    ScriptEvent e;
    e.atMs = clockMs_;
    e.kind = kind;
    e.event = event;
    e.text = std::string(text);
    e.line = line_;
    out_->push_back(std::move(e));
  }

  bool Wait(const Words& words, std::string* what);
  bool At(const Words& words, std::string* what);
  bool Move(const Words& words, std::string* what);
  bool Down(const Words& words, std::string* what) { return Mouse(words, true, false, what); }
  bool Up(const Words& words, std::string* what) { return Mouse(words, false, true, what); }
  bool Click(const Words& words, std::string* what) { return Mouse(words, true, true, what); }
  bool Mouse(const Words& words, bool down, bool up, std::string* what);
  bool Key(const Words& words, std::string* what);
  bool Focus(const Words& words, std::string* what);
  bool Dialog(const Words& words, std::string* what);
  bool Shot(const Words& words, std::string* what);
  bool Close(const Words& words, std::string* what);

  struct Command {
    std::string_view name;
    int minWords;  // the command word included
    int maxWords;
    bool (Parser::*run)(const Words&, std::string*);
  };
  static constexpr Command kCommands[] = {
      {"wait", 2, 2, &Parser::Wait},     {"at", 2, 2, &Parser::At},
      {"move", 3, 3, &Parser::Move},     {"down", 4, 4, &Parser::Down},
      {"up", 4, 4, &Parser::Up},         {"click", 4, 4, &Parser::Click},
      {"key", 2, 4, &Parser::Key},       {"focus", 2, 2, &Parser::Focus},
      {"dialog", 2, kMaxWords, &Parser::Dialog}, {"shot", 2, 2, &Parser::Shot},
      {"close", 1, 1, &Parser::Close},
  };

  std::vector<ScriptEvent>* out_;
  uint64_t clockMs_ = 0;
  int line_ = 0;
};

bool Parser::Line(std::string_view text, int number, std::string* what) {
  line_ = number;
  if (size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  Words words = Split(text);
  if (words.count == 0) return true;
  for (const Command& c : kCommands) {
    if (!Is(words.w[0], c.name)) continue;
    if (words.count < c.minWords) {
      *what = "missing words after " + Quoted(words.w[0]);
      return false;
    }
    if (words.tooMany || words.count > c.maxWords) {
      *what = "extra words after " + Quoted(words.w[0]);
      return false;
    }
    return (this->*c.run)(words, what);
  }
  *what = "unknown command " + Quoted(words.w[0]);
  return false;
}

bool Parser::Number(std::string_view word, uint64_t max, uint64_t* value, std::string* what) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, *value);
  if (ec == std::errc::result_out_of_range) {
    *what = "number out of range: " + Quoted(word);
    return false;
  }
  if (ec != std::errc{} || ptr != end) {
    *what = "not a decimal integer: " + Quoted(word);
    return false;
  }
  if (*value > max) {
    *what = "number out of range: " + Quoted(word);
    return false;
  }
  return true;
}

bool Parser::Position(const Words& words, int first, int* x, int* y, std::string* what) {
  uint64_t vx = 0, vy = 0;
  if (!Number(words.w[first], kLayoutMaxX, &vx, what)) return false;
  if (!Number(words.w[first + 1], kLayoutMaxY, &vy, what)) return false;
  *x = static_cast<int>(vx);
  *y = static_cast<int>(vy);
  return true;
}

bool Parser::Button(std::string_view word, uint8_t* button, std::string* what) {
  if (Is(word, "left")) {
    *button = kMouseLeft;
  } else if (Is(word, "right")) {
    *button = kMouseRight;
  } else {
    *what = "unknown button " + Quoted(word);
    return false;
  }
  return true;
}

bool Parser::Wait(const Words& words, std::string* what) {
  uint64_t ms = 0;
  if (!Number(words.w[1], kMaxWaitMs, &ms, what)) return false;
  if (ms > kMaxClockMs - clockMs_) {
    *what = "the clock would run out of range";
    return false;
  }
  clockMs_ += ms;
  return true;
}

bool Parser::At(const Words& words, std::string* what) {
  uint64_t ms = 0;
  if (!Number(words.w[1], kMaxClockMs, &ms, what)) return false;
  if (ms < clockMs_) {
    *what = "'at " + std::to_string(ms) + "' goes back in time (the clock is at " +
            std::to_string(clockMs_) + ")";
    return false;
  }
  clockMs_ = ms;
  return true;
}

bool Parser::Move(const Words& words, std::string* what) {
  Event e;
  e.type = EventType::MouseMove;
  if (!Position(words, 1, &e.x, &e.y, what)) return false;
  Input(e);
  return true;
}

bool Parser::Mouse(const Words& words, bool down, bool up, std::string* what) {
  Event e;
  if (!Button(words.w[1], &e.button, what)) return false;
  if (!Position(words, 2, &e.x, &e.y, what)) return false;
  if (down) {
    e.type = EventType::MouseDown;
    Input(e);
  }
  if (up) {
    e.type = EventType::MouseUp;
    Input(e);
  }
  return true;
}

bool Parser::Key(const Words& words, std::string* what) {
  // "key down NAME [alt]" / "key up NAME [alt]"; otherwise "key NAME [alt]".
  bool down = true, up = true;
  int name = 1;
  if (words.count >= 3 && (Is(words.w[1], "down") || Is(words.w[1], "up"))) {
    down = Is(words.w[1], "down");
    up = !down;
    name = 2;
  }
  if (words.count > name + 2) {
    *what = "extra words after " + Quoted(words.w[name]);
    return false;
  }
  bool alt = false;
  if (words.count == name + 2) {
    if (!Is(words.w[name + 1], "alt")) {
      *what = "expected 'alt' after the key name, not " + Quoted(words.w[name + 1]);
      return false;
    }
    alt = true;
  }
  const KeyInfo* key = FindKeyByName(words.w[name]);
  if (key == nullptr) {
    *what = "unknown key " + Quoted(words.w[name]);
    return false;
  }
  Event e;
  e.vk = key->vk;
  e.scanCode = key->scan;
  e.alt = alt;
  if (down) {
    e.type = EventType::KeyDown;
    Input(e);
  }
  if (up) {
    e.type = EventType::KeyUp;
    Input(e);
  }
  return true;
}

bool Parser::Focus(const Words& words, std::string* what) {
  Event e;
  if (Is(words.w[1], "lost")) {
    e.type = EventType::FocusLost;
  } else if (Is(words.w[1], "gained")) {
    e.type = EventType::FocusGained;
  } else {
    *what = "expected 'lost' or 'gained' after 'focus', not " + Quoted(words.w[1]);
    return false;
  }
  Input(e);
  return true;
}

bool Parser::Dialog(const Words& words, std::string* what) {
  const std::string_view verb = words.w[1];
  const int rest = words.count - 2;  // words after the verb
  uint64_t ignored = 0;
  if (Is(verb, "ok") || Is(verb, "cancel") || Is(verb, "yes") || Is(verb, "no")) {
    if (rest != 0) {
      *what = "extra words after " + Quoted(verb);
      return false;
    }
  } else if (Is(verb, "type")) {
    if (rest == 0) {
      *what = "missing text after 'type'";
      return false;
    }
  } else if (Is(verb, "set") || Is(verb, "click")) {
    const int want = Is(verb, "set") ? 2 : 1;
    if (rest != want) {
      *what = Is(verb, "set") ? "expected 'set ID VALUE'" : "expected 'click ID'";
      return false;
    }
    for (int i = 2; i < words.count; ++i)
      if (!Number(words.w[i], 65535, &ignored, what)) return false;
  } else {
    *what = "unknown dialog answer " + Quoted(verb) +
            " (ok, cancel, yes, no, type TEXT, set ID VALUE, click ID)";
    return false;
  }
  std::string answer;
  for (char c : verb) answer += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (int i = 2; i < words.count; ++i) answer += " " + std::string(words.w[i]);
  Emit(ScriptEvent::Kind::DialogAnswer, Event{}, answer);
  return true;
}

bool Parser::Shot(const Words& words, std::string* what) {
  // The name becomes a file name inside the frames folder: nothing that could leave it.
  for (char c : words.w[1]) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) {
      *what = "shot name " + Quoted(words.w[1]) + " may hold only letters, digits, '-' and '_'";
      return false;
    }
  }
  Emit(ScriptEvent::Kind::Shot, Event{}, words.w[1]);
  return true;
}

bool Parser::Close(const Words&, std::string*) {
  Event e;
  e.type = EventType::Close;
  Input(e);
  return true;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>* out, std::string* error) {
  std::vector<ScriptEvent> events;
  Parser parser(&events);
  std::string_view rest = text;
  int number = 0;
  while (!rest.empty()) {
    ++number;
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    std::string what;
    if (!parser.Line(line, number, &what)) {
      if (error) *error = "script line " + std::to_string(number) + ": " + what;
      return false;
    }
  }
  *out = std::move(events);
  return true;
}

}  // namespace tc::plat
