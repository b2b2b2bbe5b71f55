// The video layer: the display modes on offer, the display description every drawing routine
// reads, the emulated full-screen mode with its flip chain and 8-bit palette, the per-frame lock
// and flip, and the hand-over of the screen to dialogs. One thread; all state is in gVideo.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace tc::plat {
class Platform;
}

namespace tc {

struct DisplayInfo {
  int32_t Width, Height, Pitch, Size, ColourMode, BytesPerPixel;
  uint32_t RedMask, GreenMask, BlueMask;
  int32_t RedShift, GreenShift, BlueShift, RedBits, GreenBits, BlueBits, Scaled;
  double Scale, InvScale;
  uint8_t* BackBufferBits;
  uint8_t* RenderTarget;
  uint8_t* BackgroundBuffer;
  uint8_t* ComposeBuffer;
};

constexpr int kVideoTracedTexts = 64;  // distinct debug texts remembered (later ones repeat)

// Everything the video layer changes while it runs.
struct VideoState {
  // All art and positions are laid out in this space (1024 x 768) and scaled to the display.
  int layoutWidth = 1024, layoutHeight = 768;
  DisplayInfo displayInfo = {};
  // [resolution index 0..2 = 640, 800, 1024 wide][depth index 0..4 = 8, 15, 16, 24, 32 bits]:
  // 1 when the display offers that mode. Depth indices are ColourMode numbers.
  int videoModeFlags[3][5] = {};
  int backBufferCount = 2, pageCount = 3, gdiOutputMode = 0, windowedMode = 0,
      noVideoMemoryFlag = 0, gdiNestingDepth = 0;
  // The first frame of a run has nothing on screen to keep, so it starts as a full redraw over
  // every page of the largest flip chain, like any other change of screen.
  int redrawFrames = 3;
  plat::Platform* device = nullptr;     // the display between InitDirectDraw and ShutdownVideo
  bool pages = false;                   // the flip chain exists
  bool screenPalette = false;           // an 8-bit mode with its palette is set
  uint8_t screenEntries[256 * 4] = {};  // R, G, B, flags per entry
  bool snapshot = false;                // the platform holds the image shown behind dialogs
  plat::Surface locked;
  uint64_t tracedHashes[kVideoTracedTexts] = {};  // of the texts DebugTrace has printed
  int tracedCount = 0;
};
extern VideoState gVideo;

int BytesPerPixelOfMode(int colourMode);  // 1, 2, 2, 3, 4; 0 for any other value
int CountBits(uint32_t mask);

// Mode list and the choice of an offered mode. Resolution and depth are read and rewritten.
int EnumerateVideoModes();  // 1 when a mode list was read
int ValidateVideoMode(uint32_t* resolution, uint32_t* depth);  // 0 (and 0, 0) when none offered
int PickAnyVideoMode(uint32_t* resolution, uint32_t* depth);   // 0 (untouched) when none offered
int PickDepthForResolution(uint32_t* resolution, uint32_t* depth);
// Colour class 0 = 256 colours, 1 = high colour, 2 = true colour; depth 0 when not offered.
int GetDepthForClass(uint32_t resolution, uint32_t colourClass, uint32_t* depth);

// Scale, pitch, size and the nominal pixel format from Width, Height and ColourMode.
void InitDisplayInfo(DisplayInfo* info);
int InitDirectDraw();  // takes the current platform as the display device; needs a window
// Sets the mode (32 and 24 bits stand in for each other once), builds the flip chain and
// completes gVideo.displayInfo with the real pixel format; 0 when the mode or the pages fail.
int SetVideoMode(int width, int height, int bitsPerPixel);
// Bracket one full-screen frame. The lock restores lost pages (and asks for three full redraws)
// and publishes the back page in gVideo.displayInfo (BackBufferBits, RenderTarget, Pitch, Size).
int LockBackBuffer();
void UnlockAndFlip();
// The back page of the last successful lock; valid until UnlockAndFlip.
const plat::Surface& LockedSurface();
// 8-bit modes: entries 10..245 of the screen palette from the game palette; clearFirst shows a
// black page first. ApplyScreenPalette sends the whole screen palette again.
void UploadPalette(int clearFirst);
void ApplyScreenPalette();
// enter != 0: hand the screen to dialogs (nests); 0: take it back.
void SuspendVideoForGdi(int enter);
void ShutdownVideo();  // restores the display mode and drops the pages; a second call is a no-op
// Silent unless TUMBCROP_DEBUG is set; then each distinct text goes to stderr once.
void DebugTrace(const char* text);

}  // namespace tc
