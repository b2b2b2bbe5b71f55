#include "game/screens/game_over.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/format_constants.h"
#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/widgets.h"
#include "game/ui/dialogs.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace tc {
namespace {

constexpr int32_t kGameCompleted = kRoadMapPointCount;  // LevelIndex once the last level is won
constexpr uint32_t kGameOverPauseMs = 1000;  // the banner stands alone this long
constexpr uint32_t kReportWaitMs = 500;      // before and after the browser is asked
constexpr int kReportAddressSize = 1024;

// The score record, little-endian, as the score server reads it.
constexpr int kTableIdAt = 0, kFormatAt = 4, kSenderTextAt = 8, kSenderNumberAt = 60,
              kNameAt = 64, kScoreAt = 76, kLevelAt = 80, kDifficultyAt = 88;
constexpr int kSenderTextChars = 51, kNameChars = 11;  // each followed by its NUL
constexpr uint32_t kTimedTable = 500, kOtherTable = 501, kRecordFormat = 100;
static_assert(sizeof formats::kReportSenderText <= kSenderTextChars + 1);
static_assert(sizeof formats::kReportAddress + 2 * kReportRecordSize <= kReportAddressSize);

void PutWord(uint8_t* record, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// At most `chars` characters; the zeroed record holds the terminator after them.
void PutText(uint8_t* record, int at, const char* text, int chars) {
  if (text == nullptr) return;
  const size_t n = strnlen(text, static_cast<size_t>(chars));
  std::memcpy(record + at, text, n);
}

void Wait(uint32_t ms) {
  if (plat::Platform* p = plat::Current()) p->Sleep(ms);
}

}  // namespace

void ShowGameOverBanner() {
  GameState& g = gGameState;
  g.TurnState = kTurnGameOver;
  gScreenFlags.menuShown = 1;
  // The tips are for play: the line would stand still under the banner, still telling how to
  // move a fruit.
  HideTextLayer(&gText.hintTextLayer);
  if (g.LevelIndex < kGameCompleted) {
    SpriteObject* banner = &gObjects.table[kGameOverObject];
    AttachSprite(&gSprites.table[kGameOverSprite], banner);
    PlaceObject(banner, 0, 0, kGameOverLayer);
    PlaySoundAt(kSoundGameOver, kDefaultSoundX, kDefaultSoundY, 0, 0, 0);
  }
  StopSound(kMusicMenus);
}

void FinishGameScores() {
  const GameState& g = gGameState;
  ScoreFileState& f = gScoreFile;
  gVideo.redrawFrames = 3;
  ShowGameOverBanner();
  if (gScreenFlow.presentFrame != nullptr) gScreenFlow.presentFrame();
  Wait(kGameOverPauseMs);

  int row = kScoreRows;
  if (!FindScoreRank(g.GameMode, g.Score, &row) || row < 0 || row >= kScoreRows) return;
  std::memcpy(f.currentPlayerName, f.playerNames[0], kNameSize);
  f.currentPlayerName[kNameSize - 1] = '\0';
  ui::ShowHighScores(row, g.Score);
  gVideo.redrawFrames = 3;
  std::memcpy(f.playerNames[0], f.currentPlayerName, kNameSize);  // the next entry's default
  InsertScore(g.GameMode, g.Score);
  SaveScoreFile();
  if (row == 0 && ui::ShowSendScore() == kIdOk) SubmitScoreOnline(g.Score, f.currentPlayerName);
}

void ShowTopScores() { ui::ShowHighScores(-1, 0); }

void SubmitScoreOnline(int32_t score, const char* playerName) {
  const GameState& g = gGameState;
  uint8_t record[kReportRecordSize] = {};
  PutWord(record, kTableIdAt, g.GameMode == kGameTimed ? kTimedTable : kOtherTable);
  PutWord(record, kFormatAt, kRecordFormat);
  PutText(record, kSenderTextAt, formats::kReportSenderText, kSenderTextChars);
  PutWord(record, kSenderNumberAt, formats::kReportSenderNumber);
  PutText(record, kNameAt, playerName, kNameChars);
  PutWord(record, kScoreAt, static_cast<uint32_t>(score));
  PutWord(record, kLevelAt, static_cast<uint32_t>(g.LevelIndex) + 1);
  PutWord(record, kDifficultyAt, static_cast<uint32_t>(CurrentDifficulty()));

  plat::Platform* p = plat::Current();
  const uint32_t seed = (p != nullptr ? p->TickCountMs() : 0) ^ formats::kReportSeedKey;
  char letters[kReportTextSize];
  EncodeScoreSubmission(record, letters, seed);
  char address[kReportAddressSize];
  std::snprintf(address, sizeof address, "%s%s", formats::kReportAddress, letters);
  if (p == nullptr) return;
  // The browser comes up over a minimised game; what it makes of the address is not looked at.
  p->MinimizeWindow();
  p->Sleep(kReportWaitMs);
  p->OpenUrl(address);
  p->Sleep(kReportWaitMs);
}

}  // namespace tc
