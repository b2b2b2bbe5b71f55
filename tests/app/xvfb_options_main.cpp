// The real program on the SDL backend, in its window, with one thing a player cannot yet do from
// the game: once the file named by the first argument appears, the options command is posted to
// the window, as the in-game menu's options button will post it. The rest of the command line
// goes to the program. Exits with the program's code.
//   xvfb_options_main TRIGGER_FILE [PROGRAM ARGUMENTS...]
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/message_queue.h"
#include "app/window_proc.h"
#include "platform/platform.h"

namespace {

using namespace tc;
using namespace tc::plat;

// Passes every call on to the SDL backend; the events are looked at for the trigger first.
class TriggeringPlatform final : public Platform {
 public:
  // Takes sole ownership of the backend. It must not be null, since the forwarding methods
  // dereference p_ without a check; main tests for that before it builds this object.
  TriggeringPlatform(std::unique_ptr<Platform> inner, std::string trigger)
      : p_(std::move(inner)), trigger_(std::move(trigger)) {}

  // The check doesn't touch the event or the result: the command goes into the program's own
  // message queue, so the caller still gets exactly what the backend reports.
  bool PollEvent(Event* out) override {
    CheckTrigger();
    return p_->PollEvent(out);
  }
  bool WaitEvent(Event* out, uint32_t timeoutMs) override {
    CheckTrigger();
    // A wait of 1000 ms is cut to 50 while one of 20 stays 20, so the caller may get control back
    // well before the time it asked for.
    return p_->WaitEvent(out, timeoutMs < 50 ? timeoutMs : 50);  // the trigger is looked at often
  }
  // From here on the calls are plain forwarding. A virtual method added to Platform needs its line
  // here too: if it has a default body, leaving it out would still compile, but that default would
  // run instead of the backend's version.
  bool CreateWindow(const std::string& t, int w, int h) override { return p_->CreateWindow(t, w, h); }
  void DestroyWindow() override { p_->DestroyWindow(); }
  bool HasWindow() const override { return p_->HasWindow(); }
  void SetCursorVisible(bool v) override { p_->SetCursorVisible(v); }
  void SetIcon(const uint32_t* argb, int w, int h) override { p_->SetIcon(argb, w, h); }
  void MinimizeWindow() override { p_->MinimizeWindow(); }
  std::vector<DisplayMode> ListModes() override { return p_->ListModes(); }
  bool SetMode(int w, int h, int bits, DisplayMode* actual) override {
    return p_->SetMode(w, h, bits, actual);
  }
  bool CreatePages(int n) override { return p_->CreatePages(n); }
  void ReleasePages() override { p_->ReleasePages(); }
  void RestoreMode() override { p_->RestoreMode(); }
  bool Lock(Surface* out) override { return p_->Lock(out); }
  void Unlock() override { p_->Unlock(); }
  void Flip() override { p_->Flip(); }
  bool IsLost() override { return p_->IsLost(); }
  void Restore() override { p_->Restore(); }
  void SetPalette(int first, int count, const uint8_t* rgb) override {
    p_->SetPalette(first, count, rgb);
  }
  void GetSystemPalette(uint8_t rgbx[256 * 4]) override { p_->GetSystemPalette(rgbx); }
  void BeginHandOver() override { p_->BeginHandOver(); }
  void PresentHandOver() override { p_->PresentHandOver(); }
  void EndHandOver() override { p_->EndHandOver(); }
  bool NextDialogAnswer(std::string* answer) override { return p_->NextDialogAnswer(answer); }
  // Neither checks the trigger nor shortens the timeout, so a file that appears during this call
  // is noticed at the next PollEvent or WaitEvent.
  void DialogStep(const DialogView* views, int count, uint32_t timeoutMs,
                  std::vector<DialogInput>* out) override {
    p_->DialogStep(views, count, timeoutMs, out);
  }
  const uint8_t* KeyboardState() override { return p_->KeyboardState(); }
  bool OpenKeyboard() override { return p_->OpenKeyboard(); }
  void SetTextInput(bool on) override { p_->SetTextInput(on); }
  int JoystickCount() override { return p_->JoystickCount(); }
  bool ReadJoystick(int i, JoystickReading* out) override { return p_->ReadJoystick(i, out); }
  void GetCursor(int* x, int* y) override { p_->GetCursor(x, y); }
  void WarpCursor(int x, int y) override { p_->WarpCursor(x, y); }
  uint32_t MouseButtonsHeld() override { return p_->MouseButtonsHeld(); }
  void RaiseWindow() override { p_->RaiseWindow(); }
  bool GetStickyKeys(uint32_t* flags) override { return p_->GetStickyKeys(flags); }
  bool SetStickyKeys(uint32_t flags) override { return p_->SetStickyKeys(flags); }
  uint32_t TickCountMs() override { return p_->TickCountMs(); }
  bool CounterFrequency(int64_t* f) override { return p_->CounterFrequency(f); }
  int64_t Counter() override { return p_->Counter(); }
  void Sleep(uint32_t ms) override { p_->Sleep(ms); }
  std::string InstallPath() override { return p_->InstallPath(); }
  LockResult AcquireInstanceLock(const std::string& f) override {
    return p_->AcquireInstanceLock(f);
  }
  void ReleaseInstanceLock() override { p_->ReleaseInstanceLock(); }
  bool SpawnSelf(const std::vector<std::string>& args) override { return p_->SpawnSelf(args); }
  bool OpenUrl(const std::string& url) override { return p_->OpenUrl(url); }
  const FileFaults* InjectedFileFaults() const override { return p_->InjectedFileFaults(); }
  bool OpenAudio(AudioMixFn mix, void* user) override { return p_->OpenAudio(mix, user); }
  void LockAudio() override { p_->LockAudio(); }
  void UnlockAudio() override { p_->UnlockAudio(); }
  void CloseAudio() override { p_->CloseAudio(); }

 private:
  // Posts the command at most once per run. A file that exists before the window does is not used
  // up: the check returns with posted_ still false and succeeds on a later call. Only existence
  // counts, so an empty file will do. Testing posted_ first also spares the file lookup once the
  // command is out.
  void CheckTrigger() {
    struct stat st;
    if (posted_ || gApp.mainWindow == 0 || stat(trigger_.c_str(), &st) != 0) return;
    posted_ = true;
    PostMessage(gApp.mainWindow, WM_COMMAND, kCmdOptions, 0);
  }

  std::unique_ptr<Platform> p_;
  // A relative path is looked up from whatever folder is current at each check.
  std::string trigger_;
  // Never reset, so a trigger file that stays or is created again posts nothing more.
  bool posted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Past this check argv[1] exists and argv + 2 is at most the end of the array.
  if (argc < 2) {
    std::fprintf(stderr, "usage: xvfb_options_main TRIGGER_FILE [ARGS...]\n");
    return 2;
  }
  std::string error;
  std::unique_ptr<Platform> sdl = CreateSdlPlatform(SdlOptions{}, &error);
  if (!sdl) {
    std::fprintf(stderr, "xvfb_options: %s\n", error.c_str());
    return 3;
  }
  TriggeringPlatform platform(std::move(sdl), argv[1]);
  // Drops the executable's name and the trigger: "xvfb_options_main go /R" passes on just "/R",
  // and with no further arguments the list is empty. The platform is a local of main, so it
  // outlives the run.
  return RunProgram(std::vector<std::string>(argv + 2, argv + argc), platform);
}
