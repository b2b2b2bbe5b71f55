#include "graphics/renderer.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "graphics/blit.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace tc {

RendererState gRenderer;
int gFlyerShown = 0;

namespace {

constexpr size_t kTableBytes = 65536;
// Window palette entries of the game's colours may not be merged with system colours.
constexpr uint8_t kNoCollapseFlag = 0x04;

plat::PixelFormat DisplayFormat() {
  return static_cast<plat::PixelFormat>(std::clamp(gDisplayInfo.ColourMode, 0, 4));
}

plat::Surface PackedSurface(uint8_t* bits) {
  const DisplayInfo& d = gDisplayInfo;
  return {bits, d.Width, d.Height, d.Width * d.BytesPerPixel, DisplayFormat()};
}

// Pages whose history the frames keep (the history holds at most kHistoryPages).
int32_t Pages() { return std::clamp(gPageCount, 1, kHistoryPages); }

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
  if (gDisplayInfo.BackgroundBuffer == r.background) gDisplayInfo.BackgroundBuffer = nullptr;
  MemFree(r.background);
  r.background = nullptr;
}

// The kernel's palette table and the pixels of the object's current frame, or null when the
// frame is not valid or cannot be decoded.
const uint8_t* PrepareFrame(SpriteObject* o) {
  if (!FrameValid(o)) return nullptr;
  if (gDisplayInfo.BytesPerPixel > 1)
    gRenderer.activeLut = o->lutOverride != nullptr ? o->lutOverride : o->sprite->paletteLut;
  gRenderer.clipRect = o->clip;
  if (o->transformed) return nullptr;  // rotated and mapped drawing is not part of this engine
  if (!DecodeSpriteFrame(*o->sprite, o->frame)) return nullptr;
  return FramePixels(*o->sprite, o->frame);
}

void DrawFramePixels(const plat::Surface& target, const SpriteObject* o, const uint8_t* px) {
  const SpriteFrame& fr = o->sprite->frames[o->frame];
  DrawFrame8(target, gRenderer.clipRect, o->x - fr.hotX, o->y - fr.hotY, fr.width, fr.height, px,
             fr.key, gRenderer.activeLut);
}

void RecordBox(const Rect& box) {
  RendererState& r = gRenderer;
  if (gRedrawFrames > Pages()) return;
  int32_t& count = r.historyCounts[r.currentPage];
  if (count >= kHistoryRects) {
    // The page cannot say what it holds any more: whole-screen copies over every page instead.
    std::fill(std::begin(r.historyCounts), std::end(r.historyCounts), 0);
    gRedrawFrames = Pages();
    return;
  }
  r.history[r.currentPage][count++] = box;
}

// The visible objects, lowest layer first and the highest slot first within a layer.
void SortDrawOrder() {
  RendererState& r = gRenderer;
  r.drawCount = 0;
  for (int32_t slot = kObjectCount - 1; slot >= 0; --slot)
    if (gObjectTable[slot].layer > 0) r.drawOrder[r.drawCount++] = {slot, gObjectTable[slot].layer};
  std::sort(
      r.drawOrder, r.drawOrder + r.drawCount,
      [](const DrawOrderPair& a, const DrawOrderPair& b) { return CompareDrawOrder(a, b) < 0; });
}

void DrawPasses() {
  SortDrawOrder();
  const RendererState& r = gRenderer;
  for (int pass = 1; pass >= 0; --pass)
    for (int32_t i = 0; i < r.drawCount; ++i) DrawObject(&gObjectTable[r.drawOrder[i].slot], pass);
  gRenderer.clipRect = gRenderer.screenRect;
}

plat::Surface DibSurface() { return PackedSurface(gRenderer.dib); }

}  // namespace

void ResetClipRect() {
  gRenderer.screenRect = {0, 0, gDisplayInfo.Width - 1, gDisplayInfo.Height - 1};
}

uint8_t* AllocScreenBuffer(uint8_t** buffer, int32_t width, int32_t height) {
  if (buffer == nullptr) return nullptr;
  *buffer = nullptr;
  if (width <= 0 || height <= 0 || gDisplayInfo.BytesPerPixel <= 0) return nullptr;
  *buffer =
      static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                     static_cast<size_t>(gDisplayInfo.BytesPerPixel)));
  return *buffer;
}

plat::Surface BackgroundSurface() { return PackedSurface(gDisplayInfo.BackgroundBuffer); }

int InitGraphics() {
  RendererState& r = gRenderer;
  FreeBuffers();
  ResetClipRect();
  bool ok = (r.shadeTable8 = AllocZeroed(kTableBytes)) != nullptr &&
            (r.refractBlendTable = AllocZeroed(kTableBytes)) != nullptr &&
            (r.maskBlendTable = AllocZeroed(kTableBytes)) != nullptr &&
            (r.lensBlendTable = AllocZeroed(kTableBytes)) != nullptr;
  const size_t shadeBytes = ShadeTableBytes(gDisplayInfo.ColourMode);
  if (ok && shadeBytes > 0)
    ok = (r.shadeTable = static_cast<uint8_t*>(MemAlloc(shadeBytes))) != nullptr;
  if (ok) ok = AllocScreenBuffer(&r.background, gDisplayInfo.Width, gDisplayInfo.Height) != nullptr;
  if (!ok) {
    FreeBuffers();
    return 0;
  }
  gDisplayInfo.BackgroundBuffer = r.background;
  r.clipRect = r.screenRect;
  ClearSpriteTable();
  ClearObjectTable();
  return 1;
}

int RenderFrame() {
  return gGdiOutputMode || gWindowedMode ? RenderFrameWindowed() : RenderFrameFullscreen();
}

int RenderFrameFullscreen() {
  RendererState& r = gRenderer;
  if (!LockBackBuffer()) return 0;
  r.target = LockedSurface();
  r.currentPage = std::min(r.currentPage, Pages() - 1);
  if (gRedrawFrames > 0) {
    CopyFullScreen(r.target, BackgroundSurface());
    --gRedrawFrames;
  } else {
    RestoreDirtyAreas();
  }
  DrawPasses();
  UnlockAndFlip();
  r.currentPage = (r.currentPage + 1) % Pages();
  return 1;
}

int RenderFrameWindowed() {
  RendererState& r = gRenderer;
  if (r.dib == nullptr) return 0;
  r.target = DibSurface();
  gDisplayInfo.BackBufferBits = gDisplayInfo.RenderTarget = r.dib;
  r.currentPage = 0;
  if (gRedrawFrames != 0) {
    CopyFullScreen(r.target, BackgroundSurface());
    DrawPasses();
    BlitToWindow(r.screenRect);
    if (gRedrawFrames > 0) --gRedrawFrames;
  } else {
    RestoreDirtyAreas();
    int32_t used = 0;
    while (used < kDirtyListSize && r.dirtyList[used].used) ++used;
    for (int32_t i = 0; i < used; ++i) {
      const Rect& d = r.dirtyList[i].rect;
      CopyRectAligned(BackgroundSurface(), r.target, d.x0, d.y0, d.x1, d.y1);
    }
    DrawPasses();
    for (int32_t i = 0; i < used; ++i) BlitToWindow(r.dirtyList[i].rect);
  }
  ClearDirtyList();
  return 1;
}

void DrawObject(SpriteObject* o, int pass) {
  if (gFlyerShown || o == nullptr) return;
  if (pass == 1 && (!o->twoPass || o->drawCallback != nullptr)) return;
  if (o->drawCallback != nullptr) {
    o->drawCallback(o);
    return;
  }
  if (!FrameValid(o)) return;
  if (pass == 0) {
    Rect box;
    GetObjectRect(o, &box);
    RecordBox(box);
  }
  if (o->twoPass) {
    // The shadow and effect path draws only layered sprites held raw; without a compose buffer
    // its result is the frame's own pixels, in the pass the shadow plane selects.
    const Sprite& s = *o->sprite;
    if (s.effectScratch == nullptr || s.storageMode != 0) return;
    const int shadow = s.frames[o->frame].planes[0] != nullptr ? o->shadowLayer : 0;
    if (pass == 1 && shadow == 0) return;
  }
  // The z test has no kernel in this engine: such objects are drawn untested.
  if (const uint8_t* px = PrepareFrame(o)) DrawFramePixels(gRenderer.target, o, px);
}

void StampObject(SpriteObject* o) {
  if (o == nullptr) return;
  RendererState& r = gRenderer;
  const int slot = static_cast<int>(o - gObjectTable);
  const bool inTable = slot >= 0 && slot < kObjectCount;
  Rect box;
  const int hasBox = GetObjectRect(o, &box);
  if (inTable) {
    // Every page gets the stamp; two stamps within those frames both reach every page.
    r.stampBoxes[slot] = r.restoreCounters[slot] > 0 ? RectUnion(r.stampBoxes[slot], box) : box;
    r.restoreCounters[slot] = Pages();
  }
  if (gGdiOutputMode || gWindowedMode) {
    Rect marked = box;
    AddDirtyRect(&marked);
  }
  if (!hasBox) return;
  if (const uint8_t* px = PrepareFrame(o)) DrawFramePixels(BackgroundSurface(), o, px);
  r.clipRect = r.screenRect;
}

void RestoreDirtyAreas() {
  RendererState& r = gRenderer;
  const plat::Surface background = BackgroundSurface();
  for (int32_t slot = 0; slot < kObjectCount; ++slot) {
    if (r.restoreCounters[slot] <= 0) continue;
    --r.restoreCounters[slot];
    const Rect& b = r.stampBoxes[slot];
    CopyRectToSurface(background, r.target, b.x0, b.y0, b.x1, b.y1);
  }
  const int32_t pages = Pages();
  for (int32_t i = 0; i < pages; ++i) {
    const int32_t page = (r.currentPage + i) % pages;
    for (int32_t k = 0; k < r.historyCounts[page]; ++k) {
      const Rect& b = r.history[page][k];
      CopyRectToSurface(background, r.target, b.x0, b.y0, b.x1, b.y1);
    }
  }
  r.historyCounts[r.currentPage] = 0;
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
  if (rect == nullptr || gRedrawFrames >= 1) return;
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
  gDisplayInfo.BackBufferBits = gDisplayInfo.RenderTarget = nullptr;
  switch (gDisplayInfo.BytesPerPixel) {
    case 2:
    case 3:
    case 4:
      gSpriteColourCubeOnLoad = 1;
      break;
    case 1: {
      std::memset(r.windowPalette, 0, sizeof r.windowPalette);
      if (plat::Platform* p = plat::Current()) p->GetSystemPalette(r.windowPalette);
      for (int i = kFirstGameColour; i <= kLastGameColour; ++i) {
        std::memcpy(r.windowPalette + i * 4, gGamePalette + i * 3, 3);
        r.windowPalette[i * 4 + 3] = kNoCollapseFlag;
      }
      r.windowPaletteMade = 1;
      break;
    }
    default:
      return 1;
  }
  if (!gGdiOutputMode && !gWindowedMode) return 1;
  MemFree(r.dib);
  if (AllocScreenBuffer(&r.dib, gDisplayInfo.Width, gDisplayInfo.Height) == nullptr) return 0;
  std::memset(
      r.dib, 0,
      static_cast<size_t>(gDisplayInfo.Width) * gDisplayInfo.Height * gDisplayInfo.BytesPerPixel);
  gDisplayInfo.BackBufferBits = gDisplayInfo.RenderTarget = r.dib;
  return 1;
}

void FreeDib() {
  RendererState& r = gRenderer;
  if (r.dib != nullptr && gDisplayInfo.BackBufferBits == r.dib)
    gDisplayInfo.BackBufferBits = gDisplayInfo.RenderTarget = nullptr;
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
  for (const Sprite& s : gSpriteTable) {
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

void ResetRendererState() {
  FreeDib();
  FreeBuffers();
  std::memset(static_cast<void*>(&gRenderer), 0, sizeof gRenderer);
  gFlyerShown = 0;
}

}  // namespace tc
