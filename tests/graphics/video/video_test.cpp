/*
 * Checks the video layer against an in-memory display: which modes are offered, how a request
 * becomes an offered mode, and how the display description, pages, palette and dialog hand-over
 * change. The functions under test share the globals gVideo and gPalette, and the tests read
 * results from those globals and from the records the platform keeps. A usable display needs a
 * fixed order: install a platform, create its window, call InitDirectDraw, then SetVideoMode, and
 * only then lock and flip. The fixture resets the globals around a test, and tables that vary the
 * mode list or the faults install a new platform per case, so flags and records start afresh.
 */
#include "graphics/video/video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "platform/headless/headless.h"

namespace tc {
namespace {

using plat::DisplayMode;
using plat::HeadlessConfig;
using plat::HeadlessPlatform;
using plat::Record;

// Builds an entry in the form a platform lists it. Depths 15 and 16 both come out with bits = 16
// and differ only in their masks, so Mode(800, 600, 15) is {800, 600, 16, 0x7C00, 0x3E0, 0x1F} and
// code that reads only the bits cannot tell the two apart.
DisplayMode Mode(int w, int h, int bits) {
  switch (bits) {
    case 15: return {w, h, 16, 0x7C00, 0x3E0, 0x1F};  // listed as 16 bits with 5-5-5 masks
    case 16: return {w, h, 16, 0xF800, 0x7E0, 0x1F};
    case 24:
    case 32: return {w, h, bits, 0xFF0000, 0xFF00, 0xFF};
    // 8-bit pixels are palette indexes and have no channel masks; the unsupported depths 4 and 12
    // used below land here as well.
    default: return {w, h, bits, 0, 0, 0};
  }
}

// Names a cell of gVideo.videoModeFlags that must be 1. Resolutions 0 to 2 are 640x480, 800x600
// and 1024x768; depths 0 to 4 are 8, 15, 16, 24 and 32 bits. So {1, 2} means 800x600 at 16 bits.
struct Flag {
  int resolution, depth;
};

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgram(); }
  void TearDown() override {
    // The globals are reset while platform_ is still alive, and the current pointer is cleared
    // before the fixture destroys the platform it refers to.
    ResetProgram();
    plat::SetCurrent(nullptr);
  }

  // Installs a display without a window, which InitDirectDraw refuses. It may be called repeatedly
  // in a test: the reset runs first because the assignment below destroys the previous platform,
  // and SetCurrent must follow at once because the current pointer still refers to that old
  // object.
  HeadlessPlatform& Use(HeadlessConfig config = {}) {
    ResetProgram();
    platform_ = std::make_unique<HeadlessPlatform>(std::move(config));
    plat::SetCurrent(platform_.get());
    return *platform_;
  }
  // A platform with a window, taken as the display.
  HeadlessPlatform& Open(HeadlessConfig config = {}) {
    HeadlessPlatform& p = Use(std::move(config));
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function returning a reference.
    EXPECT_TRUE(p.CreateWindow("test", 1024, 768));
    EXPECT_EQ(InitDirectDraw(), 1);
    return p;
  }
  // Open, then a mode with the description completed the way start-up does it.
  HeadlessPlatform& OpenMode(int width, int height, int bits, HeadlessConfig config = {}) {
    HeadlessPlatform& p = Open(std::move(config));
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = height;
    // Depths 15 and 16 get separate colour modes, 1 and 2, although both store two bytes per
    // pixel. A value outside the four tested here falls through to mode 4.
    gVideo.displayInfo.ColourMode =
        bits == 8 ? 0 : bits == 15 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : 4;
    // This runs before SetVideoMode because it derives Pitch and Size, which SetVideoMode leaves
    // alone until the first lock. For 640x480 at 8 bits they start as 640 and 307200.
    InitDisplayInfo(&gVideo.displayInfo);
    EXPECT_EQ(SetVideoMode(width, height, bits), 1);
    return p;
  }
  // Counts over the life of the current platform, so a new Use or Open starts again from zero.
  size_t Count(Record::Kind kind) const { return platform_->RecordsOf(kind).size(); }

  std::unique_ptr<HeadlessPlatform> platform_;
};

// --- mode list ------------------------------------------------------------------------------

TEST_F(VideoTest, ModeListMarksOnlyExactSizesAndTrueDepths) {
  struct Case {
    const char* name;
    std::vector<DisplayMode> modes;
    int layoutWidth;
    std::vector<Flag> expected;
  };
  // Width and height must both match, so 640x400 sets no flag, and 4 and 12 bits have no column.
  // The layout width is an upper limit: with 800, the listed 1024x768 is dropped and 800x600
  // stays, leaving only {1, 0}.
  const std::vector<Case> cases = {
      {"5-5-5 is 15 bits", {Mode(800, 600, 15)}, 1024, {{1, 1}}},
      {"5-6-5 is 16 bits", {Mode(800, 600, 16)}, 1024, {{1, 2}}},
      {"640x400 is no 640", {Mode(640, 400, 8), Mode(640, 400, 16)}, 1024, {}},
      {"other depths ignored", {Mode(1024, 768, 4), Mode(1024, 768, 12)}, 1024, {}},
      {"true colour", {Mode(1024, 768, 24), Mode(1024, 768, 32), Mode(640, 480, 8)}, 1024,
       {{2, 3}, {2, 4}, {0, 0}}},
      {"layout 800 drops 1024", {Mode(800, 600, 8), Mode(1024, 768, 8)}, 800, {{1, 0}}},
      {"layout 640 drops 800", {Mode(640, 480, 8), Mode(800, 600, 8)}, 640, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConfig config;
    config.modes = c.modes;
    Use(config);
    // Set after Use, whose reset puts the width back to 1024, and before the enumeration that
    // reads it.
    gVideo.layoutWidth = c.layoutWidth;
    EXPECT_EQ(EnumerateVideoModes(), 1);
    // The whole grid is compared, so a flag set by mistake fails the case just as a missing one
    // does.
    int expected[3][5] = {};
    for (const Flag& f : c.expected) expected[f.resolution][f.depth] = 1;
    for (int r = 0; r < 3; ++r)
      for (int d = 0; d < 5; ++d)
        EXPECT_EQ(gVideo.videoModeFlags[r][d], expected[r][d]) << r << "," << d;
  }
}

TEST_F(VideoTest, DefaultDisplayOffersAllFifteenModes) {
  Use();
  EXPECT_EQ(EnumerateVideoModes(), 1);
  for (auto& row : gVideo.videoModeFlags)
    for (int flag : row) EXPECT_EQ(flag, 1);
}

TEST_F(VideoTest, NoPlatformListsNothing) {
  Use();
  // Fills the flags first. Without this call the zeros checked below would merely be left over
  // from the reset, and would not show that the failed listing clears old entries.
  EnumerateVideoModes();
  plat::SetCurrent(nullptr);
  EXPECT_EQ(EnumerateVideoModes(), 0);
  for (auto& row : gVideo.videoModeFlags)
    for (int flag : row) EXPECT_EQ(flag, 0);
  // With no mode on offer the request (2, 3) is not left standing: the call fails and overwrites
  // both values with 0.
  uint32_t res = 2, depth = 3;
  EXPECT_EQ(ValidateVideoMode(&res, &depth), 0);
  EXPECT_EQ(res, 0u);
  EXPECT_EQ(depth, 0u);
}

// --- choosing an offered mode ---------------------------------------------------------------

TEST_F(VideoTest, ValidateTurnsRequestsIntoOfferedModes) {
  struct Case {
    const char* name;
    std::vector<DisplayMode> modes;  // empty: all fifteen
    uint32_t res, depth;
    uint32_t wantRes, wantDepth;
    int want;
  };
  // Requests are clamped as unsigned numbers, so 0xFFFFFFFF, which is what -1 becomes, ends at the
  // top index and not at 0. An 800 request without an 800 mode goes through the 640 rules: (1, 2)
  // with 640x480 listed at 15 and 16 bits gives (0, 1). If the fallback resolution is missing too,
  // whatever mode is offered is taken, as when (0, 2) becomes (1, 0).
  const std::vector<Case> cases = {
      {"offered pair stands", {}, 1, 2, 1, 2, 1},
      {"out of range clamps", {}, 7, 9, 2, 4, 1},
      {"negative clamps to the top", {}, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 4, 1},
      {"only 800x600x16", {Mode(800, 600, 16)}, 2, 4, 1, 2, 1},
      {"no 800: 640 rules exchange 16 for 15", {Mode(640, 480, 15), Mode(640, 480, 16)}, 1, 2, 0,
       1, 1},
      {"nothing offered", {Mode(640, 400, 8)}, 1, 2, 0, 0, 0},
      {"no 640 at all: any mode", {Mode(800, 600, 8), Mode(1024, 768, 32)}, 0, 2, 1, 0, 1},
      {"missing 32 becomes 24", {Mode(640, 480, 8), Mode(640, 480, 24)}, 0, 4, 0, 3, 1},
      {"missing 24 becomes 32", {Mode(640, 480, 8), Mode(640, 480, 32)}, 0, 3, 0, 4, 1},
      {"missing 16 becomes 15 before 8", {Mode(640, 480, 8), Mode(640, 480, 15)}, 0, 2, 0, 1, 1},
      {"missing 8: 16 before 32", {Mode(640, 480, 32), Mode(640, 480, 16)}, 0, 0, 0, 2, 1},
      {"1024 without the depth keeps 1024", {Mode(1024, 768, 8), Mode(800, 600, 16)}, 2, 2, 2, 0,
       1},
      {"no 1024 and no 800: any mode", {Mode(640, 480, 24)}, 2, 0, 0, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConfig config;
    config.modes = c.modes;
    Use(config);
    EnumerateVideoModes();
    // The call reads the request from these variables and writes its answer into them, so the
    // table row itself stays unchanged.
    uint32_t res = c.res, depth = c.depth;
    EXPECT_EQ(ValidateVideoMode(&res, &depth), c.want);
    EXPECT_EQ(res, c.wantRes);
    EXPECT_EQ(depth, c.wantDepth);
  }
}

TEST_F(VideoTest, AnyModePrefersDepthOrderOverResolution) {
  struct Case {
    std::vector<DisplayMode> modes;
    uint32_t wantRes, wantDepth;
  };
  // Depth is ranked before size. 1024x768 at 8 bits beats 640x480 at 16, 16 bits beats 15, and 32
  // beats 24.
  const std::vector<Case> cases = {
      {{Mode(640, 480, 16), Mode(1024, 768, 8)}, 2, 0},
      {{Mode(640, 480, 15), Mode(800, 600, 16)}, 1, 2},
      {{Mode(640, 480, 24), Mode(1024, 768, 32)}, 2, 4},
  };
  for (const Case& c : cases) {
    HeadlessConfig config;
    config.modes = c.modes;
    Use(config);
    EnumerateVideoModes();
    // 9 is outside both index ranges, so an output that was not written cannot pass for a result.
    uint32_t res = 9, depth = 9;
    EXPECT_EQ(PickAnyVideoMode(&res, &depth), 1);
    EXPECT_EQ(res, c.wantRes);
    EXPECT_EQ(depth, c.wantDepth);
  }
  // Empties the list directly while a platform is still installed. On failure PickAnyVideoMode
  // leaves its outputs alone, so both stay 9, whereas ValidateVideoMode writes zeros.
  std::memset(gVideo.videoModeFlags, 0, sizeof gVideo.videoModeFlags);
  uint32_t res = 9, depth = 9;
  EXPECT_EQ(PickAnyVideoMode(&res, &depth), 0);
  EXPECT_EQ(res, 9u);
  EXPECT_EQ(depth, 9u);
}

TEST_F(VideoTest, DepthForColourClass) {
  HeadlessConfig config;
  config.modes = {Mode(640, 480, 8), Mode(640, 480, 15), Mode(640, 480, 16), Mode(640, 480, 24),
                  Mode(1024, 768, 15), Mode(1024, 768, 32)};
  Use(config);
  EnumerateVideoModes();
  struct Case {
    // Class 0 accepts 8 bits, class 1 takes 16 or else 15, and class 2 takes 32 or else 24. The
    // result is a depth index, not a number of bits.
    uint32_t res, colourClass;
    int want;
    uint32_t wantDepth;
  };
  const Case cases[] = {
      {0, 0, 1, 0}, {0, 1, 1, 2}, {0, 2, 1, 3},  // 16 preferred; 24 stands in for 32
      {2, 0, 0, 0}, {2, 1, 1, 1}, {2, 2, 1, 4},  // 15 stands in for 16
      {9, 9, 1, 4},                              // both clamp to 2
      {1, 1, 0, 0},                              // nothing at 800
  };
  for (const Case& c : cases) {
    // 77 shows that the output is written on failure too: (2, 0) finds no 8-bit mode, returns 0
    // and sets the depth to 0.
    uint32_t depth = 77;
    SCOPED_TRACE(std::to_string(c.res) + "," + std::to_string(c.colourClass));
    EXPECT_EQ(GetDepthForClass(c.res, c.colourClass, &depth), c.want);
    EXPECT_EQ(depth, c.wantDepth);
  }
}

// --- display description --------------------------------------------------------------------

TEST_F(VideoTest, DisplayInfoScaleAndSizes) {
  struct Case {
    int width, height, colourMode;
    double scale, invScale;
    int scaled, bpp;
  };
  // Scale is the width over 1024 and InvScale the reverse: 640 / 1024 = 0.625 and 1024 / 640 =
  // 1.6. Scaled is 1 for the two smaller widths and 0 at 1024.
  const Case cases[] = {
      {640, 480, 4, 0.625, 1.6, 1, 4},
      {800, 600, 1, 0.78125, 1.28, 1, 2},
      {1024, 768, 0, 1.0, 1.0, 0, 1},
      {1024, 768, 3, 1.0, 1.0, 0, 3},
  };
  for (const Case& c : cases) {
    DisplayInfo info{};
    info.Width = c.width;
    info.Height = c.height;
    info.ColourMode = c.colourMode;
    uint8_t byte = 0;
    // The pointers start out non-null, so the nulls checked below must come from InitDisplayInfo
    // and not from the empty initialiser.
    info.BackgroundBuffer = info.ComposeBuffer = info.RenderTarget = info.BackBufferBits = &byte;
    InitDisplayInfo(&info);
    EXPECT_DOUBLE_EQ(info.Scale, c.scale);
    EXPECT_DOUBLE_EQ(info.InvScale, c.invScale);
    EXPECT_EQ(info.Scaled, c.scaled);
    EXPECT_EQ(info.BytesPerPixel, c.bpp);
    // Nominal rows have no padding: 800 pixels of 2 bytes give a pitch of 1600 and a size of
    // 960000. A real page may have longer rows, which a lock reports.
    EXPECT_EQ(info.Pitch, c.width * c.bpp);
    EXPECT_EQ(info.Size, c.width * c.bpp * c.height);
    EXPECT_EQ(info.BackBufferBits, nullptr);
    EXPECT_EQ(info.RenderTarget, nullptr);
    EXPECT_EQ(info.BackgroundBuffer, nullptr);
    EXPECT_EQ(info.ComposeBuffer, nullptr);
  }
}

TEST_F(VideoTest, DisplayInfoNominalPixelFormats) {
  struct Case {
    int colourMode;
    uint32_t r, g, b;
    int rs, gs, bs, rb, gb, bb;
  };
  // A shift is the position of the lowest set bit of the mask and the bit count is its width:
  // 0x7E0 begins at bit 5 and is 6 bits wide. Mode 0 has zeros throughout because its pixels are
  // palette indexes.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0x7C00, 0x3E0, 0x1F, 10, 5, 0, 5, 5, 5},
      {2, 0xF800, 0x7E0, 0x1F, 11, 5, 0, 5, 6, 5},
      {3, 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8},
      {4, 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 8, 8, 8},
      {7, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // unknown: nothing nominal, 0 bytes per pixel
  };
  for (const Case& c : cases) {
    DisplayInfo info{};
    info.Width = 640;
    info.Height = 480;
    info.ColourMode = c.colourMode;
    // Stale values go in first, so modes 0 and 7 pass only if the fields are overwritten with
    // zeros and not just skipped.
    info.RedMask = 0x12345678;
    info.RedShift = 99;
    InitDisplayInfo(&info);
    SCOPED_TRACE(c.colourMode);
    EXPECT_EQ(info.RedMask, c.r);
    EXPECT_EQ(info.GreenMask, c.g);
    EXPECT_EQ(info.BlueMask, c.b);
    EXPECT_EQ((std::vector<int>{info.RedShift, info.GreenShift, info.BlueShift}),
              (std::vector<int>{c.rs, c.gs, c.bs}));
    EXPECT_EQ((std::vector<int>{info.RedBits, info.GreenBits, info.BlueBits}),
              (std::vector<int>{c.rb, c.gb, c.bb}));
  }
  EXPECT_EQ(BytesPerPixelOfMode(-1), 0);
  EXPECT_EQ(BytesPerPixelOfMode(5), 0);
}

// --- device and mode ------------------------------------------------------------------------

TEST_F(VideoTest, DeviceNeedsAPlatformWithAWindow) {
  // The fixture has installed no platform at this point. After Use there is one, but without a
  // window, and that is refused as well.
  EXPECT_EQ(InitDirectDraw(), 0);
  Use();
  EXPECT_EQ(InitDirectDraw(), 0);
  EXPECT_EQ(SetVideoMode(640, 480, 16), 0);
  EXPECT_TRUE(platform_->RecordsOf(Record::Kind::ModeSet).empty());
  ASSERT_TRUE(platform_->CreateWindow("test", 1024, 768));
  EXPECT_EQ(InitDirectDraw(), 1);
  EXPECT_EQ(gVideo.videoModeFlags[2][4], 1);  // the mode list was read
}

TEST_F(VideoTest, SetVideoModeTakesTheRealPixelFormat) {
  struct Case {
    const char* name;
    int bits;
    std::vector<int> refused;
    std::vector<DisplayMode> modes;  // empty: all fifteen
    int want;
    std::string modeSet;  // the mode the display ended in
    int colourMode, bpp;
    uint32_t r, g, b;
    int rs, gs, bs, rb, gb, bb;
  };
  // 24 and 32 bits stand in for each other when one is refused, but a refused 16 is not replaced
  // by 15. The colour mode follows the masks of the mode obtained, so a request for 16 that meets
  // a listed 5-5-5 entry first ends in colour mode 1.
  const std::vector<Case> cases = {
      {"32 refused, 24 taken", 32, {32}, {}, 1, "640x480x24", 3, 3, 0xFF0000, 0xFF00, 0xFF, 16, 8,
       0, 8, 8, 8},
      {"24 refused, 32 taken", 24, {24}, {}, 1, "640x480x32", 4, 4, 0xFF0000, 0xFF00, 0xFF, 16, 8,
       0, 8, 8, 8},
      {"both refused", 32, {24, 32}, {}, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"16 refused is not exchanged", 16, {16}, {}, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"16 on a 5-5-5 mode", 16, {}, {Mode(640, 480, 15), Mode(640, 480, 16)}, 1, "640x480x16", 1,
       2, 0x7C00, 0x3E0, 0x1F, 10, 5, 0, 5, 5, 5},
      {"16 on a 5-6-5 mode", 16, {}, {Mode(640, 480, 16)}, 1, "640x480x16", 2, 2, 0xF800, 0x7E0,
       0x1F, 11, 5, 0, 5, 6, 5},
      {"15", 15, {}, {}, 1, "640x480x15", 1, 2, 0x7C00, 0x3E0, 0x1F, 10, 5, 0, 5, 5, 5},
      {"8", 8, {}, {}, 1, "640x480x8", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConfig config;
    config.modes = c.modes;
    // Makes the display turn down these depths although they are in its list, so the failure comes
    // from setting the mode and not from looking it up.
    config.faults.refusedBits = c.refused;
    Open(config);
    // The nominal description of the request, which the real format must replace.
    gVideo.displayInfo.Width = 1024;
    gVideo.displayInfo.Height = 768;
    gVideo.displayInfo.ColourMode = 4;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(SetVideoMode(640, 480, c.bits), c.want);
    std::vector<Record> set = platform_->RecordsOf(Record::Kind::ModeSet);
    if (c.want == 0) {
      EXPECT_TRUE(set.empty());
      // A failed mode change builds no pages, so there is nothing to lock.
      EXPECT_EQ(LockBackBuffer(), 0);
      continue;
    }
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].text, c.modeSet);
    const DisplayInfo& d = gVideo.displayInfo;
    EXPECT_EQ(d.Width, 640);
    EXPECT_EQ(d.Height, 480);
    EXPECT_EQ(d.ColourMode, c.colourMode);
    EXPECT_EQ(d.BytesPerPixel, c.bpp);
    EXPECT_EQ(d.RedMask, c.r);
    EXPECT_EQ(d.GreenMask, c.g);
    EXPECT_EQ(d.BlueMask, c.b);
    EXPECT_EQ((std::vector<int>{d.RedShift, d.GreenShift, d.BlueShift, d.RedBits, d.GreenBits,
                                d.BlueBits}),
              (std::vector<int>{c.rs, c.gs, c.bs, c.rb, c.gb, c.bb}));
    // Pitch and Size keep the nominal values until the first lock.
    EXPECT_EQ(d.Pitch, 1024 * 4);
    ASSERT_EQ(LockBackBuffer(), 1);
    // The cast relies on PixelFormat numbering its formats in the same order as ColourMode.
    EXPECT_EQ(LockedSurface().format, static_cast<plat::PixelFormat>(c.colourMode));
    // The first lock replaces the nominal 4096 by the pitch of the real page, for example 640 * 3
    // = 1920 at 24 bits.
    EXPECT_EQ(d.Pitch, 640 * c.bpp);
    UnlockAndFlip();
  }
}

TEST_F(VideoTest, FlipChainFallsBackToOneBackPage) {
  struct Case {
    const char* name;
    int backBuffers, maxPages, noVideoMemory;
    int want, wantBackBuffers, wantPages;
  };
  // The page count is the back pages plus the one shown, and maxPages 0 sets no limit. If three
  // pages are refused, two are tried: {2, 2, 0} ends with one back page and two pages. With room
  // for only one page both attempts fail, yet the counters keep the reduced values 1 and 2.
  const Case cases[] = {
      {"two back pages", 2, 0, 0, 1, 2, 3},
      {"room for two pages only", 2, 2, 0, 1, 1, 2},
      {"one back page asked", 1, 0, 0, 1, 1, 2},
      {"no video memory: one back page", 2, 0, 1, 1, 1, 2},
      {"not even two pages", 2, 1, 0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConfig config;
    config.faults.maxPages = c.maxPages;
    Open(config);
    // These go in after Open, because its reset would put the back page count back to 2, and
    // before SetVideoMode, which reads them.
    gVideo.backBufferCount = c.backBuffers;
    gVideo.noVideoMemoryFlag = c.noVideoMemory;
    EXPECT_EQ(SetVideoMode(800, 600, 16), c.want);
    EXPECT_EQ(gVideo.backBufferCount, c.wantBackBuffers);
    EXPECT_EQ(gVideo.pageCount, c.wantPages);
    std::vector<Record> pages = platform_->RecordsOf(Record::Kind::PagesCreated);
    if (c.want) {
      // A refused attempt leaves no record, so one record is expected even where the first try
      // failed.
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_EQ(pages[0].a, c.wantPages);
      EXPECT_EQ(LockBackBuffer(), 1);
    } else {
      EXPECT_TRUE(pages.empty());
      EXPECT_EQ(LockBackBuffer(), 0);
    }
  }
}

TEST_F(VideoTest, WindowOutputModeBuildsNoPages) {
  Open();
  // Must be set before SetVideoMode. The display still changes mode and the description still
  // takes the new size, but without pages a lock fails.
  gVideo.gdiOutputMode = 1;
  EXPECT_EQ(SetVideoMode(800, 600, 32), 1);
  EXPECT_EQ(gVideo.backBufferCount, 0);
  EXPECT_EQ(gVideo.pageCount, 1);
  EXPECT_EQ(gVideo.displayInfo.Width, 800);
  EXPECT_EQ(Count(Record::Kind::ModeSet), 1u);
  EXPECT_EQ(Count(Record::Kind::PagesCreated), 0u);
  EXPECT_EQ(LockBackBuffer(), 0);
}

TEST_F(VideoTest, ModeChangeRebuildsThePages) {
  OpenMode(640, 480, 8);
  EXPECT_EQ(SetVideoMode(1024, 768, 32), 1);
  // One set of pages comes from OpenMode and the second from the mode change.
  EXPECT_EQ(Count(Record::Kind::PagesCreated), 2u);
  ASSERT_EQ(LockBackBuffer(), 1);
  EXPECT_EQ(LockedSurface().width, 1024);
  EXPECT_EQ(gVideo.displayInfo.ColourMode, 4);
  // The 8-bit palette went with the old mode.
  size_t palettes = Count(Record::Kind::Palette);
  UploadPalette(0);
  ApplyScreenPalette();
  EXPECT_EQ(Count(Record::Kind::Palette), palettes);
}

// --- frames ---------------------------------------------------------------------------------

TEST_F(VideoTest, LockPublishesThePageWithItsPitch) {
  HeadlessConfig config;
  // Padding at the end of a row must reach both fields: the pitch becomes 1600 + 12 = 1612 and
  // Size 1612 * 600 = 967200. Code that steps by width times bytes per pixel would drift by 12
  // bytes a row.
  config.extraPitchBytes = 12;
  OpenMode(800, 600, 16, config);
  ASSERT_EQ(LockBackBuffer(), 1);
  const plat::Surface& s = LockedSurface();
  EXPECT_EQ(s.pitch, 800 * 2 + 12);
  EXPECT_EQ(gVideo.displayInfo.Pitch, 800 * 2 + 12);
  EXPECT_EQ(gVideo.displayInfo.Size, (800 * 2 + 12) * 600);
  EXPECT_NE(s.bits, nullptr);
  // Both pointers refer to the page itself while it is locked, so drawing through either one lands
  // in the page that the next flip shows.
  EXPECT_EQ(gVideo.displayInfo.BackBufferBits, s.bits);
  EXPECT_EQ(gVideo.displayInfo.RenderTarget, s.bits);
}

// A display whose pages report a pitch shorter than a row of pixels.
class ShortPitchPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool Lock(plat::Surface* out) override {
    if (!HeadlessPlatform::Lock(out)) return false;
    // Only the reported number changes: 640 pixels at 32 bits need 2560 bytes, and this display
    // claims 1280.
    out->pitch /= 2;
    return true;
  }
};

TEST_F(VideoTest, PitchBelowARowIsRaised) {
  // The fixture's helpers build a plain HeadlessPlatform, so this test goes through the same
  // start-up order by hand with its own subclass.
  ResetProgram();
  ShortPitchPlatform p{HeadlessConfig{}};
  plat::SetCurrent(&p);
  ASSERT_TRUE(p.CreateWindow("test", 1024, 768));
  ASSERT_EQ(InitDirectDraw(), 1);
  ASSERT_EQ(SetVideoMode(640, 480, 32), 1);
  ASSERT_EQ(LockBackBuffer(), 1);
  // The locked surface keeps the pitch as reported, 1280, while the description is raised to a
  // full row, 2560, and its Size follows the raised value.
  EXPECT_EQ(LockedSurface().pitch, 640 * 2);
  EXPECT_EQ(gVideo.displayInfo.Pitch, 640 * 4);
  EXPECT_EQ(gVideo.displayInfo.Size, 640 * 4 * 480);
  ResetProgram();
}

TEST_F(VideoTest, LostPagesAreRestoredAndRedrawnWhole) {
  HeadlessConfig config;
  // The loss falls due at 5 ms of virtual time. The first frame is drawn at time 0, and the
  // advance of 10 ms below passes that point.
  config.faults.loseSurfaceAtMs = 5;
  HeadlessPlatform& p = OpenMode(640, 480, 16, config);
  ASSERT_EQ(LockBackBuffer(), 1);
  UnlockAndFlip();
  p.AdvanceUs(10'000);
  // Cleared so that the 3 seen after the lock can only come from the lock, which restores the lost
  // pages itself and then asks for full redraws.
  gVideo.redrawFrames = 0;
  ASSERT_EQ(LockBackBuffer(), 1);
  EXPECT_EQ(gVideo.redrawFrames, 3);
  EXPECT_FALSE(p.IsLost());
  UnlockAndFlip();
  // The loss happens once, so a normal lock must not ask for redraws again.
  gVideo.redrawFrames = 0;
  ASSERT_EQ(LockBackBuffer(), 1);
  EXPECT_EQ(gVideo.redrawFrames, 0);
}

TEST_F(VideoTest, FlipShowsTheDrawnPage) {
  HeadlessPlatform& p = OpenMode(640, 480, 8);
  ASSERT_EQ(LockBackBuffer(), 1);
  // Size counts the padding as well, so this covers the page to its end. The check below reads the
  // very last visible pixel.
  std::memset(gVideo.displayInfo.BackBufferBits, 0x5A,
              static_cast<size_t>(gVideo.displayInfo.Size));
  UnlockAndFlip();
  EXPECT_EQ(Count(Record::Kind::Flip), 1u);
  plat::Surface front = p.FrontPage();
  ASSERT_NE(front.bits, nullptr);
  EXPECT_EQ(front.Row(479)[639], 0x5A);
  // LockedSurface still describes the last locked page after the flip. Equal addresses show that
  // the drawn page itself went to the front and not a copy.
  EXPECT_EQ(front.bits, LockedSurface().bits);
}

// --- 8-bit palette --------------------------------------------------------------------------

TEST_F(VideoTest, EightBitModeHasRampsUntilTheGamePaletteArrives) {
  HeadlessPlatform& p = OpenMode(640, 480, 8);
  // The system palette has 4 bytes per entry and the display's own palette 3, hence a separate
  // reader for each.
  uint8_t system[256 * 4];
  p.GetSystemPalette(system);
  auto entry = [&](int i) {
    const uint8_t* e = p.Palette() + i * 3;
    return std::vector<int>{e[0], e[1], e[2]};
  };
  auto systemEntry = [&](int i) {
    return std::vector<int>{system[i * 4], system[i * 4 + 1], system[i * 4 + 2]};
  };
  std::vector<Record> sent = p.RecordsOf(Record::Kind::Palette);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].a, 0);
  EXPECT_EQ(sent[0].b, 256);
  for (int i = 0; i < 64; ++i) {
    // Integer division spreads 64 steps over 0 to 255: step 1 gives 4, step 32 gives 129 and step
    // 63 gives exactly 255.
    int v = i * 255 / 63;
    EXPECT_EQ(entry(10 + i), (std::vector<int>{v, 0, 0})) << i;
    EXPECT_EQ(entry(74 + i), (std::vector<int>{0, v, 0})) << i;
    EXPECT_EQ(entry(138 + i), (std::vector<int>{0, 0, v})) << i;
  }
  EXPECT_EQ(entry(73), (std::vector<int>{255, 0, 0}));
  // The three ramps fill 10 to 201. Entries outside them hold system colours, including 202 to
  // 245, which the game palette takes over later.
  for (int i : {0, 9, 202, 245, 246, 255}) EXPECT_EQ(entry(i), systemEntry(i)) << i;

  // The byte values differ between neighbours, so a copy shifted by a channel or by an entry would
  // show.
  for (int i = 0; i < 768; ++i) gPalette.gamePalette[i] = static_cast<uint8_t>(i * 7 + 1);
  UploadPalette(0);
  sent = p.RecordsOf(Record::Kind::Palette);
  ASSERT_EQ(sent.size(), 2u);
  // Only 236 entries are sent, 10 to 245. The ten at either end belong to the system and must keep
  // its colours.
  EXPECT_EQ(sent[1].a, 10);
  EXPECT_EQ(sent[1].b, 236);
  for (int i = 10; i <= 245; ++i)
    EXPECT_EQ(entry(i),
              (std::vector<int>{gPalette.gamePalette[i * 3], gPalette.gamePalette[i * 3 + 1],
                                gPalette.gamePalette[i * 3 + 2]}))
        << i;
  for (int i : {0, 5, 9, 246, 250, 255}) EXPECT_EQ(entry(i), systemEntry(i)) << i;
}

TEST_F(VideoTest, UploadWithClearShowsABlackPageFirst) {
  HeadlessPlatform& p = OpenMode(640, 480, 8);
  // Every page in the chain is painted first, so the black page checked below must have been
  // cleared and cannot be one that was still unused.
  for (int page = 0; page < gVideo.pageCount; ++page) {
    ASSERT_EQ(LockBackBuffer(), 1);
    std::memset(gVideo.displayInfo.BackBufferBits, 0xC3,
                static_cast<size_t>(gVideo.displayInfo.Size));
    UnlockAndFlip();
  }
  size_t flips = Count(Record::Kind::Flip);
  UploadPalette(1);
  EXPECT_EQ(Count(Record::Kind::Flip), flips + 1);
  plat::Surface front = p.FrontPage();
  for (int y = 0; y < front.height; ++y)
    for (int x = 0; x < front.width; ++x) ASSERT_EQ(front.Row(y)[x], 0) << x << "," << y;
}

TEST_F(VideoTest, ApplyScreenPaletteSendsTheWholePaletteAgain) {
  HeadlessPlatform& p = OpenMode(640, 480, 8);
  gPalette.gamePalette[100 * 3] = 77;
  UploadPalette(0);
  std::vector<uint8_t> expected(p.Palette(), p.Palette() + 768);
  // Sent straight to the platform, bypassing the video layer. ApplyScreenPalette must therefore
  // restore the colours from the copy that the layer keeps.
  std::vector<uint8_t> black(768, 0);
  p.SetPalette(0, 256, black.data());
  ApplyScreenPalette();
  EXPECT_EQ(std::vector<uint8_t>(p.Palette(), p.Palette() + 768), expected);
  EXPECT_EQ(p.Palette()[100 * 3], 77);
}

TEST_F(VideoTest, PaletteCallsDoNothingInDirectColour) {
  OpenMode(640, 480, 16);
  EXPECT_EQ(Count(Record::Kind::Palette), 0u);
  // The argument 1 would clear and flip a page in an 8-bit mode. Here there is no palette, so even
  // the flip must not happen.
  UploadPalette(1);
  ApplyScreenPalette();
  EXPECT_EQ(Count(Record::Kind::Palette), 0u);
  EXPECT_EQ(Count(Record::Kind::Flip), 0u);
}

// --- hand-over to dialogs -------------------------------------------------------------------

TEST_F(VideoTest, HandOverNestsUntilTheOutermostLeave) {
  HeadlessPlatform& p = OpenMode(640, 480, 16);
  // Clears the redraw counter before the call, because an enter and a leave must both ask for
  // three redraws, including a nested one and a leave without an enter.
  auto step = [&](int enter, int wantDepth, bool wantHandedOver) {
    gVideo.redrawFrames = 0;
    SuspendVideoForGdi(enter);
    EXPECT_EQ(gVideo.redrawFrames, 3);
    EXPECT_EQ(gVideo.gdiNestingDepth, wantDepth);
    EXPECT_EQ(p.HandedOver(), wantHandedOver);
  };
  step(1, 1, true);
  step(1, 2, true);
  EXPECT_EQ(Count(Record::Kind::HandOverBegin), 2u);  // the nested enter took a fresh snapshot
  step(0, 1, true);
  EXPECT_EQ(Count(Record::Kind::HandOverEnd), 0u);
  step(0, 0, false);
  EXPECT_EQ(Count(Record::Kind::HandOverEnd), 1u);
  step(0, 0, false);  // a leave without an enter
  EXPECT_EQ(Count(Record::Kind::HandOverEnd), 1u);
  step(1, 1, true);  // and the next enter starts from the bottom again
}

TEST_F(VideoTest, HandOverWithoutDeviceOnlyAsksForRedraws) {
  // A platform is present but InitDirectDraw has not been called. The enter is then not counted,
  // so the depth stays 0, but the redraws are still requested.
  Use();
  gVideo.redrawFrames = 0;
  SuspendVideoForGdi(1);
  EXPECT_EQ(gVideo.redrawFrames, 3);
  EXPECT_EQ(gVideo.gdiNestingDepth, 0);
  EXPECT_EQ(Count(Record::Kind::HandOverBegin), 0u);
}

// --- shut-down and reset --------------------------------------------------------------------

TEST_F(VideoTest, ShutdownRestoresTheModeOnce) {
  HeadlessPlatform& p = OpenMode(640, 480, 8);
  // Shuts down in the middle of a hand-over, so ShutdownVideo has to end it on its own.
  SuspendVideoForGdi(1);
  ShutdownVideo();
  EXPECT_EQ(Count(Record::Kind::ModeRestored), 1u);
  EXPECT_FALSE(p.HandedOver());
  ShutdownVideo();
  EXPECT_EQ(Count(Record::Kind::ModeRestored), 1u);
  EXPECT_EQ(LockBackBuffer(), 0);
  size_t palettes = Count(Record::Kind::Palette);
  UploadPalette(0);
  EXPECT_EQ(Count(Record::Kind::Palette), palettes);
  SuspendVideoForGdi(0);  // the dialog's leave after the shut-down
  EXPECT_EQ(gVideo.gdiNestingDepth, 0);
  // The one record is from the shut-down; the late leave finds depth 0 and must not end the
  // hand-over a second time.
  EXPECT_EQ(Count(Record::Kind::HandOverEnd), 1u);
}

TEST_F(VideoTest, ResetGivesTheStartValues) {
  OpenMode(640, 480, 8);
  // These values differ from the defaults, so the checks after the reset cannot pass on values
  // that were simply left alone.
  gVideo.layoutWidth = 640;
  gVideo.backBufferCount = 1;
  gVideo.gdiNestingDepth = 4;
  gVideo.redrawFrames = 0;
  ResetProgram();
  EXPECT_EQ(gVideo.layoutWidth, 1024);
  EXPECT_EQ(gVideo.layoutHeight, 768);
  EXPECT_EQ(gVideo.backBufferCount, 2);
  EXPECT_EQ(gVideo.pageCount, 3);
  EXPECT_EQ(gVideo.gdiNestingDepth, 0);
  EXPECT_EQ(gVideo.redrawFrames, 3);
  EXPECT_EQ(gVideo.displayInfo.Width, 0);
  EXPECT_EQ(gVideo.videoModeFlags[0][0], 0);
  EXPECT_EQ(LockBackBuffer(), 0);
}

TEST_F(VideoTest, TraceSpeaksOncePerTextOnlyWhenAskedTo) {
  unsetenv("TUMBCROP_DEBUG");
  testing::internal::CaptureStderr();
  DebugTrace("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Tracing is switched on after a call that stayed silent, so the setting must not be fixed by
  // the first use.
  setenv("TUMBCROP_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  DebugTrace("first");
  DebugTrace("second");
  DebugTrace("first");
  // A null text is accepted and prints nothing, and the repeated "first" above adds no second
  // line.
  DebugTrace(nullptr);
  std::string text = testing::internal::GetCapturedStderr();
  unsetenv("TUMBCROP_DEBUG");
  EXPECT_EQ(text, "tumblecrop: first\ntumblecrop: second\n");
}

}  // namespace
}  // namespace tc
