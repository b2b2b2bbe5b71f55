// The game's tuning keys and its levels: the registration of the 80 keys (members of
// gGameState), the level table filled from the tuning file's "READLEVELS" and "LEVEL" lines,
// the level-script reader, and the placing of multi-cell stones into a cell grid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/game_state.h"

namespace tc {

constexpr int32_t kLevelSlots = 512;
constexpr int32_t kLevelTextSize = 256;   // LevelName, LevelFile, Mission
constexpr int32_t kLevelTextLength = 79;  // characters a script's name or mission keeps

struct LevelRecord {
  char LevelName[kLevelTextSize];
  char LevelFile[kLevelTextSize];  // the script's path, once it was read
  char Mission[kLevelTextSize];
  int32_t GoalType;    // GoalType enum; default 0
  int32_t GoalTarget;  // -1..1000; default 10
  int32_t GoalParam;   // colour or coin value, -1 any; default -1
  int32_t NumColors, NumAdds;  // the rest default to the values in force at reading
  float WildProb, StaticProb;
  float BombProb;  // 0 unless the script sets it; play follows the key instead
  float CoinsProb;
  int32_t StepsToLowCoin, NewCoinValue;
  Cell Grid[kGridSize][kGridSize];  // [row][column]; unnamed cells stay empty
  int32_t Loaded;                   // 1 after a successful read
};

struct LevelsState {  // everything the level table keeps
  // Slots addressed by level index; `count` slots were filled by the latest reading of the
  // tuning file. Slots beyond it keep what an earlier reading left (or zeros).
  LevelRecord table[kLevelSlots];
  int32_t count = 0;
};
extern LevelsState gLevels;

// Registers the 80 keys; 1 when every registration succeeded.
// The game's tuning keys, in registration order: the name in the tuning file, the kind of
// value, the GameState member it sets and its range. Registration and the check of a loaded
// game block both read this one table.
enum GameTuningKeyType : uint8_t { kTuningKeyBool, kTuningKeyInt, kTuningKeyFloat };
struct GameTuningKey {
  const char* name;
  GameTuningKeyType type;
  size_t offset;  // of the member in GameState
  double min, max;
};
const GameTuningKey* GameTuningKeys(size_t* count);

int RegisterTuningKeys();

// Reads the script at path into record (defaults first); 1 when read, 0 when it cannot be
// loaded (the record then holds the defaults and an empty grid).
int ReadLevelScript(LevelRecord* record, const char* path);
// The same over a script text in memory (not NUL-terminated); always reads it.
int ParseLevelScriptText(LevelRecord* record, const char* text, size_t size);

// The tuning file's level lines: "READLEVELS" restarts the count, "LEVEL" fills the next slot
// from the script of level value (rounded). 1 for those two names, 0 for any other.
int OnTuningLevelLine(const char* name, int32_t levelNumber, float value);
// OnTuningLevelLine in the shape of gTuning.unknownKeyHook.
void TuningLevelLineHook(const char* name, int32_t levelNumber, float value);

// Writes a stone of the shape with its head at (r, c): the head (kind 2) and the parts below it
// (kind 5) that fall on valid cells; with erase set, those cells are cleared instead.
void PlaceStone(Cell (*grid)[kGridSize], int32_t r, int32_t c, int32_t shape, int32_t erase);

}  // namespace tc
