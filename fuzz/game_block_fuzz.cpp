// Game-state blocks come from the score file on disk, where anyone may edit them. A block either
// loads as a record that passes every check (and can be played on and saved again), or leaves
// nothing to continue; never a crash.
//
// Inputs of a whole block's size are loaded as stored bytes. Shorter inputs are patches to the
// initial record, each 6 bytes (word index u16, value u32), so that small inputs reach the
// checks behind the checksum: the patched record is saved scrambled, with a real checksum when
// the first byte is odd and a checksum of 0 otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/rules/saved_game.h"
#include "game/screens/game_frame.h"
#include "game/screens/road_map.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_flags.h"

namespace {

using tc::GameState;

uint8_t gBlock[tc::kGameStateSize];

void Scramble(uint8_t* block) {
  static uint8_t stream[tc::kGameStateSize];
  static const bool filled = [] {
    for (uint32_t i = 0; i < tc::kGameStateSize; ++i)
      stream[i] = tc::GameStateScrambleByte(i, tc::formats::kGameStateKey);
    return true;
  }();
  (void)filled;
  for (uint32_t i = 0; i < tc::kGameStateSize; ++i) block[i] ^= stream[i];
}

void BlockFromPatches(const uint8_t* data, size_t size) {
  GameState plain;
  tc::InitGameStateRecord(&plain);
  auto* words = reinterpret_cast<uint8_t*>(&plain);
  for (size_t at = 1; at + 6 <= size; at += 6) {
    uint16_t index;
    std::memcpy(&index, data + at, 2);
    const size_t offset = 4 * static_cast<size_t>(index % (tc::kGameStateSize / 4));
    std::memcpy(words + offset, data + at + 2, 4);
  }
  plain.Checksum = (data[0] & 1) ? tc::Crc32(&plain, offsetof(GameState, Checksum), 0) : 0;
  std::memcpy(gBlock, &plain, sizeof gBlock);
  Scramble(gBlock);
}

bool SameRecord(const GameState& a, const GameState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (size >= tc::kGameStateSize)
    std::memcpy(gBlock, data, sizeof gBlock);
  else
    BlockFromPatches(data, size);

  tc::InitGameStateRecord(&tc::gGameState);
  GameState nothing;
  tc::InitGameStateRecord(&nothing);

  const int loaded = tc::LoadGameStateBytes(gBlock, sizeof gBlock);
  if (loaded != tc::kGameBlockSound) {  // refused, or whole but unsound: nothing to continue
    if (!SameRecord(tc::gSavedGame.state, nothing)) std::abort();
    return 0;
  }
  if (!tc::IsGameStateSound(tc::gSavedGame.state)) std::abort();

  // Play the game on for 200 frames of the field (the intro and the menu state put away), then
  // save and load it again: a record that was taken must stay one that the next start takes.
  tc::gGameState = tc::gSavedGame.state;
  tc::gScreenFlags.introActive = 0;
  tc::gScreenFlags.menuShown = 0;
  for (int frame = 0; frame < 200; ++frame) {
    tc::UpdateGameFrame();
    if (!tc::IsGameStateSound(tc::gGameState)) std::abort();
  }
  char* saved = nullptr;
  size_t savedSize = 0;
  FILE* out = open_memstream(&saved, &savedSize);
  if (out == nullptr || tc::SaveGameState(out) != 1) std::abort();
  std::fclose(out);
  const GameState played = tc::gGameState;
  if (savedSize != tc::kGameStateSize || tc::LoadGameStateBytes(saved, savedSize) != 1 ||
      !SameRecord(tc::gSavedGame.state, played))
    std::abort();
  std::free(saved);

  // The level select and the road between levels over the restored values: progress and
  // difficulty as a settings file may hold them, the level index as the block held it. The
  // road's end starts the level (or a chapter's scenes), and the game stays sound throughout.
  uint32_t* settings = tc::gScoreFile.settings;
  settings[tc::kSettingDifficulty] = static_cast<uint32_t>(played.Score);
  settings[tc::kSettingBestLevel0 + static_cast<uint32_t>(played.Lives) % 3] =
      static_cast<uint32_t>(played.LevelIndex);
  tc::EnterLevelSelect();
  for (int frame = 0; frame < 20; ++frame) {
    tc::UpdateScreensFrame();
    tc::UpdateGameFrame();
  }
  tc::HideRoadMap();
  tc::gScreenFlags.menuShown = 0;
  tc::StartRoadMapTransition(2);
  for (int frame = 0; frame < 200; ++frame) {
    tc::UpdateScreensFrame();
    tc::UpdateGameFrame();
    if (!tc::IsGameStateSound(tc::gGameState)) std::abort();
  }
  tc::EndStoryScene(0);
  tc::EndStarsScene(0);
  tc::EndTearScene(0);
  tc::InitGameStateRecord(&tc::gGameState);
  return 0;
}
