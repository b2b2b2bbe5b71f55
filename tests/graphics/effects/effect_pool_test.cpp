// The sprite-effect pool on sprites built in memory: the frame timeline of each kind of spawn
// (delay, overshoot, end frame, period 0, start frames), refusals that change nothing, a full
// pool, reuse of a record on the same sprite, clearing, and the index guards of the queries.
#include "graphics/effects/effect_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

// Spawns effects from in-memory sprites, advances them with hand-picked elapsed times and compares
// the pool's answers with the sprite objects that show the effects. The fixture starts the engine,
// makes the sprites, points the global sprite list at its own array and then initialises the pool,
// an order the spawns rely on. Records and objects are paired by index, so a test can check a
// record through its object's frame, layer and position. Layer -1 marks a hidden object.
constexpr int kSlotExplosion = 450, kSlotFlash = 452;

class EffectPoolTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StartEngine(1024, 768, 0);
    auto pixel = [](int, int, int) -> uint8_t { return 9; };
    // The frame counts 4, 2 and 3 decide when the timelines below wrap, so changing one changes
    // the expected steps.
    test::MakeSprite(kSlotExplosion, std::vector<test::FrameShape>(4, {4, 4, 2, 2}), pixel);
    test::MakeSprite(kSlotFlash, std::vector<test::FrameShape>(2, {4, 4, 2, 2}), pixel);
    test::MakeSprite(0, std::vector<test::FrameShape>(3, {2, 2, 0, 0}), pixel);
    // The global list points into the fixture's own array, so a test can edit an entry and run
    // InitEffects again to have it noticed.
    gSprites.listTable = list_;
    gSprites.listCount = 3;
    ASSERT_EQ(InitEffects(), 1);
  }
  static const SpriteObject& Object(int index) {
    return gObjects.table[kEffectFirstObject + index];
  }
  SpriteFileEntry list_[3] = {
      {"EXPLOS", kSlotExplosion, 1}, {"FLASH", kSlotFlash, 1}, {"ANY", 0, 1}};
};

TEST_F(EffectPoolTest, TimelinesStepOnceAnUpdateAndEndAtWrapOrEndFrame) {
  struct Step {
    uint32_t elapsed;
    uint32_t active;
    // The values expected after the update; a layer of -1 means hidden, either still waiting for
    // the delay or already ended.
    int32_t frame, layer;
  };
  struct Case {
    const char* name;
    uint32_t kind, delay;
    int32_t start, end;
    std::vector<Step> steps;
  };
  // In the overshoot case the 1000 ms update moves one frame and restarts the count, so the next
  // step again takes 29 + 1 ms. In the 90, 20, 9, 1 case the update that passes the 100 ms delay
  // counts in full towards the first frame: 20 + 9 + 1 reaches 30.
  const Case cases[] = {
      {"four frames of 30 ms, ends on the wrap to 0",
       0,
       0,
       -1,
       -1,
       {{30, 1, 1, 5}, {30, 1, 2, 5}, {30, 1, 3, 5}, {30, 0, 0, -1}}},
      {"overshoot dropped: one step however long the update",
       0,
       0,
       -1,
       -1,
       {{29, 1, 0, 5}, {1000, 1, 1, 5}, {29, 1, 1, 5}, {1, 1, 2, 5}}},
      {"delay reached in an update that also steps",
       0,
       100,
       -1,
       -1,
       {{0, 1, 0, -1}, {60, 1, 0, -1}, {40, 1, 1, 5}}},
      {"the rest of the delay's update is not carried over",
       0,
       100,
       -1,
       -1,
       {{90, 1, 0, -1}, {20, 1, 0, 5}, {9, 1, 0, 5}, {1, 1, 1, 5}}},
      {"end frame 2 ends on the step to it", 0, 0, -1, 2, {{30, 1, 1, 5}, {30, 0, 2, -1}}},
      {"start frame 2 runs to the wrap", 0, 0, 2, 0, {{30, 1, 3, 5}, {30, 0, 0, -1}}},
      {"a start frame outside the sprite starts at 0", 0, 0, 9, -1, {{30, 1, 1, 5}}},
      {"period 0 steps even on an update of 0 ms",
       7,
       0,
       -1,
       -1,
       {{0, 1, 1, 5}, {0, 1, 2, 5}, {0, 0, 0, -1}}},
      {"a two-frame flash of 60 ms", 2, 0, -1, -1, {{59, 1, 0, 5}, {60, 1, 1, 5}, {60, 0, 0, -1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Frees record 0, so that the next spawn returns index 0 again.
    ClearEffects();
    ASSERT_EQ(SpawnEffect(k.kind, 300, 200, 5, 123, k.delay, k.start, k.end), 0);
    EXPECT_EQ(Object(0).layer, k.delay ? -1 : 5);
    for (size_t i = 0; i < k.steps.size(); ++i) {
      const Step& s = k.steps[i];
      UpdateEffects(s.elapsed);
      EXPECT_EQ(IsEffectActive(0), s.active) << "update " << i;
      EXPECT_EQ(GetEffectFrame(0), s.frame) << "update " << i;
      EXPECT_EQ(Object(0).frame, s.frame) << "update " << i;
      EXPECT_EQ(Object(0).layer, s.layer) << "update " << i;
    }
    // At 1024 x 768 the position comes through unscaled.
    EXPECT_EQ(Object(0).x, 300);
    EXPECT_EQ(Object(0).y, 200);
  }
}

TEST_F(EffectPoolTest, SpawnsThatCannotBeServedChangeNothing) {
  list_[1].loaded = 0;  // the flash sprite is not usable after the next InitEffects
  ASSERT_EQ(InitEffects(), 1);
  // Kind 2 is refused because its flash sprite was just marked as not loaded.
  for (uint32_t kind : {2u, 1u, 20u, 0xFFFFFFFFu}) {
    EXPECT_EQ(SpawnEffect(kind, 0, 0, 5, 0, 0, -1, -1), -1) << kind;
    EXPECT_EQ(IsEffectActive(0), 0u);
    EXPECT_EQ(Object(0).sprite, nullptr);
  }
  // Spawns take the lowest free record, so the returned indices count up until the pool is full.
  for (int i = 0; i < kEffectRecords; ++i) ASSERT_EQ(SpawnEffect(0, i, 0, 5, 0, 0, -1, -1), i);
  EXPECT_EQ(SpawnEffect(0, 0, 0, 5, 0, 0, -1, -1), -1);
  EXPECT_EQ(IsEffectKindActive(0), 1);
  EXPECT_EQ(IsEffectKindActive(7), 0);
  // The queries' index guards.
  EXPECT_EQ(IsEffectActive(kEffectRecords), 0u);
  EXPECT_EQ(GetEffectFrame(kEffectRecords), -1);
  // As a signed number this index would be -1 and pass a plain upper-bound test.
  EXPECT_EQ(GetEffectFrame(0xFFFFFFFFu), -1);
}

TEST_F(EffectPoolTest, AFreedRecordIsReusedFromFrameZeroAndClearHidesAll) {
  ASSERT_EQ(SpawnEffect(0, 10, 10, 5, 0, 0, -1, 2), 0);
  // Still running when the pool is cleared: its 50 ms delay ends in the second 30 ms update, so
  // there is a visible object to hide.
  ASSERT_EQ(SpawnEffect(7, 20, 20, 6, 0, 50, -1, -1), 1);
  UpdateEffects(30);
  UpdateEffects(30);
  ASSERT_EQ(IsEffectActive(0), 0u);
  ASSERT_EQ(Object(0).frame, 2);
  // The same sprite again with a start frame it does not have: frame 0, not the old frame.
  ASSERT_EQ(SpawnEffect(0, 10, 10, 5, 0, 0, 9, -1), 0);
  EXPECT_EQ(GetEffectFrame(0), 0);
  EXPECT_EQ(Object(0).frame, 0);

  ClearEffects();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(IsEffectActive(i), 0u);
    EXPECT_EQ(Object(i).layer, -1);
  }
  EXPECT_EQ(IsEffectKindActive(0), 0);
  // Clearing keeps the record's link to its object.
  EXPECT_EQ(gEffects.pool.Records[1].ObjectIndex, 951u);
}

TEST_F(EffectPoolTest, PositionsAreLayoutPixelsScaledToTheDisplay) {
  // SetUp already started a 1024 x 768 engine, so the sprite, list and pool must be set up again
  // after the restart.
  ResetAll();
  StartEngine(640, 480, 0);
  test::MakeSprite(kSlotExplosion, std::vector<test::FrameShape>(4, {4, 4, 2, 2}),
                   [](int, int, int) -> uint8_t { return 1; });
  gSprites.listTable = list_;
  gSprites.listCount = 3;
  ASSERT_EQ(InitEffects(), 1);
  ASSERT_EQ(SpawnEffect(0, 100, 201, 3, 0, 20, -1, -1), 0);
  UpdateEffects(20);
  // The scale is 640 / 1024 = 0.625 and fractions are dropped: 100 gives 62.5, so 62, and 201
  // gives 125.625, so 125.
  EXPECT_EQ(Object(0).x, 62);
  EXPECT_EQ(Object(0).y, 125);
  EXPECT_EQ(Object(0).layer, 3);
}

}  // namespace
}  // namespace tc
