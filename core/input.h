// Input devices: the keyboard state polled every frame and the two joysticks. The game takes its
// keys from key messages; these states serve the control bindings.
#pragma once

#include <cstdint>

namespace tc {

struct InputState {
  uint8_t keyboardState[256];      // by scan code; 0x80 = down
  uint8_t joystickState[2][64];    // 0..31 buttons, 32..35 stick L R U D, 48..51 hat L R U D
  int32_t joystickPresent[2] = {1, 1};
  bool keyboardOpen = false;
  bool acquired = false;
};
extern InputState gInput;

int InputInit();        // 1, or 0 when no keyboard can be read (start-up then ends)
void InputShutdown();   // safe to call twice
void SetKeyboardAcquired(int acquire);
int ReadKeyboardState();  // 1 when the state was read
int DetectJoysticks();    // joystick 0's presence
int ReadJoystick(int index);

}  // namespace tc
