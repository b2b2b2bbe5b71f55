// Resource loading at start-up and the loading screen: the backdrops, the field pictures, the
// tuning keys with the tuning file and its level scripts, the game's sprite list, the effects,
// the fonts and the sounds, loaded in one pass while a small loading picture is stepped. Also a
// progress bar drawn from an SPR24 picture, which the game itself does not use.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

struct ImageBuffer;

enum Backdrop : int32_t {
  kTitleBackdrop, kMenuBackdrop, kTearBackdrop, kStarsBackdrop, kFieldBackdrop, kFlyerBackdrop,
  kBackdropCount,
};
constexpr int32_t kGameSpriteCount = 64;
extern const SpriteFileEntry kGameSpriteList[kGameSpriteCount];  // path and slot, in load order

struct LoadingState {
  ImageBuffer* backdrops[kBackdropCount] = {};  // converted to the display; null until loaded
  SpriteFileEntry spriteList[kGameSpriteCount] = {};  // the list as loaded, with its flags
  // The loading picture: an SPR24 slot (below 256), or -1 for the sprite file shown through
  // the sprite slot and object.
  int32_t pictureSlot = -1, spriteSlot = 54, spriteObject = 912;
  char path[64] = "RES\\UI\\M_LOAD.IMG";
  uint32_t lastTick = 0;     // tick count of the last step
  void (*present)() = nullptr;  // shows the frame (the program's PresentFrame); null: render
  int32_t progressSlot = -1;    // the progress picture's SPR24 slot
  float lastProgress = -1.0f;   // the value it last showed
};
extern LoadingState gLoading;

// 1 when every required part loaded; 0 after one line on stderr naming what is missing.
int LoadResources();
const ImageBuffer* BackdropPicture(Backdrop which);  // null when it did not load
void ShowLoadingScreen();
void TickLoadingScreen();  // steps the loading picture, at most once per 100 ms
void FinishLoadingScreen();
void PresentLoadingFrame();  // shows the frame drawn so far while the loading screen is up
// The progress bar: a picture of at least 3 frames (empty bar, full bar, ..., work frame).
int LoadProgressSprite(const char* path, int32_t slot);
void DrawProgress(float value, int32_t force, int32_t reverse, int32_t colourByLevel);
void ReleaseLoading();  // frees the backdrops

}  // namespace tc
