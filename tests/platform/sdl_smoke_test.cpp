// The SDL backend on SDL's dummy video driver (software renderer), and the letterbox transform
// it presents and maps the mouse with.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/sdl/letterbox.h"

namespace tc::plat {
namespace {

// --- letterbox ------------------------------------------------------------------------------

struct LetterboxCase {
  // The window size is in points, the unit of mouse positions, and the output size in pixels; the
  // two differ on HiDPI screens. The display is the mode being shown.
  int windowW, windowH, outputW, outputH, displayW, displayH;
  // The expected rectangle, in output pixels.
  int x, y, w, h;
};

// The smaller of the two ratios sets the scale. For 1024x768 in 1920x1080 that is 1080 / 768 =
// 1.40625, so the width becomes 1440 and the remaining 480 pixels split into bars of 240.
const LetterboxCase kLetterboxCases[] = {
    {800, 480, 800, 480, 640, 480, 80, 0, 640, 480},         // bars left and right
    {1024, 1024, 1024, 1024, 640, 480, 0, 128, 1024, 768},   // bars top and bottom
    {1920, 1080, 1920, 1080, 1024, 768, 240, 0, 1440, 1080}, // fractional scale
    {960, 540, 1920, 1080, 640, 480, 240, 0, 1440, 1080},    // HiDPI: 2 pixels a point
    {640, 480, 640, 480, 1024, 768, 0, 0, 640, 480},         // scaled down, no bars
};

TEST(LetterboxTest, KeepsTheAspectRatioCentredInTheOutput) {
  for (const LetterboxCase& c : kLetterboxCases) {
    Letterbox lb =
        MakeLetterbox(c.windowW, c.windowH, c.outputW, c.outputH, c.displayW, c.displayH);
    EXPECT_EQ(lb.x, c.x) << c.outputW << "x" << c.outputH;
    EXPECT_EQ(lb.y, c.y) << c.outputW << "x" << c.outputH;
    EXPECT_EQ(lb.w, c.w) << c.outputW << "x" << c.outputH;
    EXPECT_EQ(lb.h, c.h) << c.outputW << "x" << c.outputH;
  }
}

// The scale here is 1080 / 480 = 2.25 pixels for each display pixel. Window x 480 is output pixel
// 960, and (960 - 240) / 2.25 = 320. Point 839 is pixel 1678 and gives 639, the last column; point
// 840 is pixel 1680, the first one of the right bar.
TEST(LetterboxTest, MapsWindowPointsThroughHiDpiAndDropsTheBars) {
  // Window 960x540 points over 1920x1080 pixels, display 640x480 at x 240..1679 (pixels).
  Letterbox lb = MakeLetterbox(960, 540, 1920, 1080, 640, 480);
  struct Probe {
    int wx, wy;
    bool inside;
    int dx, dy;
  };
  const Probe probes[] = {
      {119, 0, false, 0, 0},     {120, 0, true, 0, 0},      {480, 270, true, 320, 240},
      {839, 539, true, 639, 479}, {840, 300, false, 0, 0},  {500, 540, false, 0, 0},
      {-1, 10, false, 0, 0},
  };
  for (const Probe& p : probes) {
    int dx = -7, dy = -7;
    ASSERT_EQ(WindowToDisplay(lb, p.wx, p.wy, &dx, &dy), p.inside) << p.wx << "," << p.wy;
    if (p.inside) {
      EXPECT_EQ((std::pair{dx, dy}), (std::pair{p.dx, p.dy})) << p.wx << "," << p.wy;
    }
  }
  int cx = 0, cy = 0;
  // The clamped form has no outside: a point over a bar or beyond the window lands on the nearest
  // display edge, so y 600 becomes 479 and y -5 becomes 0.
  WindowToDisplayClamped(lb, 0, 600, &cx, &cy);
  EXPECT_EQ((std::pair{cx, cy}), (std::pair{0, 479}));
  WindowToDisplayClamped(lb, 959, -5, &cx, &cy);
  EXPECT_EQ((std::pair{cx, cy}), (std::pair{639, 0}));
}

// Warping to a display pixel and reading the pointer back gives that pixel, whenever a display
// pixel is at least one window point wide.
TEST(LetterboxTest, DisplayToWindowRoundTrips) {
  // The scales in window points are 1, about 1.17, 1.125 and 1.28. Below 1, neighbouring display
  // pixels would share a window point and the round trip could not hold.
  const Letterbox boxes[] = {
      MakeLetterbox(800, 480, 800, 480, 640, 480),
      MakeLetterbox(1600, 900, 1600, 900, 1024, 768),
      MakeLetterbox(960, 540, 1920, 1080, 640, 480),
      MakeLetterbox(1024, 1024, 1024, 1024, 800, 600),
  };
  for (const Letterbox& lb : boxes) {
    // Every column is tried, since rounding errors show up only at some positions; for rows the
    // two edges and the middle stand in.
    for (int x = 0; x < lb.displayW; ++x) {
      for (int y : {0, lb.displayH / 2, lb.displayH - 1}) {
        int wx = 0, wy = 0, dx = -1, dy = -1;
        DisplayToWindow(lb, x, y, &wx, &wy);
        ASSERT_TRUE(WindowToDisplay(lb, wx, wy, &dx, &dy)) << x << "," << y;
        ASSERT_EQ((std::pair{dx, dy}), (std::pair{x, y})) << lb.outputW << "x" << lb.outputH;
      }
    }
  }
}

// --- the backend on the dummy driver --------------------------------------------------------

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Streamed as they are, uint8_t values would print as characters, so each is widened to int for
// readable failure messages.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

// The bits SetMode is asked for to get a listed mode: 5-5-5 is listed as 16 bits.
int RequestBits(const DisplayMode& m) { return m.bits == 16 && m.redMask == 0x7C00 ? 15 : m.bits; }

// Each test gets a fresh platform on the dummy driver. Tests put input in through SDL's own event
// queue with Deliver and read the picture back from SDL's renderer with Shown, so the backend is
// checked from both ends through its public interface.
class SdlSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come before the platform is created, because SDL picks its video driver when the
    // video subsystem starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    platform_ = CreateSdlPlatform(SdlOptions{.windowed = true}, &error);
    ASSERT_NE(platform_, nullptr) << error;
  }

  // A window, a mode, pages, and the events window creation produced drained away.
  void Open(int windowW, int windowH, int width, int height, int bits, int pages) {
    // The order is fixed: SetMode fails without a window, and CreatePages fails without a mode. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(platform_->CreateWindow("smoke", windowW, windowH));
    DisplayMode actual;
    ASSERT_TRUE(platform_->SetMode(width, height, bits, &actual));
    ASSERT_TRUE(platform_->CreatePages(pages));
    Event e;
    while (platform_->PollEvent(&e)) {
    }
  }

  // Pushes the events, then an SDL_QUIT, and returns what was translated before the Close.
  std::vector<Event> Deliver(std::vector<SDL_Event> events) {
    // The quit event marks the end of the batch. Once its Close arrives, an event that is absent
    // from the result was dropped and is not merely still waiting in the queue.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    events.push_back(quit);
    for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    std::vector<Event> out;
    Event e;
    while (Next(&e)) {
      // The first Close ends the batch and is not returned, so the events passed in must not
      // contain one that translates to Close themselves.
      if (e.type == EventType::Close) return out;
      out.push_back(e);
    }
    ADD_FAILURE() << "the pushed SDL_QUIT did not arrive as Close";
    return out;
  }

  // The next event, across poll cycles: a cycle of SDL ends at the marker it queued when it last
  // pumped, so events pushed behind that marker come in the next one.
  bool Next(Event* e) { return platform_->PollEvent(e) || platform_->PollEvent(e); }

  // Fills the back page with one pixel value and flips it to the screen.
  void FlipFilled(const std::vector<uint8_t>& pixel) {
    Surface s;
    ASSERT_TRUE(platform_->Lock(&s));
    // The copy below steps by the size of the given pixel, so a pixel wider than the format would
    // run past the end of the row.
    ASSERT_EQ(static_cast<int>(pixel.size()), BytesPerPixel(s.format));
    // Rows are reached through Row because the pitch may be larger than the visible width.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        std::memcpy(s.Row(y) + x * pixel.size(), pixel.data(), pixel.size());
    platform_->Unlock();
    platform_->Flip();
  }

  // The colour the renderer shows at a window pixel.
  static Rgb Shown(int x, int y) {
    // Coordinates here are output pixels with the bars included, not display pixels, so a test can
    // look at a bar as well as at the picture.
    SDL_Renderer* renderer = SDL_GetRenderer(OnlyWindow());
    EXPECT_NE(renderer, nullptr);
    Rgb c{};
    SDL_Rect r{x, y, 1, 1};
    // The pitch of 3 is one RGB24 pixel, which fills the three bytes of Rgb exactly.
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB24, &c, 3), 0)
        << SDL_GetError();
    return c;
  }

  // The backend keeps its window to itself; ids start low and only one window exists.
  static SDL_Window* OnlyWindow() {
    for (Uint32 id = 1; id < 256; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }

  // Only the scancode is filled in and the keycode stays 0, so the backend must translate by key
  // position and not by keyboard layout.
  static SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
  }

  // The window id stays 0, which is no real window's id, so these events are translated only if
  // the backend does not filter by window.
  static SDL_Event WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
  }

  // The position is in window points, as SDL reports it; the backend has to map it into the
  // display.
  static SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }

  static SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.clicks = 2;  // must not turn into anything but a plain press
    e.button.x = x;
    e.button.y = y;
    return e;
  }

  // Declared in the fixture so that each test owns its platform, which is destroyed with the
  // fixture when the test ends.
  std::unique_ptr<Platform> platform_;
};

// Walks the listed modes in order, three sizes with five formats each, and switches from one to
// the next on the same window without restoring in between. The order of the list is therefore
// part of what is checked.
TEST_F(SdlSmokeTest, SetsEveryListedModeAndDrawsFrames) {
  struct Expected {
    int bits;
    uint32_t r, g, b;
    PixelFormat format;
  };
  // The two 16-bit entries differ only in their masks, and the 24 and 32 bit ones only in depth,
  // so both are needed to tell formats apart. Indexed modes have no masks.
  const Expected formats[] = {
      {8, 0, 0, 0, PixelFormat::Indexed8},
      {16, 0xF800, 0x7E0, 0x1F, PixelFormat::Rgb565},
      {16, 0x7C00, 0x3E0, 0x1F, PixelFormat::Rgb555},
      {24, 0xFF0000, 0xFF00, 0xFF, PixelFormat::Bgr24},
      {32, 0xFF0000, 0xFF00, 0xFF, PixelFormat::Bgrx32},
  };
  const std::vector<DisplayMode> modes = platform_->ListModes();
  ASSERT_EQ(modes.size(), 15u);
  ASSERT_TRUE(platform_->CreateWindow("smoke", 640, 480));

  size_t i = 0;
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
    for (const Expected& f : formats) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << "x" << f.bits << " red " << f.r);
      // The index stays in range because the list was required to hold 3 * 5 = 15 modes above.
      const DisplayMode& m = modes[i++];
      EXPECT_EQ((std::vector<uint32_t>{uint32_t(m.width), uint32_t(m.height), uint32_t(m.bits),
                                       m.redMask, m.greenMask, m.blueMask}),
                (std::vector<uint32_t>{uint32_t(w), uint32_t(h), uint32_t(f.bits), f.r, f.g, f.b}));

      DisplayMode actual;
      // The mode's own depth cannot be passed straight in: 5-5-5 is listed as 16 but must be
      // requested as 15, and the mode that comes back says 16 again.
      ASSERT_TRUE(platform_->SetMode(w, h, RequestBits(m), &actual)) << SDL_GetError();
      EXPECT_EQ(actual.bits, m.bits);
      EXPECT_EQ(actual.redMask, m.redMask);
      EXPECT_EQ(actual.greenMask, m.greenMask);
      ASSERT_TRUE(platform_->CreatePages(2));
      // With two pages, frames 0 and 1 each see a page for the first time, and frame 2 gets the
      // page that frame 0 wrote to. That is why the zero check stops after two frames.
      for (int frame = 0; frame < 3; ++frame) {
        Surface s;
        ASSERT_TRUE(platform_->Lock(&s));
        ASSERT_EQ((std::vector<int>{s.width, s.height}), (std::vector<int>{w, h}));
        ASSERT_EQ(s.format, f.format);
        const int rowBytes = w * BytesPerPixel(f.format);
        // The pitch may exceed the bytes in use but must be a multiple of 4. At 640 pixels of 24
        // bits a row uses 1920 bytes.
        ASSERT_GE(s.pitch, rowBytes);
        ASSERT_EQ(s.pitch % 4, 0);
        if (frame < 2) {  // fresh pages are zeroed
          for (int y : {0, h - 1})
            for (int x = 0; x < rowBytes; ++x) ASSERT_EQ(s.Row(y)[x], 0) << y << "," << x;
        }
        std::memset(s.Row(h - 1), 0x5A, rowBytes);  // the last byte of the page
        platform_->Unlock();
        platform_->Flip();
      }
    }
  }
}

// Takes the steps too early on purpose, each one before what it depends on, and expects a plain
// refusal every time.
TEST_F(SdlSmokeTest, RefusesModesNotListedAndWorkWithoutAMode) {
  DisplayMode actual;
  EXPECT_FALSE(platform_->SetMode(640, 480, 32, &actual));  // no window yet
  ASSERT_TRUE(platform_->CreateWindow("smoke", 640, 480));
  EXPECT_FALSE(platform_->CreatePages(2));  // no mode yet
  Surface s;
  EXPECT_FALSE(platform_->Lock(&s));
  platform_->Flip();  // nothing to show, nothing to break

  // Sizes and depths must match a listed mode as a whole: 640 and 600 each occur in the list, but
  // not together.
  for (auto [w, h, bits] : {std::tuple{640, 480, 12}, std::tuple{320, 200, 8},
                            std::tuple{1280, 1024, 32}, std::tuple{640, 600, 16}})
    EXPECT_FALSE(platform_->SetMode(w, h, bits, &actual)) << w << "x" << h << "x" << bits;

  ASSERT_TRUE(platform_->SetMode(800, 600, 15, &actual));
  // Window and mode are in place by now, so only the page count can be the reason for refusal.
  EXPECT_FALSE(platform_->CreatePages(0));
  EXPECT_FALSE(platform_->CreatePages(-1));
  platform_->RestoreMode();
  platform_->RestoreMode();  // twice is fine
  EXPECT_FALSE(platform_->Lock(&s));
}

// Each frame leaves its number plus one in the first byte. With three pages, frame 3 gets the page
// of frame 0 and must find 1 there, and frame 9 must find 7. A backend that copied or cleared on
// flip would break drawing code that relies on old page contents.
TEST_F(SdlSmokeTest, LockedPageHoldsWhatWasDrawnPageCountFlipsEarlier) {
  constexpr int kPages = 3;
  Open(640, 480, 640, 480, 8, kPages);
  std::vector<uint8_t*> seen;
  for (int frame = 0; frame < 10; ++frame) {
    Surface s;
    ASSERT_TRUE(platform_->Lock(&s));
    seen.push_back(s.bits);
    EXPECT_EQ(s.bits[0], frame >= kPages ? frame - kPages + 1 : 0) << "frame " << frame;
    s.bits[0] = static_cast<uint8_t>(frame + 1);
    platform_->Unlock();
    platform_->Flip();
  }
  // Exactly three different addresses must have been handed out, so a flip moves on to another
  // page's memory.
  EXPECT_EQ(std::set<uint8_t*>(seen.begin(), seen.end()).size(), size_t{kPages});
}

// Every page format reaches the screen as the colour it stands for, placed in the letterbox.
TEST_F(SdlSmokeTest, PresentsEachFormatThroughTheLetterbox) {
  // The bytes are in memory order, low byte first: red in 5-5-5 is 0x7C00 and is stored as 00 7C,
  // and the 24 and 32 bit formats store blue first.
  struct Case {
    int bits;
    std::vector<uint8_t> pixel;  // pure red in that format
  };
  const Case cases[] = {
      {8, {5}},
      {15, {0x00, 0x7C}},
      {16, {0x00, 0xF8}},
      {24, {0x00, 0x00, 0xFF}},
      {32, {0x00, 0x00, 0xFF, 0x00}},
  };
  ASSERT_TRUE(platform_->CreateWindow("smoke", 800, 480));
  const uint8_t red[3] = {255, 0, 0};
  // The palette is set before any mode exists and must still apply once the 8-bit mode, the first
  // case, shows index 5.
  platform_->SetPalette(5, 1, red);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    DisplayMode actual;
    ASSERT_TRUE(platform_->SetMode(640, 480, c.bits, &actual));
    ASSERT_TRUE(platform_->CreatePages(2));
    FlipFilled(c.pixel);
    // A 640 pixel display in an 800 pixel output leaves bars of 80, so the picture covers columns
    // 80 to 719. The checks hit the middle, two opposite corners, and the nearest column on either
    // side of the picture.
    EXPECT_EQ(Shown(400, 240), (Rgb{255, 0, 0}));
    EXPECT_EQ(Shown(80, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(Shown(719, 479), (Rgb{255, 0, 0}));
    EXPECT_EQ(Shown(79, 240), (Rgb{0, 0, 0}));  // the bars stay black
    EXPECT_EQ(Shown(720, 240), (Rgb{0, 0, 0}));
  }
}

TEST_F(SdlSmokeTest, PaletteWritesStayInsideTheTable) {
  Open(640, 480, 640, 480, 8, 2);
  // Room for 300 entries of three bytes, as many as the largest call below claims to pass.
  std::vector<uint8_t> white(300 * 3, 255);
  platform_->SetPalette(250, 300, white.data());  // clipped to entries 250..255
  platform_->SetPalette(-4, 10, white.data());    // clipped to entries 0..5
  platform_->SetPalette(256, 1, white.data());    // no entry left
  // Index 255 and index 5 are the last entries the clipped writes reach. Index 6 lies just past
  // the second write and must still be black.
  for (auto [index, shown] : {std::pair{255, 255}, std::pair{5, 255}, std::pair{6, 0}}) {
    FlipFilled({static_cast<uint8_t>(index)});
    EXPECT_EQ(Shown(10, 10), (Rgb{uint8_t(shown), uint8_t(shown), uint8_t(shown)})) << index;
  }
}

TEST_F(SdlSmokeTest, HandOverShowsTheSnapshotNotTheCurrentPage) {
  Open(640, 480, 640, 480, 32, 2);
  FlipFilled({0x00, 0x00, 0xFF, 0x00});  // red shown
  // The snapshot is taken of what is on the screen at this moment, the red frame, and must not
  // follow later flips.
  platform_->BeginHandOver();
  FlipFilled({0xFF, 0x00, 0x00, 0x00});  // blue shown
  EXPECT_EQ(Shown(320, 240), (Rgb{0, 0, 255}));
  platform_->PresentHandOver();
  EXPECT_EQ(Shown(320, 240), (Rgb{255, 0, 0}));
  // Ending the hand-over drops the snapshot, so the later present has nothing to show and green
  // stays. Were it kept, red would come back.
  platform_->EndHandOver();
  FlipFilled({0x00, 0xFF, 0x00, 0x00});  // green
  platform_->PresentHandOver();          // nothing handed over: the screen stays
  EXPECT_EQ(Shown(320, 240), (Rgb{0, 255, 0}));
  std::string answer;
  // No dialog was answered during this hand-over, so there must be no answer to fetch.
  EXPECT_FALSE(platform_->NextDialogAnswer(&answer));
}

// A snapshot taken in a smaller mode must not be read as a page of the new, larger one.
TEST_F(SdlSmokeTest, HandOverSnapshotOfAnEarlierModeIsNotShown) {
  Open(640, 480, 640, 480, 32, 2);
  FlipFilled({0x00, 0x00, 0xFF, 0x00});
  platform_->BeginHandOver();
  DisplayMode actual;
  ASSERT_TRUE(platform_->SetMode(1024, 768, 32, &actual));
  ASSERT_TRUE(platform_->CreatePages(2));
  FlipFilled({0xFF, 0x00, 0x00, 0x00});
  platform_->PresentHandOver();
  // Blue, the frame flipped in the new mode, must still be there: the present is skipped because
  // the snapshot's size no longer matches the mode.
  EXPECT_EQ(Shown(320, 240), (Rgb{0, 0, 255}));
  platform_->EndHandOver();
}

TEST_F(SdlSmokeTest, QuitAndWindowCloseBecomeClose) {
  ASSERT_TRUE(platform_->CreateWindow("smoke", 640, 480));
  EXPECT_TRUE(Deliver({}).empty());  // the pushed SDL_QUIT is a Close
  // Pushed directly, since Deliver would stop at this event's Close and leave its own quit event
  // in the queue.
  SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  Event e;
  ASSERT_TRUE(Next(&e));
  EXPECT_EQ(e.type, EventType::Close);
}

// Several physical keys may share one table entry: both Enter keys report RETURN, and the right
// Shift and Control keys report the plain names. Each key is released before the next case, so the
// state bytes start from 0 again.
TEST_F(SdlSmokeTest, KeysMapThroughTheKeyTable) {
  struct Case {
    SDL_Scancode sc;
    const char* key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, "ESCAPE"}, {SDL_SCANCODE_A, "A"},          {SDL_SCANCODE_0, "0"},
      {SDL_SCANCODE_RETURN, "RETURN"}, {SDL_SCANCODE_KP_ENTER, "RETURN"},
      {SDL_SCANCODE_RSHIFT, "SHIFT"},  {SDL_SCANCODE_RCTRL, "CONTROL"}, {SDL_SCANCODE_F12, "F12"},
      {SDL_SCANCODE_UP, "UP"},         {SDL_SCANCODE_KP_DIVIDE, "DIVIDE"},
      {SDL_SCANCODE_KP_0, "NUMPAD0"},  {SDL_SCANCODE_PAGEDOWN, "NEXT"},
  };
  ASSERT_TRUE(platform_->CreateWindow("smoke", 640, 480));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const KeyInfo* key = FindKeyByName(c.key);
    ASSERT_NE(key, nullptr);
    std::vector<Event> down = Deliver({KeyEvent(SDL_KEYDOWN, c.sc)});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].type, EventType::KeyDown);
    EXPECT_EQ(down[0].vk, key->vk);
    EXPECT_EQ(down[0].scanCode, key->scan);
    EXPECT_FALSE(down[0].repeat);
    EXPECT_FALSE(down[0].alt);
    // The state array is indexed by scan code, not by virtual key, and holds 0x80 for as long as
    // the key is down.
    EXPECT_EQ(platform_->KeyboardState()[key->scan], 0x80);

    std::vector<Event> up = Deliver({KeyEvent(SDL_KEYUP, c.sc)});
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, EventType::KeyUp);
    EXPECT_EQ(up[0].scanCode, key->scan);
    EXPECT_EQ(platform_->KeyboardState()[key->scan], 0);
  }
}

TEST_F(SdlSmokeTest, KeyRepeatAndAltAreCarriedAndUnknownKeysDropped) {
  ASSERT_TRUE(platform_->CreateWindow("smoke", 640, 480));
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  // Three keys and a user event go in, and two events come out: F13 has no entry in the key table,
  // and user events are not input. Alt is read from the modifier bits of each event, so no Alt key
  // press is needed and either side counts.
  std::vector<Event> got = Deliver({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F13), user,
                                    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT, 1),
                                    KeyEvent(SDL_KEYUP, SDL_SCANCODE_F4, KMOD_RALT)});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, EventType::KeyDown);
  EXPECT_EQ(got[0].vk, 0x73);
  EXPECT_TRUE(got[0].repeat);
  EXPECT_TRUE(got[0].alt);
  EXPECT_EQ(got[1].type, EventType::KeyUp);
  EXPECT_TRUE(got[1].alt);
}

TEST_F(SdlSmokeTest, FocusChangesAreReportedOncePerChange) {
  ASSERT_TRUE(platform_->CreateWindow("smoke", 640, 480));
  // Creating the window may already have changed the focus. The result is ignored, as it may or
  // may not contain a FocusLost.
  Deliver({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});  // a known state to start from
  // Eight events go in and five come out. The second gain and the second loss repeat the current
  // state and vanish, and the move has no counterpart.
  std::vector<Event> got = Deliver({
      WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
      WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
      WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
      WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEvent(SDL_WINDOWEVENT_MOVED),
  });
  std::vector<EventType> types;
  for (const Event& e : got) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<EventType>{EventType::FocusGained, EventType::FocusLost,
                                           EventType::FocusGained, EventType::Expose,
                                           EventType::Resize}));
}

TEST_F(SdlSmokeTest, MouseMapsIntoTheDisplayAndDropsTheBars) {
  Open(800, 480, 640, 480, 32, 2);  // display at window x 80..719
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // The display has scale 1 and starts at window x 80, so a click at 400 arrives as 320 and a
  // release at 81 as 1. Of ten events five get through: those over the bars, the middle button and
  // the wheel are dropped. The right button's release arrives although its press was over a bar,
  // so users of these events must cope with a release that had no press.
  std::vector<Event> got = Deliver({
      MouseMotion(50, 10),
      MouseMotion(80, 10),
      MouseMotion(719, 479),
      MouseMotion(720, 0),
      MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 240),
      MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 240),
      MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 400, 240),
      MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10),  // over a bar
      MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 81, 2),
      wheel,
  });
  struct Expected {
    EventType type;
    uint8_t button;
    int x, y;
  };
  const Expected expected[] = {
      {EventType::MouseMove, 0, 0, 10},         {EventType::MouseMove, 0, 639, 479},
      {EventType::MouseDown, kMouseLeft, 320, 240}, {EventType::MouseUp, kMouseLeft, 320, 240},
      {EventType::MouseUp, kMouseRight, 1, 2},
  };
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, expected[i].type);
    EXPECT_EQ(got[i].button, expected[i].button);
    EXPECT_EQ((std::pair{got[i].x, got[i].y}), (std::pair{expected[i].x, expected[i].y}));
  }
}

// The cursor goes to window x 320 + 80 = 400, and reading it back must take the bar off again. No
// event is polled in between, so the position has to be current without one.
TEST_F(SdlSmokeTest, WarpedCursorReadsBackInDisplayPixels) {
  Open(800, 480, 640, 480, 8, 2);
  platform_->WarpCursor(320, 100);
  int x = -1, y = -1;
  platform_->GetCursor(&x, &y);
  EXPECT_EQ((std::pair{x, y}), (std::pair{320, 100}));
}

TEST_F(SdlSmokeTest, DeviceResetLosesThePagesUntilRestored) {
  Open(640, 480, 640, 480, 24, 2);
  Surface s;
  ASSERT_TRUE(platform_->Lock(&s));
  s.bits[0] = 0x42;
  platform_->Unlock();
  platform_->Flip();
  // With two pages, two flips lead back to the page that was marked, so its contents can be
  // compared after the reset.
  platform_->Flip();  // the tagged page is the back page again

  SDL_Event reset{};
  // SDL sends this when the renderer's textures are gone and have to be created again.
  reset.type = SDL_RENDER_DEVICE_RESET;
  std::vector<Event> got = Deliver({reset});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, EventType::DeviceReset);
  EXPECT_TRUE(platform_->IsLost());
  EXPECT_FALSE(platform_->Lock(&s));

  platform_->Restore();
  EXPECT_FALSE(platform_->IsLost());
  ASSERT_TRUE(platform_->Lock(&s));
  // The page's pixels must outlive the loss: restoring brings back the means to show them and does
  // not clear them.
  EXPECT_EQ(s.bits[0], 0x42);
  platform_->Unlock();
  // Locking alone would not prove that the renderer works again, so one more frame is taken all
  // the way to the screen.
  FlipFilled({0x00, 0x00, 0xFF});
  EXPECT_EQ(Shown(5, 5), (Rgb{255, 0, 0}));
}

TEST_F(SdlSmokeTest, JoystickAxesHatAndButtons) {
  // The virtual device has two axes, three buttons and one hat. The call returns a negative value
  // where SDL has no virtual joystick support, and then the test is skipped.
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 3, 1);
  if (device < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  ASSERT_GE(platform_->JoystickCount(), device + 1);
  JoystickReading r;
  ASSERT_TRUE(platform_->ReadJoystick(device, &r));  // opens it
  // SDL finds a joystick by instance id only once it is open, so the first read has to come before
  // this.
  SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(j, nullptr);

  // Values set on a virtual joystick take effect at SDL's next joystick update, so ReadJoystick
  // must cause one itself for the checks below to hold.
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  SDL_JoystickSetVirtualAxis(j, 1, 32767);
  SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
  // The hat is reported in hundredths of a degree, clockwise from up, so right is 9000; -1 means
  // centred and keeps that apart from up, which is 0.
  const std::pair<Uint8, int> hats[] = {
      {SDL_HAT_CENTERED, -1},  {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},
      {SDL_HAT_RIGHT, 9000},   {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
  };
  for (auto [hat, pov] : hats) {
    SDL_JoystickSetVirtualHat(j, 0, hat);
    ASSERT_TRUE(platform_->ReadJoystick(device, &r));
    EXPECT_EQ(r.pov, pov) << int{hat};
  }
  // Axes are shifted from SDL's signed range to an unsigned one: -32768 becomes 0 and 32767
  // becomes 65535. Button 2 sets bit 2, which gives 4.
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 65535);
  EXPECT_EQ(r.buttons, 1u << 2);
  // An index past the last device and a negative one must both fail cleanly.
  EXPECT_FALSE(platform_->ReadJoystick(device + 1, &r));
  EXPECT_FALSE(platform_->ReadJoystick(-1, &r));
  SDL_JoystickDetachVirtual(device);
}

// The counter is in nanoseconds; a frequency that disagreed would skew every timing.
TEST_F(SdlSmokeTest, CounterRunsAtItsFrequency) {
  int64_t frequency = 0;
  ASSERT_TRUE(platform_->CounterFrequency(&frequency));
  ASSERT_EQ(frequency, 1000000000);
  int64_t before = platform_->Counter();
  platform_->Sleep(20);
  int64_t elapsed = platform_->Counter() - before;
  // A fiftieth of a second is the 20 milliseconds slept, or 20000000 counts. There is no upper
  // bound, since a busy machine may wake the thread much later.
  EXPECT_GE(elapsed, frequency / 50);
}

// An empty string and one with a leading dash must both be turned down with false.
TEST_F(SdlSmokeTest, OpenUrlRefusesWhatWouldBeReadAsAnOption) {
  EXPECT_FALSE(platform_->OpenUrl(""));
  EXPECT_FALSE(platform_->OpenUrl("--help"));
}

}  // namespace
}  // namespace tc::plat
