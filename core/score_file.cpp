#include "core/score_file.h"

#include <cstring>

namespace tc {

uint32_t gSettings[kSettingsWords];

namespace {

ScoreFileSaves gSaves;

constexpr uint32_t kDefaults[] = {2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

void ResetScoreFile() {
  uint32_t kept[4];
  std::memcpy(kept, gSettings + kSettingBestLevel0, sizeof kept);
  std::memset(gSettings, 0, sizeof gSettings);
  std::memcpy(gSettings, kDefaults, sizeof kDefaults);
  std::memcpy(gSettings + kSettingBestLevel0, kept, sizeof kept);
}

int LoadScoreFile() {
  ResetScoreFile();
  return 0;
}

void SaveScoreFile() {
  ++gSaves.count;
  gSaves.resolution = gSettings[kSettingResolution];
  gSaves.colourDepth = gSettings[kSettingColourDepth];
}

const ScoreFileSaves& ScoreFileSaveLog() { return gSaves; }

void ResetScoreFileState() {
  gSaves = ScoreFileSaves{};
  std::memset(gSettings, 0, sizeof gSettings);
  ResetScoreFile();
}

}  // namespace tc
