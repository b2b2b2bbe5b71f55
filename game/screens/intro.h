// The loading road and the two-part intro. While the resources load, a row of road tiles is
// stamped across the top of the title picture. Then the first sequence: two travellers walk a
// two-leg path on the title picture under the animated road while the three title words appear;
// at 22.3 s of frame time the second: on the menu backdrop the hero, the princess and the farmer
// act out the opening of the story, a heart flies across and the story line is written, and the
// intro ends by itself.
#pragma once

#include <cstdint>

namespace tc {

struct IntroState {
  int32_t loadingRoadPending = 1;  // the loading road is still to be stamped
  int32_t firstSequenceFresh = 1;  // the first sequence has not attached its sprites yet
  uint32_t clockMs = 0;            // frame time into the first sequence
  uint32_t roadStepMs = 0;         // since the road and the travellers last stepped a frame
  int32_t secondSequenceFresh = 1;
  int32_t phase = 0;          // of the second sequence
  uint32_t phaseMs = 0;       // frame time into the phase
  uint32_t figureStepMs = 0;  // since the phase's figure last stepped a frame
};
extern IntroState gIntro;

// While the loading screen is up: the loading road, once. Otherwise run 1 plays one frame of
// the first sequence and run 0 (the first tick after the intro) hides objects 0..999.
void PlayIntroPartOne(int32_t run);
// Run 1 plays one frame of the second sequence; run 0 wipes the story line and hides every
// sprite object.
void PlayIntroPartTwo(int32_t run);
void ShowStoryText();  // the story line, centred, into the main text layer

}  // namespace tc
