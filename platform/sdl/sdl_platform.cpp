// The SDL2 backend: one window and renderer, the display modes emulated by software pages in
// the mode's exact pixel format, presented through one streaming texture with letterboxing.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/display_modes.h"
#include "platform/keys.h"
#include "platform/page_chain.h"
#include "platform/page_convert.h"
#include "platform/platform.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/posix.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/texture_format.h"

namespace tc::plat {
namespace {

// --- tables ---------------------------------------------------------------------------------

struct ScancodeMapping {
  SDL_Scancode sdl;
  uint8_t scan;  // our scan code (platform/keys.h)
};

// Both keys of a left/right pair share the one entry the game knows; keypad Enter is Return.
constexpr ScancodeMapping kScancodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},             {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},            {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},            {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},            {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},           {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},       {SDL_SCANCODE_KP_ENTER, 28},   {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_RCTRL, 29},        {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},            {SDL_SCANCODE_F, 33},          {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},            {SDL_SCANCODE_J, 36},          {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},            {SDL_SCANCODE_SEMICOLON, 39},  {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},        {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_RSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},            {SDL_SCANCODE_V, 47},          {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},            {SDL_SCANCODE_M, 50},          {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},       {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},         {SDL_SCANCODE_RALT, 56},       {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},     {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},           {SDL_SCANCODE_F4, 62},         {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},           {SDL_SCANCODE_F7, 65},         {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},           {SDL_SCANCODE_F10, 68},        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},   {SDL_SCANCODE_KP_7, 71},       {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},         {SDL_SCANCODE_KP_MINUS, 74},   {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},         {SDL_SCANCODE_KP_6, 77},       {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},         {SDL_SCANCODE_KP_2, 80},       {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},         {SDL_SCANCODE_KP_PERIOD, 83},  {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},          {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},        {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},        {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},        {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
};

// Hat position bits (SDL_HAT_UP 1, RIGHT 2, DOWN 4, LEFT 8) -> hundredths of a degree clockwise
// from up; centred and impossible combinations read as centred.
constexpr int kHatAngles[16] = {
    -1,    0,     9000,  4500,  // centred, up, right, up+right
    18000, -1,    13500, -1,    // down, up+down, right+down, up+right+down
    27000, 31500, -1,    -1,    // left, up+left, right+left, up+right+left
    22500, -1,    -1,    -1,    // down+left, then three impossible ones
};

// A wait for events looks for a close request this often: the signal cannot wake SDL's wait.
constexpr uint64_t kCloseRequestPollMs = 50;

// --- the backend ----------------------------------------------------------------------------

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(const SdlOptions& options)
      : options_(options), counterStartNs_(posix::MonotonicNs()) {
    int count = 0;
    const KeyInfo* keys = KeyTable(&count);
    for (const ScancodeMapping& m : kScancodes)
      for (int i = 0; i < count; ++i)
        if (keys[i].scan == m.scan) keyBySdl_[m.sdl] = &keys[i];
  }

  // The order matters. Audio stops first because its callback uses this object from another
  // thread. SDL_Quit comes last because closing the audio device, the window and the joysticks
  // still needs SDL.
  ~SdlPlatform() override {
    CloseAudio();
    EndHandOver();
    DestroyWindow();
    for (SDL_Joystick* j : joysticks_)
      if (j != nullptr) SDL_JoystickClose(j);
    ReleaseInstanceLock();
    SDL_Quit();
  }

  // --- events -------------------------------------------------------------------------------

  bool PollEvent(Event* out) override {
    TakeCloseRequest();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (Translate(e, out)) return true;
    return false;
  }

  bool WaitEvent(Event* out, uint32_t timeoutMs) override {
    const uint64_t deadline = SDL_GetTicks64() + timeoutMs;
    for (;;) {
      TakeCloseRequest();
      uint64_t now = SDL_GetTicks64();
      uint64_t left = now < deadline ? deadline - now : 0;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min(left, kCloseRequestPollMs)))) {
        if (Translate(e, out)) return true;
      } else if (SDL_GetTicks64() >= deadline) {
        return false;
      }
    }
  }

  // --- window -------------------------------------------------------------------------------

  bool CreateWindow(const std::string& title, int width, int height) override {
    if (window_ != nullptr) return false;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options_.windowed) {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      // Without a window manager nobody grows the window to the desktop, while SDL reports the
      // desktop's size for it: the page would be letterboxed for a screen the window does not
      // cover, and the pointer mapped for it. A window made at the desktop's size covers it.
      SDL_DisplayMode desktop{};
      if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        width = desktop.w;
        height = desktop.h;
      }
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags);
    if (window_ == nullptr) return false;
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    SDL_ShowCursor(SDL_ENABLE);
    focused_ = false;  // the first focus gain is always reported
    posix::InstallCloseSignals();
    return true;
  }

  // A mode cannot outlive the renderer that shows it, so the mode and its pages go too.
  void DestroyWindow() override {
    dialogs_.reset();  // its font lives in the renderer
    RestoreMode();
    if (window_ != nullptr) posix::RestoreCloseSignals();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

  bool HasWindow() const override { return window_ != nullptr; }

  void SetCursorVisible(bool visible) override {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void SetIcon(const uint32_t* argb, int width, int height) override {
    if (window_ == nullptr || argb == nullptr || width <= 0 || height <= 0) return;
    // The surface borrows the caller's pixels, so freeing it below leaves them alone.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void MinimizeWindow() override {
    if (window_ != nullptr) SDL_MinimizeWindow(window_);
  }

  // --- display ------------------------------------------------------------------------------

  std::vector<DisplayMode> ListModes() override { return StandardDisplayModes(); }

  bool SetMode(int width, int height, int bits, DisplayMode* actual) override {
    const std::vector<DisplayMode> modes = StandardDisplayModes();
    const DisplayMode* match = MatchDisplayMode(modes, width, height, bits);
    PixelFormat format;
    if (match == nullptr || !PageFormatOf(*match, &format) || renderer_ == nullptr) return false;

    RestoreMode();
    chain_.SetMode(*match, format);
    if (!CreateTexture()) {
      chain_.ClearMode();
      return false;
    }
    lost_ = false;
    if (actual != nullptr) *actual = *match;
    return true;
  }

  bool CreatePages(int pageCount) override { return chain_.Create(pageCount); }
  void ReleasePages() override { chain_.Release(); }

  void RestoreMode() override {
    chain_.ClearMode();
    DestroyTexture();
    lost_ = false;
  }

  bool Lock(Surface* out) override { return !lost_ && chain_.Back(out); }
  void Unlock() override {}

  void Flip() override {
    if (!lost_ && chain_.Flip()) Present(chain_.Front());
  }

  bool IsLost() override { return lost_; }

  // The pages live in system memory and survive; only the texture went with the device.
  void Restore() override {
    if (!lost_) return;
    DestroyTexture();
    if (chain_.HasMode() && !CreateTexture()) return;
    lost_ = false;
  }

  void SetPalette(int first, int count, const uint8_t* rgb) override {
    chain_.SetPalette(first, count, rgb);
  }

  void GetSystemPalette(uint8_t rgbx[256 * 4]) override { posix::SystemPalette(rgbx); }

  // --- hand-over to dialogs -----------------------------------------------------------------

  void BeginHandOver() override { chain_.BeginHandOver(); }

  // The snapshot keeps the size it was taken at; after a mode change it no longer fits the
  // texture and is not shown.
  void PresentHandOver() override {
    if (chain_.HandedOver() && chain_.Snapshot().bits != nullptr && !lost_)
      Present(chain_.Snapshot());
  }

  void EndHandOver() override { chain_.EndHandOver(); }

  bool NextDialogAnswer(std::string*) override { return false; }

  // The dialogs' own input goes to them alone; the rest (focus, paint, close) to the program.
  // Waits on events until the timeout: a dialog left alone draws nothing.
  void DialogStep(const DialogView* views, int count, uint32_t timeoutMs,
                  std::vector<DialogInput>* out) override {
    if (count <= 0 || views == nullptr) return;
    if (window_ == nullptr || !chain_.HasMode()) {
      DialogInput none;
      none.kind = DialogInput::Kind::NoAnswer;
      none.text = std::string("dialog ") + views[count - 1].name + ": no window to show it in";
      out->push_back(std::move(none));
      return;
    }
    if (dialogs_ == nullptr) dialogs_ = std::make_unique<SdlDialogs>(window_, renderer_);
    const size_t before = out->size();
    Letterbox lb = CurrentLetterbox();
    dialogs_->Frame(views, count, lb, out);
    ShowDialogs(lb);
    const uint64_t deadline = SDL_GetTicks64() + timeoutMs;
    while (out->size() == before) {
      TakeCloseRequest();
      const uint64_t now = SDL_GetTicks64();
      if (now >= deadline) return;
      SDL_Event e;
      const uint64_t wait = std::min(deadline - now, kCloseRequestPollMs);
      if (!SDL_WaitEventTimeout(&e, static_cast<int>(wait))) continue;
      // One frame after each event of the dialogs: a press and its release in one batch are
      // still a click. What comes after a reported input waits for the next step.
      // The key state follows the keys, so that none seems held once the dialogs are gone. A
      // window to paint again or of a new size is the dialogs' to redraw, not the program's.
      do {
        Event ev;
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) TranslateKey(e.key, &ev);
        if (dialogs_->Feed(e, out)) {
          dialogs_->Frame(views, count, lb, out);
        } else if (Translate(e, &ev) && ev.type != EventType::Expose &&
                   ev.type != EventType::Resize) {
          DialogInput in;
          in.kind = DialogInput::Kind::Event;
          in.event = ev;
          out->push_back(std::move(in));
        }
      } while (out->size() == before && SDL_PollEvent(&e));
      lb = CurrentLetterbox();
      ShowDialogs(lb);
    }
  }

  // --- input --------------------------------------------------------------------------------

  const uint8_t* KeyboardState() override { return keyState_; }
  bool OpenKeyboard() override { return true; }

  void SetTextInput(bool on) override {
    if (on)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  int JoystickCount() override { return std::max(SDL_NumJoysticks(), 0); }

  bool ReadJoystick(int index, JoystickReading* out) override {
    SDL_Joystick* j = OpenJoystick(index);
    if (j == nullptr) return false;
    // The reading is taken directly, not from events, so the device state is refreshed here.
    SDL_JoystickUpdate();
    *out = JoystickReading{};
    if (SDL_JoystickNumAxes(j) >= 2) {
      // SDL axes run from -32768 to 32767; the shift moves them to 0..65535 with the middle at
      // 32768.
      out->x = SDL_JoystickGetAxis(j, 0) + 32768;
      out->y = SDL_JoystickGetAxis(j, 1) + 32768;
    }
    // Up and right together are 1 | 2 = 3, which gives 4500. The mask keeps the index within the
    // 16 entries.
    if (SDL_JoystickNumHats(j) >= 1) out->pov = kHatAngles[SDL_JoystickGetHat(j, 0) & 15];
    // The result has 32 button bits, so further buttons are left out. An error count of -1 runs
    // the loop zero times.
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b)
      if (SDL_JoystickGetButton(j, b)) out->buttons |= uint32_t{1} << b;
    return true;
  }

  void GetCursor(int* x, int* y) override {
    *x = *y = 0;
    if (!chain_.HasMode() || window_ == nullptr) return;
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    WindowToDisplayClamped(CurrentLetterbox(), wx, wy, x, y);
  }

  void WarpCursor(int x, int y) override {
    if (!chain_.HasMode() || window_ == nullptr) return;
    int wx = 0, wy = 0;
    DisplayToWindow(CurrentLetterbox(), x, y, &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  uint32_t MouseButtonsHeld() override {
    // SDL reports the logical buttons, so swapped buttons are already taken care of.
    const uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    uint32_t held = 0;
    if (state & SDL_BUTTON_LMASK) held |= 1u << (kMouseLeft - 1);
    if (state & SDL_BUTTON_RMASK) held |= 1u << (kMouseRight - 1);
    if (state & SDL_BUTTON_MMASK) held |= 1u << (kMouseMiddle - 1);
    return held;
  }

  void RaiseWindow() override {
    if (window_ != nullptr) SDL_RaiseWindow(window_);
  }

  // --- clock --------------------------------------------------------------------------------

  uint32_t TickCountMs() override { return posix::MonotonicTickMs(); }

  bool CounterFrequency(int64_t* ticksPerSecond) override {
    *ticksPerSecond = 1000000000;
    return true;
  }

  int64_t Counter() override { return posix::MonotonicNs() - counterStartNs_; }
  void Sleep(uint32_t ms) override { posix::SleepMs(ms); }

  // --- process ------------------------------------------------------------------------------

  std::string InstallPath() override { return posix::DefaultInstallPath(); }

  LockResult AcquireInstanceLock(const std::string& folder) override {
    if (lockFd_ >= 0) return LockResult::Acquired;
    return posix::AcquireLock(posix::InstanceLockPath(folder), &lockFd_, nullptr);
  }

  void ReleaseInstanceLock() override { posix::ReleaseLock(&lockFd_); }

  bool SpawnSelf(const std::vector<std::string>& args) override {
    return posix::Spawn(posix::SelfExePath(), args, nullptr);
  }

  bool OpenUrl(const std::string& url) override {
    // The address becomes an argument of the opener: one starting with '-' would be an option.
    if (url.empty() || url[0] == '-') return false;
    return SDL_OpenURL(url.c_str()) == 0 || posix::OpenUrlWithXdgOpen(url);
  }

  // --- audio --------------------------------------------------------------------------------

  bool OpenAudio(AudioMixFn mix, void* user) override {
    if (audioDevice_ != 0 || mix == nullptr) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Stored before the device opens, since the callback reads both on the audio thread.
    audioMix_ = mix;
    audioUser_ = user;
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    // Counted in frames: 1024 at 22050 per second is about 46 ms of sound per callback.
    want.samples = 1024;
    want.callback = &SdlPlatform::AudioCallback;
    want.userdata = this;
    // No changes allowed: SDL converts our format to whatever the hardware takes.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audioDevice_ == 0) {
      // Balances the init above; SDL counts inits per subsystem, and CloseAudio does the same for
      // a successful open.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // A device opens paused; the calls to the mix begin here.
    SDL_PauseAudioDevice(audioDevice_, 0);
    return true;
  }

  void LockAudio() override {
    if (audioDevice_ != 0) SDL_LockAudioDevice(audioDevice_);
  }

  void UnlockAudio() override {
    if (audioDevice_ != 0) SDL_UnlockAudioDevice(audioDevice_);
  }

  void CloseAudio() override {
    if (audioDevice_ == 0) return;
    SDL_CloseAudioDevice(audioDevice_);  // waits for a running callback to return
    audioDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  // Static because SDL calls it through a plain function pointer; userdata brings the object back.
  // len counts bytes: 4096 / (2 channels * 2 bytes) = 1024 frames.
  static void AudioCallback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlPlatform*>(userdata);
    self->audioMix_(self->audioUser_, reinterpret_cast<int16_t*>(stream),
                    len / static_cast<int>(kAudioChannels * sizeof(int16_t)));
  }

  // A close signal becomes an SDL_QUIT in SDL's own queue, so it takes its turn behind the
  // events that came before it and is translated like any other.
  static void TakeCloseRequest() {
    if (!posix::TakeCloseRequest()) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }

  bool CreateTexture() {
    const DisplayMode& mode = chain_.Mode();
    texture_ = SDL_CreateTexture(renderer_, TextureFormatOf(chain_.Format()),
                                 SDL_TEXTUREACCESS_STREAMING, mode.width, mode.height);
    if (texture_ == nullptr) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return true;
  }

  void DestroyTexture() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }

  Letterbox CurrentLetterbox() const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) {
      ow = ww;
      oh = wh;
    }
    return MakeLetterbox(ww, wh, ow, oh, chain_.Mode().width, chain_.Mode().height);
  }

  // Converts the page straight into the texture memory and draws it letterboxed on black;
  // false (and nothing drawn) when the page does not fit the mode.
  bool DrawPage(const Surface& page) {
    const DisplayMode& mode = chain_.Mode();
    if (texture_ == nullptr || page.width != mode.width || page.height != mode.height ||
        page.format != chain_.Format())
      return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    ConvertPage(page, chain_.Palette(), static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    Letterbox lb = CurrentLetterbox();
    SDL_Rect dst{lb.x, lb.y, lb.w, lb.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    return true;
  }

  void Present(const Surface& page) {
    if (DrawPage(page)) SDL_RenderPresent(renderer_);
  }

  // The dialogs over the snapshot (over black when there is none that fits).
  void ShowDialogs(const Letterbox& lb) {
    const bool snapshot = chain_.HandedOver() && chain_.Snapshot().bits != nullptr && !lost_;
    if (!snapshot || !DrawPage(chain_.Snapshot())) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    dialogs_->Render(lb);
    SDL_RenderPresent(renderer_);
  }

  // Device indices shift when joysticks come and go; an opened handle is kept only while it
  // still is the device at that index.
  SDL_Joystick* OpenJoystick(int index) {
    if (index < 0 || index >= SDL_NumJoysticks()) return nullptr;
    // Must come before the reference below is taken, because a resize can move the elements.
    if (static_cast<size_t>(index) >= joysticks_.size()) joysticks_.resize(index + 1, nullptr);
    SDL_Joystick*& j = joysticks_[index];
    // If device 0 is unplugged and device 1 moves down to index 0, the old handle in slot 0 fails
    // this test and is closed before the new device is opened.
    if (j != nullptr && (!SDL_JoystickGetAttached(j) ||
                         SDL_JoystickInstanceID(j) != SDL_JoystickGetDeviceInstanceID(index))) {
      SDL_JoystickClose(j);
      j = nullptr;
    }
    if (j == nullptr) j = SDL_JoystickOpen(index);
    return j;
  }

  // Turns one SDL event into at most one Event. Only true makes out usable; on false it may be
  // half filled, as with a mouse move over the black bars, where the type is already set.
  bool Translate(const SDL_Event& e, Event* out) {
    *out = Event{};
    switch (e.type) {
      case SDL_QUIT:
        out->type = EventType::Close;
        return true;
      case SDL_WINDOWEVENT:
        return TranslateWindow(e.window, out);
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // Until Restore or a mode change clears it, Lock fails and Flip and PresentHandOver do
        // nothing.
        lost_ = true;
        out->type = EventType::DeviceReset;
        return true;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        return TranslateKey(e.key, out);
      case SDL_MOUSEMOTION:
        out->type = EventType::MouseMove;
        return ToDisplay(e.motion.x, e.motion.y, out);
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Each press is its own event; e.button.clicks is not looked at.
        if (e.button.button == SDL_BUTTON_LEFT)
          out->button = kMouseLeft;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          out->button = kMouseRight;
        else
          return false;
        out->type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
        return ToDisplay(e.button.x, e.button.y, out);
      default:
        return false;
    }
  }

  bool TranslateWindow(const SDL_WindowEvent& w, Event* out) {
    switch (w.event) {
      case SDL_WINDOWEVENT_CLOSE:
        out->type = EventType::Close;
        return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST: {
        bool gained = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (gained == focused_) return false;  // SDL can report the same state twice
        focused_ = gained;
        out->type = gained ? EventType::FocusGained : EventType::FocusLost;
        return true;
      }
      case SDL_WINDOWEVENT_EXPOSED:
        out->type = EventType::Expose;
        return true;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        out->type = EventType::Resize;
        return true;
      default:
        return false;
    }
  }

  bool TranslateKey(const SDL_KeyboardEvent& k, Event* out) {
    SDL_Scancode sc = k.keysym.scancode;
    if (static_cast<int>(sc) < 0 || sc >= SDL_NUM_SCANCODES || keyBySdl_[sc] == nullptr)
      return false;
    const KeyInfo& key = *keyBySdl_[sc];
    bool down = k.type == SDL_KEYDOWN;
    // The key state moves only as events are taken from the queue, so a caller that stops polling
    // sees old keys. A repeat just writes 0x80 again.
    keyState_[key.scan] = down ? 0x80 : 0;
    out->type = down ? EventType::KeyDown : EventType::KeyUp;
    out->vk = key.vk;
    out->scanCode = key.scan;
    out->repeat = down && k.repeat != 0;
    // Read from the modifiers sent with the event, so it fits the moment of the key press, not
    // that of the polling.
    out->alt = (k.keysym.mod & KMOD_ALT) != 0;
    return true;
  }

  bool ToDisplay(int wx, int wy, Event* out) {
    if (!chain_.HasMode() || window_ == nullptr) return false;
    return WindowToDisplay(CurrentLetterbox(), wx, wy, &out->x, &out->y);
  }

  SdlOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<SdlDialogs> dialogs_;  // made when the first dialog shows

  PageChain chain_;
  bool lost_ = false;
  int64_t counterStartNs_ = 0;

  uint8_t keyState_[256] = {};
  const KeyInfo* keyBySdl_[SDL_NUM_SCANCODES] = {};
  bool focused_ = false;
  // Slot n holds the handle for device index n, null while not open.
  std::vector<SDL_Joystick*> joysticks_;
  int lockFd_ = -1;

  SDL_AudioDeviceID audioDevice_ = 0;
  AudioMixFn audioMix_ = nullptr;
  void* audioUser_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string* error) {
  // The close signals are the backend's own (platform/posix/close_signals.h), the same as the
  // headless backend's; SDL must not take them first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK) != 0) {
    std::string why = SDL_GetError();
    SDL_Quit();
    if (error != nullptr) *error = "SDL: " + why;
    return nullptr;
  }
  // Closing the window arrives once, as the window's close; SDL_QUIT is left to the signals.
  // Set after SDL_Init: SDL_Quit clears hints.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  return std::make_unique<SdlPlatform>(options);
}

}  // namespace tc::plat
