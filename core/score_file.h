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

// What the game-state read hook found in its block.
enum GameBlockRead : int {
  kGameBlockRefused = 0,  // cut or damaged: the whole file is refused
  kGameBlockSound = 1,    // read and taken
  kGameBlockUnsound = 2,  // read whole, but no game to continue; the rest of the file loads
};
// The game-state block between the image and the closing tag; null until the game sets them.
// The read hook gives a GameBlockRead; the write hook gives 0 on failure, which fails the save.
using GameStateReadHook = int (*)(FILE*);
using GameStateWriteHook = int (*)(FILE*);

// The file's bytes up to the game-state block, as stored.
struct ScoreFileImage {
  char tag[16];
  uint32_t version;
  uint32_t settings[kSettingsWords];
  ControlBinding bindings[2][16];
  uint8_t zero[64];
  char playerNames[kPlayerNames][kNameSize];
  char tag2[16];
  HighScoreEntry tables[kScoreTables][kScoreRows];
};

// What the saves so far wrote (for checks of the shut-down order).
struct ScoreFileSaves {
  int count = 0;
  uint32_t resolution = 0;   // settings words at the last save
  uint32_t colourDepth = 0;
};

constexpr int kScoreFolderSize = 4096;

// Everything the score-file module changes while it runs.
struct ScoreFileState {
  uint32_t settings[kSettingsWords];
  ControlBinding controlBindings[2][16];
  char playerNames[kPlayerNames][kNameSize];
  char currentPlayerName[kNameSize];
  HighScoreEntry highScoreTables[kScoreTables][kScoreRows];
  GameStateReadHook gameStateReadHook;
  GameStateWriteHook gameStateWriteHook;
  ScoreFileImage image;
  ScoreFileSaves saves;
  char folder[kScoreFolderSize];  // the save folder once chosen; "" when there is none
  bool folderChosen;
  bool keepOff;  // the file in the save folder was refused and is still there: never saved over
};
extern ScoreFileState gScoreFile;

// The program's own bindings: six slots a player.
constexpr int kDefaultBindingSlots = 6;
extern const ControlBinding kDefaultBindings[2][kDefaultBindingSlots];
void RestoreDefaultBindings();  // the defaults into the bindings in use (slots 0..5)

void ResetScoreFile();  // defaults for everything the file holds (the best levels are kept)
// 1 when a valid file was read (also when only its saved game was unsound: nothing to
// continue); 0 leaves the defaults. The file is read from the save folder,
// else (a read-only install) from the current folder. A refused file moves aside under a name
// of its own ("TUMBCROP.SCO.bad", ".bad.1", ...; the newest few are kept) with one line on
// stderr; one that cannot even be moved is never saved over.
int LoadScoreFile();
int LoadScoreFileFromStream(FILE* file);  // the checks of LoadScoreFile on an open file
// Atomic: the old file stays whole when anything fails, and one line on stderr says why.
void SaveScoreFile();
// The save folder: the current one when files can be made there, else the user's data folder;
// chosen once by the first call (or load, or save). "" when there is none.
const char* ChooseScoreFileFolder();
const char* ScoreFileFolder();  // the save folder if chosen already, else ""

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

const ScoreFileSaves& ScoreFileSaveLog();

}  // namespace tc
