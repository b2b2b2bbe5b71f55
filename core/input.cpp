#include "core/input.h"

#include <cstring>

#include "platform/platform.h"

namespace tc {

InputState gInput;

namespace {

constexpr int kStickCentre = 32768;
constexpr int kDeadZone = 4000;
enum : int { kStickLeft = 32, kStickRight, kStickUp, kStickDown };
enum : int { kHatLeft = 48, kHatRight, kHatUp, kHatDown };

// Hat sectors in hundredths of a degree: below each bound, the directions it sets.
struct HatSector {
  int below;
  bool up, right, down, left;
};
constexpr HatSector kHatSectors[] = {
    {2251, true, false, false, false},  {6751, true, true, false, false},
    {11251, false, true, false, false}, {15751, false, true, true, false},
    {20251, false, false, true, false}, {24751, false, false, true, true},
    {29251, false, false, false, true}, {33751, true, false, false, true},
    {36000, true, false, false, false},
};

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
    plat::JoystickReading r;
    if (i >= count || !p->ReadJoystick(i, &r)) gInput.joystickPresent[i] = 0;
  }
  return gInput.joystickPresent[0];
}

int ReadJoystick(int index) {
  if (index < 0 || index > 1) return 0;
  std::memset(gInput.joystickState[index], 0, sizeof gInput.joystickState[index]);
  plat::Platform* p = plat::Current();
  if (!gInput.joystickPresent[index] || p == nullptr) return 0;
  plat::JoystickReading r;
  if (!p->ReadJoystick(index, &r)) {
    gInput.joystickPresent[index] = 0;
    return 0;
  }
  uint8_t* s = gInput.joystickState[index];
  for (int b = 0; b < 32; ++b)
    if (r.buttons & (1u << b)) s[b] = 0x80;
  if (r.x < kStickCentre - kDeadZone) s[kStickLeft] = 0x80;
  if (r.x > kStickCentre + kDeadZone) s[kStickRight] = 0x80;
  if (r.y < kStickCentre - kDeadZone) s[kStickUp] = 0x80;
  if (r.y > kStickCentre + kDeadZone) s[kStickDown] = 0x80;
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

}  // namespace tc
