#include "graphics/effects/effect_pool.h"

#include <iterator>

#include "graphics/objects.h"
#include "graphics/sprite.h"

namespace tc {

namespace {

// Slot and frame period of kinds 0..6; kinds 7..19 are empty rows on slot 0 with period 0.
struct KindRow {
  uint32_t slot, period;
};
constexpr KindRow kKindRows[] = {
    {450, 30}, {451, 30}, {452, 60}, {453, 60}, {454, 60}, {455, 60}, {456, 60},
};
constexpr uint32_t kKindReserved = 32;

// The built-in kinds, none usable, and every record free on its own object.
constexpr EffectPool BuildPool() {
  EffectPool pool{};
  for (EffectKind& k : pool.Kinds) k.Reserved = kKindReserved;
  for (size_t i = 0; i < std::size(kKindRows); ++i) {
    pool.Kinds[i].SpriteSlot = kKindRows[i].slot;
    pool.Kinds[i].FramePeriod = kKindRows[i].period;
  }
  for (uint32_t i = 0; i < kEffectRecords; ++i)
    pool.Records[i].ObjectIndex = kEffectFirstObject + i;
  return pool;
}
SpriteObject* ObjectOf(const SpriteEffect& e) { return &gObjects.table[e.ObjectIndex]; }

void FreeRecords() {
  for (uint32_t i = 0; i < kEffectRecords; ++i) {
    SpriteEffect& e = gEffects.pool.Records[i];
    e.Active = 0;
    e.Kind = 0;
    e.ObjectIndex = kEffectFirstObject + i;
  }
}

}  // namespace

const EffectPool kStartEffectPool = BuildPool();
EffectPoolState gEffects;

int InitEffects() {
  for (int i = 0; i < kEffectKinds; ++i) {
    EffectKind& k = gEffects.pool.Kinds[i];
    k = kStartEffectPool.Kinds[i];
    k.Usable = IsSpriteSlotLoaded(static_cast<int32_t>(k.SpriteSlot)) ? 1 : 0;
  }
  FreeRecords();
  return 1;
}

void ClearEffects() {
  for (SpriteEffect& e : gEffects.pool.Records) {
    e.Active = 0;
    e.Kind = 0;
    e.TimeLeft = 0;
    HideObject(ObjectOf(e));
  }
}

int SpawnEffect(uint32_t kind, int32_t x, int32_t y, int32_t depth, int32_t /*ignored*/,
                uint32_t delayMs, int32_t startFrame, int32_t endFrame) {
  if (kind >= kEffectKinds) return -1;
  const EffectKind& k = gEffects.pool.Kinds[kind];
  if (!k.Usable || k.SpriteSlot >= kSpriteSlots) return -1;
  for (int index = 0; index < kEffectRecords; ++index) {
    SpriteEffect& e = gEffects.pool.Records[index];
    if (e.Active) continue;
    e.Active = 1;
    e.Kind = kind;
    e.X = x;
    e.Y = y;
    e.Depth = depth;
    e.FramePeriod = k.FramePeriod;
    e.TimeLeft = e.FramePeriod;
    e.StartFrame = startFrame < 0 ? 0 : startFrame;
    e.EndFrame = endFrame < 0 ? 0 : endFrame;
    SpriteObject* o = ObjectOf(e);
    AttachSprite(&gSprites.table[k.SpriteSlot], o);
    // A record reused for the same sprite keeps the object attached, so it starts over at
    // frame 0 explicitly; a start frame outside the sprite then leaves it there.
    SetObjectFrame(o, 0);
    e.StartDelay = delayMs;
    PlaceObject(o, e.X, e.Y, delayMs == 0 ? e.Depth : -1);
    SetObjectFrame(o, e.StartFrame);
    e.CurrentFrame = o->frame;
    return index;
  }
  return -1;
}

void UpdateEffects(uint32_t elapsedMs) {
  for (SpriteEffect& e : gEffects.pool.Records) {
    if (!e.Active) continue;
    SpriteObject* o = ObjectOf(e);
    if (e.StartDelay != 0) {
      if (e.StartDelay > elapsedMs) {
        e.StartDelay -= elapsedMs;
        continue;
      }
      // Shown now; what the delay left of this update is not carried into the frame time.
      PlaceObject(o, e.X, e.Y, e.Depth);
      e.StartDelay = 0;
    }
    if (e.TimeLeft > elapsedMs) {
      e.TimeLeft -= elapsedMs;
      continue;
    }
    NextFrame(o);
    e.TimeLeft = e.FramePeriod;
    e.CurrentFrame = o->frame;
    if (e.CurrentFrame == 0 || e.CurrentFrame == e.EndFrame) {
      HideObject(o);
      e.Active = 0;
    }
  }
}

int IsEffectKindActive(uint32_t kind) {
  for (const SpriteEffect& e : gEffects.pool.Records)
    if (e.Active && e.Kind == kind) return 1;
  return 0;
}

uint32_t IsEffectActive(uint32_t index) {
  return index < kEffectRecords ? gEffects.pool.Records[index].Active : 0;
}

int32_t GetEffectFrame(uint32_t index) {
  return index < kEffectRecords ? gEffects.pool.Records[index].CurrentFrame : -1;
}

}  // namespace tc
