// What every backend promises the program, run over both: the SDL backend on SDL's dummy video
// driver and the headless backend. A difference between them here is a fault in one of them.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace tc::plat {
namespace {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

// --- the backends, and how a test reaches behind each one -----------------------------------

class HeadlessBackend {
 public:
  static constexpr const char* kName = "Headless";

  bool Start(std::string*) {
    headless_ = std::make_unique<HeadlessPlatform>(HeadlessConfig{});
    return true;
  }
  Platform& platform() { return *headless_; }

  // The headless backend's input arrives in its queue, as script lines do; a window close is the
  // script's `close`, a Close in that queue.
  void PostKey(const KeyInfo& key, bool down) {
    Event e;
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    e.vk = key.vk;
    e.scanCode = key.scan;
    headless_->Inject(e);
  }
  void PostMouse(EventType type, uint8_t button, int x, int y) {
    Event e;
    e.type = type;
    e.button = button;
    e.x = x;
    e.y = y;
    headless_->Inject(e);
  }
  void PostWindowClose() {
    Event e;
    e.type = EventType::Close;
    headless_->Inject(e);
  }

  // The colours of the shown frame's row y (8-bit modes).
  std::vector<Rgb> ShownRow(int y) {
    const Surface front = headless_->FrontPage();
    std::vector<Rgb> row;
    for (int x = 0; x < front.width; ++x) {
      const uint8_t* c = headless_->Palette() + front.Row(y)[x] * 3;
      row.push_back({c[0], c[1], c[2]});
    }
    return row;
  }

 private:
  std::unique_ptr<HeadlessPlatform> headless_;
};

class SdlBackend {
 public:
  static constexpr const char* kName = "Sdl";

  bool Start(std::string* error) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl_ = CreateSdlPlatform(SdlOptions{.windowed = true}, error);
    return sdl_ != nullptr;
  }
  Platform& platform() { return *sdl_; }

  void PostKey(const KeyInfo& key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SdlScancode(key.name);
    Push(e);
  }
  void PostMouse(EventType type, uint8_t button, int x, int y) {
    SDL_Event e{};
    if (type == EventType::MouseMove) {
      e.type = SDL_MOUSEMOTION;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.type = type == EventType::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = button == kMouseLeft ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  void PostWindowClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(e);
  }

  // What the renderer shows on row y; the windows of these tests are the size of the mode, so
  // window pixels are display pixels.
  std::vector<Rgb> ShownRow(int y) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 256 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    int w = 0, h = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return {};
    std::vector<Rgb> row(static_cast<size_t>(w));
    SDL_Rect r{0, y, w, 1};
    if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB24, row.data(), w * 3) != 0)
      return {};
    return row;
  }

 private:
  static SDL_Scancode SdlScancode(const char* name) {
    if (std::strcmp(name, "ESCAPE") == 0) return SDL_SCANCODE_ESCAPE;
    if (std::strcmp(name, "F4") == 0) return SDL_SCANCODE_F4;
    return SDL_GetScancodeFromName(name);
  }
  static void Push(SDL_Event& e) { EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  std::unique_ptr<Platform> sdl_;
};

struct BackendNames {
  template <class T>
  static std::string GetName(int) {
    return T::kName;
  }
};

template <class Backend>
class PlatformContract : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(backend_.Start(&error)) << error;
  }

  Platform& p() { return backend_.platform(); }

  // A window the size of the mode, the mode, its pages, and window creation's events drained.
  void Open(int width, int height, int bits, int pages) {
    ASSERT_TRUE(p().CreateWindow("contract", width, height));
    DisplayMode actual;
    ASSERT_TRUE(p().SetMode(width, height, bits, &actual));
    ASSERT_TRUE(p().CreatePages(pages));
    Drain();
  }

  // Every event pending now. SDL hands out the events pushed during a poll cycle in the next
  // one, so the queue counts as empty only after two polls in a row found nothing.
  std::vector<Event> Drain() {
    std::vector<Event> out;
    Event e;
    for (int empty = 0; empty < 2;) {
      if (p().PollEvent(&e)) {
        out.push_back(e);
        empty = 0;
      } else {
        ++empty;
      }
    }
    return out;
  }

  // Locks the back page, writes `value` into its first byte and flips it.
  void DrawAndFlip(uint8_t value) {
    Surface s;
    ASSERT_TRUE(p().Lock(&s));
    s.bits[0] = value;
    p().Unlock();
    p().Flip();
  }

  // An 8-bit page whose row 0 shows entry x at column x, flipped to the screen.
  void ShowEveryEntry() {
    Surface s;
    ASSERT_TRUE(p().Lock(&s));
    for (int x = 0; x < 256; ++x) s.Row(0)[x] = static_cast<uint8_t>(x);
    p().Unlock();
    p().Flip();
  }

  Backend backend_;
};

using Backends = testing::Types<HeadlessBackend, SdlBackend>;
TYPED_TEST_SUITE(PlatformContract, Backends, BackendNames);

// --- display modes and the page ring ----------------------------------------------------------

TYPED_TEST(PlatformContract, OffersTheFifteenModesAndLocksPagesOfTheirFormat) {
  EXPECT_EQ(this->p().ListModes().size(), 15u);
  ASSERT_TRUE(this->p().CreateWindow("contract", 640, 480));
  for (const DisplaySize& size : kDisplaySizes) {
    for (const DisplayDepth& depth : kDisplayDepths) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << "x" << depth.bits);
      DisplayMode actual;
      ASSERT_TRUE(this->p().SetMode(size.width, size.height, depth.bits, &actual));
      EXPECT_EQ(actual.bits, depth.reportedBits);
      EXPECT_EQ((std::array{actual.redMask, actual.greenMask, actual.blueMask}),
                (std::array{depth.redMask, depth.greenMask, depth.blueMask}));
      ASSERT_TRUE(this->p().CreatePages(2));
      Surface s;
      ASSERT_TRUE(this->p().Lock(&s));
      EXPECT_EQ(s.width, size.width);
      EXPECT_EQ(s.height, size.height);
      EXPECT_EQ(s.format, depth.format);
      const int rowBytes = size.width * BytesPerPixel(depth.format);
      EXPECT_EQ(s.pitch, rowBytes) << "the standard modes need no row padding";
      for (int y : {0, size.height - 1})  // fresh pages are black, up to the last byte
        for (int x : {0, rowBytes - 1}) EXPECT_EQ(s.Row(y)[x], 0) << y << "," << x;
      this->p().Unlock();
    }
  }
}

TYPED_TEST(PlatformContract, RefusesPageCountsOutsideTheRing) {
  ASSERT_TRUE(this->p().CreateWindow("contract", 640, 480));
  EXPECT_FALSE(this->p().CreatePages(2)) << "no mode yet";
  ASSERT_TRUE(this->p().SetMode(640, 480, 8, nullptr));
  for (int count : {0, -1, 17}) EXPECT_FALSE(this->p().CreatePages(count)) << count;
  EXPECT_TRUE(this->p().CreatePages(16));
  this->p().RestoreMode();
  Surface s;
  EXPECT_FALSE(this->p().Lock(&s)) << "the pages went with the mode";
}

// Flips never copy: the ring hands out its pages in turn, so the back page holds what was drawn
// pageCount flips earlier.
TYPED_TEST(PlatformContract, FlipsThroughThePagesInTurn) {
  for (int pages : {1, 2, 3}) {
    SCOPED_TRACE(pages);
    this->Open(640, 480, 8, pages);
    std::vector<uint8_t*> seen;
    for (int frame = 0; frame < 3 * pages + 1; ++frame) {
      Surface s;
      ASSERT_TRUE(this->p().Lock(&s));
      seen.push_back(s.bits);
      EXPECT_EQ(s.bits[0], frame >= pages ? frame - pages + 1 : 0) << "frame " << frame;
      s.bits[0] = static_cast<uint8_t>(frame + 1);
      this->p().Unlock();
      this->p().Flip();
    }
    EXPECT_EQ(std::set<uint8_t*>(seen.begin(), seen.end()).size(), size_t(pages));
    this->p().DestroyWindow();
  }
}

// --- palette ----------------------------------------------------------------------------------

// Entries that do not exist are clipped away; each entry that does takes its own triple.
TYPED_TEST(PlatformContract, PaletteWritesAreClippedToTheTable) {
  struct Case {
    const char* name;
    int first, count;
    bool nullRgb;
    int lo, hi;  // the entries written: lo..hi-1, from triple (entry - first)
  };
  const Case cases[] = {
      {"inside", 10, 5, false, 10, 15},
      {"whole table", 0, 256, false, 0, 256},
      {"negative first", -4, 10, false, 0, 6},
      {"past the end", 250, 300, false, 250, 256},
      {"both ends", -1, 258, false, 0, 256},
      {"first past the end", 256, 1, false, 0, 0},
      {"all below", -10, 5, false, 0, 0},
      {"zero count", 3, 0, false, 0, 0},
      {"negative count", 3, -2, false, 0, 0},
      {"null rgb", 0, 4, true, 0, 0},
  };
  this->Open(640, 480, 8, 2);
  // Triple i is (i, 255 - i, 7): every triple differs from black and from every other.
  std::vector<uint8_t> rgb(300 * 3);
  for (int i = 0; i < 300; ++i) {
    rgb[i * 3] = static_cast<uint8_t>(i);
    rgb[i * 3 + 1] = static_cast<uint8_t>(255 - i);
    rgb[i * 3 + 2] = 7;
  }
  const std::vector<uint8_t> black(256 * 3, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    this->p().SetPalette(0, 256, black.data());
    this->p().SetPalette(c.first, c.count, c.nullRgb ? nullptr : rgb.data());
    this->ShowEveryEntry();
    const std::vector<Rgb> shown = this->backend_.ShownRow(0);
    ASSERT_GE(shown.size(), 256u);
    for (int entry = 0; entry < 256; ++entry) {
      Rgb want{0, 0, 0};
      if (entry >= c.lo && entry < c.hi) {
        const int i = entry - c.first;
        want = {uint8_t(i), uint8_t(255 - i), 7};
      }
      ASSERT_EQ(shown[entry], want) << "entry " << entry;
    }
  }
}

// --- window --------------------------------------------------------------------------------

// The game minimises itself before it opens a browser: the window, its mode and its pages stay,
// and nothing reads as a close. Without a window the call does nothing.
TYPED_TEST(PlatformContract, MinimizedWindowKeepsItsPagesAndIsNotClosed) {
  this->p().MinimizeWindow();
  this->Open(640, 480, 8, 2);
  this->p().MinimizeWindow();
  for (const Event& e : this->Drain()) EXPECT_NE(e.type, EventType::Close);
  EXPECT_TRUE(this->p().HasWindow());
  this->DrawAndFlip(7);
  this->DrawAndFlip(8);
  Surface s;
  ASSERT_TRUE(this->p().Lock(&s));
  EXPECT_EQ(s.bits[0], 7) << "the ring still turns";
  this->p().Unlock();
}

// --- hand-over to dialogs ---------------------------------------------------------------------

TYPED_TEST(PlatformContract, HandOverLeavesThePagesAsTheyWere) {
  this->Open(640, 480, 8, 3);
  for (uint8_t v = 1; v <= 4; ++v) this->DrawAndFlip(v);  // pages hold 4, 2, 3; back is 2's
  Surface before;
  ASSERT_TRUE(this->p().Lock(&before));
  this->p().Unlock();

  this->p().BeginHandOver();
  this->p().BeginHandOver();  // dialogs nest
  this->p().PresentHandOver();
  this->p().EndHandOver();

  Surface after;
  ASSERT_TRUE(this->p().Lock(&after));
  EXPECT_EQ(after.bits, before.bits) << "the ring did not move";
  EXPECT_EQ(after.bits[0], 2);
  this->p().Unlock();
  this->p().Flip();
  for (uint8_t want : {3, 4, 2}) {
    Surface s;
    ASSERT_TRUE(this->p().Lock(&s));
    EXPECT_EQ(s.bits[0], want);
    this->p().Unlock();
    this->p().Flip();
  }
}

// --- clock ------------------------------------------------------------------------------------

TYPED_TEST(PlatformContract, CounterIsMonotonicAndSleepMovesTheClocks) {
  int64_t frequency = 0;
  ASSERT_TRUE(this->p().CounterFrequency(&frequency));
  ASSERT_GT(frequency, 0);
  int64_t last = this->p().Counter();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = this->p().Counter();
    ASSERT_GE(now, last);
    last = now;
  }
  const uint32_t ticks = this->p().TickCountMs();
  this->p().Sleep(20);
  EXPECT_GE(this->p().Counter() - last, frequency / 50);
  EXPECT_GE(this->p().TickCountMs() - ticks, 20u);
}

// --- events -----------------------------------------------------------------------------------

TYPED_TEST(PlatformContract, PostedEventsComeOutInOrder) {
  this->Open(640, 480, 8, 2);
  const KeyInfo* a = FindKeyByName("A");
  const KeyInfo* escape = FindKeyByName("ESCAPE");
  ASSERT_TRUE(a != nullptr && escape != nullptr);
  this->backend_.PostKey(*a, true);
  this->backend_.PostMouse(EventType::MouseMove, 0, 100, 200);
  this->backend_.PostMouse(EventType::MouseDown, kMouseLeft, 101, 201);
  this->backend_.PostKey(*escape, true);
  this->backend_.PostKey(*a, false);
  this->backend_.PostMouse(EventType::MouseUp, kMouseRight, 639, 479);
  this->backend_.PostWindowClose();

  struct Want {
    EventType type;
    uint8_t vk, button;
    int x, y;
  };
  const Want want[] = {
      {EventType::KeyDown, 'A', 0, 0, 0},
      {EventType::MouseMove, 0, 0, 100, 200},
      {EventType::MouseDown, 0, kMouseLeft, 101, 201},
      {EventType::KeyDown, 0x1B, 0, 0, 0},
      {EventType::KeyUp, 'A', 0, 0, 0},
      {EventType::MouseUp, 0, kMouseRight, 639, 479},
      {EventType::Close, 0, 0, 0, 0},
  };
  const std::vector<Event> got = this->Drain();
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_EQ(got[i].vk, want[i].vk);
    EXPECT_EQ(got[i].button, want[i].button);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
  }
  EXPECT_EQ(this->p().KeyboardState()[escape->scan], 0x80);
  EXPECT_EQ(this->p().KeyboardState()[a->scan], 0);
}

// The signal's default action must not be the one in place: it would end the test process.
bool HandlerInstalled(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

// A terminal hang-up, Ctrl+C and a plain kill close the game like its window's close button.
TYPED_TEST(PlatformContract, CloseSignalsArriveAsCloseWhileTheWindowIsOpen) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) EXPECT_FALSE(HandlerInstalled(sig)) << sig;
  this->Open(640, 480, 8, 2);
  const KeyInfo* a = FindKeyByName("A");
  ASSERT_NE(a, nullptr);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    ASSERT_TRUE(HandlerInstalled(sig));
    this->backend_.PostKey(*a, true);
    this->Drain();  // the key is taken before the signal arrives
    ASSERT_EQ(raise(sig), 0);
    ASSERT_EQ(raise(sig), 0);  // two signals before a poll are one request
    const std::vector<Event> got = this->Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, EventType::Close);
  }
  // A wait for events sees the request too, before its time runs out.
  ASSERT_EQ(raise(SIGTERM), 0);
  Event e;
  ASSERT_TRUE(this->p().WaitEvent(&e, 5000));
  EXPECT_EQ(e.type, EventType::Close);

  this->p().DestroyWindow();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) EXPECT_FALSE(HandlerInstalled(sig)) << sig;
}

}  // namespace
}  // namespace tc::plat
