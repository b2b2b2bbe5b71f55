// The start of a level (its keys, board, preview and first tip) and of a new game.
#pragma once

#include "game/rules/levels.h"

namespace tc {

// Starts the level described by the record: its keys, board, preview and first tip. A move
// still running is ended; TurnState otherwise, LevelIndex, score, lives and time stay.
void StartLevel(const LevelRecord& record);
// StartLevel of the level table's entry for LevelIndex (clamped to the table).
void StartCurrentLevel();
// Resets the game: TurnState 4, LevelIndex 0, score 0, NumLives0 lives, a fresh board.
void NewGame();

}  // namespace tc
