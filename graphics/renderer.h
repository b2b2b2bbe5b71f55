// The renderer and the engine's start-up. The screen is the background buffer with every object
// of layer > 0 drawn over it, lowest layer first and, within a layer, the highest slot first.
// Each page of the flip chain remembers the boxes drawn into it, so a frame copies back only
// those boxes of the last PageCount frames instead of the whole background; for gVideo.redrawFrames
// frames after a change of screen (and after a lost page, a hand-over, a full history) the
// whole background is copied. The windowed output draws into a top-down buffer of the display
// format and presents only the merged rectangles of the dirty list.
#pragma once

#include <cstdint>

#include "graphics/blit_effects.h"
#include "graphics/objects.h"
#include "graphics/renderer_pages.h"
#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc {

constexpr int kHistoryRects = 4096;
constexpr int kDirtyListSize = 4096;

struct DirtyEntry {
  Rect rect;
  int32_t used;
};
struct DrawOrderPair {
  int32_t slot, layer;
};

// Pictures drawn into the background outside the object table (the 24-bit pictures) copy their
// rectangles back into the page in the restore step, before the objects are drawn; set by the
// module that owns them at start-up, none by default.
using BackgroundRedrawHook = void (*)(const plat::Surface& page);

// Drawing the renderer reaches in the effects library above it, installed at start-up; without
// them transformed objects draw nothing and effect frames are not warped.
struct RendererEffects {
  void (*drawRotated)(const plat::Surface& target, SpriteObject* object);
  void (*drawQuad)(const plat::Surface& target, SpriteObject* object);
  int (*rotatedVertices)(const SpriteObject* object, ObjectPoint vertices[4]);
  FrameWarp warp;
};
// Called with the page after the objects of a full-screen frame are drawn.
using PostDrawHook = void (*)(const plat::Surface& page);

// Everything the renderer changes while it runs.
struct RendererState {
  Rect screenRect;      // 0, 0, Width - 1, Height - 1
  Rect clipRect;        // the clip of the object being drawn
  int32_t currentPage;  // history page of the back page being drawn
  int32_t historyCounts[kHistoryPages];
  Rect history[kHistoryPages][kHistoryRects];  // boxes drawn per page, x1 = x0 + width
  int32_t restoreCounters[kObjectCount];       // frames that still copy a stamped box
  Rect stampBoxes[kObjectCount];               // what the stamps of those frames covered
  int32_t stampFrames;                         // no counter above lasts longer than this
  DrawOrderPair drawOrder[kObjectCount];       // this frame's visible objects, in draw order
  int32_t drawCount;
  DirtyEntry dirtyList[kDirtyListSize];  // used entries contiguous from 0
  const PaletteLut* activeLut;
  plat::Surface target;  // where DrawObject draws this frame
  // Start-up tables (zeroed ones and the shade table of the colour mode).
  uint8_t *shadeTable8, *refractBlendTable, *maskBlendTable, *lensBlendTable, *shadeTable;
  uint8_t* background;  // owns gVideo.displayInfo.BackgroundBuffer
  // Windowed output: the drawing buffer, the window BlitToWindow presents into (tests and
  // hosts provide it) and, on 8-bit displays, the window palette (R, G, B, flags).
  uint8_t* dib;
  plat::Surface window;
  uint8_t windowPalette[256 * 4];
  int32_t windowPaletteMade;
  int32_t flyerShown;  // while set, no object is drawn
  BackgroundRedrawHook backgroundRedrawHook;
  PartialState partial;  // what each page shows (renderer_pages.h)
  RendererEffects effects;
  // Facilities nothing in the game switches on: a compose buffer that mirrors the background
  // (shadows read it, a shaken frame is drawn into it), the screen shake, the hook, the shadow
  // and refraction switches, and the offset of the z lookups of the composites.
  int32_t useComposeBuffer;
  uint8_t* compose;  // owns gVideo.displayInfo.ComposeBuffer
  int32_t shakeOffsetX, shakeOffsetY;
  int32_t shakeLimitX = 32, shakeLimitY = 32;
  PostDrawHook postDrawHook;
  int32_t shadowPlaneEnabled = 1, refractEnabled = 1;
  int32_t shadowDepthBias = 30;  // added to the layer when a shadow is hidden behind the z-buffer
  int32_t zLookupOffsetX, zLookupOffsetY;
  const int32_t* displacementMap;  // refraction offsets, displacementCount entries
  int32_t displacementCount;
};
extern RendererState gRenderer;

// A box drawn into the current page outside the object table: the next frames restore it from
// the background (a full history gives whole-screen frames instead).
void RecordHistoryBox(const Rect& box);

// Start-up after the display mode: buffers, tables, empty sprite and object tables; 0 when
// memory is short (nothing is left half made).
int InitGraphics();
void ResetClipRect();
// width x height pixels of the display format in *buffer; null when memory is short.
uint8_t* AllocScreenBuffer(uint8_t** buffer, int32_t width, int32_t height);
plat::Surface BackgroundSurface();  // the background buffer with its packed rows

int RenderFrame();  // windowed or full-screen; 0 when nothing could be drawn
int RenderFrameFullscreen();
int RenderFrameWindowed();
void DrawObject(SpriteObject* object, int pass);  // pass 1, then pass 0 records the box
void StampObject(SpriteObject* object);           // the current frame into the background
void RestoreDirtyAreas();
// The box an object's pixels may cover: its box (GetObjectRect) and, for a transformed object,
// also every vertex it is drawn onto (a turned frame can reach beyond the doubled box).
Rect ObjectDrawnBox(const SpriteObject* object);
// The object's box from the background into the compose buffer.
void RestoreObjectArea(SpriteObject* object);
// The compose buffer onto the page displaced by the shake offsets (clamped to the limits and
// stored back); rows and columns it does not cover become black.
void PresentShaken(const plat::Surface& target, const plat::Surface& compose);
plat::Surface ComposeSurface();  // the compose buffer with its packed rows (bits null: none)
// What the effect composites read, from the renderer's buffers, tables and switches.
ComposeContext RendererComposeContext();
void UnpackRect3(const Rect& rect, int32_t* x0, int32_t* y0, int32_t* x1);

// Merges the rectangle, clipped to the screen, into the dirty list (not while whole-screen
// frames are due); *rect becomes the clipped or merged rectangle.
void AddDirtyRect(Rect* rect);
void ClearDirtyList();
int RectIntersect(Rect* out, const Rect& a, const Rect& b, int grow);
Rect RectUnion(const Rect& a, const Rect& b);
int CompareDrawOrder(const DrawOrderPair& a, const DrawOrderPair& b);  // -1 or 1, never 0
int ObjectHitTest(int32_t x, int32_t y, const SpriteObject* object);

int CreateDib();  // 1, or 0 when windowed output lacks its buffer
void FreeDib();
void BlitToWindow(const Rect& rect);  // inclusive rectangle of the buffer to the window
void RedrawWindowRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void TouchSpriteFrames();  // a pass over the sprite frame memory after activation

void ReleaseRenderer();  // frees everything InitGraphics and CreateDib made

}  // namespace tc
