// The settings and score file "TUMBCROP.SCO": settings, control bindings, player names, the
// high-score tables and the game in progress (through the game's hooks), kept between runs in
// the save folder; and the encoder of the score report sent for a new first place.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tc {

constexpr int kSettingsWords = 265;
enum SettingWord : int {
  kSettingResolution = 0,  // 0 = 640x480, 1 = 800x600, 2 = 1024x768
  kSettingColourDepth = 1, // colour-mode number 0..4
  kSettingMusicOn = 2,
  kSettingSoundOn = 3,
  kSettingSoundVolume = 4,  // 0 loudest .. 10
  kSettingMusicVolume = 5,
  kSettingQuickTips = 6,
  kSettingInstallId = 8,
  kSettingDifficulty = 9,
  kSettingBestLevel0 = 10,  // 10..12: best level by difficulty, 13 spare
};

constexpr int kNameSize = 40;
constexpr int kPlayerNames = 4;
constexpr int kScoreTables = 4;
constexpr int kScoreRows = 10;
constexpr int kScoreFileImageSize = 5256;

struct ControlBinding {
  uint32_t device;  // 1 keyboard, 2 joypad 1, 3 joypad 2
  uint32_t code;
};

struct HighScoreEntry {  // 92 bytes, as stored
  char name[kNameSize];
  int32_t score;  // 0: empty row
  uint8_t zero[32];
  uint32_t guardA, guardB;
  uint32_t checksumA, checksumB;
};

extern uint32_t gSettings[kSettingsWords];
extern ControlBinding gControlBindings[2][16];
extern char gPlayerNames[kPlayerNames][kNameSize];
extern char gCurrentPlayerName[kNameSize];
extern HighScoreEntry gHighScoreTables[kScoreTables][kScoreRows];

// The game-state block between the image and the closing tag; null until the game sets them.
// A hook gives 0 on failure, which fails the whole load or save.
extern int (*gGameStateReadHook)(FILE*);
extern int (*gGameStateWriteHook)(FILE*);

void ResetScoreFile();
int LoadScoreFile();  // 1 when a valid file was read; 0 leaves the defaults (a refused file is
                      // kept as "TUMBCROP.SCO.bad" unless one is there already)
int LoadScoreFileFromStream(FILE* file);  // the checks of LoadScoreFile on an open file
void SaveScoreFile();  // atomic: the old file stays whole when anything fails
const char* ScoreFileFolder();  // the save folder, chosen at the first load or save; "" if none

int IsScoreEntryValid(const HighScoreEntry* entry);
uint32_t ScoreEntryChecksumA(const HighScoreEntry* entry);
uint32_t ScoreEntryChecksumB(const HighScoreEntry* entry);
int FindScoreRank(int table, int32_t score, int* row);  // 1 with the first lower row, else 0
int InsertScore(int table, int32_t score);  // 2 in row 0, 4 in another row, 0 not placed
void ClearScoreTable(int table);

// Score report: the 104-byte record gets the seed (bytes 100..103) and the CRC of bytes 0..95
// (96..99), bytes 0..99 are scrambled in place, and out receives 208 letters and a NUL.
constexpr int kReportRecordSize = 104;
constexpr int kReportTextSize = 212;
void EncodeScoreSubmission(uint8_t* record, char* out, uint32_t seed);
uint8_t SubmissionStreamByte(uint32_t position, uint32_t seed);

// What the saves so far wrote (for checks of the shut-down order).
struct ScoreFileSaves {
  int count = 0;
  uint32_t resolution = 0;   // settings words at the last save
  uint32_t colourDepth = 0;
};
const ScoreFileSaves& ScoreFileSaveLog();
// Every static of the module back to its start (hooks null, no folder chosen), then defaults.
void ResetScoreFileState();

}  // namespace tc
