// The only door to the operating system. Everything above platform/ talks to a Platform and never
// includes SDL or POSIX headers; the SDL backend runs the real game, the headless backend runs it
// on a virtual clock for tests and scripted runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace tc::plat {

// A display mode as a display driver reports it.
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits = 0;  // 8, 16, 24 or 32; a 5-5-5 mode is reported as 16 bits with 5-5-5 masks
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
};

enum class EventType : uint8_t {
  None,
  KeyDown,      // vk, scanCode, repeat, alt
  KeyUp,        // vk, scanCode, alt
  MouseMove,    // x, y in display pixels
  MouseDown,    // button, x, y
  MouseUp,      // button, x, y
  FocusGained,  // the program became the active application
  FocusLost,
  Close,        // window close button, or SIGTERM, SIGINT or SIGHUP while the window is open
                // (headless also: the script's close, the time budget, a frame shot that
                // could not be written)
  Expose,       // the window must be painted again
  Resize,
  DeviceReset,  // the rendering device was lost; the pages must be restored
};

enum MouseButton : uint8_t { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3 };

struct Event {
  EventType type = EventType::None;
  uint8_t vk = 0;        // virtual-key code (platform/keys.h)
  uint8_t scanCode = 0;  // index into the key state
  bool repeat = false;   // key auto-repeat
  bool alt = false;      // an Alt key was held
  uint8_t button = 0;    // MouseButton
  int x = 0;             // mouse position in display pixels, always inside the display
  int y = 0;
};

struct JoystickReading {
  int x = 32768;  // 0..65535, centre 32768
  int y = 32768;
  int pov = -1;   // hat in hundredths of a degree, -1 when centred
  uint32_t buttons = 0;
};

// The audio device's output: interleaved stereo signed 16-bit frames at this rate.
constexpr int kAudioRate = 22050;
constexpr int kAudioChannels = 2;

// Fills `frames` frames of `out` with the mix. Runs on the device's own thread (SDL) or inside
// the clock's advance (headless), never while the device is locked; keep it free of allocation
// and blocking. With out == nullptr the mix only moves on by that many frames (time that
// nobody listens to).
using AudioMixFn = void (*)(void* user, int16_t* out, int frames);

struct FileFaults;  // platform/file_system.h
struct DialogView;   // platform/dialog_view.h
struct DialogInput;

enum class LockResult : uint8_t {
  Acquired,     // this process is the only copy
  Held,         // another copy holds the lock
  Unavailable,  // no lock file could be used; the caller runs on with a warning
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- events ---------------------------------------------------------------------------------
  // Takes the next pending event; false when there is none.
  virtual bool PollEvent(Event* out) = 0;
  // Waits at most timeoutMs for an event; false when the time ran out.
  virtual bool WaitEvent(Event* out, uint32_t timeoutMs) = 0;

  // --- window ---------------------------------------------------------------------------------
  virtual bool CreateWindow(const std::string& title, int width, int height) = 0;
  virtual void DestroyWindow() = 0;
  virtual bool HasWindow() const = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // The window's icon: width x height pixels of 0xAARRGGBB.
  virtual void SetIcon(const uint32_t* argb, int width, int height) = 0;
  // Minimises the window, as before another program's window is brought up; nothing without
  // a window.
  virtual void MinimizeWindow() = 0;

  // --- display --------------------------------------------------------------------------------
  // The modes the display offers; empty when none can be listed.
  virtual std::vector<DisplayMode> ListModes() = 0;
  // Switches the (emulated) display to a mode of the list; false when refused (also without a
  // window). `bits` is 8, 15 (the 16-bit 5-5-5 mode), 16, 24 or 32. The pages of the old mode
  // are released. On success `actual` receives the mode as set, with its real channel masks.
  virtual bool SetMode(int width, int height, int bits, DisplayMode* actual) = 0;
  // Builds the flip chain of pageCount pages (front page included) for the current mode.
  virtual bool CreatePages(int pageCount) = 0;
  virtual void ReleasePages() = 0;
  // Leaves the display mode; safe to call when no mode is set.
  virtual void RestoreMode() = 0;
  // The back page; false when there are no pages or they are lost. It holds what was drawn
  // pageCount flips earlier; its pitch may exceed width * bytes per pixel.
  virtual bool Lock(Surface* out) = 0;
  virtual void Unlock() = 0;
  // Makes the back page the shown one and presents it; never copies pages.
  virtual void Flip() = 0;
  // True once the pages were lost (device reset); Restore makes them usable again.
  virtual bool IsLost() = 0;
  virtual void Restore() = 0;
  // Palette of 8-bit modes: entry first + i takes the RGB triple rgb[3i..3i+2]. Entries that do
  // not exist are clipped away: only those of first..first+count-1 inside 0..255 change, each
  // from its own triple; count <= 0 or a null rgb changes nothing.
  virtual void SetPalette(int first, int count, const uint8_t* rgb) = 0;
  // The fixed system palette: 256 entries of R, G, B, flags (always 0).
  virtual void GetSystemPalette(uint8_t rgbx[256 * 4]) = 0;

  // --- hand-over to dialogs -------------------------------------------------------------------
  // Takes a snapshot of the page that is shown now, for a dialog to stand over while the
  // program draws no frames of its own.
  virtual void BeginHandOver() = 0;
  // Shows the snapshot again (the SDL backend; the headless one shows nothing). Nothing is drawn
  // over it here.
  virtual void PresentHandOver() = 0;
  virtual void EndHandOver() = 0;
  // The scripted answer to the next dialog, if any (headless runs only).
  virtual bool NextDialogAnswer(std::string* answer) = 0;
  // Shows the open dialogs (views[count - 1] is the one in front; the others show disabled)
  // over the snapshot and waits at most timeoutMs for the user; appends what happened to `out`
  // in order. Returns early when there is something to report.
  virtual void DialogStep(const DialogView* views, int count, uint32_t timeoutMs,
                          std::vector<DialogInput>* out) = 0;

  // --- input ----------------------------------------------------------------------------------
  // 256 bytes indexed by scan code; 0x80 = key down, as of the key events taken so far.
  virtual const uint8_t* KeyboardState() = 0;
  virtual bool OpenKeyboard() = 0;  // false: no keyboard can be read
  virtual void SetTextInput(bool on) = 0;
  virtual int JoystickCount() = 0;
  virtual bool ReadJoystick(int index, JoystickReading* out) = 0;
  // Cursor position in display pixels.
  virtual void GetCursor(int* x, int* y) = 0;
  virtual void WarpCursor(int x, int y) = 0;
  // The mouse buttons held now: bit (MouseButton - 1) set while that button is down.
  virtual uint32_t MouseButtonsHeld() { return 0; }
  // Brings the window to the front and gives it the keyboard.
  virtual void RaiseWindow() {}
  // The desktop's sticky-keys switches; false where the system offers no such setting.
  virtual bool GetStickyKeys(uint32_t* /*flags*/) { return false; }
  virtual bool SetStickyKeys(uint32_t /*flags*/) { return false; }

  // --- clock ----------------------------------------------------------------------------------
  // Milliseconds since boot, wrapping at 2^32.
  virtual uint32_t TickCountMs() = 0;
  // A monotonic counter and its ticks per second; false when there is no counter.
  virtual bool CounterFrequency(int64_t* ticksPerSecond) = 0;
  virtual int64_t Counter() = 0;
  // Sleeps; 0 only yields.
  virtual void Sleep(uint32_t ms) = 0;

  // --- process --------------------------------------------------------------------------------
  // Where the data folder is when the archive is not in the current folder; empty when unknown.
  virtual std::string InstallPath() = 0;
  // One copy per save folder: the lock lives in `folder` (elsewhere when it is empty).
  virtual LockResult AcquireInstanceLock(const std::string& folder) = 0;
  virtual void ReleaseInstanceLock() = 0;
  // Starts this program again with the given arguments (argv[1..]); false when it could not.
  virtual bool SpawnSelf(const std::vector<std::string>& args) = 0;
  // Opens a web address in the user's browser.
  virtual bool OpenUrl(const std::string& url) = 0;
  // Faults the file system is to show (headless runs only); nullptr: none.
  virtual const FileFaults* InjectedFileFaults() const { return nullptr; }

  // --- audio ----------------------------------------------------------------------------------
  // Opens the output device and starts calling `mix` at once; false when there is no device
  // (the program then runs silent). One device at a time: a second open fails.
  virtual bool OpenAudio(AudioMixFn /*mix*/, void* /*user*/) { return false; }
  // While locked the mix does not run, so the data it reads can be changed.
  virtual void LockAudio() {}
  virtual void UnlockAudio() {}
  // Stops the calls to the mix; safe when nothing is open.
  virtual void CloseAudio() {}
};

struct PlatformState {  // everything platform/platform.cpp changes while it runs
  Platform* current = nullptr;  // the platform the running program uses
};
extern PlatformState gPlatform;

// The platform the running program uses. Set by the program entry (and by tests).
Platform* Current();
void SetCurrent(Platform* platform);

struct SdlOptions {
  bool windowed = false;
};

// The SDL backend. nullptr and a message when SDL cannot start.
std::unique_ptr<Platform> CreateSdlPlatform(const SdlOptions& options, std::string* error);

}  // namespace tc::plat
