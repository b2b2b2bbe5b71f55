// The settings and score file. The file format lands with the core-data work; until then the
// settings live only in memory with their defaults, and saving counts the saves so the program's
// shut-down order can be checked.
#pragma once

#include <cstdint>

namespace tc {

constexpr int kSettingsWords = 265;
enum SettingWord : int {
  kSettingResolution = 0,  // 0 = 640x480, 1 = 800x600, 2 = 1024x768
  kSettingColourDepth = 1, // colour-mode number 0..4
  kSettingMusicOn = 2,
  kSettingSoundOn = 3,
  kSettingSoundVolume = 4,
  kSettingMusicVolume = 5,
  kSettingQuickTips = 6,
  kSettingInstallId = 8,
  kSettingDifficulty = 9,
  kSettingBestLevel0 = 10,
};

extern uint32_t gSettings[kSettingsWords];

void ResetScoreFile();
int LoadScoreFile();   // 1 when a valid file was read; 0 leaves the defaults
void SaveScoreFile();

// What the saves so far wrote (for checks of the shut-down order).
struct ScoreFileSaves {
  int count = 0;
  uint32_t resolution = 0;   // settings words at the last save
  uint32_t colourDepth = 0;
};
const ScoreFileSaves& ScoreFileSaveLog();
void ResetScoreFileState();

}  // namespace tc
