#include "graphics/video/video.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "graphics/palette/game_palette.h"
#include "platform/display_modes.h"
#include "platform/file_system.h"
#include "platform/platform.h"

namespace tc {
namespace {

constexpr int kFullRedrawFrames = VideoState{}.redrawFrames;

// The resolution and depth indices are those of the display mode table.
constexpr int kResolutions = plat::kDisplaySizeCount;
constexpr int kDepths = plat::kDisplayDepthCount;
static_assert(std::extent_v<decltype(VideoState::videoModeFlags), 0> == kResolutions &&
              std::extent_v<decltype(VideoState::videoModeFlags), 1> == kDepths);

struct ChannelMasks {
  uint32_t red, green, blue;
};

// The masks of a depth index (= ColourMode) as the mode table gives them.
constexpr ChannelMasks NominalMasks(int depth) {
  const plat::DisplayDepth& d = plat::kDisplayDepths[depth];
  return {d.redMask, d.greenMask, d.blueMask};
}

// The depth chosen for a resolution that lacks the requested one: the first rule whose
// requested depth matches (-1: any) and whose depth is offered gives that depth. A missing
// 15 or 16 is exchanged for its twin, and 24 or 32 likewise, before the plain preference order.
struct DepthRule {
  int requested, offered;
};
constexpr DepthRule kDepthRules[] = {
    {2, 1}, {1, 2}, {4, 3}, {3, 4}, {-1, 0}, {-1, 2}, {-1, 1}, {-1, 4}, {-1, 3},
};
// Any mode at all: depths in this order, each at 640, 800, 1024.
constexpr int kAnyModeDepthOrder[kDepths] = {0, 2, 1, 4, 3};
// Per colour class: the depth preferred, then the one that stands in for it.
constexpr int kClassDepths[3][2] = {{0, 0}, {2, 1}, {4, 3}};

// 8-bit modes: until the game palette arrives, entries 10.., 74.. and 138.. hold ramps of 64
// reds, greens and blues.
constexpr int kRampFirst[3] = {10, 74, 138};
constexpr int kRampLength = 64;

int DepthIndexOfBits(int bits) {
  for (int d = 0; d < kDepths; ++d)
    if (plat::kDisplayDepths[d].bits == bits) return d;
  return -1;
}

int ResolutionIndexOf(int width, int height) {
  for (int r = 0; r < kResolutions; ++r)
    if (plat::kDisplaySizes[r].width == width && plat::kDisplaySizes[r].height == height)
      return r;
  return -1;
}

bool Offered(uint32_t resolution, int depth) {
  return gVideo.videoModeFlags[resolution][depth] != 0;
}

bool ResolutionOffersAny(uint32_t resolution) {
  for (int d = 0; d < kDepths; ++d)
    if (Offered(resolution, d)) return true;
  return false;
}

int LowestSetBit(uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

void SetChannels(DisplayInfo* info, const ChannelMasks& m) {
  info->RedMask = m.red;
  info->GreenMask = m.green;
  info->BlueMask = m.blue;
  info->RedShift = LowestSetBit(m.red);
  info->GreenShift = LowestSetBit(m.green);
  info->BlueShift = LowestSetBit(m.blue);
  info->RedBits = CountBits(m.red);
  info->GreenBits = CountBits(m.green);
  info->BlueBits = CountBits(m.blue);
}

// A 16-bit mode whose masks hold 15 bits is the 5-5-5 mode; only the three exact screen sizes
// count.
void OnDisplayMode(const plat::DisplayMode& mode) {
  int bits = mode.bits;
  if (bits == 16 &&
      CountBits(mode.redMask) + CountBits(mode.greenMask) + CountBits(mode.blueMask) == 15)
    bits = 15;
  int resolution = ResolutionIndexOf(mode.width, mode.height);
  int depth = DepthIndexOfBits(bits);
  if (resolution >= 0 && depth >= 0) gVideo.videoModeFlags[resolution][depth] = 1;
}

void SendScreenPalette(int first, int count) {
  uint8_t rgb[256 * 3];
  for (int i = 0; i < count; ++i)
    std::memcpy(rgb + i * 3, gVideo.screenEntries + (first + i) * 4, 3);
  gVideo.device->SetPalette(first, count, rgb);
}

void DropPages() {
  if (gVideo.pages) gVideo.device->ReleasePages();
  gVideo.pages = false;
  gVideo.screenPalette = false;
  gVideo.locked = plat::Surface{};
}

// The flip chain of BackBufferCount back pages; when the display cannot hold it, a chain of one
// back page, tried twice before giving up.
bool CreateFlipChain() {
  gVideo.pageCount = gVideo.backBufferCount + 1;
  if (gVideo.noVideoMemoryFlag) {
    gVideo.backBufferCount = 1;
    gVideo.pageCount = 2;
    DebugTrace("NoVideoMemory");
  }
  if (gVideo.device->CreatePages(gVideo.pageCount)) return true;
  gVideo.backBufferCount = 1;
  gVideo.pageCount = 2;
  for (int retry = 0; retry < 2; ++retry)
    if (gVideo.device->CreatePages(gVideo.pageCount)) return true;
  return false;
}

// Direct-colour modes: the format of the mode as set, which may differ from the one asked for.
void TakePixelFormat(const plat::DisplayMode& actual) {
  DisplayInfo& d = gVideo.displayInfo;
  d.BytesPerPixel = actual.bits <= 8 ? 1 : actual.bits <= 16 ? 2 : actual.bits <= 24 ? 3 : 4;
  SetChannels(&d, {actual.redMask, actual.greenMask, actual.blueMask});
  switch (d.BytesPerPixel) {
    case 4: d.ColourMode = 4; break;
    case 3: d.ColourMode = 3; break;
    case 2:
      d.ColourMode = (d.RedBits == 6 || d.GreenBits == 6 || d.BlueBits == 6) ? 2 : 1;
      break;
    default: d.ColourMode = 0; break;
  }
}

// 8-bit modes: the system's entries with the three ramps between them, sent whole.
void SetUpScreenPalette() {
  DisplayInfo& d = gVideo.displayInfo;
  d.ColourMode = 0;
  d.BytesPerPixel = 1;
  SetChannels(&d, NominalMasks(0));
  gVideo.device->GetSystemPalette(gVideo.screenEntries);
  for (int i = 0; i < kRampLength; ++i) {
    uint8_t level = static_cast<uint8_t>(i * 255 / 63);
    for (int c = 0; c < 3; ++c) {
      uint8_t* entry = gVideo.screenEntries + (kRampFirst[c] + i) * 4;
      entry[0] = entry[1] = entry[2] = 0;
      entry[c] = level;
    }
  }
  gVideo.screenPalette = true;
  SendScreenPalette(0, 256);
}

// FNV-1a over the text, so that DebugTrace remembers texts without owning copies of them.
uint64_t HashOfText(const char* text) {
  uint64_t h = 1469598103934665603ull;
  for (; *text != '\0'; ++text) h = (h ^ static_cast<uint8_t>(*text)) * 1099511628211ull;
  return h;
}

}  // namespace

VideoState gVideo;

int BytesPerPixelOfMode(int colourMode) {
  return colourMode >= 0 && colourMode < kDepths
             ? plat::BytesPerPixel(plat::kDisplayDepths[colourMode].format)
             : 0;
}

int CountBits(uint32_t mask) { return std::popcount(mask); }

int EnumerateVideoModes() {
  std::memset(gVideo.videoModeFlags, 0, sizeof gVideo.videoModeFlags);
  plat::Platform* platform = gVideo.device != nullptr ? gVideo.device : plat::Current();
  if (platform == nullptr) return 0;
  std::vector<plat::DisplayMode> modes = platform->ListModes();
  for (const plat::DisplayMode& mode : modes) OnDisplayMode(mode);
  // A layout smaller than a resolution never uses it.
  for (int r = 1; r < kResolutions; ++r)
    if (gVideo.layoutWidth < plat::kDisplaySizes[r].width)
      std::fill(std::begin(gVideo.videoModeFlags[r]), std::end(gVideo.videoModeFlags[r]), 0);
  return modes.empty() ? 0 : 1;
}

int ValidateVideoMode(uint32_t* resolution, uint32_t* depth) {
  if (*resolution > 2) *resolution = 2;
  if (*depth > 4) *depth = 4;
  bool any = false;
  for (uint32_t r = 0; r < kResolutions; ++r) any = any || ResolutionOffersAny(r);
  if (!any) {
    *resolution = 0;
    *depth = 0;
    return 0;
  }
  if (!ResolutionOffersAny(*resolution)) {
    if (*resolution == 0) return PickAnyVideoMode(resolution, depth);
    // One size down; its depth is chosen by the rules without first testing the request there.
    *resolution -= 1;
    return PickDepthForResolution(resolution, depth);
  }
  if (!Offered(*resolution, static_cast<int>(*depth)))
    return PickDepthForResolution(resolution, depth);
  return 1;
}

int PickAnyVideoMode(uint32_t* resolution, uint32_t* depth) {
  for (int d : kAnyModeDepthOrder)
    for (uint32_t r = 0; r < kResolutions; ++r)
      if (Offered(r, d)) {
        *resolution = r;
        *depth = static_cast<uint32_t>(d);
        return 1;
      }
  return 0;
}

int PickDepthForResolution(uint32_t* resolution, uint32_t* depth) {
  if (*resolution >= kResolutions) return PickAnyVideoMode(resolution, depth);
  for (const DepthRule& rule : kDepthRules) {
    bool requestMatches = rule.requested < 0 || static_cast<uint32_t>(rule.requested) == *depth;
    if (requestMatches && Offered(*resolution, rule.offered)) {
      *depth = static_cast<uint32_t>(rule.offered);
      return 1;
    }
  }
  return PickAnyVideoMode(resolution, depth);
}

int GetDepthForClass(uint32_t resolution, uint32_t colourClass, uint32_t* depth) {
  resolution = std::min<uint32_t>(resolution, 2);
  colourClass = std::min<uint32_t>(colourClass, 2);
  *depth = 0;
  for (int d : kClassDepths[colourClass])
    if (Offered(resolution, d)) {
      *depth = static_cast<uint32_t>(d);
      return 1;
    }
  return 0;
}

void InitDisplayInfo(DisplayInfo* info) {
  info->Scale = static_cast<double>(info->Width) / gVideo.layoutWidth;
  info->InvScale = 1.0 / info->Scale;
  info->Scaled = info->Width != gVideo.layoutWidth ? 1 : 0;
  info->BytesPerPixel = BytesPerPixelOfMode(info->ColourMode);
  info->Pitch = info->BytesPerPixel * info->Width;
  info->Size = info->Pitch * info->Height;
  info->BackBufferBits = nullptr;
  info->RenderTarget = nullptr;
  info->BackgroundBuffer = nullptr;
  info->ComposeBuffer = nullptr;
  bool known = info->ColourMode >= 0 && info->ColourMode < kDepths;
  SetChannels(info, NominalMasks(known ? info->ColourMode : 0));
}

// The platform in use becomes the display. Full-screen exclusivity has no counterpart (the
// platform owns its window outright), so gVideo.windowedMode changes nothing here.
int InitDirectDraw() {
  plat::Platform* platform = plat::Current();
  if (platform == nullptr || !platform->HasWindow()) return 0;
  gVideo.device = platform;
  EnumerateVideoModes();
  return 1;
}

int SetVideoMode(int width, int height, int bitsPerPixel) {
  plat::Platform* device = gVideo.device;
  if (device == nullptr) return 0;
  plat::DisplayMode actual;
  if (!device->SetMode(width, height, bitsPerPixel, &actual)) {
    // 32 and 24 bits stand in for each other once; no other depth is exchanged.
    int other = bitsPerPixel == 32 ? 24 : bitsPerPixel == 24 ? 32 : 0;
    if (other == 0 || !device->SetMode(width, height, other, &actual)) return 0;
    bitsPerPixel = other;
  }
  gVideo.displayInfo.Width = width;
  gVideo.displayInfo.Height = height;
  if (gVideo.gdiOutputMode) {
    gVideo.backBufferCount = 0;
    gVideo.pageCount = 1;
    return 1;
  }
  DropPages();
  if (!CreateFlipChain()) return 0;
  gVideo.pages = true;
  if (bitsPerPixel > 8)
    TakePixelFormat(actual);
  else
    SetUpScreenPalette();
  return 1;
}

int LockBackBuffer() {
  if (gVideo.device == nullptr || !gVideo.pages) return 0;
  if (gVideo.device->IsLost()) {
    gVideo.device->Restore();
    gVideo.redrawFrames = kFullRedrawFrames;
  }
  plat::Surface surface;
  if (!gVideo.device->Lock(&surface)) {
    DebugTrace("LockBackBuffer: the back page could not be locked");
    return 0;
  }
  gVideo.locked = surface;
  DisplayInfo& d = gVideo.displayInfo;
  d.Pitch = std::max(surface.pitch, d.Width * d.BytesPerPixel);
  d.Size = d.Pitch * d.Height;
  d.BackBufferBits = surface.bits;
  d.RenderTarget = surface.bits;
  return 1;
}

void UnlockAndFlip() {
  if (gVideo.device == nullptr || !gVideo.pages) return;
  gVideo.device->Unlock();
  gVideo.device->Flip();
}

const plat::Surface& LockedSurface() { return gVideo.locked; }

void UploadPalette(int clearFirst) {
  if (!gVideo.screenPalette) return;
  if (clearFirst) {
    if (!LockBackBuffer()) return;
    std::memset(gVideo.displayInfo.BackBufferBits, 0, static_cast<size_t>(gVideo.displayInfo.Size));
    UnlockAndFlip();
  }
  // The flags byte of each entry stays as the system gave it.
  for (int i = kFirstGameColour; i <= kLastGameColour; ++i)
    std::memcpy(gVideo.screenEntries + i * 4, gPalette.gamePalette + i * 3, 3);
  SendScreenPalette(kFirstGameColour, kGameColourCount);
}

void ApplyScreenPalette() {
  if (gVideo.screenPalette) SendScreenPalette(0, 256);
}

// Nested enters only take the snapshot again; the outermost leave gives the screen back.
void SuspendVideoForGdi(int enter) {
  gVideo.redrawFrames = kFullRedrawFrames;
  if (enter) {
    if (gVideo.device == nullptr) return;
    ++gVideo.gdiNestingDepth;
    gVideo.device->BeginHandOver();
    gVideo.snapshot = true;
    return;
  }
  --gVideo.gdiNestingDepth;
  if (gVideo.gdiNestingDepth <= 0) {
    if (gVideo.snapshot && gVideo.device != nullptr) gVideo.device->EndHandOver();
    gVideo.snapshot = false;
    gVideo.gdiNestingDepth = 0;
  }
}

void ShutdownVideo() {
  if (gVideo.device == nullptr) return;
  if (gVideo.snapshot) gVideo.device->EndHandOver();
  gVideo.snapshot = false;
  gVideo.device->RestoreMode();  // drops the pages too
  gVideo.pages = false;
  gVideo.screenPalette = false;
  gVideo.locked = plat::Surface{};
  gVideo.device = nullptr;
}

void DebugTrace(const char* text) {
  std::string debug;
  if (text == nullptr || !plat::GetEnvironment("TUMBCROP_DEBUG", &debug)) return;
  uint64_t hash = HashOfText(text);
  for (int i = 0; i < gVideo.tracedCount; ++i)
    if (gVideo.tracedHashes[i] == hash) return;
  if (gVideo.tracedCount < kVideoTracedTexts) gVideo.tracedHashes[gVideo.tracedCount++] = hash;
  std::fprintf(stderr, "tumblecrop: %s\n", text);
}

}  // namespace tc
