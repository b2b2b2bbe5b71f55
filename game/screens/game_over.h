// The end of a game: the game-over banner, the high-score entry for a score that beats a row of
// the table, and the report of a new first place to the online score table. FinishGameScores,
// the whole flow, is declared in widgets.h; ShowTopScores in screen_flow.h.
#pragma once

#include <cstdint>

namespace tc {

constexpr int32_t kGameOverObject = 913;
constexpr int32_t kGameOverSprite = 55;
constexpr int32_t kGameOverLayer = 50000;  // above everything

// TurnState 5 and the menu state, the tip line hidden; the banner and its sound unless the last
// level was won; the menu track stops in any case.
void ShowGameOverBanner();
// Builds the score record, encodes it and opens the report address with its letters in the
// browser, the game's window minimised.
void SubmitScoreOnline(int32_t score, const char* playerName);

}  // namespace tc
