/*
 * Drives the renderer through a headless display and checks the pixels, dirty rectangles and
 * history counts it leaves. Tests that look at a page call OpenMode, while those that need only
 * buffers and tables call StartEngine. Most picture tests then fill the background, place objects
 * with Solid, call RenderFrame and read the front page or an array standing in for the window.
 * They share the engine's globals, so a test that starts the engine twice calls ResetAll in
 * between.
 */
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/effects/renderer_effects.h"
#include "graphics/load_passes.h"
#include "graphics/palette/game_palette.h"
#include "graphics/prepared_frames.h"
#include "object_fixture.h"
#include "platform/headless/headless.h"

namespace tc::test {
namespace {

class RendererTest : public EngineTest {
 protected:
  void TearDown() override {
    // The engine is taken down first, while the platform made current for it still exists.
    EngineTest::TearDown();
    platform_.reset();
  }
  // A 640 x 480 mode on the headless display with `pages` pages, the engine started on it.
  void OpenMode(int bits, int pages, bool windowed = false) {
    // The order matters: the platform is made current before a window or DirectDraw is asked for,
    // and the mode is set before the graphics start. A failed ASSERT in this helper only returns
    // from the helper, so the calling test carries on.
    platform_ = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessConfig{});
    plat::SetCurrent(platform_.get());
    ASSERT_TRUE(platform_->CreateWindow("renderer", 640, 480));
    ASSERT_EQ(InitDirectDraw(), 1);
    // The front page is not counted: two pages mean one back buffer, one page means none.
    gVideo.backBufferCount = pages - 1;
    gVideo.gdiOutputMode = windowed ? 1 : 0;
    gVideo.displayInfo.Width = 640;
    gVideo.displayInfo.Height = 480;
    // Maps 8, 15, 16, 24 and 32 bits to modes 0 to 4.
    gVideo.displayInfo.ColourMode =
        bits == 8 ? 0 : bits == 15 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : 4;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(SetVideoMode(640, 480, bits), 1);
    ASSERT_EQ(InitGraphics(), 1);
    ASSERT_EQ(CreateDib(), 1);
  }
  // A shown object of one solid 10 x 10 frame at screen (x, y); on direct-colour displays
  // index i shows the value i.
  static SpriteObject* Solid(int slot, int x, int y, uint8_t colour) {
    // Static, so the pointer given to a sprite stays good after the call. Both widths are filled,
    // which lets one table serve 16-bit and 32-bit displays.
    static const PaletteLut kIdentity = [] {
      PaletteLut lut{};
      for (int i = 0; i < 256; ++i) lut.u16[i] = static_cast<uint16_t>(lut.u32[i] = i);
      return lut;
    }();
    // The sprite record is chosen modulo kSpriteSlots, so a high object slot still gets one.
    // Object slots that agree modulo that number share a record, and the same slot used twice
    // builds into the same one.
    Sprite* s = MakeSprite(
        slot % kSpriteSlots, {{10, 10, 0, 0}}, [colour](int, int, int) { return colour; },
        formats::kSpriteStorageRaw, gVideo.displayInfo.BytesPerPixel > 1 ? &kIdentity : nullptr);
    SpriteObject* o = &gObjects.table[slot];
    AttachSprite(s, o);
    o->x = x;
    o->y = y;
    // Only layers above 0 are drawn.
    o->layer = 1;
    return o;
  }
  std::unique_ptr<plat::HeadlessPlatform> platform_;
};

// --- the dirty list ---------------------------------------------------------------------------

TEST_F(RendererTest, DirtyRectsMergeWhenTouchingOrOnePixelApart) {
  struct Case {
    const char* what;
    std::vector<Rect> added;
    std::vector<Rect> want;
  };
  // Corners are inclusive. After x1 = 20, a rectangle starting at 21 touches, one starting at 22
  // leaves a single column free and still merges, and one starting at 23 leaves two and stays
  // separate.
  const Case cases[] = {
      {"overlapping", {{10, 10, 20, 20}, {15, 15, 30, 30}}, {{10, 10, 30, 30}}},
      {"touching", {{10, 10, 20, 20}, {21, 10, 25, 20}}, {{10, 10, 25, 20}}},
      {"one pixel apart", {{10, 10, 20, 20}, {22, 10, 25, 20}}, {{10, 10, 25, 20}}},
      {"two pixels apart",
       {{10, 10, 20, 20}, {23, 10, 25, 20}},
       {{10, 10, 20, 20}, {23, 10, 25, 20}}},
      {"diagonal, one apart", {{10, 10, 20, 20}, {22, 22, 30, 30}}, {{10, 10, 30, 30}}},
      {"off the screen", {{-50, -50, -2, -2}, {1024, 0, 1100, 20}}, {}},
      {"clipped to the screen", {{-5, 700, 30, 900}}, {{0, 700, 30, 767}}},
      // The first entry that meets takes it; the grown entry is not merged again.
      {"first match only",
       {{0, 100, 10, 110}, {40, 100, 50, 110}, {12, 100, 38, 110}},
       {{0, 100, 38, 110}, {40, 100, 50, 110}}},
      // A rectangle on the screen edge does not grow past it: 0 and 1023 do not meet.
      {"edges do not wrap",
       {{0, 0, 0, 0}, {1023, 767, 1023, 767}},
       {{0, 0, 0, 0}, {1023, 767, 1023, 767}}},
  };
  StartEngine(1024, 768, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases run on one engine, so each has to start from an empty list.
    ClearDirtyList();
    // Taken by value, because AddDirtyRect writes the clipped or merged result back into its
    // argument.
    for (Rect r : c.added) AddDirtyRect(&r);
    EXPECT_EQ(DirtyRects(), c.want);
  }
}

TEST_F(RendererTest, DirtyRectRewritesTheCallersRectangle) {
  StartEngine(1024, 768, 1);
  Rect first{100, 100, 120, 120};
  AddDirtyRect(&first);
  Rect clipped{1000, 760, 1100, 800};
  AddDirtyRect(&clipped);
  EXPECT_EQ(clipped, (Rect{1000, 760, 1023, 767}));
  // Column 121 touches the first entry's last column, 120, so the caller gets back the union of
  // the two.
  Rect merged{121, 100, 130, 105};
  AddDirtyRect(&merged);
  EXPECT_EQ(merged, (Rect{100, 100, 130, 120}));

  // Whole-screen frames pending: nothing changes, not even the rectangle.
  gVideo.redrawFrames = 1;
  Rect ignored{-10, -10, 5, 5};
  AddDirtyRect(&ignored);
  EXPECT_EQ(ignored, (Rect{-10, -10, 5, 5}));
  // The grown first entry and the one in the corner; the ignored rectangle added none.
  EXPECT_EQ(DirtyRects().size(), 2u);
}

TEST_F(RendererTest, FullDirtyListStillCoversEveryChange) {
  StartEngine(1024, 768, 1);
  for (int i = 0; i < kDirtyListSize; ++i) {
    // Single pixels, 4 columns and 40 rows apart. Three free columns are too many for a merge, so
    // each one takes its own entry.
    Rect r{(i % 256) * 4, (i / 256) * 40, (i % 256) * 4, (i / 256) * 40};
    AddDirtyRect(&r);
  }
  ASSERT_EQ(DirtyRects().size(), static_cast<size_t>(kDirtyListSize));
  Rect late{500, 700, 510, 710};
  AddDirtyRect(&late);
  // With no entry left, the last one has to take in the newcomer. Only coverage is checked, since
  // an entry that is too large costs extra drawing while one that is too small would leave a
  // change off the screen.
  const Rect last = gRenderer.dirtyList[kDirtyListSize - 1].rect;
  EXPECT_TRUE(last.x0 <= 500 && last.y0 <= 700 && last.x1 >= 510 && last.y1 >= 710) << last;
}

TEST_F(RendererTest, DrawOrderIsTotal) {
  struct Case {
    DrawOrderPair a, b;
    int want;
  };
  // Pairs are slot, then layer. Lower layers come first; within a layer the higher slot comes
  // first, so slot 5 is drawn after slot 9 and ends up on top of it.
  const Case cases[] = {
      {{5, 1}, {5, 2}, -1}, {{5, 3}, {9, 2}, 1},      {{5, 2}, {9, 2}, 1},
      {{9, 2}, {5, 2}, -1}, {{0, -1}, {1023, 1}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareDrawOrder(c.a, c.b), c.want) << c.a.slot << "/" << c.a.layer;
    // Swapping the arguments must flip the sign, or a sort using the comparison would be
    // undefined.
    EXPECT_EQ(CompareDrawOrder(c.b, c.a), -c.want);
  }
}

// The frame's draw list is the visible objects sorted by CompareDrawOrder, with a few distinct
// layers and with many.
TEST_F(RendererTest, FrameDrawsInTheComparatorsOrder) {
  OpenMode(8, 1);
  // A fixed seed gives the same layers on each run.
  std::mt19937 rng(7);
  for (const int layers : {3, 40, 2000}) {
    SCOPED_TRACE(layers);
    std::vector<DrawOrderPair> want;
    // No sprites are attached here: the layer alone decides whether an object enters the draw
    // list.
    for (int slot = 0; slot < kObjectCount; ++slot) {
      // For 3 layers the remainder is 0 to 4, giving -1 to 3. The cast comes before the
      // subtraction so that -1 is a signed value.
      const int layer = static_cast<int>(rng() % (layers + 2)) - 1;  // -1 and 0 are not drawn
      gObjects.table[slot].layer = layer;
      if (layer > 0) want.push_back({slot, layer});
    }
    // std::sort may reorder equal elements, but no two pairs compare equal because slots are
    // unique, so the expected order is the only one possible.
    std::sort(want.begin(), want.end(), [](const DrawOrderPair& a, const DrawOrderPair& b) {
      return CompareDrawOrder(a, b) < 0;
    });
    ASSERT_EQ(RenderFrame(), 1);
    ASSERT_EQ(gRenderer.drawCount, static_cast<int32_t>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(gRenderer.drawOrder[i].slot, want[i].slot) << "entry " << i;
      ASSERT_EQ(gRenderer.drawOrder[i].layer, want[i].layer) << "entry " << i;
    }
  }
}

// --- start-up and frames ----------------------------------------------------------------------

TEST_F(RendererTest, InitGraphicsMakesTheBuffersOfTheColourMode) {
  for (int mode = 0; mode < 5; ++mode) {
    SCOPED_TRACE(mode);
    ResetAll();
    gSprites.table[3].frameCount = 7;  // left over: the tables start empty
    StartEngine(800, 600, mode);
    ASSERT_NE(gVideo.displayInfo.BackgroundBuffer, nullptr);
    // Only the direct-colour modes have this table; the four 8-bit tables below exist in all five
    // modes.
    EXPECT_EQ(gRenderer.shadeTable != nullptr, mode != 0);
    for (const uint8_t* t : {gRenderer.shadeTable8, gRenderer.refractBlendTable,
                             gRenderer.maskBlendTable, gRenderer.lensBlendTable}) {
      ASSERT_NE(t, nullptr);
      // Reads the first and last of 65,536 bytes, so each table must be that long and zero at both
      // ends.
      EXPECT_EQ(t[0] | t[65535], 0);
    }
    EXPECT_EQ(gRenderer.screenRect, (Rect{0, 0, 799, 599}));
    EXPECT_EQ(gSprites.table[3].frameCount, 0);
    // Unused objects start on a layer that is not drawn.
    EXPECT_EQ(gObjects.table[1000].layer, -1);
    // The last row of the background is there (ASan sees a short buffer).
    gVideo.displayInfo.BackgroundBuffer[800 * 600 * gVideo.displayInfo.BytesPerPixel - 1] = 1;
  }
}

// Entry to a screen (3 whole-screen frames) with two pages: every frame records its boxes, so
// the first restoring frame wipes the object's old place on both pages.
TEST_F(RendererTest, WholeScreenFramesRecordTheirBoxesAndTheNextFrameRestoresThem) {
  OpenMode(8, 2);
  std::memset(gVideo.displayInfo.BackgroundBuffer, 7, 640 * 480);
  SpriteObject* o = Solid(0, 100, 100, 200);
  gVideo.redrawFrames = 3;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RenderFrame(), 1);
  EXPECT_EQ(gVideo.redrawFrames, 0);
  // Three frames on two pages leave two boxes on one page and one on the other. The sum avoids
  // depending on which page came first.
  EXPECT_EQ(gRenderer.historyCounts[0] + gRenderer.historyCounts[1], 3);
  // The position is written directly and nothing is marked dirty, so only the recorded boxes can
  // lead to the old place being restored.
  o->x = 300;
  // One frame for each page, since a page shows the move only after its own turn.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(RenderFrame(), 1);
    const plat::Surface page = platform_->FrontPage();
    EXPECT_EQ(page.Row(105)[105], 7) << "old place restored on page " << i;
    EXPECT_EQ(page.Row(105)[305], 200);
  }
}

TEST_F(RendererTest, FullHistoryTurnsIntoWholeScreenFrames) {
  OpenMode(16, 2);
  Solid(0, 10, 10, 30);
  Solid(1, 50, 10, 40);
  gVideo.redrawFrames = 0;
  // Sets the count to its limit without drawing thousands of objects. The other page's 17 is there
  // to show that both counts are cleared.
  gRenderer.historyCounts[0] = kHistoryRects;
  gRenderer.historyCounts[1] = 17;
  DrawObject(&gObjects.table[1], 0);  // the 4,097th box of page 0
  // One whole-screen frame for each page: once both are redrawn in full, the lost boxes no longer
  // matter.
  EXPECT_EQ(gVideo.redrawFrames, 2);
  for (int c : gRenderer.historyCounts) EXPECT_EQ(c, 0);
  DrawObject(&gObjects.table[0], 0);
  EXPECT_EQ(gRenderer.historyCounts[0], 1) << "recording goes on";
  for (int i = 0; i < 2; ++i) {
    RenderFrame();
    EXPECT_EQ(gVideo.redrawFrames, 1 - i) << "whole-screen frame " << i;
  }
}

TEST_F(RendererTest, FailedLockSkipsTheFrame) {
  StartEngine(640, 480, 0);  // no display device: the lock fails
  Solid(0, 10, 10, 30);
  gVideo.redrawFrames = 2;
  EXPECT_EQ(RenderFrame(), 0);
  // The skipped frame is still owed: the pending count, the page and the history all stay as they
  // were.
  EXPECT_EQ(gVideo.redrawFrames, 2);
  EXPECT_EQ(gRenderer.currentPage, 0);
  EXPECT_EQ(gRenderer.historyCounts[0], 0);
}

TEST_F(RendererTest, FlyerHidesEveryObject) {
  OpenMode(32, 2);
  std::memset(gVideo.displayInfo.BackgroundBuffer, 0, 640 * 480 * 4);
  Solid(0, 10, 10, 30);
  gRenderer.flyerShown = 1;
  ASSERT_EQ(RenderFrame(), 1);
  // Rows are addressed in bytes, hence 12 * 4. The identity table would put 30 in this byte had
  // the object been drawn.
  EXPECT_EQ(platform_->FrontPage().Row(12)[12 * 4], 0);
  EXPECT_EQ(gRenderer.historyCounts[0], 0);
}

TEST_F(RendererTest, StampGoesIntoTheBackgroundAndReachesEveryPage) {
  OpenMode(8, 2);
  std::memset(gVideo.displayInfo.BackgroundBuffer, 7, 640 * 480);
  SpriteObject* o = Solid(0, 100, 100, 99);
  o->layer = -1;  // never drawn where it is stamped
  // Brings both pages to the plain background first, so the 99 seen later can only come from the
  // stamp.
  for (int i = 0; i < 4; ++i) RenderFrame();
  StampObject(o);
  EXPECT_EQ(gVideo.displayInfo.BackgroundBuffer[105 * 640 + 105], 99);
  o->x = 400;  // moved away before the pages caught up
  // Both pages are checked because the stamp changes the background once, while each page has to
  // copy it in its own frame.
  for (int i = 0; i < 2; ++i) {
    RenderFrame();
    EXPECT_EQ(platform_->FrontPage().Row(105)[105], 99) << "page " << i;
  }
}

// Prepared frames serve only while they hold what the object shows: an object drawn through
// another palette table, a sprite whose pixels a pass rewrote, or one freed and made again in
// the same record draws its own pixels.
TEST_F(RendererTest, PreparedFramesGiveWayWhenTheyNoLongerHoldTheObjectsPixels) {
  OpenMode(16, 2);
  std::memset(gVideo.displayInfo.BackgroundBuffer, 0, 640 * 480 * 2);
  SpriteObject* o = Solid(0, 10, 10, 30);
  ASSERT_EQ(PrepareSpriteFrames(*o->sprite), 1);
  // Draws a frame and returns the pixel at (12, 12), inside the object's 10 to 19 square. The
  // memcpy reads a 16-bit value from a row of bytes without an aliasing or alignment problem.
  auto shown = [&] {
    RenderFrame();
    uint16_t v;
    std::memcpy(&v, platform_->FrontPage().Row(12) + 12 * 2, 2);
    return v;
  };
  EXPECT_EQ(shown(), 30);
  PaletteLut twice{};
  // Doubling makes the source visible: 60 means the override was used, 30 the prepared pixels.
  for (int i = 0; i < 256; ++i) twice.u16[i] = static_cast<uint16_t>(2 * i);
  o->lutOverride = &twice;
  InvalidateObject(o);
  EXPECT_EQ(shown(), 60);
  o->lutOverride = nullptr;
  InvalidateObject(o);
  EXPECT_EQ(shown(), 30);
  // The key moves to index 30: the whole frame becomes index 0, transparent.
  ASSERT_EQ(SetKeyColour(o->sprite, 30), 1);
  InvalidateObject(o);
  // The 0 is the background showing through the transparent frame.
  EXPECT_EQ(shown(), 0);
  Solid(0, 10, 10, 40);
  ASSERT_EQ(PrepareSpriteFrames(*o->sprite), 1);
  // The sprite made next uses the same record, so a match on the record's address alone would
  // still bring up the old 40.
  FreeSprite(o->sprite);
  Solid(0, 10, 10, 50);
  EXPECT_EQ(shown(), 50);
}

// --- windowed output --------------------------------------------------------------------------

TEST_F(RendererTest, CreateDibByDisplay) {
  OpenMode(16, 2);
  EXPECT_EQ(gSprites.colourCubeOnLoad, 1);
  EXPECT_EQ(gRenderer.dib, nullptr) << "full-screen output needs no buffer";
  EXPECT_EQ(gRenderer.windowPaletteMade, 0);

  ResetAll();
  // Filled after the reset and before OpenMode, whose CreateDib call copies these colours into the
  // window palette.
  for (int i = 0; i < kPaletteBytes; ++i) gPalette.gamePalette[i] = static_cast<uint8_t>(i * 7);
  OpenMode(8, 2);
  EXPECT_EQ(gSprites.colourCubeOnLoad, 0);
  ASSERT_EQ(gRenderer.windowPaletteMade, 1);
  uint8_t system[256 * 4];
  platform_->GetSystemPalette(system);
  // The first and last ten entries come from the system palette, and 10 to 245 from the game's.
  // Entries are four bytes here against three in the game palette.
  for (int i : {0, 9, 246, 255}) EXPECT_EQ(gRenderer.windowPalette[i * 4 + 1], system[i * 4 + 1]);
  for (int i : {10, 100, 245}) {
    // For entry 100 this is byte 302 of the game palette: 302 * 7 = 2114, cut to 8 bits as 66.
    EXPECT_EQ(gRenderer.windowPalette[i * 4 + 2], gPalette.gamePalette[i * 3 + 2]);
    EXPECT_EQ(gRenderer.windowPalette[i * 4 + 3], 0x04) << "no-collapse flag";
  }
  FreeDib();
  EXPECT_EQ(gRenderer.windowPaletteMade, 0);
}

TEST_F(RendererTest, WindowedBufferCarriesTheDisplayFormat) {
  OpenMode(16, 1, true);
  ASSERT_NE(gRenderer.dib, nullptr);
  EXPECT_EQ(gVideo.displayInfo.BackBufferBits, gRenderer.dib);
  std::vector<uint16_t> window(640 * 480, 0);
  // The pitch is in bytes: 640 pixels of two bytes make 1280.
  gRenderer.window = {reinterpret_cast<uint8_t*>(window.data()), 640, 480, 1280,
                      plat::PixelFormat::Rgb565};
  auto* bg = reinterpret_cast<uint16_t*>(gVideo.displayInfo.BackgroundBuffer);
  std::fill(bg, bg + 640 * 480, 0xF800);
  ASSERT_EQ(RenderFrame(), 1);
  // The last pixel of the last row shows that the whole picture arrived.
  EXPECT_EQ(window[479 * 640 + 639], 0xF800);
  // A 5-5-5 window cannot take the 5-6-5 buffer: nothing is presented.
  std::fill(window.begin(), window.end(), 0);
  gRenderer.window.format = plat::PixelFormat::Rgb555;
  // Asks for a whole-screen frame, so an empty dirty list cannot be the reason that nothing is
  // shown.
  gVideo.redrawFrames = 1;
  RenderFrame();
  EXPECT_EQ(window[0], 0);
  FreeDib();
  EXPECT_EQ(gVideo.displayInfo.BackBufferBits, nullptr);
  // Without the buffer there is nothing to draw into, and the frame reports failure.
  EXPECT_EQ(RenderFrame(), 0);
}

TEST_F(RendererTest, WindowShowsOnlyTheDirtyRectangles) {
  OpenMode(8, 1, true);
  std::vector<uint8_t> window(640 * 480, 0);
  gRenderer.window = {window.data(), 640, 480, 640, plat::PixelFormat::Indexed8};
  std::memset(gVideo.displayInfo.BackgroundBuffer, 5, 640 * 480);
  gVideo.redrawFrames = 1;
  ASSERT_EQ(RenderFrame(), 1);
  ASSERT_EQ(window[0], 5);

  // Changes nobody marked stay off the window; an empty list presents nothing.
  std::memset(gVideo.displayInfo.BackgroundBuffer, 6, 640 * 480);
  // The buffer holds the new value as well, so a copy of any unmarked area would put a 6 in the
  // window.
  std::memset(gRenderer.dib, 6, 640 * 480);
  ASSERT_EQ(RenderFrame(), 1);
  EXPECT_EQ(window[240 * 640 + 320], 5);

  Rect marked{10, 20, 29, 39};
  // Inclusive corners: columns 10 to 29 and rows 20 to 39 are copied, so column 30 and row 40 must
  // keep the 5.
  AddDirtyRect(&marked);
  ASSERT_EQ(RenderFrame(), 1);
  EXPECT_EQ(window[20 * 640 + 10], 6);
  EXPECT_EQ(window[39 * 640 + 29], 6);
  EXPECT_EQ(window[39 * 640 + 30], 5) << "right of the rectangle";
  EXPECT_EQ(window[40 * 640 + 29], 5) << "below the rectangle";
  EXPECT_TRUE(DirtyRects().empty()) << "the frame clears the list";
}

// --- facilities: compose buffer, shake, target words ------------------------------------------

TEST_F(RendererTest, ComposeBufferExistsOnlyWhenAskedForAndGoesWithTheRelease) {
  OpenMode(16, 2);
  EXPECT_EQ(gRenderer.compose, nullptr);
  EXPECT_EQ(gVideo.displayInfo.ComposeBuffer, nullptr);
  // The switch is read when the graphics start, so InitGraphics has to run again for it to take
  // effect.
  gRenderer.useComposeBuffer = 1;
  ASSERT_EQ(InitGraphics(), 1);
  ASSERT_NE(gRenderer.compose, nullptr);
  EXPECT_EQ(gVideo.displayInfo.ComposeBuffer, gRenderer.compose);
  EXPECT_EQ(ComposeSurface().pitch, 640 * 2);
  // The composites see the renderer's buffers and switches; both switches start on, and each
  // full-screen frame zeroes the z lookup offset.
  gRenderer.zLookupOffsetX = 2;
  // The context is a snapshot, so it is fetched again after the frame to see the offset zeroed.
  ComposeContext ctx = RendererComposeContext();
  EXPECT_EQ(ctx.compose.bits, gRenderer.compose);
  EXPECT_EQ(ctx.background.bits, gVideo.displayInfo.BackgroundBuffer);
  EXPECT_TRUE(ctx.refractEnabled && ctx.shadowPlaneEnabled);
  EXPECT_EQ(ctx.zOffsetX, 2);
  ASSERT_EQ(RenderFrame(), 1);
  EXPECT_EQ(RendererComposeContext().zOffsetX, 0);
  // The pointer in displayInfo is a second copy of the same address and must be cleared too, or it
  // would dangle.
  ReleaseRenderer();
  EXPECT_EQ(gRenderer.compose, nullptr);
  EXPECT_EQ(gVideo.displayInfo.ComposeBuffer, nullptr);
}

TEST_F(RendererTest, PresentShakenDisplacesByTheClampedOffsetsAndFillsBlack) {
  StartEngine(8, 6, 4);
  std::vector<uint32_t> compose(8 * 6);
  // The top byte keeps every source pixel different from 0, the fill colour, so black can only
  // mean an uncovered pixel.
  for (size_t i = 0; i < compose.size(); ++i) compose[i] = 0x01000000u + static_cast<uint32_t>(i);
  const plat::Surface from{reinterpret_cast<uint8_t*>(compose.data()), 8, 6, 32,
                           plat::PixelFormat::Bgrx32};
  struct Case {
    int32_t dx, dy, limit;
    int32_t wantDx, wantDy;  // after clamping, stored back
  };
  const Case cases[] = {{0, 2, 32, 0, 2},    {3, 0, 32, 3, 0}, {-3, -1, 32, -3, -1},
                        {50, -50, 2, 2, -2}, {8, 0, 32, 8, 0}, {-20, 7, 32, -8, 6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << ", " << k.dy << " limit " << k.limit);
    gRenderer.shakeOffsetX = k.dx;
    gRenderer.shakeOffsetY = k.dy;
    gRenderer.shakeLimitX = gRenderer.shakeLimitY = k.limit;
    // A padded page: its padding must stay.
    std::vector<uint32_t> page(10 * 6, 0xEEEEEEEE);
    PresentShaken({reinterpret_cast<uint8_t*>(page.data()), 8, 6, 40, plat::PixelFormat::Bgrx32},
                  from);
    const int32_t dx = std::clamp(k.dx, -k.limit, k.limit),
                  dy = std::clamp(k.dy, -k.limit, k.limit);
    EXPECT_EQ(gRenderer.shakeOffsetX, dx);
    EXPECT_EQ(gRenderer.shakeOffsetY, dy);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The offset is added to the place read from, so a positive one moves the picture left.
        // With dx = 3, column 0 shows source column 3, and columns 5 to 7 fall outside the source
        // and turn black.
        const int sx = x + dx, sy = y + dy;
        const uint32_t want = sx >= 0 && sx < 8 && sy >= 0 && sy < 6 ? compose[sy * 8 + sx] : 0;
        ASSERT_EQ(page[y * 10 + x], want) << x << ", " << y;
      }
      ASSERT_EQ(page[y * 10 + 8], 0xEEEEEEEE);
      ASSERT_EQ(page[y * 10 + 9], 0xEEEEEEEE);
    }
  }
}

TEST_F(RendererTest, AShakeWithoutAComposeBufferDrawsTheFrameInPlace) {
  OpenMode(8, 2);
  std::memset(gVideo.displayInfo.BackgroundBuffer, 3, 640 * 480);
  Solid(1, 100, 100, 9);
  gRenderer.shakeOffsetX = 5;
  gVideo.redrawFrames = 1;
  ASSERT_EQ(RenderFrame(), 1);
  const plat::Surface shown = platform_->FrontPage();
  // The object starts exactly at column 100 with background at 99, so a displacement of 5 would
  // change at least one of the two.
  EXPECT_EQ(shown.Row(100)[100], 9);
  EXPECT_EQ(shown.Row(100)[99], 3);
  EXPECT_EQ(gRenderer.shakeOffsetX, 5) << "kept for a frame that can shake";
}

TEST_F(RendererTest, PostDrawHookSeesTheDrawnPageOfFullScreenFrames) {
  OpenMode(8, 2);
  static int calls;
  static uint8_t seen;
  // Statics keep their values when a test is repeated in one process, so the count is cleared
  // here.
  calls = 0;
  // The lambda captures nothing and reports through the two statics above.
  gRenderer.postDrawHook = [](const plat::Surface& page) {
    ++calls;
    seen = page.Row(100)[100];
  };
  Solid(1, 100, 100, 9);
  gVideo.redrawFrames = 1;
  ASSERT_EQ(RenderFrame(), 1);
  // The first frame is a whole-screen one and this one is not; the hook runs for both.
  ASSERT_EQ(RenderFrame(), 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seen, 9);
}

TEST_F(RendererTest, TargetWordsStayInsideTheRenderTarget) {
  OpenMode(8, 1, true);
  ASSERT_EQ(gVideo.displayInfo.RenderTarget, gRenderer.dib);
  WriteTargetWord(3, 2, 0x11223344u);
  EXPECT_EQ(ReadTargetWord(3, 2), 0x11223344u);
  // Little-endian order: the lowest byte, 0x44, lands at the addressed pixel and the others follow
  // to its right.
  EXPECT_EQ(gRenderer.dib[2 * 640 + 3], 0x44);
  // The last whole word, and offsets whose four bytes would leave the buffer.
  WriteTargetWord(636, 479, 0xAABBCCDDu);
  EXPECT_EQ(ReadTargetWord(636, 479), 0xAABBCCDDu);
  // In turn: one byte too far, a row below the last, before the start, and values whose offset
  // does not fit in 32 bits.
  for (const auto& [x, y] : {std::pair{637, 479}, std::pair{0, 480}, std::pair{-1, 0},
                             std::pair{INT32_MAX, INT32_MAX}}) {
    WriteTargetWord(x, y, 0x55555555u);
    EXPECT_EQ(ReadTargetWord(x, y), 0u) << x << ", " << y;
  }
  // The refused word at 637 would overlap three of these bytes, so even a partial write would
  // show.
  EXPECT_EQ(ReadTargetWord(636, 479), 0xAABBCCDDu);
}

TEST_F(RendererTest, UnpackRect3GivesTheFirstThreeMembers) {
  int32_t x0 = 0, y0 = 0, x1 = 0;
  UnpackRect3({4, 5, 6, 7}, &x0, &y0, &x1);
  // Each result becomes one decimal digit, so swapped members would give a different number.
  EXPECT_EQ(x0 * 100 + y0 * 10 + x1, 456);
}

// A frame turned about a corner hot spot lies outside its doubled box: the box the page keeps
// and the one a move marks must still cover it, or the old picture stays behind.
TEST_F(RendererTest, ATurnedObjectLeavesNothingBehindWhenItMoves) {
  for (const bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    // Takes down the first pass's engine before OpenMode replaces the platform it ran on.
    ResetAll();
    OpenMode(8, 2, windowed);
    InstallRendererEffects();
    std::vector<uint8_t> window(640 * 480, 0);
    gRenderer.window = {window.data(), 640, 480, 640, plat::PixelFormat::Indexed8};
    // Reads the picture where each mode leaves it: the test's own array or the headless front
    // page.
    const auto shown = [&](int x, int y) {
      return windowed ? window[y * 640 + x] : platform_->FrontPage().Row(y)[x];
    };
    std::memset(gVideo.displayInfo.BackgroundBuffer, 3, 640 * 480);
    SpriteObject* o = Solid(1, 100, 100, 9);
    SetObjectRotated(o, 1);
    // Angles count tenths of a degree. Turned about its top left corner at (100, 100), the 10 x 10
    // square covers (95, 95), which it would not reach unturned.
    o->angle = 1800;  // half a turn: up and to the left of the hot spot
    gVideo.redrawFrames = 1;
    ASSERT_EQ(RenderFrame(), 1);
    ASSERT_EQ(shown(95, 95), 9);
    PlaceObject(o, 300, 300, 1);
    // Two frames, so that in full-screen mode the old place is checked on both pages.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(RenderFrame(), 1);
      EXPECT_EQ(shown(95, 95), 3) << "frame " << i;
    }
    // Without the drawing installed a transformed object draws nothing.
    gRenderer.effects = {};
    // Back at the first place and still turned: (95, 95) would become 9 again if the object were
    // drawn.
    PlaceObject(o, 100, 100, 1);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(RenderFrame(), 1);
    EXPECT_EQ(shown(95, 95), 3);
  }
}

}  // namespace
}  // namespace tc::test
