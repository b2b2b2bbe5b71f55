// The quick tips: one line of help along the bottom of the field during play. Game events ask
// for the tip that fits the moment; when a tip has run its course the cycle picks the next one
// that applies to the board. At 1024x768 the line stands centred; on a scaled display it runs
// from right to left as a ticker. The wanted and shown tips and the delay live in gGameState,
// so a continued game keeps them.
#pragma once

#include <cstdint>

namespace tc {

constexpr int32_t kTipCount = 12;  // tips 1..12; 0 is none

struct TipsState {
  int32_t cycle = 0;     // the last step of the tip cycle taken
  float scroll = 0.0f;   // layout pixels the line has moved (negative: to the left)
  int32_t pauseMs = 0;   // left of the pause before the line moves
};
extern TipsState gTips;

// Asks for `tip`; with `restart` it starts on the next frame, else once the running delay
// (MaxQTipDelay from the last start) has passed.
void SetTip(int32_t tip, int32_t restart);
void NextTip();  // asks for the next tip of the cycle that fits the board
void UpdateTip();  // per frame in play
const char* TipText(int32_t tip);  // nullptr for a number without a text

}  // namespace tc
