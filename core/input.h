// Input devices: the keyboard state polled every frame and the two joysticks. The game takes its
// keys from key messages; these states serve the control bindings.
#pragma once

#include <cstdint>

namespace tc {

extern uint8_t gKeyboardState[256];      // by scan code; 0x80 = down
extern uint8_t gJoystickState[2][64];    // 0..31 buttons, 32..35 stick L R U D, 48..51 hat L R U D
extern int32_t gJoystickPresent[2];

int InputInit();        // 1, or 0 when no keyboard can be read (start-up then ends)
void InputShutdown();   // safe to call twice
void SetKeyboardAcquired(int acquire);
int ReadKeyboardState();  // 1 when the state was read
int DetectJoysticks();    // joystick 0's presence
int ReadJoystick(int index);

void ResetInputState();

}  // namespace tc
