/*
 * Sets the display flags, seeds the random generator and connects the score file's hooks to
 * LoadGameState and SaveGameState.
 */
#include "game/rules/game_rules.h"

#include "core/random.h"
#include "core/score_file.h"
#include "game/rules/saved_game.h"

namespace tc {

GameRulesState gGameRules;

void InitGameDefaults(uint32_t tickCount) {
  gGameRules.ditherEnabled = 1;
  SeedLfsrRandom(tickCount);
  gScoreFile.gameStateReadHook = LoadGameState;
  gScoreFile.gameStateWriteHook = SaveGameState;
  gGameRules.videoModeChangeAllowed = 1;
}

}  // namespace tc
