// What each page of the flip chain shows, so that a frame draws only what that page needs:
// the objects as they were drawn there, the boxes marked since, and this frame's list.
#pragma once

#include <cstdint>

#include "graphics/objects.h"
#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc {

constexpr int kHistoryPages = 4;

// What decides the pixels an object puts on the page.
struct DrawnObject {
  int32_t slot, layer;
  const Sprite* sprite;
  const SpriteFrame* frames;
  int32_t frame;
  const PaletteLut* lut;
  int64_t x0, y0;
  int32_t width, height;
  uint8_t key;
  Rect clip;
  Rect area;  // box within the clip and the screen (inclusive); x0 > x1 when nothing shows
};

constexpr int kPageMarks = 512;
constexpr int kChangedRects = 8192;

struct PageRecord {
  bool valid;  // the page shows the background under `drawn`
  plat::Surface surface;
  int32_t pages;
  int32_t count;
  DrawnObject drawn[kObjectCount];
  // History records of this page made by the frames' own object drawing: one run.
  int32_t ownRuns, ownBegin, ownEnd;
  // Rectangles marked by object operations since the page was last drawn.
  int32_t markCount;
  bool marksLost;
  Rect marks[kPageMarks];
};

struct PartialState {
  PageRecord pages[kHistoryPages];
  DrawnObject next[kObjectCount];  // this frame's list
  int32_t nextCount;
  bool nextPlain;  // every object of the list takes the plain sprite path
  int32_t oldIndex[kObjectCount];
  Rect changed[kChangedRects];
  int32_t changedCount;
  bool inFramePasses;  // the frame's own object drawing records into the history
  bool drawFailed;     // a frame of the list could not be decoded
};

}  // namespace tc
