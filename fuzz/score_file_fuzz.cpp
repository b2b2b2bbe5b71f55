// Score files come from the disk, where anyone may edit them: any bytes must either load as a
// file that passes every check or leave the defaults, never a crash or an unterminated name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/score_file.h"

namespace {

constexpr size_t kGameStateBytes = 64;  // the stand-in game-state block of the seeds

// 0xFF first: a damaged block (the file is refused); 0xFE: a whole but unsound one (the rest
// of the file still loads).
int ReadGameState(FILE* f) {
  uint8_t block[kGameStateBytes];
  if (std::fread(block, 1, sizeof block, f) != sizeof block || block[0] == 0xFF)
    return tc::kGameBlockRefused;
  return block[0] == 0xFE ? tc::kGameBlockUnsound : tc::kGameBlockSound;
}

void CheckName(const char* name) {
  if (strnlen(name, tc::kNameSize) >= static_cast<size_t>(tc::kNameSize)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tc::gScoreFile = tc::ScoreFileState{};  // a fresh module, as a new program has it
  tc::gScoreFile.gameStateReadHook = ReadGameState;
  FILE* f = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr;
  int loaded = tc::LoadScoreFileFromStream(f);
  if (f != nullptr) std::fclose(f);

  CheckName(tc::gScoreFile.currentPlayerName);
  for (const char* name : tc::gScoreFile.playerNames) CheckName(name);
  for (auto& table : tc::gScoreFile.highScoreTables)
    for (const tc::HighScoreEntry& e : table) {
      CheckName(e.name);
      if (!tc::IsScoreEntryValid(&e)) std::abort();
    }
  if (tc::gScoreFile.settings[tc::kSettingResolution] > 2 || tc::gScoreFile.settings[tc::kSettingColourDepth] > 4 ||
      tc::gScoreFile.settings[tc::kSettingSoundVolume] > 10 || tc::gScoreFile.settings[tc::kSettingMusicVolume] > 10)
    std::abort();
  if (!loaded && tc::gScoreFile.settings[tc::kSettingResolution] != 2) std::abort();

  // What the game does next with a loaded file: a new score (its row must pass the checks
  // of the next load), and its report.
  int32_t score = 0;
  if (size >= 4) std::memcpy(&score, data + size - 4, 4);
  int row = 0;
  int ranked = tc::FindScoreRank(0, score, &row);
  if (ranked != (tc::InsertScore(0, score) != 0)) std::abort();
  if (row < tc::kScoreRows && !tc::IsScoreEntryValid(&tc::gScoreFile.highScoreTables[0][row]))
    std::abort();
  uint8_t record[tc::kReportRecordSize] = {};
  std::memcpy(record, data, size < sizeof record ? size : sizeof record);
  char text[tc::kReportTextSize];
  tc::EncodeScoreSubmission(record, text, static_cast<uint32_t>(score));
  if (std::strlen(text) != 2 * tc::kReportRecordSize) std::abort();
  return 0;
}
