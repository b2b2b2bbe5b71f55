// Resource loading: what a data set without one of its files does to start-up, the pace of the
// loading screen, and the progress bar.
#include "game/screens/loading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/program.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "graphics/objects.h"
#include "game/rules/game_state.h"
#include "graphics/pictures/spr24.h"
#include "graphics/text/text_layers.h"
#include "tests/app/program_fixture.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

// Sets an environment variable for the scope.
class ScopedDebug {
 public:
  explicit ScopedDebug(bool on) {
    if (on)
      setenv("TUMBCROP_DEBUG", "1", 1);
    else
      unsetenv("TUMBCROP_DEBUG");
  }
  ~ScopedDebug() { unsetenv("TUMBCROP_DEBUG"); }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The data set packed again without one entry, into the test's folder.
class LoadingFailureTest : public test::ProgramTest {
 protected:
  void PackWithout(const std::string& left) {
    std::ifstream in(TC_DATA_LIST);
    ASSERT_TRUE(in) << TC_DATA_LIST;
    std::ostringstream list;
    std::string line;
    bool dropped = false;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == ';') continue;
      const size_t space = line.find(' ');
      const std::string name = line.substr(0, space);
      if (name == left) {
        dropped = true;
        continue;
      }
      list << name << " " << TC_DATA_STAGE << "/" << line.substr(space + 1) << "\n";
    }
    ASSERT_TRUE(dropped) << left << " is not in the data set";
    WriteFile("without.lst", list.str());
    ASSERT_EQ(PackArchive("TUMBCROP.DAT", "without.lst"), 1);
  }
  struct Run {
    int code;
    std::string err;
  };
  Run RunShort(bool debug) {
    ScopedDebug d(debug);
    plat::HeadlessConfig c = Config(400);
    test::ScriptedPlatform p(c);
    testing::internal::CaptureStderr();
    const int code = RunProgram({}, p);
    return {code, testing::internal::GetCapturedStderr()};
  }
};

TEST_F(LoadingFailureTest, OnlyAMissingSpriteOrFontEndsStartUpAndEachIsNamedOnce) {
  struct Case {
    const char* entry;
    bool fatal;
    const char* named;  // in the one fatal line, or in the debug trace
  };
  const Case cases[] = {
      {"RES\\ANIM\\EXPLS\\HAMMER.IMG", true, "RES\\ANIM\\EXPLS\\HAMMER.IMG"},
      {"RES\\FONT\\FONT5X5.IMG", true, "RES\\FONT\\FONT5X5.IMG"},
      {"RES\\TGA\\FLYER.JPG", false, "RES\\TGA\\FLYER.JPG"},
      {"RES\\FIELD\\STONE_1.J24", false, "RES\\FIELD\\STONE_1.J24"},
      {"RES\\UI\\M_LOAD.IMG", false, "RES\\UI\\M_LOAD.IMG"},
      {"TUMBCROP.DAC", false, "TUMBCROP.DAC"},
      {"RES\\LEVELS\\LEVEL005.SCC", false, "RES\\LEVELS\\LEVEL005.SCC"},
      {"RES\\TABLES\\P_FIELD.PAL", false, "RES\\TABLES\\P_FIELD.PAL"},
      {"RES\\WAVE\\hammer.wac", false, "RES\\WAVE\\hammer.wac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    PackWithout(c.entry);
    const Run r = RunShort(!c.fatal);
    if (c.fatal) {
      EXPECT_NE(r.code, 0);
      EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
      // Every step ran after the failure: the fonts (after the sprites), the new game (last).
      EXPECT_NE(gText.font1G.stripPixels, nullptr);
      EXPECT_EQ(gGameState.TurnState, kTurnNewPieces);
    } else {
      EXPECT_EQ(r.code, 0) << r.err;
    }
    EXPECT_EQ(Count(r.err, c.named), 1u) << r.err;
  }
  // Without TUMBCROP_DEBUG what the game can do without says nothing.
  const Run quiet = RunShort(false);
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST_F(LoadingFailureTest, TheWholeDataSetLoadsWithoutANote) {
  const Run traced = RunShort(true);
  EXPECT_EQ(traced.code, 0);
  EXPECT_EQ(traced.err, "");
}

class LoadingScreenTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StartEngine(1024, 768, 4);
    gLoading.present = [] { ++gPresents; };
    gPresents = 0;
  }
  void TearDown() override {
    plat::SetCurrent(nullptr);
    EngineTest::TearDown();
  }
  static inline int gPresents = 0;
};

TEST_F(LoadingScreenTest, StepsAtMostOnceInEach100MsAcrossTheTickCountsWrap) {
  plat::HeadlessConfig c;
  c.bootTickMs = 0xFFFFFFFFu - 150;  // the tick count wraps 150 ms in
  plat::HeadlessPlatform platform(c);
  plat::SetCurrent(&platform);
  test::MakeSprite(gLoading.spriteSlot, std::vector<test::FrameShape>(8, {4, 4, 0, 0}),
                   [](int, int, int) { return uint8_t{5}; });
  SpriteObject& o = gObjects.table[gLoading.spriteObject];
  AttachSprite(&gSprites.table[gLoading.spriteSlot], &o);
  PlaceObject(&o, 512, 384, 1);

  struct Step {
    uint64_t advanceMs;
    int32_t frame;
    int presents;
  };
  const Step steps[] = {
      {0, 1, 1},    // the first call always steps
      {50, 1, 1},   // within 100 ms: nothing
      {50, 1, 1},   // exactly 100 ms: still nothing
      {1, 2, 2},    // past it, across the wrap
      {100, 2, 2},
      {5, 3, 3},
  };
  for (const Step& s : steps) {
    platform.AdvanceUs(s.advanceMs * 1000);
    TickLoadingScreen();
    EXPECT_EQ(o.frame, s.frame) << "at tick " << platform.TickCountMs();
    EXPECT_EQ(gPresents, s.presents);
    EXPECT_EQ(gVideo.redrawFrames, 3);
  }
  FinishLoadingScreen();
  EXPECT_LT(o.layer, 0) << "the loading picture is put away";
  EXPECT_EQ(gPresents, 4) << "and the screen presented once more";
}

// A progress picture of four frames 100 x 2 pixels: 0 the empty bar, 1 the full bar, 2 the
// warning bar, 3 the work frame that is shown; each frame filled with its own number.
class ProgressTest : public LoadingScreenTest {
 protected:
  void SetUp() override {
    LoadingScreenTest::SetUp();
    Spr24Image& im = gSpr24.slots[kSlot];
    im.Width = 100;
    im.Height = 2;
    im.FrameCount = 4;
    for (int f = 0; f < 4; ++f) {
      im.Frames[f] = static_cast<uint8_t*>(MemAlloc(100 * 2 * 4));
      auto* px = reinterpret_cast<uint32_t*>(im.Frames[f]);
      for (int i = 0; i < 200; ++i) px[i] = 0x10u + static_cast<uint32_t>(f);
    }
    gLoading.progressSlot = kSlot;
  }
  static uint32_t Pixel(int32_t frame, int x, int y) {
    return reinterpret_cast<const uint32_t*>(gSpr24.slots[kSlot].Frames[frame])[y * 100 + x];
  }
  static constexpr int32_t kSlot = 40;
};

TEST_F(ProgressTest, FortyPercentByLevelShowsTheWarningBarOverTheEmptyOne) {
  DrawProgress(40.0f, 0, 0, 1);
  EXPECT_EQ(gSpr24.slots[kSlot].CurrentFrame, 3);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(Pixel(3, 0, y), 0x12u);
    EXPECT_EQ(Pixel(3, 39, y), 0x12u);
    EXPECT_EQ(Pixel(3, 40, y), 0x10u);
    EXPECT_EQ(Pixel(3, 99, y), 0x10u);
  }
  reinterpret_cast<uint32_t*>(gSpr24.slots[kSlot].Frames[3])[0] = 0x77u;
  DrawProgress(40.0f, 0, 0, 1);
  EXPECT_EQ(Pixel(3, 0, 0), 0x77u) << "the same value again without force changes nothing";
  DrawProgress(40.0f, 1, 0, 0);
  EXPECT_EQ(Pixel(3, 0, 0), 0x11u) << "forced, without the level colours: the full bar";
}

TEST_F(ProgressTest, ReversedAndClampedValues) {
  DrawProgress(130.0f, 0, 1, 0);  // 100 %, reversed: nothing of the empty bar over the full one
  EXPECT_EQ(Pixel(3, 0, 0), 0x11u);
  EXPECT_EQ(Pixel(3, 99, 0), 0x11u);
  DrawProgress(-5.0f, 0, 1, 0);  // 0 %, reversed: all of it
  EXPECT_EQ(Pixel(3, 0, 0), 0x10u);
  EXPECT_EQ(Pixel(3, 99, 0), 0x10u);
  gLoading.progressSlot = 256;
  DrawProgress(50.0f, 1, 0, 0);  // no picture: nothing happens
  EXPECT_EQ(Pixel(3, 0, 0), 0x10u);
}

}  // namespace
}  // namespace tc
