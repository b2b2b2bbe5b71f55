#include "graphics/renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/memory.h"
#include "graphics/blit.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/prepared_frames.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace tc {

RendererState gRenderer;

namespace {

constexpr size_t kTableBytes = 65536;
// Window palette entries of the game's colours may not be merged with system colours.
constexpr uint8_t kNoCollapseFlag = 0x04;

plat::PixelFormat DisplayFormat() {
  return static_cast<plat::PixelFormat>(std::clamp(gVideo.displayInfo.ColourMode, 0, 4));
}

plat::Surface PackedSurface(uint8_t* bits) {
  const DisplayInfo& d = gVideo.displayInfo;
  return {bits, d.Width, d.Height, d.Width * d.BytesPerPixel, DisplayFormat()};
}

// Pages whose history the frames keep (the history holds at most kHistoryPages).
int32_t Pages() { return std::clamp(gVideo.pageCount, 1, kHistoryPages); }

// --- Drawing only what a page needs --------------------------------------------------------
// Each page remembers the objects it shows, as they were drawn there. When that page comes
// round again, its pixels equal the background under that list, so the frame only has to
// restore and redraw the areas where something differs: objects that changed, appeared or
// went since (both their boxes), stamps still being copied, marks of the object operations
// (which also cover pixels changed in place, like a text layer's), and the history boxes that
// did not come from the frames' own object drawing (pictures drawn into a page). Every other
// pixel of the page is already right. The history itself is kept exactly as before, so the
// whole-page paths work on unchanged.

constexpr int kNextList = kDrawnLists - 1;

DrawnObject* ListOf(int owner) {
  PartialState& g = gRenderer.partial;
  return g.lists[(owner + g.listShift[owner]) % kDrawnLists];
}

// Owners a and b trade lists.
void SwapLists(int a, int b) {
  PartialState& g = gRenderer.partial;
  const int la = (a + g.listShift[a]) % kDrawnLists, lb = (b + g.listShift[b]) % kDrawnLists;
  g.listShift[a] = (lb - a + kDrawnLists) % kDrawnLists;
  g.listShift[b] = (la - b + kDrawnLists) % kDrawnLists;
}

bool SameDrawing(const DrawnObject& a, const DrawnObject& b) {
  return a.slot == b.slot && a.layer == b.layer && a.sprite == b.sprite && a.frames == b.frames &&
         a.frame == b.frame && a.lut == b.lut && a.x0 == b.x0 && a.y0 == b.y0 &&
         a.width == b.width && a.height == b.height && a.key == b.key && a.clip.x0 == b.clip.x0 &&
         a.clip.y0 == b.clip.y0 && a.clip.x1 == b.clip.x1 && a.clip.y1 == b.clip.y1;
}

void ForgetPages() {
  for (PageRecord& p : gRenderer.partial.pages) {
    p.valid = false;
    p.ownRuns = 0;
    p.markCount = 0;
    p.marksLost = false;
  }
}

// a within b (both inclusive), or x0 > x1 when they do not meet.
Rect Within(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
          std::min(a.y1, b.y1)};
}
bool Empty(const Rect& r) { return r.x0 > r.x1 || r.y0 > r.y1; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The screen pixels of a rectangle from x0, y0 to x1, y1 with x1, y1 one past its end (history,
// stamp and mark boxes), clipped to the screen.
Rect BoxArea(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const Rect& s = gRenderer.screenRect;
  return {Clamp32(std::max<int64_t>(x0, s.x0)), Clamp32(std::max<int64_t>(y0, s.y0)),
          Clamp32(std::min<int64_t>(x1, s.x1)), Clamp32(std::min<int64_t>(y1, s.y1))};
}

void AddChanged(const Rect& r) {
  PartialState& g = gRenderer.partial;
  if (Empty(r)) return;
  if (g.changedCount < kChangedRects) {
    g.changed[g.changedCount++] = r;
  } else {
    // Out of room: the last entry grows to take it in (more is redrawn, nothing missed).
    Rect& last = g.changed[kChangedRects - 1];
    last = {std::min(last.x0, r.x0), std::min(last.y0, r.y0), std::max(last.x1, r.x1),
            std::max(last.y1, r.y1)};
  }
}

// Overlapping or touching rectangles become their bounding box, so that no area is restored and
// redrawn twice (a moving object's boxes of the last frames overlap). The box takes in a few
// pixels that neither covered; they are restored and redrawn like the others. Long lists
// (pictures' history) stay as they are: merging them would cost more than it saves.
void MergeChanged() {
  PartialState& g = gRenderer.partial;
  constexpr int32_t kMergeLimit = 256;
  if (g.changedCount > kMergeLimit) return;
  for (int32_t i = 0; i < g.changedCount; ++i) {
    for (int32_t j = i + 1; j < g.changedCount;) {
      Rect& a = g.changed[i];
      const Rect& b = g.changed[j];
      if (a.x0 > b.x1 + 1 || b.x0 > a.x1 + 1 || a.y0 > b.y1 + 1 || b.y0 > a.y1 + 1) {
        ++j;
        continue;
      }
      a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
           std::max(a.y1, b.y1)};
      g.changed[j] = g.changed[--g.changedCount];
      j = i + 1;  // the grown box may meet rectangles it missed before
    }
  }
}

// The draw list as DrawObject would draw it, with whether every entry is a plain sprite.
void BuildDrawnList() {
  PartialState& g = gRenderer.partial;
  const RendererState& r = gRenderer;
  g.nextCount = 0;
  DrawnObject* const next = ListOf(kNextList);
  // Depth buffers and effect state can change under an object without a mark, so pages that
  // show z-tested, two-pass or transformed objects, or a compose buffer, are restored whole.
  g.nextPlain = gRenderer.flyerShown == 0 && gRenderer.compose == nullptr;
  for (int32_t i = 0; i < r.drawCount; ++i) {
    const SpriteObject& o = gObjects.table[r.drawOrder[i].slot];
    if (o.drawCallback != nullptr || o.twoPass || o.transformed || o.zTest) g.nextPlain = false;
    if (!FrameValid(&o)) continue;
    const SpriteFrame& fr = o.sprite->frames[o.frame];
    DrawnObject& d = next[g.nextCount++];
    d.slot = r.drawOrder[i].slot;
    d.layer = o.layer;
    d.sprite = o.sprite;
    d.frames = o.sprite->frames;
    d.frame = o.frame;
    d.lut = gVideo.displayInfo.BytesPerPixel > 1
                ? (o.lutOverride != nullptr ? o.lutOverride : o.sprite->paletteLut)
                : nullptr;
    d.x0 = int64_t{o.x} - fr.hotX;
    d.y0 = int64_t{o.y} - fr.hotY;
    d.width = fr.width;
    d.height = fr.height;
    d.key = fr.key;
    d.clip = o.clip;
    d.area = Rect{1, 1, 0, 0};
    if (fr.width < 1 || fr.height < 1) continue;
    // The blitter draws nothing of a frame whose part inside the clip is wider than the screen.
    const int64_t left = std::max<int64_t>(d.x0, o.clip.x0);
    const int64_t right = std::min<int64_t>(d.x0 + fr.width - 1, o.clip.x1);
    if (right - left + 1 > gVideo.displayInfo.Width) continue;
    d.area = Within(BoxArea(d.x0, d.y0, d.x0 + fr.width - 1, d.y0 + fr.height - 1), o.clip);
  }
}

// Whether the page may be brought up to date by redrawing only what changed on it.
bool PartialFramePossible(const plat::Surface& target) {
  const PartialState& g = gRenderer.partial;
  const int32_t pages = Pages();
  const PageRecord& rec = g.pages[gRenderer.currentPage];
  if (!g.nextPlain || !rec.valid || rec.marksLost || rec.pages != pages) return false;
  if (rec.surface.bits != target.bits || rec.surface.pitch != target.pitch ||
      rec.surface.width != target.width || rec.surface.height != target.height ||
      rec.surface.format != target.format)
    return false;
  for (int32_t q = 0; q < pages; ++q) {
    const PageRecord& p = g.pages[q];
    if (p.ownRuns > 1) return false;
    if (p.ownRuns == 1 && gRenderer.historyCounts[q] < p.ownEnd) return false;
  }
  return true;
}

// The rectangles where the page differs from this frame's picture.
void CollectChanges() {
  PartialState& g = gRenderer.partial;
  RendererState& r = gRenderer;
  const PageRecord& rec = g.pages[r.currentPage];
  g.changedCount = 0;
  for (int32_t slot = 0; r.stampFrames > 0 && slot < kObjectCount; ++slot) {
    if (r.restoreCounters[slot] <= 0) continue;
    --r.restoreCounters[slot];
    const Rect& b = r.stampBoxes[slot];
    AddChanged(BoxArea(b.x0, b.y0, b.x1, b.y1));
  }
  if (r.stampFrames > 0) --r.stampFrames;
  const int32_t pages = Pages();
  for (int32_t q = 0; q < pages; ++q) {
    const PageRecord& p = g.pages[q];
    const int32_t count = r.historyCounts[q];
    const int32_t ownBegin = p.ownRuns == 1 ? p.ownBegin : count;
    const int32_t ownEnd = p.ownRuns == 1 ? p.ownEnd : count;
    for (const auto& [from, to] : {std::pair{0, ownBegin}, std::pair{ownEnd, count}})
      for (int32_t k = from; k < to; ++k) {
        const Rect& b = r.history[q][k];
        AddChanged(BoxArea(b.x0, b.y0, b.x1, b.y1));
      }
  }
  for (int32_t k = 0; k < rec.markCount; ++k) AddChanged(rec.marks[k]);
  // oldIndex holds an entry's place in the page's list plus one, and is all 0 between frames.
  const DrawnObject* const drawn = ListOf(r.currentPage);
  const DrawnObject* const next = ListOf(kNextList);
  // The lists mostly hold the same objects in the same order: that common start is compared
  // entry by entry, the rest matched by slot (a slot is in a list at most once).
  int32_t same = 0;
  for (const int32_t n = std::min(rec.count, g.nextCount);
       same < n && drawn[same].slot == next[same].slot; ++same) {
    if (SameDrawing(drawn[same], next[same])) continue;
    AddChanged(drawn[same].area);
    AddChanged(next[same].area);
  }
  for (int32_t i = same; i < rec.count; ++i) g.oldIndex[drawn[i].slot] = i + 1;
  for (int32_t i = same; i < g.nextCount; ++i) {
    const DrawnObject& d = next[i];
    const int32_t old = g.oldIndex[d.slot] - 1;
    if (old >= 0) {
      g.oldIndex[d.slot] = 0;
      if (SameDrawing(drawn[old], d)) continue;
      AddChanged(drawn[old].area);
    }
    AddChanged(d.area);
  }
  for (int32_t i = same; i < rec.count; ++i) {
    int32_t& old = g.oldIndex[drawn[i].slot];
    if (old > 0) AddChanged(drawn[i].area);
    old = 0;
  }
}

size_t ShadeTableBytes(int colourMode) {
  switch (colourMode) {
    case 1:
      return kTableBytes;
    case 2:
      return 2 * kTableBytes;
    case 3:
    case 4:
      return kTableBytes;
    default:
      return 0;
  }
}

uint8_t* AllocZeroed(size_t bytes) {
  auto* p = static_cast<uint8_t*>(MemAlloc(bytes));
  if (p != nullptr) std::memset(p, 0, bytes);
  return p;
}

void FreeBuffers() {
  RendererState& r = gRenderer;
  for (uint8_t** p : {&r.shadeTable8, &r.refractBlendTable, &r.maskBlendTable, &r.lensBlendTable,
                      &r.shadeTable}) {
    MemFree(*p);
    *p = nullptr;
  }
  if (gVideo.displayInfo.BackgroundBuffer == r.background)
    gVideo.displayInfo.BackgroundBuffer = nullptr;
  if (gVideo.displayInfo.ComposeBuffer == r.compose) gVideo.displayInfo.ComposeBuffer = nullptr;
  MemFree(r.compose);
  r.compose = nullptr;
  MemFree(r.background);
  r.background = nullptr;
}

const PaletteLut* ObjectLut(const SpriteObject* o) {
  return o->lutOverride != nullptr ? o->lutOverride : o->sprite->paletteLut;
}

// The kernel's palette table and clip for the object (its frame valid).
void SelectObjectState(const SpriteObject* o) {
  if (gVideo.displayInfo.BytesPerPixel > 1) gRenderer.activeLut = ObjectLut(o);
  gRenderer.clipRect = o->clip;
}

// The prepared runs of the object's current frame for the target, when the object takes the
// plain sprite path and they still hold its pixels; else null.
const RunFrame* PreparedRuns(const SpriteObject* o, const plat::Surface& target) {
  if (o->zTest || o->twoPass || o->transformed || !FrameValid(o)) return nullptr;
  return PreparedFrame(*o->sprite, o->frame, target.format, ObjectLut(o));
}

// The object's current frame from its prepared runs, clipped to `clip`.
void DrawPreparedFrame(const plat::Surface& target, const SpriteObject* o, const RunFrame& runs,
                       const Rect& clip) {
  const SpriteFrame& fr = o->sprite->frames[o->frame];
  DrawFrameRuns(target, clip, o->x - fr.hotX, o->y - fr.hotY, runs, target.format);
}

// The kernel's palette table and the pixels of the object's current frame, or null when the
// frame is not valid or cannot be decoded.
const uint8_t* PrepareFrame(SpriteObject* o) {
  if (!FrameValid(o)) return nullptr;
  SelectObjectState(o);
  if (o->transformed) return nullptr;  // drawn by DrawTransformed
  if (!DecodeSpriteFrame(*o->sprite, o->frame)) return nullptr;
  return FramePixels(*o->sprite, o->frame);
}

void DrawFramePixels(const plat::Surface& target, const SpriteObject* o, const uint8_t* px) {
  const SpriteFrame& fr = o->sprite->frames[o->frame];
  if (o->zTest)
    DrawFrame8Z(target, gRenderer.clipRect, o->x - fr.hotX, o->y - fr.hotY, fr.width, fr.height, px,
                fr.key, gRenderer.activeLut, o->zbuffer, o->layer);
  else
    DrawFrame8(target, gRenderer.clipRect, o->x - fr.hotX, o->y - fr.hotY, fr.width, fr.height, px,
               fr.key, gRenderer.activeLut);
}

void DrawTransformed(const plat::Surface& target, SpriteObject* o) {
  const RendererEffects& e = gRenderer.effects;
  if (auto draw = o->quad ? e.drawQuad : e.drawRotated) draw(target, o);
}

Rect DrawnBox(const SpriteObject* o) { return ObjectDrawnBox(o); }

// The two-pass path: a shadow through the compose buffer in pass 1, the frame (or its effect)
// otherwise; only sprites held raw with an effect scratch take it.
void DrawTwoPass(const plat::Surface& target, SpriteObject* o, int pass) {
  RendererState& r = gRenderer;
  const Sprite& s = *o->sprite;
  if (s.effectScratch == nullptr || s.storageMode != 0) return;
  const SpriteFrame& fr = s.frames[o->frame];
  r.shadowPlaneEnabled = fr.planes[0] != nullptr ? o->shadowLayer : 0;
  if (pass == 1 && r.shadowPlaneEnabled == 0) return;
  if (pass == 0) r.shadowPlaneEnabled = 0;
  const int32_t x0 = o->x - fr.hotX, y0 = o->y - fr.hotY;
  if (fr.width < 1 || fr.height < 1) return;
  const size_t bytes = size_t(fr.width) * size_t(fr.height);
  if (r.shadowPlaneEnabled && r.useComposeBuffer && r.compose != nullptr) {
    std::memcpy(s.effectScratch, fr.planes[0], bytes);
    if (o->zTest)
      MaskFrameByZ(target, r.clipRect, x0, y0, fr.width, fr.height, s.effectScratch, o->zbuffer,
                   fr.key, o->layer + r.shadowDepthBias);
    const uint8_t* table =
        target.format == plat::PixelFormat::Indexed8 ? r.shadeTable8 : r.shadeTable;
    DrawShadow(target, ComposeSurface(), r.clipRect, x0, y0, fr.width, fr.height, s.effectScratch,
               table);
    return;
  }
  const uint8_t* px = FramePixels(s, o->frame);
  if (px == nullptr) return;
  if (o->effect[1] > 0) {
    ApplyObjectEffect(fr.width, fr.height, px, fr.key, s.effectScratch, o->effect, r.effects.warp);
    px = s.effectScratch;
  }
  DrawFramePixels(target, o, px);
}

void RecordBox(const Rect& box) {
  RendererState& r = gRenderer;
  if (gVideo.redrawFrames > Pages()) return;
  int32_t& count = r.historyCounts[r.currentPage];
  if (count >= kHistoryRects) {
    // The page cannot say what it holds any more: whole-screen copies over every page instead.
    std::fill(std::begin(r.historyCounts), std::end(r.historyCounts), 0);
    gVideo.redrawFrames = Pages();
    ForgetPages();
    return;
  }
  r.history[r.currentPage][count++] = box;
  if (!gRenderer.partial.inFramePasses) return;
  PageRecord& rec = gRenderer.partial.pages[r.currentPage];
  const int32_t at = count - 1;
  if (rec.ownRuns == 0 || at < rec.ownEnd) {
    rec.ownRuns = 1;
    rec.ownBegin = at;
    rec.ownEnd = count;
  } else if (rec.ownRuns == 1 && at == rec.ownEnd) {
    rec.ownEnd = count;
  } else {
    rec.ownRuns = 2;  // records of others in between: this page is restored whole
  }
}

// The box GetObjectRect gives a plain object of the list.
Rect ListedBox(const DrawnObject& d) {
  return {Clamp32(d.x0), Clamp32(d.y0), Clamp32(d.x0 + d.width), Clamp32(d.y0 + d.height)};
}

// RecordBox for each object of the list in turn, in one pass when they all fit the page's
// history.
void RecordListBoxes(const DrawnObject* list, int32_t n) {
  RendererState& r = gRenderer;
  int32_t& count = r.historyCounts[r.currentPage];
  if (n < 1) return;
  if (gVideo.redrawFrames > Pages() || count + n > kHistoryRects ||
      !gRenderer.partial.inFramePasses) {
    for (int32_t i = 0; i < n; ++i) RecordBox(ListedBox(list[i]));
    return;
  }
  Rect* const out = r.history[r.currentPage] + count;
  for (int32_t i = 0; i < n; ++i) out[i] = ListedBox(list[i]);
  // The run of the frame's own records, as RecordBox keeps it for its first record and then
  // extends it with every further one.
  PageRecord& rec = gRenderer.partial.pages[r.currentPage];
  if (rec.ownRuns == 0 || count < rec.ownEnd) {
    rec.ownRuns = 1;
    rec.ownBegin = count;
  } else if (rec.ownRuns != 1 || count != rec.ownEnd) {
    rec.ownRuns = 2;
  }
  count += n;
  if (rec.ownRuns == 1) rec.ownEnd = count;
}

// The visible objects, lowest layer first and the highest slot first within a layer.
// Gathered from the highest slot down, the objects are in that order already within each layer,
// so a stable order by layer alone is the whole order. A frame has only a few distinct layers:
// they are counted into place; many take the general sort.
void SortDrawOrder() {
  RendererState& r = gRenderer;
  constexpr int kFewLayers = 16;
  int32_t layers[kFewLayers];
  int32_t count[kFewLayers + 1] = {};
  uint8_t bucket[kObjectCount];
  DrawOrderPair gathered[kObjectCount];
  int32_t n = 0, distinct = 0;
  bool few = true;
  for (int32_t slot = kObjectCount - 1; slot >= 0; --slot) {
    const int32_t layer = gObjects.table[slot].layer;
    if (layer <= 0) continue;
    gathered[n] = {slot, layer};
    if (few) {
      int b = 0;
      while (b < distinct && layers[b] != layer) ++b;
      if (b == distinct) {
        if (distinct == kFewLayers) few = false;
        else layers[distinct++] = layer;
      }
      bucket[n] = static_cast<uint8_t>(b);
    }
    ++n;
  }
  r.drawCount = n;
  if (!few) {
    std::copy(gathered, gathered + n, r.drawOrder);
    std::sort(r.drawOrder, r.drawOrder + n, [](const DrawOrderPair& a, const DrawOrderPair& b) {
      return CompareDrawOrder(a, b) < 0;
    });
    return;
  }
  // Each bucket's place among the layers in ascending order, then its first entry.
  int32_t rank[kFewLayers];
  for (int b = 0; b < distinct; ++b) {
    rank[b] = 0;
    for (int c = 0; c < distinct; ++c) rank[b] += layers[c] < layers[b];
  }
  for (int32_t i = 0; i < n; ++i) ++count[rank[bucket[i]] + 1];
  for (int k = 1; k <= distinct; ++k) count[k] += count[k - 1];
  for (int32_t i = 0; i < n; ++i) r.drawOrder[count[rank[bucket[i]]]++] = gathered[i];
}

// The page now shows the background under this frame's list (when every object of it is a
// plain sprite that could be drawn).
void RememberPage(const plat::Surface& target, bool drawn) {
  PartialState& g = gRenderer.partial;
  PageRecord& rec = g.pages[gRenderer.currentPage];
  rec.valid = drawn && g.nextPlain;
  rec.surface = target;
  rec.pages = Pages();
  rec.count = g.nextCount;
  SwapLists(gRenderer.currentPage, kNextList);  // this frame's list is not read again
  rec.markCount = 0;
  rec.marksLost = false;
}

void PrepareDrawList() {
  SortDrawOrder();
  BuildDrawnList();
}

// Every object in full, pass 1 and then pass 0.
void DrawAll() {
  const RendererState& r = gRenderer;
  PartialState& g = gRenderer.partial;
  if (gRenderer.compose != nullptr)
    for (int32_t i = 0; i < r.drawCount; ++i) {
      SpriteObject* o = &gObjects.table[r.drawOrder[i].slot];
      if (o->twoPass) RestoreObjectArea(o);
    }
  g.inFramePasses = true;
  g.drawFailed = false;
  for (int pass = 1; pass >= 0; --pass)
    for (int32_t i = 0; i < r.drawCount; ++i)
      DrawObject(&gObjects.table[r.drawOrder[i].slot], pass);
  g.inFramePasses = false;
  gRenderer.clipRect = gRenderer.screenRect;
  RememberPage(r.target, !g.drawFailed);
}

void DrawPasses() {
  PrepareDrawList();
  DrawAll();
}

// The changed rectangles back from the background, then every object of the list drawn within
// those it meets; each object's box still goes to the history as DrawObject records it.
void DrawChangedParts() {
  RendererState& r = gRenderer;
  PartialState& g = gRenderer.partial;
  MergeChanged();
  r.historyCounts[r.currentPage] = 0;
  g.pages[r.currentPage].ownRuns = 0;
  const plat::Surface background = BackgroundSurface();
  Rect all{1, 1, 0, 0};  // bounding box of the changes
  for (int32_t k = 0; k < g.changedCount; ++k) {
    Rect c = g.changed[k];
    all = k == 0 ? c : RectUnion(all, c);
    CopyScreenRect(background, r.target, &c);
  }
  g.inFramePasses = true;
  const DrawnObject* const list = ListOf(kNextList);
  RecordListBoxes(list, g.nextCount);
  bool failed = false;
  for (int32_t i = 0; i < g.nextCount; ++i) {
    const DrawnObject& d = list[i];
    if (Empty(d.area) || Empty(Within(d.area, all))) continue;
    SpriteObject* o = &gObjects.table[d.slot];
    const uint8_t* px = nullptr;
    const RunFrame* const runs = PreparedRuns(o, r.target);
    if (runs != nullptr) SelectObjectState(o);
    for (int32_t k = 0; k < g.changedCount && !failed; ++k) {
      const Rect part = Within(d.area, g.changed[k]);
      if (Empty(part)) continue;
      if (runs != nullptr) {
        DrawPreparedFrame(r.target, o, *runs, part);
        continue;
      }
      if (px == nullptr && (px = PrepareFrame(o)) == nullptr) failed = true;
      if (px != nullptr)
        DrawFrame8(r.target, part, static_cast<int32_t>(d.x0), static_cast<int32_t>(d.y0),
                   d.width, d.height, px, d.key, d.lut);
    }
  }
  g.inFramePasses = false;
  r.clipRect = r.screenRect;
  RememberPage(r.target, !failed);
}

plat::Surface DibSurface() { return PackedSurface(gRenderer.dib); }

void RedrawBackgroundPictures(const plat::Surface& page) {
  if (gRenderer.backgroundRedrawHook != nullptr) gRenderer.backgroundRedrawHook(page);
}

// Every object drawn into the compose buffer, which is then presented displaced; the following
// PageCount frames copy the whole background.
void DrawShaken() {
  RendererState& r = gRenderer;
  // The compose buffer becomes the picture: when whole-screen frames are due (a change of
  // screen, the shake before) it takes the whole background, else the restores.
  if (gVideo.redrawFrames > 0)
    CopyFullScreen(ComposeSurface(), BackgroundSurface());
  else
    RestoreDirtyAreas();
  gVideo.redrawFrames = Pages();
  RedrawBackgroundPictures(r.target);
  PrepareDrawList();
  const plat::Surface page = r.target;
  r.target = ComposeSurface();
  DrawAll();
  r.target = page;
  PresentShaken(page, ComposeSurface());
  r.partial.pages[r.currentPage].valid = false;
}

}  // namespace

Rect ObjectDrawnBox(const SpriteObject* o) {
  Rect box;
  if (!GetObjectRect(o, &box) || !o->transformed) return box;
  ObjectPoint v[4];
  const bool have = o->quad ? (std::copy_n(o->corners, 4, v), true)
                            : gRenderer.effects.rotatedVertices != nullptr &&
                                  gRenderer.effects.rotatedVertices(o, v) != 0;
  if (!have) return box;
  for (const ObjectPoint& p : v)
    box = RectUnion(box,
                    {p.x, p.y, p.x == INT32_MAX ? p.x : p.x + 1, p.y == INT32_MAX ? p.y : p.y + 1});
  return box;
}

void RestoreObjectArea(SpriteObject* o) {
  if (!FrameValid(o) || gRenderer.compose == nullptr) return;
  gRenderer.clipRect = o->clip;
  const Rect b = DrawnBox(o);
  CopyRectAligned(BackgroundSurface(), ComposeSurface(), b.x0, b.y0, b.x1, b.y1);
}

void PresentShaken(const plat::Surface& target, const plat::Surface& compose) {
  RendererState& r = gRenderer;
  r.shakeOffsetX = std::clamp(r.shakeOffsetX, -r.shakeLimitX, r.shakeLimitX);
  r.shakeOffsetY = std::clamp(r.shakeOffsetY, -r.shakeLimitY, r.shakeLimitY);
  const int bpp = plat::BytesPerPixel(target.format);
  if (target.bits == nullptr || compose.bits == nullptr || target.format != compose.format ||
      bpp == 0)
    return;
  const int64_t w = std::min(target.width, compose.width);
  const int64_t s = std::clamp<int64_t>(r.shakeOffsetX, -w, w), n = w - std::abs(s);
  for (int32_t y = 0; y < target.height; ++y) {
    uint8_t* row = target.Row(y);
    const int64_t sy = int64_t{y} + r.shakeOffsetY;
    if (sy < 0 || sy >= compose.height) {
      std::memset(row, 0, size_t(w * bpp));
      continue;
    }
    const uint8_t* from = compose.Row(static_cast<int>(sy));
    const int64_t gap = std::abs(s);
    if (s >= 0) {
      std::memcpy(row, from + s * bpp, size_t(n * bpp));
      std::memset(row + n * bpp, 0, size_t(gap * bpp));
    } else {
      std::memcpy(row + gap * bpp, from, size_t(n * bpp));
      std::memset(row, 0, size_t(gap * bpp));
    }
  }
}

void UnpackRect3(const Rect& rect, int32_t* x0, int32_t* y0, int32_t* x1) {
  if (x0 != nullptr) *x0 = rect.x0;
  if (y0 != nullptr) *y0 = rect.y0;
  if (x1 != nullptr) *x1 = rect.x1;
}

void ResetClipRect() {
  gRenderer.screenRect = {0, 0, gVideo.displayInfo.Width - 1, gVideo.displayInfo.Height - 1};
  gRenderer.shakeOffsetX = gRenderer.shakeOffsetY = 0;
}

plat::Surface ComposeSurface() { return PackedSurface(gRenderer.compose); }

ComposeContext RendererComposeContext() {
  const RendererState& r = gRenderer;
  return {ComposeSurface(),    BackgroundSurface(),   r.shadeTable8,
          r.refractBlendTable, r.maskBlendTable,      r.displacementMap,
          r.displacementCount, r.refractEnabled != 0, r.shadowPlaneEnabled != 0,
          r.zLookupOffsetX,    r.zLookupOffsetY,      r.effects.warp};
}

uint8_t* AllocScreenBuffer(uint8_t** buffer, int32_t width, int32_t height) {
  if (buffer == nullptr) return nullptr;
  *buffer = nullptr;
  if (width <= 0 || height <= 0 || gVideo.displayInfo.BytesPerPixel <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) *
                       static_cast<size_t>(gVideo.displayInfo.BytesPerPixel);
  *buffer = static_cast<uint8_t*>(MemAlloc(bytes));
  // Black until something is drawn: a frame shown before then must not show old memory.
  if (*buffer != nullptr) std::memset(*buffer, 0, bytes);
  return *buffer;
}

plat::Surface BackgroundSurface() { return PackedSurface(gVideo.displayInfo.BackgroundBuffer); }

int InitGraphics() {
  RendererState& r = gRenderer;
  FreeBuffers();
  ResetClipRect();
  bool ok = (r.shadeTable8 = AllocZeroed(kTableBytes)) != nullptr &&
            (r.refractBlendTable = AllocZeroed(kTableBytes)) != nullptr &&
            (r.maskBlendTable = AllocZeroed(kTableBytes)) != nullptr &&
            (r.lensBlendTable = AllocZeroed(kTableBytes)) != nullptr;
  const size_t shadeBytes = ShadeTableBytes(gVideo.displayInfo.ColourMode);
  if (ok && shadeBytes > 0)
    ok = (r.shadeTable = static_cast<uint8_t*>(MemAlloc(shadeBytes))) != nullptr;
  if (ok)
    ok = AllocScreenBuffer(&r.background, gVideo.displayInfo.Width, gVideo.displayInfo.Height) !=
         nullptr;
  if (!ok) {
    FreeBuffers();
    return 0;
  }
  gVideo.displayInfo.BackgroundBuffer = r.background;
  r.clipRect = r.screenRect;
  ForgetPages();
  ClearSpriteTable();
  ClearObjectTable();
  if (!r.useComposeBuffer) return 1;
  if (AllocScreenBuffer(&r.compose, gVideo.displayInfo.Width, gVideo.displayInfo.Height) == nullptr)
    return 0;
  gVideo.displayInfo.ComposeBuffer = r.compose;
  return 1;
}

void RecordHistoryBox(const Rect& box) { RecordBox(box); }

int RenderFrame() {
  return gVideo.gdiOutputMode || gVideo.windowedMode ? RenderFrameWindowed()
                                                     : RenderFrameFullscreen();
}

int RenderFrameFullscreen() {
  RendererState& r = gRenderer;
  if (!LockBackBuffer()) return 0;
  r.target = LockedSurface();
  r.currentPage = std::min(r.currentPage, Pages() - 1);
  r.zLookupOffsetX = r.zLookupOffsetY = 0;
  // A shake is drawn into the compose buffer and presented displaced; without one the frame
  // is drawn in place, unshaken.
  if ((r.shakeOffsetX != 0 || r.shakeOffsetY != 0) && r.compose != nullptr) {
    DrawShaken();
    UnlockAndFlip();
    r.currentPage = (r.currentPage + 1) % Pages();
    return 1;
  }
  PrepareDrawList();
  if (gVideo.redrawFrames > 0) {
    CopyFullScreen(r.target, BackgroundSurface());
    // The compose buffer mirrors the background: after a change of screen it has to follow.
    if (r.compose != nullptr) CopyFullScreen(ComposeSurface(), BackgroundSurface());
    --gVideo.redrawFrames;
    DrawAll();
  } else if (PartialFramePossible(r.target)) {
    CollectChanges();
    RedrawBackgroundPictures(r.target);
    DrawChangedParts();
  } else {
    RestoreDirtyAreas();
    RedrawBackgroundPictures(r.target);
    DrawAll();
  }
  if (r.postDrawHook != nullptr) r.postDrawHook(r.target);
  UnlockAndFlip();
  r.currentPage = (r.currentPage + 1) % Pages();
  return 1;
}

int RenderFrameWindowed() {
  RendererState& r = gRenderer;
  if (r.dib == nullptr) return 0;
  r.target = DibSurface();
  gVideo.displayInfo.BackBufferBits = gVideo.displayInfo.RenderTarget = r.dib;
  r.currentPage = 0;
  if (gVideo.redrawFrames != 0) {
    CopyFullScreen(r.target, BackgroundSurface());
    DrawPasses();
    BlitToWindow(r.screenRect);
    if (gVideo.redrawFrames > 0) --gVideo.redrawFrames;
  } else {
    int32_t used = 0;
    while (used < kDirtyListSize && r.dirtyList[used].used) ++used;
    PrepareDrawList();
    if (PartialFramePossible(r.target)) {
      CollectChanges();
      for (int32_t i = 0; i < used; ++i) AddChanged(Within(r.dirtyList[i].rect, r.screenRect));
      RedrawBackgroundPictures(r.target);
      DrawChangedParts();
    } else {
      RestoreDirtyAreas();
      RedrawBackgroundPictures(r.target);
      for (int32_t i = 0; i < used; ++i) {
        const Rect& d = r.dirtyList[i].rect;
        CopyRectAligned(BackgroundSurface(), r.target, d.x0, d.y0, d.x1, d.y1);
      }
      DrawAll();
    }
    for (int32_t i = 0; i < used; ++i) BlitToWindow(r.dirtyList[i].rect);
    // What a depth buffer or an effect decides can change without a mark: those objects'
    // boxes are presented every frame.
    for (int32_t i = 0; i < r.drawCount; ++i) {
      const SpriteObject* o = &gObjects.table[r.drawOrder[i].slot];
      if ((o->zTest || o->twoPass || o->transformed || o->drawCallback != nullptr) && HasFrames(o))
        BlitToWindow(DrawnBox(o));
    }
  }
  ClearDirtyList();
  return 1;
}

void DrawObject(SpriteObject* o, int pass) {
  if (gRenderer.flyerShown || o == nullptr) return;
  if (pass == 1 && (!o->twoPass || o->drawCallback != nullptr)) return;
  if (o->drawCallback != nullptr) {
    o->drawCallback(o);
    return;
  }
  if (!FrameValid(o)) return;
  if (pass == 0) RecordBox(DrawnBox(o));
  const plat::Surface& target = gRenderer.target;
  if (const RunFrame* runs = PreparedRuns(o, target)) {
    SelectObjectState(o);
    DrawPreparedFrame(target, o, *runs, gRenderer.clipRect);
    return;
  }
  const uint8_t* px = PrepareFrame(o);
  if (o->transformed) return DrawTransformed(target, o);
  if (px == nullptr) {
    gRenderer.partial.drawFailed = true;
    return;
  }
  if (o->twoPass) return DrawTwoPass(target, o, pass);
  DrawFramePixels(target, o, px);
}

void StampObject(SpriteObject* o) {
  if (o == nullptr) return;
  RendererState& r = gRenderer;
  const int slot = static_cast<int>(o - gObjects.table);
  const bool inTable = slot >= 0 && slot < kObjectCount;
  Rect box;
  const int hasBox = GetObjectRect(o, &box);
  if (hasBox) box = DrawnBox(o);
  if (inTable) {
    // Every page gets the stamp; two stamps within those frames both reach every page.
    r.stampBoxes[slot] = r.restoreCounters[slot] > 0 ? RectUnion(r.stampBoxes[slot], box) : box;
    r.restoreCounters[slot] = Pages();
    r.stampFrames = std::max(r.stampFrames, Pages());
  }
  if (gVideo.gdiOutputMode || gVideo.windowedMode) {
    Rect marked = box;
    AddDirtyRect(&marked);
  }
  if (!hasBox) return;
  const RunFrame* const runs = PreparedRuns(o, BackgroundSurface());
  const uint8_t* px = nullptr;
  if (runs != nullptr)
    SelectObjectState(o);
  else
    px = PrepareFrame(o);
  for (const plat::Surface& into : {BackgroundSurface(), ComposeSurface()}) {
    if (into.bits == nullptr) continue;
    if (runs != nullptr)
      DrawPreparedFrame(into, o, *runs, r.clipRect);
    else if (o->transformed)
      DrawTransformed(into, o);
    else if (px != nullptr)
      DrawFramePixels(into, o, px);
  }
  r.clipRect = r.screenRect;
}

void RestoreDirtyAreas() {
  RendererState& r = gRenderer;
  const plat::Surface background = BackgroundSurface();
  for (int32_t slot = 0; r.stampFrames > 0 && slot < kObjectCount; ++slot) {
    if (r.restoreCounters[slot] <= 0) continue;
    --r.restoreCounters[slot];
    const Rect& b = r.stampBoxes[slot];
    CopyRectToSurface(background, r.target, b.x0, b.y0, b.x1, b.y1);
  }
  if (r.stampFrames > 0) --r.stampFrames;
  const int32_t pages = Pages();
  const plat::Surface compose = ComposeSurface();
  for (int32_t i = 0; i < pages; ++i) {
    const int32_t page = (r.currentPage + i) % pages;
    for (int32_t k = 0; k < r.historyCounts[page]; ++k) {
      const Rect& b = r.history[page][k];
      CopyRectToSurface(background, r.target, b.x0, b.y0, b.x1, b.y1);
      if (compose.bits != nullptr && compose.bits != r.target.bits)
        CopyRectAligned(background, compose, b.x0, b.y0, b.x1, b.y1);
    }
  }
  r.historyCounts[r.currentPage] = 0;
  gRenderer.partial.pages[r.currentPage].ownRuns = 0;
}

int RectIntersect(Rect* out, const Rect& a, const Rect& b, int grow) {
  if (out == nullptr) return 0;
  *out = {};
  Rect p = a, q = b;
  if (grow) {
    const Rect& s = gRenderer.screenRect;
    for (Rect* g : {&p, &q}) {
      if (g->x0 > s.x0) --g->x0;
      if (g->x1 < s.x1) ++g->x1;
      if (g->y0 > s.y0) --g->y0;
      if (g->y1 < s.y1) ++g->y1;
    }
  }
  if (p.x0 > q.x1 || q.x0 > p.x1 || p.y0 > q.y1 || q.y0 > p.y1) return 0;
  *out = {std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)};
  return 1;
}

Rect RectUnion(const Rect& a, const Rect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void AddDirtyRect(Rect* rect) {
  RendererState& r = gRenderer;
  if (rect == nullptr) return;
  // Every page learns of the change, whole-screen frames due or not: a page drawn whole before
  // this change may come round again drawing only what changed.
  const Rect marked = BoxArea(rect->x0, rect->y0, rect->x1, rect->y1);
  if (!Empty(marked))
    for (PageRecord& p : gRenderer.partial.pages) {
      if (p.markCount < kPageMarks)
        p.marks[p.markCount++] = marked;
      else
        p.marksLost = true;
    }
  if (gVideo.redrawFrames >= 1) return;
  Rect clipped;
  if (!RectIntersect(&clipped, *rect, r.screenRect, 0)) return;
  *rect = clipped;
  int32_t i = 0;
  for (; i < kDirtyListSize && r.dirtyList[i].used; ++i) {
    Rect met;
    if (RectIntersect(&met, r.dirtyList[i].rect, *rect, 1)) {
      r.dirtyList[i].rect = *rect = RectUnion(r.dirtyList[i].rect, *rect);
      return;
    }
  }
  if (i < kDirtyListSize) {
    r.dirtyList[i] = {*rect, 1};
    return;
  }
  // A full list must still cover the change: the last entry grows to take it in.
  DirtyEntry& last = r.dirtyList[kDirtyListSize - 1];
  last.rect = *rect = RectUnion(last.rect, *rect);
}

void ClearDirtyList() { std::memset(gRenderer.dirtyList, 0, sizeof gRenderer.dirtyList); }

int CompareDrawOrder(const DrawOrderPair& a, const DrawOrderPair& b) {
  if (a.layer != b.layer) return a.layer < b.layer ? -1 : 1;
  return a.slot < b.slot ? 1 : -1;
}

int ObjectHitTest(int32_t x, int32_t y, const SpriteObject* o) {
  if (!FrameValid(o) || o->layer < 1) return 0;
  gRenderer.clipRect = o->clip;
  if (x < o->clip.x0 || x > o->clip.x1 || y < o->clip.y0 || y > o->clip.y1) return 0;
  Rect box;
  GetObjectRect(o, &box);
  return box.x0 < x && x < box.x1 && box.y0 < y && y < box.y1 ? 1 : 0;
}

int CreateDib() {
  RendererState& r = gRenderer;
  gVideo.displayInfo.BackBufferBits = gVideo.displayInfo.RenderTarget = nullptr;
  switch (gVideo.displayInfo.BytesPerPixel) {
    case 2:
    case 3:
    case 4:
      gSprites.colourCubeOnLoad = 1;
      break;
    case 1: {
      std::memset(r.windowPalette, 0, sizeof r.windowPalette);
      if (plat::Platform* p = plat::Current()) p->GetSystemPalette(r.windowPalette);
      for (int i = kFirstGameColour; i <= kLastGameColour; ++i) {
        std::memcpy(r.windowPalette + i * 4, gPalette.gamePalette + i * 3, 3);
        r.windowPalette[i * 4 + 3] = kNoCollapseFlag;
      }
      r.windowPaletteMade = 1;
      break;
    }
    default:
      return 1;
  }
  if (!gVideo.gdiOutputMode && !gVideo.windowedMode) return 1;
  MemFree(r.dib);
  if (AllocScreenBuffer(&r.dib, gVideo.displayInfo.Width, gVideo.displayInfo.Height) == nullptr)
    return 0;
  std::memset(r.dib, 0,
              static_cast<size_t>(gVideo.displayInfo.Width) * gVideo.displayInfo.Height *
                  gVideo.displayInfo.BytesPerPixel);
  gVideo.displayInfo.BackBufferBits = gVideo.displayInfo.RenderTarget = r.dib;
  return 1;
}

void FreeDib() {
  RendererState& r = gRenderer;
  if (r.dib != nullptr && gVideo.displayInfo.BackBufferBits == r.dib)
    gVideo.displayInfo.BackBufferBits = gVideo.displayInfo.RenderTarget = nullptr;
  MemFree(r.dib);
  r.dib = nullptr;
  r.windowPaletteMade = 0;
}

void BlitToWindow(const Rect& rect) {
  Rect r = rect;
  CopyScreenRect(DibSurface(), gRenderer.window, &r);
}

void RedrawWindowRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  RendererState& r = gRenderer;
  if (r.dib == nullptr) return;
  r.target = DibSurface();
  CopyFullScreen(r.target, BackgroundSurface());
  DrawPasses();
  BlitToWindow({x0, y0, x1, y1});
}

void TouchSpriteFrames() {
  uint32_t sum = 0;
  for (const Sprite& s : gSprites.table) {
    if (s.frames == nullptr) continue;
    for (int32_t i = 0; i < s.frameCount; ++i) {
      const SpriteFrame& f = s.frames[i];
      if (f.pixels == nullptr) continue;
      for (int32_t k = 0; k < f.storedSize; ++k) sum += f.pixels[k];
    }
  }
  volatile uint32_t sink = sum;
  (void)sink;
}

void ReleaseRenderer() {
  FreeDib();
  FreeBuffers();
}

}  // namespace tc
