/*
 * Translates the rules' plain numbers into the pointers and unsigned indices the graphics, text
 * and sound modules take, then passes the call on. Numbers are checked on the way: a bad object,
 * slot, cell or effect number mostly leads to no action or to a neutral answer of 0 or -1. Many
 * members share their name with the free function they call, which is why those calls carry tc::.
 * The rules reach the single instance once InstallScreenHost has registered it.
 */
#include "game/screens/screen_host.h"

#include "audio/sound.h"
#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "game/screens/tips.h"
#include "game/screens/widgets.h"
#include "graphics/effects/effect_pool.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

ScreenHost gScreenHost;  // keeps no state: every call answers from the modules it reaches

// Null for a number outside the object table, so callers that read through the result test it
// first.
SpriteObject* ObjectAt(int32_t n) {
  return n >= 0 && n < kObjectCount ? &gObjects.table[n] : nullptr;
}

// Only these four layers can be reached by number; for any other, HideTextLayer does nothing.
TextLayer* TextLayerAt(int32_t slot) {
  switch (slot) {
    case kBannerTextLayer: return &gText.bannerTextLayer;
    case kMainTextLayer: return &gText.mainTextLayer;
    case kGoalTextLayer: return &gText.goalTextLayer;
    case kHintTextLayer: return &gText.hintTextLayer;
    default: return nullptr;
  }
}

}  // namespace

void ScreenHost::HideObject(int32_t object) {
  if (SpriteObject* o = ObjectAt(object)) tc::HideObject(o);
}

int32_t ScreenHost::ObjectPixel(int32_t object, int32_t x, int32_t y) {
  SpriteObject* o = ObjectAt(object);
  // FrameValid has to pass before o->frame is used as an index into the sprite's frames.
  if (o == nullptr || !FrameValid(o)) return 0;
  const SpriteFrame& f = o->sprite->frames[o->frame];
  // The point is shifted by the frame's hotX and hotY: with hotX 10, an x of 30 is looked up as
  // 20.
  return GetObjectPixel(o, x - f.hotX, y - f.hotY);
}

void ScreenHost::ObjectPosition(int32_t object, int32_t* x, int32_t* y) {
  // Starts as zeros, so the answer is 0, 0 when GetObjectRect leaves the box unfilled.
  Rect box{};
  GetObjectRect(ObjectAt(object), &box);
  *x = box.x0;
  *y = box.y0;
}

// -1 means that there is no such object or that it has no frames to show.
int32_t ScreenHost::ObjectLayer(int32_t object) {
  const SpriteObject* o = ObjectAt(object);
  return o != nullptr && HasFrames(o) ? o->layer : -1;
}

void ScreenHost::ShowHeroFrame(int32_t frame) {
  SpriteObject* o = ObjectAt(kHeroObject);
  tc::SetObjectFrame(o, frame);
  SetObjectLayer(o, kHeroLayer);
}

// The result is above zero whatever displayInfo holds, so a caller can divide by it.
double ScreenHost::DisplayScale() {
  const double scale = gVideo.displayInfo.Scale;
  return scale > 0.0 ? scale : 1.0;
}

// Without tc:: the name would find this member again and the call would recurse without end.
void ScreenHost::ClearEffects() { tc::ClearEffects(); }

void ScreenHost::HideTextLayer(int32_t layer) {
  if (TextLayer* t = TextLayerAt(layer)) tc::HideTextLayer(t);
}

void ScreenHost::DrawFieldBackground() { tc::DrawFieldBackground(); }

// The free function's result is dropped, as the host's interface returns nothing here.
void ScreenHost::StartRoadMapTransition(uint32_t units) { tc::StartRoadMapTransition(units); }

int32_t ScreenHost::MenuShown() { return gScreenFlags.menuShown; }

// Goes straight to the scores, without the menuShown test that EndGame makes first.
void ScreenHost::FinishGame() { FinishGameScores(); }

void ScreenHost::SetObjectFrame(int32_t object, int32_t frame) {
  tc::SetObjectFrame(ObjectAt(object), frame);
}

void ScreenHost::ShowObject(int32_t object, int32_t slot, int32_t x, int32_t y, int32_t layer) {
  SpriteObject* o = ObjectAt(object);
  // Both numbers are checked before anything changes, so a bad slot leaves the object with the
  // sprite and place it had.
  if (o == nullptr || slot < 0 || slot >= kSpriteSlots) return;
  AttachSprite(&gSprites.table[slot], o);
  PlaceObject(o, x, y, layer);
}

int32_t ScreenHost::SpawnEffect(int32_t kind, int32_t x, int32_t y, int32_t depth,
                                uint32_t delayMs) {
  // Tested before the cast, which would turn -1 into 4294967295. The same holds for the kind and
  // index tests below.
  if (kind < 0) return -1;
  return tc::SpawnEffect(static_cast<uint32_t>(kind), x, y, depth, 0, delayMs, -1, -1);
}

int32_t ScreenHost::IsEffectKindActive(int32_t kind) {
  return kind >= 0 && tc::IsEffectKindActive(static_cast<uint32_t>(kind)) ? 1 : 0;
}

int32_t ScreenHost::IsEffectActive(int32_t index) {
  return index >= 0 && tc::IsEffectActive(static_cast<uint32_t>(index)) ? 1 : 0;
}

int32_t ScreenHost::EffectFrame(int32_t index) {
  return index >= 0 ? GetEffectFrame(static_cast<uint32_t>(index)) : -1;
}

void ScreenHost::StartCellAnimation(int32_t r, int32_t c, int32_t anim) {
  // Cells beyond the board's edge are ignored, so the rules may ask for neighbours without testing
  // the border.
  if (r < 0 || r >= kGridSize || c < 0 || c >= kGridSize) return;
  tc::StartCellAnimation(&gGameState.Board[r][c], anim);
}

void ScreenHost::StartPieceAnimation(Cell* piece, int32_t anim) {
  if (piece != nullptr) tc::StartCellAnimation(piece, anim);
}

void ScreenHost::SetTip(int32_t tip, int32_t restart) { tc::SetTip(tip, restart); }

void ScreenHost::PlaySoundAt(int32_t slot, int32_t x, int32_t y, int32_t ignored, int32_t restart,
                             int32_t loop) {
  tc::PlaySoundAt(slot, static_cast<float>(x), static_cast<float>(y), ignored, restart, loop);
}

int32_t ScreenHost::IsSoundPlaying(int32_t slot) { return tc::IsSoundPlaying(slot) ? 1 : 0; }

// The casts drop any fraction: 512.5 would be reported as 512.
void ScreenHost::DefaultSoundPosition(int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(kDefaultSoundX);
  *y = static_cast<int32_t>(kDefaultSoundY);
}

void ScreenHost::PointerPosition(int32_t* x, int32_t* y) {
  *x = gGameState.MouseX;
  *y = gGameState.MouseY;
}

// The host has static storage, so the pointer handed over stays valid for the whole run.
void InstallScreenHost() { SetGameHost(&gScreenHost); }

}  // namespace tc
