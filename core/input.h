// Input devices: the keyboard state polled every frame and the two joysticks. The game takes its
// keys from key messages; these states serve the control bindings, their texts and their
// capture (a dialog waits while the next new key or joypad control is taken as a binding).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

enum BindingDevice : uint32_t { kBindKeyboard = 1, kBindJoypad1 = 2, kBindJoypad2 = 3 };

// A binding capture in progress. The capture dialog gets the end through `endDialog`.
struct BindingCapture {
  int32_t running = 0;
  int32_t startDelay = 0;  // timer ticks before input is taken
  int32_t player = 0, slot = 0;
  int32_t escapeSeen = 0;
  void (*endDialog)(int command) = nullptr;  // kCaptureTaken or kCaptureCancelled
};
constexpr int kCaptureTaken = 1, kCaptureCancelled = 2;  // the dialog's OK and Cancel
constexpr int32_t kCaptureStartTicks = 5;

struct InputState {
  uint8_t keyboardState[256];      // by scan code; 0x80 = down
  uint8_t joystickState[2][64];    // 0..31 buttons, 32..35 stick L R U D, 48..51 hat L R U D
  int32_t joystickPresent[2] = {1, 1};
  bool keyboardOpen = false;
  bool acquired = false;
  uint8_t previousKeyboard[256];    // the capture compares against these
  uint8_t previousJoystick[2][64];
  BindingCapture capture;
  uint32_t savedStickyKeys = 0;
  bool stickyKeysSaved = false;
};
extern InputState gInput;

int InputInit();        // 1, or 0 when no keyboard can be read (start-up then ends)
void InputShutdown();   // safe to call twice
void SetKeyboardAcquired(int acquire);
int ReadKeyboardState();  // 1 when the state was read
int DetectJoysticks();    // joystick 0's presence
int ReadJoystick(int index);

// Binding texts. GetKeyName gives 0 (and "Unknown") for a scan code without a key.
int GetKeyName(int scanCode, char* buffer, size_t size);
void FormatBinding(uint32_t device, uint32_t code, char* buffer, size_t size);

// The capture of one binding slot; the dialog that waits for it starts and stops it.
void StartBindingCapture(int32_t player, int32_t slot);
void StopBindingCapture();
void RestartBindingCaptureDelay();  // the capture dialog was activated again
void PollBindingCapture();          // every timer tick while a capture runs

// The desktop's sticky keys: saved once, switched off for play, put back at the end.
int SaveStickyKeys();  // 1 when the setting could be read
void DisableStickyKeys();
void RestoreStickyKeys();

}  // namespace tc
