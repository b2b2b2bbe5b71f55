/*
 * Turns raw keyboard and joystick input into byte arrays in which 0x80 marks a control as down,
 * and uses them to capture and describe control bindings. gInput holds the state that everything
 * here shares. A capture starts with StartBindingCapture and then advances through
 * PollBindingCapture, which compares each fresh reading with the previous one and writes the first
 * new control into gScoreFile. InputInit has to succeed before keyboard reads work, and
 * DetectJoysticks decides which joysticks ReadJoystick will query.
 */
#include "core/input.h"

#include <cstdio>
#include <cstring>

#include "core/score_file.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "resources/strings.h"

namespace tc {

InputState gInput;

namespace {

constexpr int kStickCentre = 32768;
// Readings from 28768 to 36768 inclusive count as centred; 28767 is left or up, 36769 right or
// down.
constexpr int kDeadZone = 4000;
// These indices are also the binding codes that StoreBinding saves and FormatBinding adds to
// kStringJoypadControls, so renumbering them would change what saved bindings mean.
enum : int { kStickLeft = 32, kStickRight, kStickUp, kStickDown };
enum : int { kHatLeft = 48, kHatRight, kHatUp, kHatDown };

// Hat sectors in hundredths of a degree: below each bound, the directions it sets.
struct HatSector {
  int below;
  bool up, right, down, left;
};
// Bounds must ascend because the first one above the angle wins: 4500 fails 2251 but is below
// 6751, giving up and right. The last row picks up the part of the up sector that lies before the
// wrap to 0.
constexpr HatSector kHatSectors[] = {
    {2251, true, false, false, false},  {6751, true, true, false, false},
    {11251, false, true, false, false}, {15751, false, true, true, false},
    {20251, false, false, true, false}, {24751, false, false, true, true},
    {29251, false, false, false, true}, {33751, true, false, false, true},
    {36000, true, false, false, false},
};

constexpr int kWarmUpReads = 100;  // some drivers answer the first reads late or not at all
constexpr int kWarmUpSleepEvery = 10;
constexpr uint32_t kSlowReadMs = 5;  // a read this slow is tried once more
constexpr int kEscapeScan = 1;
constexpr int kJoypadControls = 64;

// Discards the reading; only whether the device answered matters.
bool ReadRaw(plat::Platform* p, int index) {
  plat::JoystickReading r;
  return p->ReadJoystick(index, &r);
}

void CopyText(char* buffer, size_t size, const char* text) {
  if (buffer == nullptr || size == 0) return;
  std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

void EndCaptureDialog(int command) {
  if (gInput.capture.endDialog != nullptr) gInput.capture.endDialog(command);
}

// Relies on PollBindingCapture having clamped player and slot, which index the table unchecked
// here. The binding is stored before the dialog is told.
void StoreBinding(uint32_t device, uint32_t code) {
  ControlBinding& b = gScoreFile.controlBindings[gInput.capture.player][gInput.capture.slot];
  b.device = device;
  b.code = code;
  EndCaptureDialog(kCaptureTaken);
}

// Makes the previous state equal to the current one, so NewlyOn reports nothing for controls
// already held. Joysticks are detected afresh, so one connected in the meantime is included.
void ReadAllAsPrevious() {
  DetectJoysticks();
  ReadKeyboardState();
  ReadJoystick(0);
  ReadJoystick(1);
  std::memcpy(gInput.previousKeyboard, gInput.keyboardState, sizeof gInput.previousKeyboard);
  std::memcpy(gInput.previousJoystick, gInput.joystickState, sizeof gInput.previousJoystick);
}

bool NewlyOn(uint8_t now, uint8_t before) { return (now & 0x80) != 0 && (before & 0x80) == 0; }

}  // namespace

int InputInit() {
  plat::Platform* p = plat::Current();
  if (p == nullptr || !p->OpenKeyboard()) return 0;
  gInput.keyboardOpen = true;
  return 1;
}

void InputShutdown() {
  gInput.acquired = false;
  gInput.keyboardOpen = false;
}

void SetKeyboardAcquired(int acquire) {
  if (gInput.keyboardOpen) gInput.acquired = acquire != 0;
}

int ReadKeyboardState() {
  plat::Platform* p = plat::Current();
  if (!gInput.keyboardOpen || p == nullptr) return 0;
  // A device that lost the foreground is acquired again once before it is read.
  if (!gInput.acquired) gInput.acquired = true;
  std::memcpy(gInput.keyboardState, p->KeyboardState(), sizeof gInput.keyboardState);
  return 1;
}

int DetectJoysticks() {
  plat::Platform* p = plat::Current();
  gInput.joystickPresent[0] = gInput.joystickPresent[1] = 1;
  int count = p != nullptr ? p->JoystickCount() : 0;
  if (count <= 0) {
    gInput.joystickPresent[0] = gInput.joystickPresent[1] = 0;
    return 0;
  }
  for (int i = 0; i < 2; ++i) {
    if (i >= count) {
      gInput.joystickPresent[i] = 0;
      continue;
    }
    // The results of these reads are ignored, with a Sleep(1) on every tenth; only the read after
    // the loop decides presence.
    for (int n = 0; n < kWarmUpReads; ++n) {
      ReadRaw(p, i);
      if (n % kWarmUpSleepEvery == 0) p->Sleep(1);
    }
    if (!ReadRaw(p, i)) gInput.joystickPresent[i] = 0;
  }
  return gInput.joystickPresent[0];
}

int ReadJoystick(int index) {
  if (index < 0 || index > 1) return 0;
  // Cleared before the presence test, so an absent joystick shows nothing held instead of its last
  // state.
  std::memset(gInput.joystickState[index], 0, sizeof gInput.joystickState[index]);
  plat::Platform* p = plat::Current();
  if (!gInput.joystickPresent[index] || p == nullptr) return 0;
  plat::JoystickReading r;
  const uint32_t before = p->TickCountMs();
  const bool read = p->ReadJoystick(index, &r);
  if (!read) {
    // Stays 0 until DetectJoysticks runs again, so later calls return early without querying the
    // device.
    gInput.joystickPresent[index] = 0;
    return 0;
  }
  // A slow answer is often the last of a device going away: test it once more.
  if (p->TickCountMs() - before >= kSlowReadMs && !ReadRaw(p, index))
    gInput.joystickPresent[index] = 0;
  uint8_t* s = gInput.joystickState[index];
  for (int b = 0; b < 32; ++b)
    if (r.buttons & (1u << b)) s[b] = 0x80;
  if (r.x < kStickCentre - kDeadZone) s[kStickLeft] = 0x80;
  if (r.x > kStickCentre + kDeadZone) s[kStickRight] = 0x80;
  if (r.y < kStickCentre - kDeadZone) s[kStickUp] = 0x80;
  if (r.y > kStickCentre + kDeadZone) s[kStickDown] = 0x80;
  // A hat angle outside 0..35999 leaves all four hat entries clear.
  if (r.pov >= 0 && r.pov < 36000) {
    for (const HatSector& h : kHatSectors) {
      if (r.pov < h.below) {
        if (h.up) s[kHatUp] = 0x80;
        if (h.right) s[kHatRight] = 0x80;
        if (h.down) s[kHatDown] = 0x80;
        if (h.left) s[kHatLeft] = 0x80;
        break;
      }
    }
  }
  return 1;
}

int GetKeyName(int scanCode, char* buffer, size_t size) {
  const char* label =
      scanCode >= 0 && scanCode <= 255 ? plat::KeyLabel(static_cast<uint8_t>(scanCode)) : nullptr;
  if (label == nullptr) {
    CopyText(buffer, size, LoadResourceString(kStringUnknownKey));
    return 0;
  }
  CopyText(buffer, size, label);
  return 1;
}

void FormatBinding(uint32_t device, uint32_t code, char* buffer, size_t size) {
  CopyText(buffer, size, "");
  if (device < kBindKeyboard || device > kBindJoypad2) return;
  char name[64];
  if (device == kBindKeyboard) {
    // Codes above 255 become -1, which GetKeyName reports as unknown.
    GetKeyName(code <= 255 ? static_cast<int>(code) : -1, name, sizeof name);
  } else {
    const int id = code < kJoypadControls ? kStringJoypadControls + static_cast<int>(code)
                                          : kStringUnknownControl;
    CopyText(name, sizeof name, LoadResourceString(id));  // no text: an empty name
  }
  // Devices 1 to 3 pick three consecutive format strings, so kBindJoypad2 uses
  // kStringKeyboardBinding + 2.
  const char* format =
      LoadResourceString(kStringKeyboardBinding + static_cast<int>(device - kBindKeyboard));
  // The format is ours and takes exactly one text.
  std::snprintf(buffer, size, format, name);
}

// Leaves endDialog as it is. The comparison state is filled later, by the polls of the start
// delay.
void StartBindingCapture(int32_t player, int32_t slot) {
  BindingCapture& c = gInput.capture;
  c.running = 1;
  c.startDelay = kCaptureStartTicks;
  c.player = player;
  c.slot = slot;
  c.escapeSeen = 0;
}

void StopBindingCapture() {
  BindingCapture& c = gInput.capture;
  c.running = c.startDelay = c.player = c.slot = c.escapeSeen = 0;
}

void RestartBindingCaptureDelay() { gInput.capture.startDelay = kCaptureStartTicks; }

void PollBindingCapture() {
  BindingCapture& c = gInput.capture;
  plat::Platform* p = plat::Current();
  if (!c.running || p == nullptr) return;
  if (c.player < 0 || c.player > 1) c.player = 0;
  if (c.slot < 0 || c.slot > 15) c.slot = 0;

  // While the dialog opens, input already held is learned as the state to compare against, so
  // the click or key that opened it is never taken.
  if (c.startDelay > 0) {
    // The countdown halts while the left button is held, so five polls with it released must pass
    // before input is taken.
    if ((p->MouseButtonsHeld() & (1u << (plat::kMouseLeft - 1))) == 0) {
      p->RaiseWindow();
      --c.startDelay;
    }
    ReadAllAsPrevious();
    return;
  }

  if (!ReadKeyboardState()) return;
  const bool escapeDown = (gInput.keyboardState[kEscapeScan] & 0x80) != 0;
  if (escapeDown) c.escapeSeen = 1;
  bool taken = false;
  // Starts at 2 because scan code 1 is Escape, which cancels instead of binding.
  for (int scan = 2; scan <= 254 && !taken; ++scan) {
    if (NewlyOn(gInput.keyboardState[scan], gInput.previousKeyboard[scan])) {
      StoreBinding(kBindKeyboard, static_cast<uint32_t>(scan));
      taken = true;
    }
  }
  // Joysticks are read only when no key was taken, so a key wins over a joypad control pressed in
  // the same tick.
  if (!taken) {
    ReadJoystick(0);
    ReadJoystick(1);
    for (int i = 0; i < kJoypadControls && !taken; ++i) {
      for (int j = 0; j < 2 && !taken; ++j) {
        if (NewlyOn(gInput.joystickState[j][i], gInput.previousJoystick[j][i])) {
          StoreBinding(j == 0 ? kBindJoypad1 : kBindJoypad2, static_cast<uint32_t>(i));
          taken = true;
        }
      }
    }
  }
  if (!taken && c.escapeSeen && !escapeDown) {
    c.escapeSeen = 0;  // Escape pressed and let go: the capture is cancelled, never bound
    EndCaptureDialog(kCaptureCancelled);
  }
  // A control that stays down is now part of the previous state and must be released before it can
  // count as new.
  std::memcpy(gInput.previousKeyboard, gInput.keyboardState, sizeof gInput.previousKeyboard);
  std::memcpy(gInput.previousJoystick, gInput.joystickState, sizeof gInput.previousJoystick);
}

int SaveStickyKeys() {
  plat::Platform* p = plat::Current();
  uint32_t flags = 0;
  if (p == nullptr || !p->GetStickyKeys(&flags)) return 0;
  gInput.savedStickyKeys = flags;
  gInput.stickyKeysSaved = true;
  return 1;
}

// Does nothing unless SaveStickyKeys succeeded, so the setting is never changed without a value to
// restore. Saving again after this call would replace the desktop's flags with the current ones.
void DisableStickyKeys() {
  plat::Platform* p = plat::Current();
  if (gInput.stickyKeysSaved && p != nullptr) p->SetStickyKeys(0);
}

void RestoreStickyKeys() {
  plat::Platform* p = plat::Current();
  if (gInput.stickyKeysSaved && p != nullptr) p->SetStickyKeys(gInput.savedStickyKeys);
}

}  // namespace tc
