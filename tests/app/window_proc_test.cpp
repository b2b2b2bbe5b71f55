#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/program.h"
#include "app/window_proc.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"

namespace tc {
namespace {

struct LayoutCase {
  int width;
  uint16_t pixel;
  int layout;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.width << " wide, pixel " << c.pixel;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, WindowPixelsScaleToTheLayout) {
  ResetProgram();
  gVideo.displayInfo.Width = GetParam().width;
  gVideo.displayInfo.Height = GetParam().width * 3 / 4;
  gVideo.displayInfo.ColourMode = 2;
  InitDisplayInfo(&gVideo.displayInfo);
  EXPECT_EQ(ToLayout(GetParam().pixel), GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutTest,
                         ::testing::Values(LayoutCase{640, 639, 1022}, LayoutCase{640, 479, 766},
                                           LayoutCase{640, 0, 0}, LayoutCase{800, 400, 512},
                                           LayoutCase{800, 300, 384}, LayoutCase{1024, 1023, 1023}));

TEST(ActivationTest, OnlyLaterActivationsSettle) {
  ResetProgram();
  plat::HeadlessPlatform p(plat::HeadlessConfig{});
  plat::SetCurrent(&p);
  uint64_t t0 = p.NowUs();
  OnActivateApp(1);
  EXPECT_EQ(p.NowUs(), t0) << "the first activation does not pause";
  OnActivateApp(0);
  OnActivateApp(1);
  EXPECT_EQ(p.NowUs(), t0 + 20000) << "two 10 ms pauses";
  EXPECT_EQ(gVideo.redrawFrames, 3);
  plat::SetCurrent(nullptr);
}

}  // namespace
}  // namespace tc
