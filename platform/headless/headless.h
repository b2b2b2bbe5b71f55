// The headless backend: pages in memory, a virtual clock in microseconds, scripted events,
// injectable faults and timestamped recorders. Tests link it directly; the real executable uses
// it when TUMBCROP_PLATFORM=headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_view.h"
#include "platform/file_system.h"
#include "platform/platform.h"

namespace tc::plat {

// One timed entry of a script. Times are virtual milliseconds from the start of the run.
struct ScriptEvent {
  enum class Kind : uint8_t { Input, Shot, DialogAnswer };
  uint64_t atMs = 0;
  Kind kind = Kind::Input;
  Event event;       // Kind::Input; mouse positions are in layout pixels (1024 x 768)
  std::string text;  // Kind::Shot: frame name; Kind::DialogAnswer: the answer, its first word
                     // in lower case, single spaces
  int line = 0;      // script line it came from
};

// Parses the text script format documented in README.md. On error returns false and sets
// `error` to "script line N: ...".
bool ParseScript(const std::string& text, std::vector<ScriptEvent>* out, std::string* error);

struct HeadlessFaults {
  bool noWindow = false;        // CreateWindow fails
  bool noKeyboard = false;      // OpenKeyboard fails
  bool lockHeld = false;        // AcquireInstanceLock reports Held
  bool lockUnavailable = false; // AcquireInstanceLock reports Unavailable
  bool spawnFails = false;
  bool urlFails = false;
  bool noCounter = false;       // CounterFrequency reports no counter
  bool noAudio = false;         // OpenAudio finds no device
  int64_t loseSurfaceAtMs = -1; // pages report lost from this virtual time until Restore
  int maxPages = 0;             // CreatePages refuses more pages than this (0 = no limit)
  std::vector<int> refusedBits; // SetMode refuses these bit counts
  FileFaults files;             // shown by the file system while this backend is current
};

struct HeadlessConfig {
  std::vector<DisplayMode> modes;  // empty: all 15 modes (16-bit 5-6-5 and 16-bit 5-5-5)
  int extraPitchBytes = 0;         // padding added to each page row
  HeadlessFaults faults;
  std::vector<ScriptEvent> script;
  std::string framesDir;    // where Shot events write BMP files; empty: shots are not written
  std::string installPath;  // answer of InstallPath()
  bool realInstanceLock = false;  // use the real lock file instead of the recorder only
  uint64_t budgetMs = 0;    // virtual time after which a Close event is delivered (0 = none)
  uint32_t bootTickMs = 1000;  // TickCountMs at virtual time 0
  bool flipCrc = true;      // Flip records carry the CRC of the page shown (a pass over it)
  uint32_t frameStrideMs = 0;  // each Flip moves the clock on by this much (0: only sleeps do)
  // The open audio device is mixed as the virtual clock moves; up to this many frames of the
  // mix are kept for TakeAudio, later ones are only counted.
  uint32_t audioSinkFrames = 60 * kAudioRate;
};

// What the backend was asked to do, in order, with the virtual time in microseconds.
struct Record {
  enum class Kind : uint8_t {
    WindowCreated, WindowDestroyed, ModeSet, ModeRefused, PagesCreated, ModeRestored, Flip,
    LockAcquired, LockHeld, LockReleased, Spawn, OpenUrl, Warp, HandOverBegin, HandOverEnd,
    Shot, Palette, Minimize, DialogAnswer,
  };
  uint64_t atUs = 0;
  Kind kind;
  std::string text;     // mode "WxHxB", spawn arguments joined by spaces, URL, shot path,
                        // "NAME: ANSWER" of a dialog answered
  uint32_t crc = 0;     // Flip: CRC-32 of the visible pixels of the page shown
  int a = 0, b = 0;     // Warp: position; PagesCreated: count
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessConfig config);
  ~HeadlessPlatform() override;

  // Platform
  bool PollEvent(Event* out) override;
  bool WaitEvent(Event* out, uint32_t timeoutMs) override;
  bool CreateWindow(const std::string& title, int width, int height) override;
  void DestroyWindow() override;
  bool HasWindow() const override;
  void SetCursorVisible(bool visible) override;
  void SetIcon(const uint32_t* argb, int width, int height) override;
  void MinimizeWindow() override;  // recorded while a window is open
  std::vector<DisplayMode> ListModes() override;
  bool SetMode(int width, int height, int bits, DisplayMode* actual) override;
  bool CreatePages(int pageCount) override;
  void ReleasePages() override;
  void RestoreMode() override;
  bool Lock(Surface* out) override;
  void Unlock() override;
  void Flip() override;
  bool IsLost() override;
  void Restore() override;
  void SetPalette(int first, int count, const uint8_t* rgb) override;
  void GetSystemPalette(uint8_t rgbx[256 * 4]) override;
  void BeginHandOver() override;
  void PresentHandOver() override;
  void EndHandOver() override;
  bool NextDialogAnswer(std::string* answer) override;
  // Keys: Return is the default button, Escape cancels; other input is dropped, and the rest
  // (focus, close) goes to the program. Then the next scripted answer, if one is due; else the
  // clock runs on (to the next tick) while the script still holds answers, and a dialog with
  // none left is reported as unanswerable.
  void DialogStep(const DialogView* views, int count, uint32_t timeoutMs,
                  std::vector<DialogInput>* out) override;
  const uint8_t* KeyboardState() override;
  bool OpenKeyboard() override;
  void SetTextInput(bool on) override;
  int JoystickCount() override;
  bool ReadJoystick(int index, JoystickReading* out) override;
  void GetCursor(int* x, int* y) override;
  void WarpCursor(int x, int y) override;
  uint32_t MouseButtonsHeld() override;
  uint32_t TickCountMs() override;
  bool CounterFrequency(int64_t* ticksPerSecond) override;
  int64_t Counter() override;
  void Sleep(uint32_t ms) override;
  std::string InstallPath() override;
  LockResult AcquireInstanceLock(const std::string& folder) override;
  void ReleaseInstanceLock() override;
  bool SpawnSelf(const std::vector<std::string>& args) override;
  bool OpenUrl(const std::string& url) override;
  const FileFaults* InjectedFileFaults() const override;
  bool OpenAudio(AudioMixFn mix, void* user) override;
  void LockAudio() override;
  void UnlockAudio() override;
  void CloseAudio() override;

  // Test controls
  uint64_t NowUs() const;
  void AdvanceUs(uint64_t us);
  // Queues an input event at the current virtual time (positions in display pixels).
  void Inject(const Event& event);
  const std::vector<Record>& Records() const;
  std::vector<Record> RecordsOf(Record::Kind kind) const;
  // The page shown now (after the last Flip); empty surface before the first flip.
  Surface FrontPage() const;
  const uint8_t* Palette() const;  // 256 RGB triples
  bool HandedOver() const;
  const Surface& HandOverSnapshot() const;
  // Set when a shot could not be written; the program reports it and exits non-zero.
  const std::string& ShotError() const;
  bool AudioOpen() const;
  // The interleaved stereo frames mixed since the last call (at most audioSinkFrames of them).
  std::vector<int16_t> TakeAudio();
  uint64_t AudioFramesMixed() const;  // since the device was opened, kept or not

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Builds the headless backend from the environment of a scripted run:
// TUMBCROP_SCRIPT (script file), TUMBCROP_FRAMES (folder for shots), TUMBCROP_BUDGET_MS
// (virtual time limit, default 60000), TUMBCROP_FRAME_MS (frame stride, default 0). Uses the real instance lock. nullptr and a message when
// the script cannot be read or parsed.
std::unique_ptr<HeadlessPlatform> CreateHeadlessFromEnvironment(std::string* error);

// What a scripted answer (ok, cancel, yes, no, type TEXT, set ID VALUE, click ID) does to the
// dialog; NoAnswer with the reason when it does not fit that dialog.
DialogInput AnswerDialog(const std::string& answer, const DialogView& view);

// Writes a surface as a 24-bit BMP (8-bit surfaces through `palette`, 256 RGB triples).
bool SaveSurfaceBmp(const Surface& surface, const uint8_t* palette, const std::string& path,
                    std::string* error);

// CRC-32 (IEEE) of the visible pixels of a surface, row by row, pitch padding excluded.
uint32_t SurfaceCrc(const Surface& surface);

}  // namespace tc::plat
