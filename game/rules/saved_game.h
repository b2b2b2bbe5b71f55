// The game in progress kept in the score file: the scrambled, checksummed game-state block that
// the score file's hooks write and read, and SavedGameState, the record read back at start-up
// (the game is continued from it later, never at load time). InitGameDefaults, which installs
// the hooks, is declared in game_rules.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "game/rules/game_state.h"

namespace tc {

struct SavedGameStore {  // everything the saved-game module changes
  // What the last load found; before any load, the initial record (nothing to continue).
  GameState state;
  uint8_t buffer[kGameStateSize] = {};  // scratch of both hooks: the block as it is stored
};
extern SavedGameStore gSavedGame;

// The byte XORed into byte `position` of the block (0..255); the same in both directions.
uint8_t GameStateScrambleByte(uint32_t position, uint32_t key);

// Score-file hooks. Load: SavedGameState becomes a copy of the live record with TurnState 5,
// then, when a whole block that passes every check was read, the block's record; gives a
// GameBlockRead (core/score_file.h): sound 1, cut or damaged 0, whole but unsound 2. Save:
// stamps RecordSize and Checksum into the live record and writes it scrambled; 1 when all of
// it was written. A null file gives 0.
int LoadGameState(FILE* file);
int SaveGameState(FILE* file);
// LoadGameState over bytes in memory (the first kGameStateSize of them form the block).
int LoadGameStateBytes(const void* data, size_t size);

// 1 when a plain record may be continued safely: every index, enumeration, key and plane value
// in its domain, every float finite, every text terminated in its field.
int IsGameStateSound(const GameState& state);

}  // namespace tc
