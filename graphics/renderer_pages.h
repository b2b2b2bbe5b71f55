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
  int32_t count;  // entries of its list of drawn objects (PartialState::lists)
  // History records of this page made by the frames' own object drawing: one run.
  int32_t ownRuns, ownBegin, ownEnd;
  // Rectangles marked by object operations since the page was last drawn.
  int32_t markCount;
  bool marksLost;
  Rect marks[kPageMarks];
};

constexpr int kDrawnLists = kHistoryPages + 1;  // one per page and this frame's (the last)

struct PartialState {
  PageRecord pages[kHistoryPages];
  // The objects each page shows and this frame's list. A drawn page takes this frame's list by
  // swapping places instead of a copy: owner k's list is lists[(k + listShift[k]) % kDrawnLists].
  DrawnObject lists[kDrawnLists][kObjectCount];
  int32_t listShift[kDrawnLists];
  int32_t nextCount;  // entries of this frame's list
  bool nextPlain;  // every object of the list takes the plain sprite path
  int32_t oldIndex[kObjectCount];  // per slot: its place in a page's list plus one, else 0
  Rect changed[kChangedRects];
  int32_t changedCount;
  bool inFramePasses;  // the frame's own object drawing records into the history
  bool drawFailed;     // a frame of the list could not be decoded
};

}  // namespace tc
