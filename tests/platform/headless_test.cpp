/*
 * Checks the headless platform: its virtual clock, scripted input, display modes and pages, frame
 * shots, instance lock and set-up from environment variables. Time moves when a test sleeps, waits
 * for an event or flips with a frame stride, so exact microseconds can be asserted. Script entries
 * fall due on that clock; polling or waiting hands out their events, updates key and cursor state
 * and writes due shots. Display tests keep the order window, mode, pages, then lock, draw and
 * flip. Effects are read back from the platform's records, while TempDir and ScopedEnv undo
 * changes to files and environment when their scope ends.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace tc::plat {
namespace {

namespace fs = std::filesystem;

// Small enough to compare whole pages: a row is 4 pixels of 2 bytes, so 8 bytes without padding.
constexpr DisplayMode k565{4, 2, 16, 0xF800, 0x7E0, 0x1F};

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "tc_headless_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload with an error code does not throw for a file system error, which would end the
    // program if it escaped a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Joins with a plain slash and returns a string, so nested names such as "out/frames" work
  // whether or not they exist yet.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
  // literals or other static text. The old value is copied, because setenv may invalidate what
  // getenv returned. A null value removes the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    // The optional tells a variable that was unset from one that was set to an empty string, and
    // each is put back as it was. Objects for the same name can nest, since the inner one is
    // destroyed first.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::vector<ScriptEvent> Script(const char* text) {
  std::vector<ScriptEvent> events;
  std::string error;
  // A parse error fails the test with the parser's message, but the function still returns, so the
  // test goes on with whatever was parsed.
  EXPECT_TRUE(ParseScript(text, &events, &error)) << error;
  return events;
}

// A backend with a window, the mode set and the pages built.
void MakeReady(HeadlessPlatform& p, int w, int h, int bits, int pages) {
  // Pages need a mode and a mode needs a window, hence this order. A failed ASSERT leaves only
  // this function, so the calling test carries on after it.
  ASSERT_TRUE(p.CreateWindow("Tumblecrop", w, h));
  ASSERT_TRUE(p.SetMode(w, h, bits, nullptr));
  ASSERT_TRUE(p.CreatePages(pages));
}

// Writes different values to the pixels and to the bytes after them in a row, so tests can show
// that padding is ignored. With 4 pixels of 2 bytes and a pitch of 11, 8 bytes are visible and 3
// are padding.
void Fill(const Surface& s, uint8_t visible, uint8_t padding) {
  const int rowBytes = s.width * BytesPerPixel(s.format);
  for (int y = 0; y < s.height; ++y) {
    std::memset(s.Row(y), visible, rowBytes);
    std::memset(s.Row(y) + rowBytes, padding, s.pitch - rowBytes);
  }
}

bool VisibleBytesAre(const Surface& s, uint8_t value) {
  const int rowBytes = s.width * BytesPerPixel(s.format);
  for (int y = 0; y < s.height; ++y)
    for (int i = 0; i < rowBytes; ++i)
      if (s.Row(y)[i] != value) return false;
  return true;
}

// --- clock and events ----------------------------------------------------------------------------

TEST(HeadlessClock, SleepAdvancesTheVirtualClockOnly) {
  HeadlessConfig c;
  // The start value is 16 below 2^32, so 20 ms later the 32-bit tick count has wrapped to 4.
  c.bootTickMs = 0xFFFFFFF0u;
  HeadlessPlatform p(c);
  p.Sleep(0);
  EXPECT_EQ(p.NowUs(), 0u);
  p.Sleep(20);
  EXPECT_EQ(p.NowUs(), 20000u);
  EXPECT_EQ(p.TickCountMs(), 4u) << "the tick count wraps at 2^32";
  int64_t freq = 0;
  ASSERT_TRUE(p.CounterFrequency(&freq));
  EXPECT_EQ(freq, 1'000'000'000);
  // The counter runs in nanoseconds, in line with the frequency above: 20 ms is 20,000,000.
  EXPECT_EQ(p.Counter(), 20'000'000);

  c.faults.noCounter = true;
  HeadlessPlatform noCounter(c);
  EXPECT_FALSE(noCounter.CounterFrequency(&freq));
}

TEST(HeadlessClock, WaitJumpsToTheNextScriptEntryOrTheTimeout) {
  HeadlessConfig c;
  // "wait" counts from the entry before it and "at" from the start of the run. "key A" yields a
  // press and a release, both due at 500 ms, and the close comes at 2000 ms.
  c.script = Script("wait 500\nkey A\nat 2000\nclose");
  HeadlessPlatform p(c);
  Event e;
  // Nothing falls due within this timeout, so the clock moves on by the full 100 ms.
  EXPECT_FALSE(p.WaitEvent(&e, 100));
  EXPECT_EQ(p.NowUs(), 100'000u);
  // The timeout would reach 10,100 ms, but the clock stops at the entry due at 500 ms.
  ASSERT_TRUE(p.WaitEvent(&e, 10'000));
  EXPECT_EQ(e.type, EventType::KeyDown);
  EXPECT_EQ(p.NowUs(), 500'000u);
  ASSERT_TRUE(p.WaitEvent(&e, 0));
  EXPECT_EQ(e.type, EventType::KeyUp);
  // With no event left at this moment, a zero timeout returns at once and leaves the clock where
  // it was.
  EXPECT_FALSE(p.WaitEvent(&e, 0));
  EXPECT_EQ(p.NowUs(), 500'000u);
  ASSERT_TRUE(p.WaitEvent(&e, 60'000));
  EXPECT_EQ(e.type, EventType::Close);
  EXPECT_EQ(p.NowUs(), 2'000'000u);
  // The script is used up, so the whole timeout passes: 2,000 + 50 ms.
  EXPECT_FALSE(p.WaitEvent(&e, 50));
  EXPECT_EQ(p.NowUs(), 2'050'000u);
}

TEST(HeadlessClock, BudgetClosesAndKeepsClosingEverySecond) {
  HeadlessConfig c;
  c.budgetMs = 2000;
  HeadlessPlatform p(c);
  Event e;
  // Time has not moved yet, so the budget is untouched and there is no event.
  EXPECT_FALSE(p.PollEvent(&e));
  ASSERT_TRUE(p.WaitEvent(&e, 100'000));
  EXPECT_EQ(e.type, EventType::Close);
  EXPECT_EQ(p.NowUs(), 2'000'000u);
  // The Close is delivered once when the budget ends, then again a second later, at 3,000,000
  // microseconds. A loop that ignores the first one still gets another.
  EXPECT_FALSE(p.PollEvent(&e));
  ASSERT_TRUE(p.WaitEvent(&e, 100'000));
  EXPECT_EQ(e.type, EventType::Close);
  EXPECT_EQ(p.NowUs(), 3'000'000u);
}

TEST(HeadlessEvents, KeyStateAndCursorChangeWhenEventsAreDelivered) {
  HeadlessConfig c;
  // The press is due at once and the release 10 ms later, with the alt flag set on the release
  // only.
  c.script = Script("key down A\nwait 10\nkey up A alt");
  HeadlessPlatform p(c);
  // The state array is indexed by scan code, while the event carries the virtual key. A held key
  // reads 0x80.
  const uint8_t scanA = FindKeyByName("A")->scan;
  Event e;
  EXPECT_EQ(p.KeyboardState()[scanA], 0);
  ASSERT_TRUE(p.PollEvent(&e));
  EXPECT_EQ(e.type, EventType::KeyDown);
  EXPECT_EQ(e.vk, 'A');
  EXPECT_EQ(p.KeyboardState()[scanA], 0x80);
  EXPECT_FALSE(p.PollEvent(&e)) << "the release is 10 ms later";

  Event move;
  move.type = EventType::MouseMove;
  move.x = 100;
  move.y = 50;
  // Injecting only queues the move. The cursor still reads 0 until the event is polled, so
  // position and event stay in step for the program.
  p.Inject(move);
  int x = 0, y = 0;
  p.GetCursor(&x, &y);
  EXPECT_EQ(x, 0);
  ASSERT_TRUE(p.PollEvent(&e));
  p.GetCursor(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);

  p.Sleep(10);
  ASSERT_TRUE(p.PollEvent(&e));
  EXPECT_EQ(e.type, EventType::KeyUp);
  EXPECT_TRUE(e.alt);
  EXPECT_EQ(p.KeyboardState()[scanA], 0);
}

TEST(HeadlessEvents, MousePositionsScaleFromTheLayoutToTheDisplay) {
  // The click yields a press and a release, so with the entry added below there are five events,
  // one per expected position.
  const char* script = "move 1023 767\nclick left 512 384\nmove 0 0";
  struct Case {
    bool setMode;
    // Script positions use the 1024x768 layout and are scaled down with the fraction dropped: 1023
    // * 640 / 1024 gives 639 and 767 * 480 / 768 gives 479. Without a mode they pass through
    // unscaled.
    int want[5][2];
  } cases[] = {
      {true, {{639, 479}, {320, 240}, {320, 240}, {0, 0}, {639, 0}}},
      {false, {{1023, 767}, {512, 384}, {512, 384}, {0, 0}, {1023, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setMode ? "640x480" : "no mode");
    HeadlessConfig c;
    c.script = Script(script);
    // Entries built by code rather than parsed can lie outside the layout.
    c.script.push_back(c.script.back());
    // Such positions are clamped to the layout before scaling: 5000 becomes 1023, which is 639 on
    // the 640-pixel display, and -7 becomes 0.
    c.script.back().event.x = 5000;
    c.script.back().event.y = -7;
    HeadlessPlatform p(c);
    // The mode is set after the platform already holds its script, so scaling must use the mode in
    // force when an event is delivered.
    if (k.setMode) MakeReady(p, 640, 480, 8, 1);
    for (const auto& want : k.want) {
      Event e;
      ASSERT_TRUE(p.PollEvent(&e));
      EXPECT_EQ(e.x, want[0]);
      EXPECT_EQ(e.y, want[1]);
    }
  }
}

TEST(HeadlessEvents, DialogAnswersComeInOrderOnceDue) {
  HeadlessConfig c;
  c.script = Script("dialog yes\nwait 100\ndialog no");
  HeadlessPlatform p(c);
  std::string answer;
  ASSERT_TRUE(p.NextDialogAnswer(&answer)) << "no poll is needed before asking";
  EXPECT_EQ(answer, "yes");
  // The second answer is due at 100 ms. Until then the call fails, and it does not repeat the
  // first answer.
  EXPECT_FALSE(p.NextDialogAnswer(&answer));
  p.Sleep(100);
  ASSERT_TRUE(p.NextDialogAnswer(&answer));
  EXPECT_EQ(answer, "no");
}

// --- display -------------------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  std::vector<DisplayMode> modes;  // empty: the built-in list
  bool window;
  // Depths the display turns down even though they are listed, matched against the requested
  // number of bits.
  std::vector<int> refusedBits;
  int w, h, bits;
  bool ok;
  DisplayMode want;  // on success
  PixelFormat format;
  int pitch;
};

// GoogleTest finds this by argument type and prints the case name; otherwise it would fall back to
// dumping the bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SetModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(SetModeTest, MatchesTheListedModes) {
  const ModeCase& k = GetParam();
  HeadlessConfig c;
  c.modes = k.modes;
  c.faults.refusedBits = k.refusedBits;
  HeadlessPlatform p(c);
  if (k.window) {
    ASSERT_TRUE(p.CreateWindow("t", k.w, k.h));
  }
  DisplayMode got;
  ASSERT_EQ(p.SetMode(k.w, k.h, k.bits, &got), k.ok);
  // The record holds the size and depth as requested. A 15-bit mode is therefore logged as x15,
  // although its list entry says 16 bits.
  const std::string text =
      std::to_string(k.w) + "x" + std::to_string(k.h) + "x" + std::to_string(k.bits);
  auto records = p.RecordsOf(k.ok ? Record::Kind::ModeSet : Record::Kind::ModeRefused);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, text);
  if (!k.ok) {
    EXPECT_FALSE(p.CreatePages(1)) << "no pages without a mode";
    return;
  }
  EXPECT_EQ(got.width, k.want.width);
  EXPECT_EQ(got.bits, k.want.bits);
  EXPECT_EQ(got.redMask, k.want.redMask);
  EXPECT_EQ(got.greenMask, k.want.greenMask);
  EXPECT_EQ(got.blueMask, k.want.blueMask);
  ASSERT_TRUE(p.CreatePages(1));
  Surface s;
  ASSERT_TRUE(p.Lock(&s));
  EXPECT_EQ(s.format, k.format);
  EXPECT_EQ(s.pitch, k.pitch);
  EXPECT_EQ(s.width, k.w);
  EXPECT_EQ(s.height, k.h);
  // A new page starts out black, with its visible bytes all zero.
  EXPECT_TRUE(VisibleBytesAre(s, 0));
}

const DisplayMode k555At640{640, 480, 16, 0x7C00, 0x3E0, 0x1F};
const DisplayMode k565At640{640, 480, 16, 0xF800, 0x7E0, 0x1F};
const DisplayMode k565At800{800, 600, 16, 0xF800, 0x7E0, 0x1F};
const DisplayMode k555At800{800, 600, 16, 0x7C00, 0x3E0, 0x1F};

// A request for 16 bits takes the first 16-bit entry of that size, whatever its masks, so list
// order decides between 5-5-5 and 5-6-5. A request for 15 needs the 5-5-5 masks, wherever that
// entry stands. Refusing 16 leaves 15 usable, even though both are stored as 16 bits. The pitch is
// width times bytes per pixel, as in 800 * 3 = 2400.
INSTANTIATE_TEST_SUITE_P(
    Modes, SetModeTest,
    testing::Values(
        ModeCase{"Bits15Is555", {}, true, {}, 640, 480, 15, true, k555At640, PixelFormat::Rgb555, 1280},
        ModeCase{"Bits16Is565", {}, true, {}, 640, 480, 16, true, k565At640, PixelFormat::Rgb565, 1280},
        ModeCase{"Bits16IsFirstListed16", {k555At800, k565At800}, true, {}, 800, 600, 16, true, k555At800,
                 PixelFormat::Rgb555, 1600},
        ModeCase{"Listed565First", {k565At800, k555At800}, true, {}, 800, 600, 16, true, k565At800,
                 PixelFormat::Rgb565, 1600},
        ModeCase{"Listed15Found", {k565At800, k555At800}, true, {}, 800, 600, 15, true, k555At800,
                 PixelFormat::Rgb555, 1600},
        ModeCase{"Indexed8", {}, true, {}, 1024, 768, 8, true, {1024, 768, 8, 0, 0, 0},
                 PixelFormat::Indexed8, 1024},
        ModeCase{"Bgr24", {}, true, {}, 800, 600, 24, true, {800, 600, 24, 0xFF0000, 0xFF00, 0xFF},
                 PixelFormat::Bgr24, 2400},
        ModeCase{"Bgrx32", {}, true, {}, 640, 480, 32, true, {640, 480, 32, 0xFF0000, 0xFF00, 0xFF},
                 PixelFormat::Bgrx32, 2560},
        ModeCase{"Refused16", {}, true, {16}, 640, 480, 16, false, {}, {}, 0},
        ModeCase{"Refused16Leaves15", {}, true, {16}, 640, 480, 15, true, k555At640,
                 PixelFormat::Rgb555, 1280},
        ModeCase{"No555Listed", {k565At800}, true, {}, 800, 600, 15, false, {}, {}, 0},
        ModeCase{"UnlistedSize", {}, true, {}, 1280, 1024, 32, false, {}, {}, 0},
        ModeCase{"UnlistedBits", {}, true, {}, 640, 480, 12, false, {}, {}, 0},
        ModeCase{"NoWindow", {}, false, {}, 640, 480, 8, false, {}, {}, 0}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(HeadlessDisplay, ListsFifteenModesByDefault) {
  HeadlessPlatform p(HeadlessConfig{});
  std::vector<DisplayMode> modes = p.ListModes();
  ASSERT_EQ(modes.size(), 15u);
  const int widths[] = {640, 800, 1024};
  const int bits[] = {8, 16, 16, 24, 32};
  const uint32_t red[] = {0, 0xF800, 0x7C00, 0xFF0000, 0xFF0000};
  // The list runs size by size with five depths each, so entry 7 is 800x600 in 5-5-5. The 5-6-5
  // entry comes before the 5-5-5 one, which is why a plain request for 16 bits gets 5-6-5.
  for (int size = 0; size < 3; ++size) {
    for (int d = 0; d < 5; ++d) {
      EXPECT_EQ(modes[size * 5 + d].width, widths[size]);
      EXPECT_EQ(modes[size * 5 + d].bits, bits[d]);
      EXPECT_EQ(modes[size * 5 + d].redMask, red[d]);
    }
  }
}

TEST(HeadlessDisplay, PageCountIsLimitedByTheFault) {
  HeadlessConfig c;
  c.faults.maxPages = 2;
  HeadlessPlatform p(c);
  ASSERT_TRUE(p.CreateWindow("t", 640, 480));
  EXPECT_FALSE(p.CreatePages(1)) << "no mode yet";
  ASSERT_TRUE(p.SetMode(640, 480, 8, nullptr));
  EXPECT_FALSE(p.CreatePages(0));
  // One page more than the fault allows is refused outright, not cut down to two.
  EXPECT_FALSE(p.CreatePages(3));
  ASSERT_TRUE(p.CreatePages(2));
  EXPECT_EQ(p.RecordsOf(Record::Kind::PagesCreated).at(0).a, 2);
  // Restoring the mode also drops the pages, so the lock below must fail.
  p.RestoreMode();
  Surface s;
  EXPECT_FALSE(p.Lock(&s));
  EXPECT_EQ(p.RecordsOf(Record::Kind::ModeRestored).size(), 1u);
  p.RestoreMode();
  EXPECT_EQ(p.RecordsOf(Record::Kind::ModeRestored).size(), 1u) << "only a set mode is restored";
}

// The parameter is the number of pages in the chain.
class PageRing : public testing::TestWithParam<int> {};

TEST_P(PageRing, LockedPageHoldsWhatWasDrawnPageCountFlipsEarlier) {
  const int n = GetParam();
  HeadlessConfig c;
  c.modes = {k565};
  c.extraPitchBytes = 3;
  HeadlessPlatform p(c);
  MakeReady(p, 4, 2, 16, n);
  EXPECT_EQ(p.FrontPage().bits, nullptr) << "nothing is shown before the first flip";
  // Enough flips to go round the chain at least three times, which covers pages that are still new
  // as well as reused ones.
  for (int k = 0; k < 3 * n + 2; ++k) {
    SCOPED_TRACE("flip " + std::to_string(k));
    Surface s;
    ASSERT_TRUE(p.Lock(&s));
    ASSERT_EQ(s.pitch, 4 * 2 + 3);
    // With n pages, the page locked in round k was last drawn in round k - n, which wrote k - n +
    // 1. For two pages, round 2 finds the value 1 again, and rounds 0 and 1 find untouched zeros.
    EXPECT_TRUE(VisibleBytesAre(s, k >= n ? static_cast<uint8_t>(k - n + 1) : 0));
    // The padding is the caller's to scribble on; it never shows in the frame checksum.
    Fill(s, static_cast<uint8_t>(k + 1), 0xEE);
    p.Unlock();
    p.Flip();
    EXPECT_EQ(p.FrontPage().bits, s.bits) << "flip shows the drawn page itself, no copy";
    // The expected checksum comes from a tightly packed copy of the same 16 visible bytes. It
    // matches only if the 0xEE padding is left out.
    std::vector<uint8_t> clean(4 * 2 * 2, static_cast<uint8_t>(k + 1));
    Surface packed{clean.data(), 4, 2, 8, PixelFormat::Rgb565};
    EXPECT_EQ(p.RecordsOf(Record::Kind::Flip).back().crc, SurfaceCrc(packed));
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageRing, testing::Values(1, 2, 3),
                         [](const auto& info) { return "Pages" + std::to_string(info.param); });

TEST(HeadlessDisplay, SurfaceCrcIsCrc32OfTheVisibleBytes) {
  // "123456789" is the standard CRC-32 check string; the padding bytes must not count.
  uint8_t bits[] = {'1', '2', '3', 'x', 'y', '4', '5', '6', 'x', 'y', '7', '8', '9'};
  // Three rows of 3 bytes with a pitch of 5 skip each "xy" pair. The last row has no padding
  // behind it, so the array ends at 2 * 5 + 3 = 13 bytes and reading a full pitch there would run
  // past it.
  Surface s{bits, 3, 3, 5, PixelFormat::Indexed8};
  EXPECT_EQ(SurfaceCrc(s), 0xCBF43926u);
  // A surface without any pixels gives 0.
  EXPECT_EQ(SurfaceCrc(Surface{}), 0u);
}

TEST(HeadlessDisplay, LockFailsWhileLostAndPagesSurviveRestore) {
  HeadlessConfig c;
  c.modes = {k565};
  c.faults.loseSurfaceAtMs = 100;
  HeadlessPlatform p(c);
  MakeReady(p, 4, 2, 16, 2);
  Surface s;
  ASSERT_TRUE(p.Lock(&s));
  Fill(s, 9, 0);
  p.Unlock();
  // 99 ms is one short of the loss, and the next millisecond brings it.
  p.Sleep(99);
  EXPECT_FALSE(p.IsLost());
  p.Sleep(1);
  EXPECT_TRUE(p.IsLost());
  EXPECT_FALSE(p.Lock(&s));
  p.Restore();
  EXPECT_FALSE(p.IsLost());
  // No flip took place, so the same page comes back, with its contents kept through loss and
  // restore.
  ASSERT_TRUE(p.Lock(&s));
  EXPECT_TRUE(VisibleBytesAre(s, 9));
  p.Sleep(1000);
  EXPECT_FALSE(p.IsLost()) << "the loss happens once";
}

TEST(HeadlessDisplay, PaletteTakesOnlyEntriesThatExist) {
  HeadlessPlatform p(HeadlessConfig{});
  uint8_t rgb[4 * 3];
  for (int i = 0; i < 12; ++i) rgb[i] = static_cast<uint8_t>(i + 1);
  // Only entries 254 and 255 exist, so the last two of the four colours are dropped.
  p.SetPalette(254, 4, rgb);
  // Entries -2 and -1 are dropped together with their colours, so entry 0 gets the third colour,
  // 7, 8, 9, and entry 1 the fourth.
  p.SetPalette(-2, 4, rgb);
  EXPECT_EQ(p.Palette()[254 * 3], 1);
  EXPECT_EQ(p.Palette()[255 * 3 + 2], 6);
  EXPECT_EQ(p.Palette()[0], 7) << "entries below 0 are skipped, not shifted";
  EXPECT_EQ(p.Palette()[1 * 3 + 2], 12);
  EXPECT_EQ(p.Palette()[2 * 3], 0);
  auto records = p.RecordsOf(Record::Kind::Palette);
  ASSERT_EQ(records.size(), 2u);
  // The record keeps the range as it was passed, not the part that was applied.
  EXPECT_EQ(records[0].a, 254);
  EXPECT_EQ(records[0].b, 4);
}

TEST(HeadlessDisplay, HandOverSnapshotsTheShownFrame) {
  HeadlessConfig c;
  c.modes = {DisplayMode{4, 2, 8, 0, 0, 0}};
  HeadlessPlatform p(c);
  MakeReady(p, 4, 2, 8, 2);
  // No page has been shown yet, but the snapshot still has the size of the mode, so a caller can
  // draw it without a special case.
  p.BeginHandOver();
  EXPECT_TRUE(p.HandedOver());
  EXPECT_EQ(p.HandOverSnapshot().width, 4);
  EXPECT_EQ(p.HandOverSnapshot().height, 2);
  EXPECT_TRUE(VisibleBytesAre(p.HandOverSnapshot(), 0)) << "black before the first flip";
  p.EndHandOver();
  EXPECT_FALSE(p.HandedOver());

  Surface s;
  ASSERT_TRUE(p.Lock(&s));
  Fill(s, 7, 0);
  p.Flip();
  p.BeginHandOver();
  // Overwrites the shown page after the snapshot was taken. A snapshot that shared its memory
  // would now read 1 and not 7.
  Fill(p.FrontPage(), 1, 0);
  EXPECT_TRUE(VisibleBytesAre(p.HandOverSnapshot(), 7)) << "the snapshot is a copy";
  p.EndHandOver();
  EXPECT_EQ(p.RecordsOf(Record::Kind::HandOverBegin).size(), 2u);
  EXPECT_EQ(p.RecordsOf(Record::Kind::HandOverEnd).size(), 2u);
}

// --- frame shots ---------------------------------------------------------------------------------

struct Rgb {
  uint8_t r, g, b;
};

struct ShotCase {
  const char* name;
  DisplayMode mode;
  // Raw bytes in memory order, so their number depends on the format: 5 for 8-bit pixels, 10 for
  // 16-bit, 15 for 24-bit and 20 for 32-bit.
  std::vector<uint8_t> row;  // the five pixels of the top row; the bottom row is them reversed
  Rgb want[5];
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class ShotTest : public testing::TestWithParam<ShotCase> {};

// Reads a picture back as plain RGB. If the file cannot be loaded, the failure is noted, the
// result is empty and the sizes keep the caller's zeros, so its size checks stop the test before
// any pixel is read.
std::vector<Rgb> LoadBmp(const std::string& path, int* w, int* h) {
  std::vector<Rgb> pixels;
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (loaded == nullptr) {
    ADD_FAILURE() << path << ": " << SDL_GetError();
    return pixels;
  }
  // Converting to one format makes the comparison independent of whether the file was stored with
  // a palette or with direct colour.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  *w = rgb->w;
  *h = rgb->h;
  for (int y = 0; y < rgb->h; ++y) {
    // Rows are stepped by the surface's own pitch, since five pixels take 15 bytes and SDL may pad
    // the row.
    const uint8_t* row = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch;
    for (int x = 0; x < rgb->w; ++x) pixels.push_back({row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
  }
  SDL_FreeSurface(rgb);
  return pixels;
}

TEST_P(ShotTest, WritesTheShownPageAsBmp) {
  const ShotCase& k = GetParam();
  TempDir dir;
  HeadlessConfig c;
  c.modes = {k.mode};
  c.extraPitchBytes = 2;
  c.framesDir = dir.path();
  c.script = Script("wait 5\nshot frame-1");
  HeadlessPlatform p(c);
  MakeReady(p, 5, 2, k.mode.bits, 2);
  const uint8_t palette[] = {0, 0, 0, 255, 0, 0, 10, 200, 30};
  p.SetPalette(0, 3, palette);
  // Also sets the last palette entry, so the 8-bit case covers index 255.
  const uint8_t last[] = {1, 2, 3};
  p.SetPalette(255, 1, last);

  Surface s;
  ASSERT_TRUE(p.Lock(&s));
  const int bpp = BytesPerPixel(s.format);
  std::memcpy(s.Row(0), k.row.data(), k.row.size());
  // Mirrors the top row pixel by pixel, keeping the bytes inside a pixel in order. With two
  // different rows, a picture written upside down would not match.
  for (int x = 0; x < 5; ++x) std::memcpy(s.Row(1) + x * bpp, k.row.data() + (4 - x) * bpp, bpp);
  p.Flip();
  ASSERT_TRUE(p.Lock(&s));
  Fill(s, 0x55, 0);  // drawn but never shown
  Event e;
  // The shot is due at 5 ms, so this poll must not write the file yet.
  EXPECT_FALSE(p.PollEvent(&e));
  EXPECT_FALSE(fs::exists(dir / "frame-1.bmp"));
  p.Sleep(5);
  // A shot is not an event for the program: the poll still returns false, but writes the file on
  // the way.
  EXPECT_FALSE(p.PollEvent(&e));
  EXPECT_EQ(p.ShotError(), "");
  auto shots = p.RecordsOf(Record::Kind::Shot);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].text, dir / "frame-1.bmp");

  int w = 0, h = 0;
  std::vector<Rgb> got = LoadBmp(dir / "frame-1.bmp", &w, &h);
  ASSERT_EQ(w, 5);
  ASSERT_EQ(h, 2);
  for (int x = 0; x < 5; ++x) {
    SCOPED_TRACE("pixel " + std::to_string(x));
    for (int y = 0; y < 2; ++y) {
      // The bottom row holds the same pixels reversed, so its pixel 0 is compared with the
      // expected pixel 4.
      const Rgb& want = k.want[y == 0 ? x : 4 - x];
      const Rgb& g = got[y * 5 + x];
      EXPECT_EQ(g.r, want.r);
      EXPECT_EQ(g.g, want.g);
      EXPECT_EQ(g.b, want.b);
    }
  }
}

// Channels are widened so that full intensity reaches 255. The bytes 0x10, 0x84 form 0x8410 in
// 5-6-5: red and blue are 16 of 31 and become 132, while green is 32 of 63 and becomes 130. In
// 5-5-5 the grey 0x4210 has 16 in all three channels and gives 132 throughout. The 99 in the
// 32-bit case is the unused fourth byte and must not affect the colour.
INSTANTIATE_TEST_SUITE_P(
    Formats, ShotTest,
    testing::Values(
        // Five pixels: BMP rows of 15 bytes are padded to 16, so the row pitch of the picture
        // written is not the plain row size.
        ShotCase{"Indexed8ThroughPalette", {5, 2, 8, 0, 0, 0}, {0, 1, 2, 255, 1},
                 {{0, 0, 0}, {255, 0, 0}, {10, 200, 30}, {1, 2, 3}, {255, 0, 0}}},
        ShotCase{"Rgb565", {5, 2, 16, 0xF800, 0x7E0, 0x1F},
                 {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84, 0xFF, 0xFF},
                 {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {132, 130, 132}, {255, 255, 255}}},
        ShotCase{"Rgb555", {5, 2, 16, 0x7C00, 0x3E0, 0x1F},
                 {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42, 0xFF, 0x7F},
                 {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {132, 132, 132}, {255, 255, 255}}},
        ShotCase{"Bgr24", {5, 2, 24, 0xFF0000, 0xFF00, 0xFF},
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                 {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}, {15, 14, 13}}},
        ShotCase{"Bgrx32", {5, 2, 32, 0xFF0000, 0xFF00, 0xFF},
                 {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99, 13, 14, 15, 99},
                 {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}, {15, 14, 13}}}),
    [](const testing::TestParamInfo<ShotCase>& info) { return info.param.name; });

TEST(HeadlessShot, UnwritableFolderSetsShotErrorAndCloses) {
  TempDir dir;
  std::ofstream(dir / "plain-file") << "x";
  HeadlessConfig c;
  c.framesDir = dir / "plain-file";  // a file, not a folder: nothing can be created in it
  c.script = Script("shot lost");
  HeadlessPlatform p(c);
  MakeReady(p, 640, 480, 8, 1);
  p.Flip();
  testing::internal::CaptureStderr();
  Event e;
  // A failed shot makes the poll deliver Close, so a scripted run ends early and does not go on
  // without its pictures.
  ASSERT_TRUE(p.PollEvent(&e));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(e.type, EventType::Close);
  EXPECT_NE(p.ShotError().find(dir / "plain-file/lost.bmp"), std::string::npos) << p.ShotError();
  // One line break means the problem is reported on stderr as a single line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(HeadlessShot, NoFramesFolderWritesNothing) {
  HeadlessConfig c;
  c.script = Script("shot skipped");
  HeadlessPlatform p(c);
  Event e;
  // Without a folder the shot entry is passed over: no event, no error and no record.
  EXPECT_FALSE(p.PollEvent(&e));
  EXPECT_EQ(p.ShotError(), "");
  EXPECT_TRUE(p.RecordsOf(Record::Kind::Shot).empty());
}

// --- process -------------------------------------------------------------------------------------

TEST(HeadlessProcess, RealInstanceLockIsExclusiveUntilReleased) {
  TempDir dir;
  // With an empty save folder the lock file goes into the runtime folder. Pointing that at a
  // temporary one keeps the test apart from any copy running on the machine.
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  HeadlessConfig c;
  c.realInstanceLock = true;
  // Both platforms live in the same process, so the lock has to belong to the object that took it
  // and not to the process as a whole.
  HeadlessPlatform first(c), second(c);
  EXPECT_EQ(first.AcquireInstanceLock(""), LockResult::Acquired);
  EXPECT_TRUE(fs::exists(dir / "TUMBCROPGameMtx.lock")) << "without a save folder";
  EXPECT_EQ(first.AcquireInstanceLock(""), LockResult::Acquired) << "holding it twice is no clash";
  EXPECT_EQ(second.AcquireInstanceLock(""), LockResult::Held);
  // Releasing without holding must leave the other platform's lock in place and add no record.
  second.ReleaseInstanceLock();
  EXPECT_TRUE(second.RecordsOf(Record::Kind::LockReleased).empty()) << "nothing was held";
  first.ReleaseInstanceLock();
  EXPECT_EQ(first.RecordsOf(Record::Kind::LockReleased).size(), 1u);
  EXPECT_EQ(second.AcquireInstanceLock(""), LockResult::Acquired);
  EXPECT_EQ(second.RecordsOf(Record::Kind::LockHeld).size(), 1u);
  EXPECT_EQ(second.RecordsOf(Record::Kind::LockAcquired).size(), 1u);
}

TEST(HeadlessProcess, RealInstanceLockFollowsTheSaveFolder) {
  TempDir saves, runtimeA, runtimeB;
  HeadlessConfig c;
  c.realInstanceLock = true;
  HeadlessPlatform first(c), second(c);
  {
    // The inner scope limits the first runtime folder to this one call. The second platform then
    // sees a different folder, while the save folder stays the same.
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeA.path().c_str());
    EXPECT_EQ(first.AcquireInstanceLock(saves.path()), LockResult::Acquired);
  }
  EXPECT_TRUE(fs::exists(saves / "TUMBCROP.SCO.lock"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeB.path().c_str());
  EXPECT_EQ(second.AcquireInstanceLock(saves.path()), LockResult::Held)
      << "another runtime folder is no way round the lock of the save folder";
  EXPECT_EQ(second.AcquireInstanceLock(runtimeB.path()), LockResult::Acquired)
      << "another save folder is another copy";
}

TEST(HeadlessProcess, RecordedInstanceLockFollowsTheFaults) {
  // Without realInstanceLock the outcome comes from the faults alone. A lock that is unavailable
  // leaves none of the three records, unlike one that is held elsewhere.
  struct Case {
    bool held, unavailable;
    LockResult want;
    size_t acquired, heldRecords, released;
  } cases[] = {
      {false, false, LockResult::Acquired, 1, 0, 1},
      {true, false, LockResult::Held, 0, 1, 0},
      {false, true, LockResult::Unavailable, 0, 0, 0},
  };
  for (const Case& k : cases) {
    HeadlessConfig c;
    c.faults.lockHeld = k.held;
    c.faults.lockUnavailable = k.unavailable;
    HeadlessPlatform p(c);
    EXPECT_EQ(p.AcquireInstanceLock(""), k.want);
    // Called in all three cases, but a release is recorded only where the lock had been acquired.
    p.ReleaseInstanceLock();
    EXPECT_EQ(p.RecordsOf(Record::Kind::LockAcquired).size(), k.acquired);
    EXPECT_EQ(p.RecordsOf(Record::Kind::LockHeld).size(), k.heldRecords);
    EXPECT_EQ(p.RecordsOf(Record::Kind::LockReleased).size(), k.released);
  }
}

TEST(HeadlessProcess, SpawnUrlAndWindowAreRecordedNeverRun) {
  HeadlessConfig c;
  c.installPath = "/opt/fixture";
  HeadlessPlatform p(c);
  // The arguments are recorded joined by single spaces without quotes, so the text does not show
  // where one argument ends.
  EXPECT_TRUE(p.SpawnSelf({"/R", "two words"}));
  EXPECT_TRUE(p.OpenUrl("https://example.invalid/a b"));
  EXPECT_EQ(p.InstallPath(), "/opt/fixture");
  p.MinimizeWindow();  // no window yet: nothing to record
  EXPECT_TRUE(p.CreateWindow("Tumblecrop", 640, 480));
  p.WarpCursor(12, 34);
  p.MinimizeWindow();
  int x = 0, y = 0;
  p.GetCursor(&x, &y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  p.DestroyWindow();
  EXPECT_FALSE(p.HasWindow());
  const std::vector<Record>& r = p.Records();
  // Reading the install path or the cursor leaves no record, and neither does the minimise before
  // a window exists. That leaves six.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].kind, Record::Kind::Spawn);
  EXPECT_EQ(r[0].text, "/R two words");
  EXPECT_EQ(r[1].kind, Record::Kind::OpenUrl);
  EXPECT_EQ(r[1].text, "https://example.invalid/a b");
  EXPECT_EQ(r[2].kind, Record::Kind::WindowCreated);
  EXPECT_EQ(r[2].text, "Tumblecrop");
  EXPECT_EQ(r[3].kind, Record::Kind::Warp);
  EXPECT_EQ(r[3].b, 34);
  EXPECT_EQ(r[4].kind, Record::Kind::Minimize);
  EXPECT_EQ(r[5].kind, Record::Kind::WindowDestroyed);

  c.faults = {};
  // With these faults the calls report failure to the caller, as a system without a browser,
  // window or keyboard would.
  c.faults.spawnFails = c.faults.urlFails = c.faults.noWindow = c.faults.noKeyboard = true;
  HeadlessPlatform failing(c);
  EXPECT_FALSE(failing.SpawnSelf({}));
  EXPECT_FALSE(failing.OpenUrl("x"));
  EXPECT_FALSE(failing.CreateWindow("t", 640, 480));
  EXPECT_FALSE(failing.OpenKeyboard());
  EXPECT_EQ(failing.JoystickCount(), 0);
}

// --- scripted runs from the environment ----------------------------------------------------------

class FromEnvironment : public testing::Test {
 protected:
  // Declared first and so destroyed last, after the variables that may point into it have been put
  // back.
  TempDir dir;
  // Removes settings that the surrounding shell may have, so a test sees only what it sets itself.
  // A test then places its own ScopedEnv over these, and that one is undone first.
  ScopedEnv script{"TUMBCROP_SCRIPT", nullptr};
  ScopedEnv frames{"TUMBCROP_FRAMES", nullptr};
  ScopedEnv budget{"TUMBCROP_BUDGET_MS", nullptr};
  ScopedEnv stride{"TUMBCROP_FRAME_MS", nullptr};
  ScopedEnv install{"TUMBCROP_INSTALL_PATH", "/opt/fixture"};

  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // platform reads it.
  void Write(const std::string& name, const char* text) { std::ofstream(dir / name) << text; }
};

TEST_F(FromEnvironment, DefaultsWithoutAScript) {
  std::string error;
  auto p = CreateHeadlessFromEnvironment(&error);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_EQ(p->InstallPath(), "/opt/fixture");
  Event e;
  // The longest timeout that can be passed, so it is the budget that ends the wait.
  ASSERT_TRUE(p->WaitEvent(&e, 0xFFFFFFFFu));
  EXPECT_EQ(e.type, EventType::Close);
  EXPECT_EQ(p->NowUs(), 60'000'000u) << "the default budget is a virtual minute";
}

TEST_F(FromEnvironment, ReadsScriptFramesAndBudget) {
  Write("run.txt", "wait 5\nkey A\n");
  ScopedEnv s("TUMBCROP_SCRIPT", (dir / "run.txt").c_str());
  // Neither "out" nor "frames" exists yet, so the whole path has to be created.
  ScopedEnv f("TUMBCROP_FRAMES", (dir / "out/frames").c_str());
  ScopedEnv b("TUMBCROP_BUDGET_MS", "250");
  std::string error;
  auto p = CreateHeadlessFromEnvironment(&error);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_TRUE(fs::is_directory(dir / "out/frames"));
  Event e;
  ASSERT_TRUE(p->WaitEvent(&e, 1000));
  EXPECT_EQ(e.type, EventType::KeyDown);
  EXPECT_EQ(p->NowUs(), 5000u);
  // This takes the release of the key, still due at 5 ms. The next wait finds the script empty and
  // runs into the budget at 250 ms.
  ASSERT_TRUE(p->WaitEvent(&e, 1000));
  ASSERT_TRUE(p->WaitEvent(&e, 1000));
  EXPECT_EQ(e.type, EventType::Close);
  EXPECT_EQ(p->NowUs(), 250'000u);
}

// A frame stride moves the virtual clock on with every page shown, so a scripted run's frames
// take the time a real machine's would.
TEST_F(FromEnvironment, AFrameStrideAdvancesTheClockWithEachFlip) {
  ScopedEnv stride("TUMBCROP_FRAME_MS", "50");
  std::string error;
  auto p = CreateHeadlessFromEnvironment(&error);
  ASSERT_NE(p, nullptr) << error;
  MakeReady(*p, 640, 480, 16, 2);
  // Taken after the set-up, so only the two flips count: 2 * 50 ms = 100,000 microseconds.
  const uint64_t before = p->NowUs();
  p->Flip();
  p->Flip();
  EXPECT_EQ(p->NowUs() - before, 100'000u);
}

TEST_F(FromEnvironment, RefusesWhatItCannotUse) {
  Write("bad.txt", "wait 5\nfly away\n");
  Write("plain", "x");
  struct Case {
    const char* var;
    std::string value;
    std::vector<std::string> mentions;
  } cases[] = {
      {"TUMBCROP_SCRIPT", dir / "missing.txt", {dir / "missing.txt"}},
      {"TUMBCROP_SCRIPT", dir.path(), {dir.path()}},
      {"TUMBCROP_SCRIPT", dir / "bad.txt", {dir / "bad.txt", "script line 2:"}},
      {"TUMBCROP_FRAMES", dir / "plain/sub", {"TUMBCROP_FRAMES", dir / "plain/sub"}},
      {"TUMBCROP_FRAMES", dir / "plain", {"TUMBCROP_FRAMES"}},
      {"TUMBCROP_BUDGET_MS", "12x", {"TUMBCROP_BUDGET_MS", "12x"}},
      {"TUMBCROP_BUDGET_MS", "-1", {"TUMBCROP_BUDGET_MS"}},
      {"TUMBCROP_BUDGET_MS", "99999999999999999999", {"TUMBCROP_BUDGET_MS"}},
      {"TUMBCROP_FRAME_MS", "5ms", {"TUMBCROP_FRAME_MS", "5ms"}},
      {"TUMBCROP_FRAME_MS", "1001", {"TUMBCROP_FRAME_MS"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.var) + "=" + k.value);
    // Puts the old setting back at the end of the round, so just one variable is bad at a time and
    // the error must come from it.
    ScopedEnv env(k.var, k.value.c_str());
    std::string error;
    EXPECT_EQ(CreateHeadlessFromEnvironment(&error), nullptr);
    for (const std::string& m : k.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tc::plat
