// Opens a dialog in a real window over a frame whose left half is red and right half blue
// (1024x768 at 32 bits). Creates the file named by its first argument once the dialog has been
// on screen for half a second, then waits for the user; 2 when nobody answered within 30 s.
//   options: exits 0 when OK was pressed (the settings saved) with the sound switched on
//   scores:  the high scores with a new fourth row for "Ann"; exits 0 when OK took "Zoe"
// Anything else the user did exits 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "core/score_file.h"
#include "game/ui/dialogs.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace {

constexpr int kReadyTicks = 10;
constexpr int kGiveUpTicks = 600;

struct Driver {
  std::string ready;
  int ticks = 0;
} gDriver;

bool Pump(uint32_t* nextTickMs) {
  *nextTickMs = 50;
  if (++gDriver.ticks == kReadyTicks && !gDriver.ready.empty()) {
    if (std::FILE* f = std::fopen(gDriver.ready.c_str(), "w")) std::fclose(f);
  }
  return gDriver.ticks < kGiveUpTicks;
}

void FillHalves(const tc::plat::Surface& s) {
  const uint8_t red[4] = {0x00, 0x00, 0xFF, 0x00};  // B, G, R, X
  const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0x00};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) std::memcpy(s.Row(y) + x * 4, x < s.width / 2 ? red : blue, 4);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tc;
  if (argc > 1) gDriver.ready = argv[1];
  const bool scores = argc > 2 && std::strcmp(argv[2], "scores") == 0;
  ResetProgram();
  std::string error;
  std::unique_ptr<plat::Platform> platform =
      plat::CreateSdlPlatform(plat::SdlOptions{.windowed = true}, &error);
  if (!platform) {
    std::fprintf(stderr, "xvfb_dialog: %s\n", error.c_str());
    return 3;
  }
  plat::SetCurrent(platform.get());
  gVideo.displayInfo.Width = 1024;
  gVideo.displayInfo.Height = 768;
  gVideo.displayInfo.ColourMode = 4;
  EnumerateVideoModes();
  InitDisplayInfo(&gVideo.displayInfo);
  if (!platform->CreateWindow("Tumblecrop", 1024, 768) || !InitDirectDraw() ||
      !SetVideoMode(1024, 768, 32)) {
    std::fprintf(stderr, "xvfb_dialog: no window or mode\n");
    return 3;
  }
  for (int frame = 0; frame < 3; ++frame) {
    if (!LockBackBuffer()) continue;
    FillHalves(LockedSurface());
    UnlockAndFlip();
  }
  uint32_t* words = gScoreFile.settings;
  words[kSettingResolution] = 2;
  words[kSettingColourDepth] = 4;
  words[kSettingMusicOn] = 1;
  words[kSettingSoundOn] = 0;
  words[kSettingSoundVolume] = 3;
  words[kSettingMusicVolume] = 7;
  words[kSettingQuickTips] = 1;
  for (int i = 0; i < kScoreRows; ++i) {
    HighScoreEntry& e = gScoreFile.highScoreTables[0][i];
    std::snprintf(e.name, sizeof e.name, "Player %d", i + 1);
    e.score = 100000 - 9000 * i;
  }
  std::strcpy(gScoreFile.currentPlayerName, "Ann");
  gDialogHost.hooks.pump = Pump;
  bool done = false;
  if (scores) {
    ui::ShowHighScores(3, 5000);
    done = std::strcmp(gScoreFile.currentPlayerName, "Zoe") == 0;
  } else {
    ui::ShowOptionsDialog(1);
    done = ScoreFileSaveLog().count == 1 && words[kSettingSoundOn] == 1;
  }
  const int code = gDriver.ticks >= kGiveUpTicks ? 2 : done ? 0 : 1;
  ShutdownVideo();
  platform->DestroyWindow();
  plat::SetCurrent(nullptr);
  return code;
}
