// Shared by the score-file tests: the file's layout as offsets, game-state hooks that write and
// read a block of the game's size, and a known, non-default state of every record.
#pragma once

#include <cstdio>
#include <cstring>

#include "core/score_file.h"
#include "tests/core/settings/temp_folder.h"

namespace tc::test {

constexpr size_t kImageSize = 5256;
constexpr size_t kTagSize = 16;
constexpr size_t kGameStateSize = 45312;
constexpr size_t kFileSize = kImageSize + kGameStateSize + kTagSize;

inline size_t SettingAt(int word) { return 20 + 4 * static_cast<size_t>(word); }
inline size_t StoredNameAt(int index) { return 1400 + 40 * static_cast<size_t>(index); }
inline size_t EntryAt(int table, int row) { return 1576 + 92 * static_cast<size_t>(table * 10 + row); }

inline void PutWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline uint32_t GetWord(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The game's side of the file: a block of kGameStateSize bytes.
struct GameState {
  static inline Bytes toWrite = Bytes(kGameStateSize, 0x5C);
  static inline Bytes read;
  static inline int readResult = 1;
  static inline int writeResult = 1;

  static int Write(FILE* f) {
    size_t half = writeResult ? toWrite.size() : toWrite.size() / 2;
    return std::fwrite(toWrite.data(), 1, half, f) == half && writeResult;
  }
  static int Read(FILE* f) {
    read.assign(kGameStateSize, 0);
    return std::fread(read.data(), 1, read.size(), f) == read.size() ? readResult
                                                                      : kGameBlockRefused;
  }
  static void Install() {
    readResult = kGameBlockSound;
    writeResult = 1;
    gScoreFile.gameStateReadHook = Read;
    gScoreFile.gameStateWriteHook = Write;
  }
};

inline void SetName(char* to, const char* name) {
  std::memset(to, 0, kNameSize);
  std::strncpy(to, name, kNameSize - 1);
}

// Settings off their defaults (best levels 7, 8, 9 and spare 4), a changed binding, four names
// and three scores in table 0: 900 (Bob), 500 (Ann), 300 (Bob).
inline void SetKnownState() {
  const uint32_t words[14] = {1, 3, 0, 1, 4, 10, 0, 77, 0x12345678, 2, 7, 8, 9, 4};
  std::memcpy(gScoreFile.settings, words, sizeof words);
  gScoreFile.controlBindings[1][5] = ControlBinding{2, 3};
  const char* names[4] = {"Ann", "Bob", "Cy", "Di"};
  for (int i = 0; i < kPlayerNames; ++i) SetName(gScoreFile.playerNames[i], names[i]);
  SetName(gScoreFile.currentPlayerName, "Ann");
  InsertScore(0, 500);
  SetName(gScoreFile.currentPlayerName, "Bob");
  InsertScore(0, 900);
  InsertScore(0, 300);
}

}  // namespace tc::test
