/*
 * Drives sprite objects through their public calls and checks two results: the fields left in the
 * object and the rectangles left in the dirty list. A test starts the engine at a chosen size,
 * attaches a small generated sprite to an object slot, then acts on it. ClearDirtyList usually
 * sits just before the call under test, because attaching and placing may add marks of their own.
 * Objects and sprites live in global tables, so the tests depend on the fixture's reset before and
 * after each one.
 */
#include "graphics/objects.h"

#include <gtest/gtest.h>

#include <vector>

#include "object_fixture.h"

namespace tc::test {
namespace {

// Both helpers return pointers into the global tables. Calling Frames again for the same slot
// frees and refills the sprite behind an earlier pointer.
class ObjectsTest : public EngineTest {
 protected:
  // A sprite of `frames` frames of 10 x 8 with the hot spot at (2, 3); pixel = frame * 16 + x.
  static Sprite* Frames(int slot, int frames, int32_t mode = formats::kSpriteStorageRaw) {
    std::vector<FrameShape> shapes(frames, FrameShape{10, 8, 2, 3});
    // The + 1 keeps pixels off 0, the default key of FrameShape. Frame 3, for instance, holds 49
    // to 58 from left to right in each row.
    return MakeSprite(
        slot, shapes, [](int f, int x, int) { return uint8_t(f * 16 + x + 1); }, mode);
  }
  static SpriteObject* Obj(int slot) { return &gObjects.table[slot]; }
};

// The clip edges are inclusive, so an 800 x 600 screen gives 799 and 599.
TEST_F(ObjectsTest, ClearedTableHidesLoopsAndClipsToTheScreen) {
  StartEngine(800, 600, 2);
  for (int slot : {0, 517, kObjectCount - 1}) {
    const SpriteObject& o = gObjects.table[slot];
    EXPECT_EQ(o.layer, -1);
    EXPECT_EQ(o.loop, 1);
    EXPECT_EQ(o.direction, 1);
    EXPECT_EQ(o.clip, (Rect{0, 0, 799, 599}));
    EXPECT_EQ(o.sprite, nullptr);
    // The OR is zero only if each of these fields is zero.
    EXPECT_EQ(o.x | o.y | o.frame | o.zTest | o.twoPass | o.transformed, 0);
  }
}

// Layout positions become screen positions truncated toward zero; only changes mark.
TEST_F(ObjectsTest, PlaceObjectScalesTruncatesAndMarksOnlyChanges) {
  struct Case {
    int width, height, x, y, wantX, wantY;
  };
  const Case cases[] = {
      {800, 600, 100, 99, 78, 77},      // 78.125, 77.34375
      {800, 600, -100, -99, -78, -77},  // toward zero, not down
      {640, 480, 1023, 767, 639, 479},  // 639.375, 479.375
      {1024, 768, 100, 99, 100, 99},    // unscaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.x << "," << c.y);
    // The fixture resets once per test, while this loop starts the engine once per case, so the
    // state is cleared here too.
    ResetAll();
    StartEngine(c.width, c.height, 1);
    SpriteObject* o = Obj(3);
    AttachSprite(Frames(7, 1), o);
    ClearDirtyList();
    PlaceObject(o, c.x, c.y, 2);
    EXPECT_EQ(o->x, c.wantX);
    EXPECT_EQ(o->y, c.wantY);
    EXPECT_EQ(o->layer, 2);
    // Drops the marks of the first placement, so that the list can hold only what the repeated one
    // adds.
    ClearDirtyList();
    PlaceObject(o, c.x, c.y, 2);
    EXPECT_TRUE(DirtyRects().empty()) << "an unchanged place marks nothing";
  }
}

// With the hot spot at (2, 3), an object at (100, 100) has its box start at (98, 97) and end at
// (98 + 10, 97 + 8) = (108, 105). The moves are long enough to keep the old and new boxes apart,
// so they show up as two entries, old one first.
TEST_F(ObjectsTest, MovesMarkTheOldAndTheNewBox) {
  StartEngine(1024, 768, 4);
  SpriteObject* o = Obj(0);
  AttachSprite(Frames(1, 2), o);
  PlaceObject(o, 100, 100, 1);
  ClearDirtyList();
  PlaceObject(o, 500, 300, 1);
  EXPECT_EQ(DirtyRects(), (std::vector<Rect>{{98, 97, 108, 105}, {498, 297, 508, 305}}));
  ClearDirtyList();
  MoveObject(o, -400, 0);
  EXPECT_EQ(DirtyRects(), (std::vector<Rect>{{498, 297, 508, 305}, {98, 297, 108, 305}}));
  ClearDirtyList();
  MoveObject(o, 0, 0);
  SetObjectLayer(o, 1);
  EXPECT_TRUE(DirtyRects().empty());
  // A layer change leaves the box where it was, so one entry covers it.
  SetObjectLayer(o, 5);
  EXPECT_EQ(DirtyRects(), (std::vector<Rect>{{98, 297, 108, 305}}));
}

// NextFrame turns and steps in one call at a ping-pong end; PrevFrame only turns there.
TEST_F(ObjectsTest, FrameStepsLoopAndPingPong) {
  struct Case {
    int frames, loop;
    bool next;
    std::vector<int> want;  // frames after each call, from frame 0 going forward
  };
  const Case cases[] = {
      {2, 1, true, {1, 0, 1, 0}},
      {2, 0, true, {1, 0, 1, 0}},
      {3, 1, true, {1, 2, 0, 1}},
      {3, 0, true, {1, 2, 1, 0, 1, 2}},
      {3, 1, false, {2, 1, 0, 2}},
      {3, 0, false, {0, 1, 2, 2, 1, 0, 0}},  // direction 1 at 0: turn, then up; at 2: turn
  };
  StartEngine(1024, 768, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames loop " << c.loop << " next " << c.next);
    SpriteObject* o = Obj(9);
    // All cases share slot 9, so the object is initialised again to start from frame 0 without the
    // previous case's sprite or loop setting.
    InitObject(o, nullptr);
    AttachSprite(Frames(c.frames + 10, c.frames), o);
    o->direction = 1;
    if (c.loop)
      SetObjectLooping(o);
    else
      SetObjectPingPong(o);
    std::vector<int> got;
    for (size_t i = 0; i < c.want.size(); ++i) {
      c.next ? NextFrame(o) : PrevFrame(o);
      got.push_back(o->frame);
    }
    EXPECT_EQ(got, c.want);
  }
}

// Calls that have nothing to change must not cause redrawing. That covers stepping or invalidating
// a one-frame sprite, and placing, hiding, layering or stepping an object without a sprite.
TEST_F(ObjectsTest, GuardsLeaveObjectsAndDirtyListAlone) {
  StartEngine(1024, 768, 3);
  SpriteObject* single = Obj(1);
  AttachSprite(Frames(2, 1), single);
  PlaceObject(single, 50, 50, 1);
  SpriteObject* multi = Obj(2);
  AttachSprite(Frames(3, 3), multi);
  PlaceObject(multi, 400, 400, 1);
  SpriteObject* empty = Obj(4);
  ClearDirtyList();

  NextFrame(single);
  PrevFrame(single);
  InvalidateObject(single);
  // Frame 0 is already showing, and -1 and 3 lie just outside the valid range 0 to 2.
  for (int f : {0, -1, 3}) SetObjectFrame(multi, f);
  PlaceObject(empty, 10, 10, 3);
  HideObject(empty);
  SetObjectLayer(empty, 4);
  NextFrame(empty);
  EXPECT_TRUE(DirtyRects().empty());
  EXPECT_EQ(multi->frame, 0);
  EXPECT_EQ(empty->layer, -1);
  EXPECT_EQ(empty->x, 0);

  // Shows that the list was accepting marks, so its emptiness above means something.
  InvalidateObject(multi);
  EXPECT_EQ(DirtyRects().size(), 1u);
}

// Layer 0 still counts as shown and -1 as hidden, so the first hide marks the box and the second
// finds nothing to do.
TEST_F(ObjectsTest, HideMarksOnceFromLayerZeroUp) {
  StartEngine(1024, 768, 1);
  SpriteObject* o = Obj(5);
  AttachSprite(Frames(1, 1), o);
  PlaceObject(o, 200, 200, 0);
  ClearDirtyList();
  HideObject(o);
  EXPECT_EQ(o->layer, -1);
  EXPECT_EQ(DirtyRects(), (std::vector<Rect>{{198, 197, 208, 205}}));
  ClearDirtyList();
  HideObject(o);
  EXPECT_TRUE(DirtyRects().empty());
}

TEST_F(ObjectsTest, AttachKeepsOrRestartsFrameAndDecodeCache) {
  StartEngine(1024, 768, 4);
  Sprite* a = Frames(1, 3);
  Sprite* b = Frames(2, 3, formats::kSpriteStoragePacked);
  SpriteObject* o = Obj(6);
  AttachSprite(a, o);
  PlaceObject(o, 300, 300, 2);
  SetObjectFrame(o, 2);
  AttachSprite(a, o);
  EXPECT_EQ(o->frame, 2);
  // MakeSprite sets lastDecoded to -1 itself, so a frame is decoded first to make the later check
  // for -1 depend on AttachSprite.
  ASSERT_EQ(DecodeSpriteFrame(*b, 1), 1);
  ClearDirtyList();
  AttachSprite(b, o);
  EXPECT_EQ(o->frame, 0);
  EXPECT_EQ(b->lastDecoded, -1);
  EXPECT_EQ(o->layer, 2);
  EXPECT_EQ(DirtyRects(), (std::vector<Rect>{{298, 297, 308, 305}})) << "old and new merged";

  // An empty sprite slot shows nothing and marks the zeroed box.
  ClearDirtyList();
  AttachSprite(&gSprites.table[300], o);
  EXPECT_EQ(DirtyRects(), (std::vector<Rect>{{298, 297, 308, 305}, {0, 0, 0, 0}}));
}

// Freeing a sprite clears the pointer in both objects that use it but keeps their layer.
TEST_F(ObjectsTest, FreedSpriteLeavesItsObjects) {
  StartEngine(1024, 768, 0);
  Sprite* s = Frames(8, 2);
  AttachSprite(s, Obj(10));
  AttachSprite(s, Obj(11));
  PlaceObject(Obj(10), 100, 100, 3);
  FreeSprite(s);
  EXPECT_EQ(Obj(10)->sprite, nullptr);
  EXPECT_EQ(Obj(11)->sprite, nullptr);
  EXPECT_EQ(Obj(10)->layer, 3);
  // Starts with ones, so the zeroes expected below must have been written by the failing call.
  Rect box{1, 1, 1, 1};
  EXPECT_EQ(GetObjectRect(Obj(10), &box), 0);
  EXPECT_EQ(box, (Rect{0, 0, 0, 0}));
}

TEST_F(ObjectsTest, RectDoublesForTransformedObjects) {
  StartEngine(1024, 768, 0);
  SpriteObject* o = Obj(12);
  AttachSprite(Frames(1, 1), o);
  PlaceObject(o, 100, 100, 1);
  Rect box;
  SetObjectRotated(o, 1);
  EXPECT_EQ(GetObjectRect(o, &box), 1);
  // Size and hot spot both double: 100 - 4 = 96 and 100 - 6 = 94 for the start, then 96 + 20 = 116
  // and 94 + 16 = 110 for the end.
  EXPECT_EQ(box, (Rect{96, 94, 116, 110}));
  EXPECT_EQ(o->quad, 0);
}

TEST_F(ObjectsTest, ClipsScaleAndStayOnTheScreen) {
  StartEngine(800, 600, 1);
  SetObjectClip(Obj(0), 100, 99, 2000, 2000);
  // Scaling comes first, then the limit: 100 * 800 / 1024 gives 78, while 2000 becomes 1562 and is
  // held at 799.
  EXPECT_EQ(Obj(0)->clip, (Rect{78, 77, 799, 599}));
  SetObjectClip(Obj(0), -50, -50, 10, 10);
  EXPECT_EQ(Obj(0)->clip, (Rect{0, 0, 7, 7}));
  SetAllObjectsClip(-5, 10, 900, 20);  // not scaled
  int32_t x0, y0, x1, y1;
  GetObjectClip(Obj(kObjectCount - 1), &x0, &y0, &x1, &y1);
  EXPECT_EQ((Rect{x0, y0, x1, y1}), (Rect{0, 10, 799, 20}));
}

// The pixel under a point, in every storage mode, through the decode cache.
TEST_F(ObjectsTest, ObjectPixelReadsEveryStorageMode) {
  StartEngine(1024, 768, 0);
  for (int32_t mode :
       {formats::kSpriteStorageRaw, formats::kSpriteStoragePacked, formats::kSpriteStorageDelta}) {
    SCOPED_TRACE(mode);
    SpriteObject* o = Obj(20);
    InitObject(o, nullptr);
    // Adding the mode to the slot number gives each storage mode a sprite of its own.
    AttachSprite(Frames(30 + mode, 4, mode), o);
    SetObjectFrame(o, 3);
    // The hot spot (2, 3) is point (0, 0), so valid points run from -2 to 7 across and from -3 to
    // 4 down.
    EXPECT_EQ(GetObjectPixel(o, -2, -3), 3 * 16 + 1) << "top-left pixel";
    EXPECT_EQ(GetObjectPixel(o, 7, 4), 3 * 16 + 10) << "bottom-right pixel";
    EXPECT_EQ(GetObjectPixel(o, 8, 0), -1) << "one past the right edge";
    EXPECT_EQ(GetObjectPixel(o, 0, 5), -1) << "one past the bottom edge";
    EXPECT_EQ(GetObjectPixel(o, -3, 0), -1);
    // Switching frames after reads of frame 3 shows that its decoded pixels are not reused: column
    // 2 of frame 1 is 19.
    SetObjectFrame(o, 1);
    EXPECT_EQ(GetObjectPixel(o, 0, 0), 1 * 16 + 3);
  }
  EXPECT_EQ(GetObjectPixel(Obj(21), 0, 0), -1);
  EXPECT_EQ(GetObjectPixel(nullptr, 0, 0), -1);
}

}  // namespace
}  // namespace tc::test
