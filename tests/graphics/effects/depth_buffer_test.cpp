// Depth buffers: loads and refusals of images and sets (records zeroed, nothing leaked), the
// 2 x 2 signed minimum of display scaling, float conversion with its saturation and the file
// it writes, projection with the off-screen triple, and the two row copies of the blit.
#include "graphics/effects/depth_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/video/video.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

namespace f = formats;
using Bytes = std::vector<uint8_t>;

template <class T>
void Put(Bytes& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// The 84-byte view block: focal 100, 100; centre 320, 240; identity matrix; ZNear 0 and ZFar
// -10000; the origin given.
void PutView(Bytes& b, size_t at, int32_t ox, int32_t oy) {
  const float v[19] = {100, 100, 320, 240, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, -10000};
  for (int i = 0; i < 19; ++i) Put(b, at + 4 * i, v[i]);
  Put<uint32_t>(b, at + 64, 0xABCD);
  Put(b, at + 76, ox);
  Put(b, at + 80, oy);
}

// A "Z-BUFFER" file of the given depths (u16, or f32 for the converter).
template <class T>
Bytes ImageFile(int32_t w, int32_t h, const std::vector<T>& depths, int32_t ox = 0,
                int32_t oy = 0) {
  Bytes b(f::kZBufferHeaderSize + depths.size() * sizeof(T), 0);
  std::memcpy(b.data(), f::kZBufferMagic, sizeof f::kZBufferMagic);
  Put(b, f::kZBufferWidth, w);
  Put(b, f::kZBufferHeight, h);
  PutView(b, f::kZBufferView, ox, oy);
  if (!depths.empty())
    std::memcpy(b.data() + f::kZBufferHeaderSize, depths.data(), depths.size() * sizeof(T));
  return b;
}

Bytes SetFile(int32_t w, int32_t h, int32_t count, int32_t images) {
  Bytes b(f::kZBufferSetHeaderSize + size_t(w * h * 2) * images, 0);
  std::memcpy(b.data(), f::kZBufferSetMagic, sizeof f::kZBufferSetMagic);
  Put(b, f::kZBufferWidth, w);
  Put(b, f::kZBufferHeight, h);
  Put(b, f::kZBufferSetCount, count);
  PutView(b, f::kZBufferSetView, 2, 3);
  for (int i = 0; i < w * h * images; ++i)
    Put<uint16_t>(b, f::kZBufferSetHeaderSize + 2 * i, uint16_t(i));
  return b;
}

std::vector<uint16_t> Ramp(int n) {
  std::vector<uint16_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(1000 + i);
  return v;
}

std::vector<uint16_t> Depths(const DepthBuffer& d) {
  return {d.Depths, d.Depths + int64_t{d.Width} * d.Height};
}

bool Zeroed(const void* record, size_t size) {
  return std::vector<uint8_t>(size, 0) ==
         std::vector<uint8_t>(static_cast<const uint8_t*>(record),
                              static_cast<const uint8_t*>(record) + size);
}

class DepthBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDisplay(1024, 768); }
  void TearDown() override {
    FreeDepthBuffer(&depth_);
    FreeDepthBufferSet(&set_);
    ResetProgram();
  }
  static void SetDisplay(int w, int h) {
    ResetProgram();
    gVideo.displayInfo.Width = w;
    gVideo.displayInfo.Height = h;
    InitDisplayInfo(&gVideo.displayInfo);
  }
  DepthBuffer depth_{};
  DepthBufferSet set_{};
};

TEST_F(DepthBufferTest, ImagesLoadWithTheirViewAndBadFilesAreRefusedLeavingAZeroRecord) {
  ASSERT_EQ(ParseZBuffer(ImageFile(3, 2, Ramp(6)).data(), ImageFile(3, 2, Ramp(6)).size(), &depth_),
            1);
  EXPECT_EQ(depth_.Width, 3);
  EXPECT_EQ(depth_.ByteSize, 12u);
  EXPECT_EQ(Depths(depth_), Ramp(6));
  EXPECT_EQ(depth_.View.CentreY, 240.0f);
  EXPECT_EQ(depth_.View.ZFar, -10000.0f);
  EXPECT_EQ(depth_.View.Reserved, 0xABCDu);

  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes wrongMagic = ImageFile(3, 2, Ramp(6));
  std::memcpy(wrongMagic.data(), "Z-BUFFERS", 10);
  Bytes shortHeader = ImageFile(3, 2, Ramp(6));
  shortHeader.resize(f::kZBufferHeaderSize - 1);
  Bytes shortData = ImageFile(3, 2, Ramp(6));
  shortData.pop_back();
  const Case cases[] = {
      {"magic of a set", wrongMagic},
      {"short header", shortHeader},
      {"one byte short", shortData},
      {"width 0", ImageFile(0, 2, Ramp(6))},
      {"height -1", ImageFile(3, -1, Ramp(6))},
      {"size past 32 bits", ImageFile(65536, 65536, Ramp(6))},
      {"empty", {}},
  };
  for (const Case& k : cases) {
    // Each refusal also frees what the record held before (LSan).
    ASSERT_EQ(ParseZBuffer(ImageFile(3, 2, Ramp(6)).data(), 120, &depth_), 1);
    EXPECT_EQ(ParseZBuffer(k.file.data(), k.file.size(), &depth_), 0) << k.name;
    EXPECT_TRUE(Zeroed(&depth_, sizeof depth_)) << k.name;
  }
}

TEST_F(DepthBufferTest, SetsLoadCountImagesAndRefuseBadCounts) {
  const Bytes good = SetFile(2, 2, 3, 3);
  ASSERT_EQ(ParseZBufferSet(good.data(), good.size(), &set_), 1);
  EXPECT_EQ(set_.Count, 3);
  EXPECT_EQ(set_.View.OriginY, 3);
  EXPECT_EQ(set_.Frames[2][3], 11);
  EXPECT_EQ(set_.Frames[3], nullptr);
  for (auto [count, images] : {std::pair{0, 1}, std::pair{65, 65}, std::pair{3, 2}}) {
    const Bytes bad = SetFile(2, 2, count, images);
    EXPECT_EQ(ParseZBufferSet(bad.data(), bad.size(), &set_), 0) << count;
    EXPECT_TRUE(Zeroed(&set_, sizeof set_)) << count;
  }
  const Bytes image = ImageFile(2, 2, Ramp(4));
  EXPECT_EQ(ParseZBufferSet(image.data(), image.size(), &set_), 0);
}

TEST_F(DepthBufferTest, ScalingTakesTheSignedMinimumOfEachTwoByTwoNeighbourhood) {
  SetDisplay(640, 480);  // scale 0.625
  // 10 x 10 at (5, 5) becomes 6 x 6 at (3, 3); screen columns 3..8 sample source columns
  // trunc(x x 1.6) = 4, 6, 8, 9, 11, 12, held to 5.., that is local 0, 1, 3, 4, 6, 7.
  std::vector<uint16_t> src(100);
  for (int i = 0; i < 100; ++i) src[i] = static_cast<uint16_t>(20000 - i * 7);
  src[4 * 10 + 4] = f::kDepthInvalid;  // as signed 16-bit the smallest of all
  const Bytes file = ImageFile(10, 10, src, 5, 5);
  ASSERT_EQ(ParseZBuffer(file.data(), file.size(), &depth_), 1);
  ASSERT_EQ(depth_.Width, 6);
  ASSERT_EQ(depth_.Height, 6);
  EXPECT_EQ(depth_.View.OriginX, 3);
  EXPECT_EQ(depth_.ByteSize, 72u);
  const int local[6] = {0, 1, 3, 4, 6, 7};
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) {
      const int sx = local[c], sy = local[r];
      // The ramp falls to the right and down, so the bottom-right neighbour is the least.
      uint16_t want = src[(sy + 1) * 10 + sx + 1];
      if ((sx == 3 || sx == 4) && (sy == 3 || sy == 4)) want = f::kDepthInvalid;
      EXPECT_EQ(depth_.Depths[r * 6 + c], want) << c << "," << r;
    }
  }
  // A full-screen image fills the smaller screen; its last column has no right neighbour.
  std::vector<uint16_t> big(1024 * 768, 500);
  big[767 * 1024 + 1023] = 7;
  const Bytes bigFile = ImageFile(1024, 768, big);
  ASSERT_EQ(ParseZBuffer(bigFile.data(), bigFile.size(), &depth_), 1);
  EXPECT_EQ(depth_.Width, 640);
  EXPECT_EQ(depth_.Height, 480);
  EXPECT_EQ(depth_.Depths[479 * 640 + 639], 7);
  EXPECT_EQ(depth_.Depths[479 * 640 + 638], 500);

  // Every image of a set is scaled, and the set takes the scaled size and origin.
  const Bytes setFile = SetFile(8, 8, 2, 2);
  ASSERT_EQ(ParseZBufferSet(setFile.data(), setFile.size(), &set_), 1);
  EXPECT_EQ(set_.Width, 5);
  EXPECT_EQ(set_.ByteSize, 50u);
  EXPECT_EQ(set_.View.OriginX, 1);
  EXPECT_EQ(set_.Frames[1][0], 64 + 0);
}

TEST_F(DepthBufferTest, FloatDepthsConvertSaturateAndAreWrittenBack) {
  test::CurrentTempFolder folder;
  folder.Enter("tc_depth");
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> values = {-500, -10, 1e30f, std::nanf(""), -inf, 1e28f, 0, -200};
  {
    const Bytes src = ImageFile(4, 2, values);
    std::ofstream("F.ZBF", std::ios::binary)
        .write(reinterpret_cast<const char*>(src.data()), src.size());
  }
  ASSERT_EQ(ConvertFloatZBuffer("F.ZBF", "OUT.ZBF", &depth_), 1);
  // The range runs from -10000 (all values lie above it) to 0; invalid values get 32,768,
  // values past the near end stop at 32,767.
  const std::vector<uint16_t> expected = {15565, 16368, 32768, 32768, 32768, 32767, 16384, 16056};
  EXPECT_EQ(Depths(depth_), expected);
  EXPECT_EQ(depth_.View.ZFar, -10000.0f);
  DepthBuffer back{};
  ASSERT_EQ(LoadZBuffer("OUT.ZBF", &back), 1);
  EXPECT_EQ(Depths(back), expected);
  EXPECT_EQ(back.View.ZNear, 0.0f);
  EXPECT_EQ(back.View.ZFar, -10000.0f);
  FreeDepthBuffer(&back);

  // A deeper scene moves the far end; a failed write keeps the converted record.
  {
    const Bytes src = ImageFile(2, 1, std::vector<float>{-40000, -20000});
    std::ofstream("G.ZBF", std::ios::binary)
        .write(reinterpret_cast<const char*>(src.data()), src.size());
  }
  EXPECT_EQ(ConvertFloatZBuffer("G.ZBF", "NO/SUCH/DIR/OUT.ZBF", &depth_), 0);
  EXPECT_EQ(Depths(depth_), (std::vector<uint16_t>{0, 8192}));
  EXPECT_EQ(ConvertFloatZBuffer("MISSING.ZBF", nullptr, &depth_), 0);
  EXPECT_TRUE(Zeroed(&depth_, sizeof depth_));
  folder.Leave();
}

TEST_F(DepthBufferTest, ProjectionGivesScreenAndDepthOrTheOffScreenTriple) {
  const Bytes file = ImageFile(1, 1, Ramp(1));
  ASSERT_EQ(ParseZBuffer(file.data(), file.size(), &depth_), 1);
  struct Case {
    float p[3];
    float focal;
    int32_t sx, sy, z;
  };
  const Case cases[] = {
      {{1, 2, -10}, 100, 310, 220, 16367},
      {{0, 0, -0.05f}, 100, -100, -110, -120},  // not in front of the camera
      {{0, 0, 5}, 100, -100, -110, -120},
      {{1, 1, -10}, std::numeric_limits<float>::infinity(), -100, -110, -120},
      {{1, -1, -1}, 1e30f, INT32_MIN, INT32_MAX, 16382},  // finite but past the int range
  };
  for (const Case& k : cases) {
    depth_.View.FocalX = depth_.View.FocalY = k.focal;
    int32_t sx = 0, sy = 0, z = 0;
    ProjectToDepth(k.p, depth_, &sx, &sy, &z);
    EXPECT_EQ(sx, k.sx) << k.p[2];
    EXPECT_EQ(sy, k.sy) << k.p[2];
    EXPECT_EQ(z, k.z) << k.p[2];
  }
}

TEST_F(DepthBufferTest, BlitsCopyAtTheOriginOnlyWhenTheImageFits) {
  std::vector<uint16_t> screen(8 * 4, 9);
  DepthBuffer z{screen.data(), 64, 8, 4, {}};
  struct Case {
    int32_t w, ox, oy;
    bool copied;
  };
  const Case cases[] = {
      {2, 2, 1, true},                      // even origin and width: 32-bit units
      {2, 3, 1, true},                      // odd origin: 16-bit units
      {3, 4, 2, true},                      // odd width
      {3, 6, 0, false},                     // one column past the right edge
      {2, -1, 0, false}, {2, 0, 3, false},  // one row past the bottom
  };
  for (const Case& k : cases) {
    std::fill(screen.begin(), screen.end(), 9);
    std::vector<uint16_t> img = Ramp(k.w * 2);
    DepthBuffer d{img.data(), uint32_t(k.w * 4), k.w, 2, {}};
    d.View.OriginX = k.ox;
    d.View.OriginY = k.oy;
    BlitDepthBuffer(&z, d);
    std::vector<uint16_t> want(8 * 4, 9);
    if (k.copied)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < k.w; ++x) want[(k.oy + y) * 8 + k.ox + x] = img[y * k.w + x];
    EXPECT_EQ(screen, want) << k.w << " at " << k.ox << "," << k.oy;
  }
  // A set frame the same way (2 x 2 at (2, 3)); an index of 64 or an empty frame does nothing.
  const Bytes file = SetFile(2, 2, 1, 1);
  ASSERT_EQ(ParseZBufferSet(file.data(), file.size(), &set_), 1);
  std::vector<uint16_t> tall(8 * 5, 9);
  DepthBuffer zt{tall.data(), 80, 8, 5, {}};
  BlitDepthSetFrame(&zt, set_, 64);
  BlitDepthSetFrame(&zt, set_, 1);
  EXPECT_EQ(tall, std::vector<uint16_t>(40, 9));
  BlitDepthSetFrame(&zt, set_, 0);
  EXPECT_EQ(tall[3 * 8 + 2], 0);
  EXPECT_EQ(tall[3 * 8 + 3], 1);
  EXPECT_EQ(tall[4 * 8 + 2], 2);
  EXPECT_EQ(tall[4 * 8 + 4], 9);
  TouchDepthBuffer(z);
  TouchDepthSet(set_);
}

}  // namespace
}  // namespace tc
