// The lens warp on 64 x 64 pictures whose pixels tell where they were sampled (slot 0 holds the
// column number, slot 1 the row number), with a blend table that passes the source through:
// hand-computed sample points at two angles, the zero profile columns of large radii, wrapping,
// the disc core and its mask, the guards, the movement and the tables the slot load builds.
#include "graphics/effects/lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "graphics/renderer.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

constexpr int kPic = 64, kTarget = 32;

// A SCREEN file of kPic x kPic whose pixel (x, y) is value(x, y).
template <class F>
void WriteScreen(const char* path, F value) {
  std::vector<uint8_t> b(68 + 768 + kPic * kPic, 0);
  std::memcpy(b.data() + 1, "SCREEN", 7);
  b[16] = kPic;
  b[18] = kPic;
  b[20] = 68;
  b[28] = (68 + 768) & 0xFF;
  b[29] = (68 + 768) >> 8;
  b[33] = (kPic * kPic) >> 8;
  for (int y = 0; y < kPic; ++y) {
    for (int x = 0; x < kPic; ++x) b[68 + 768 + y * kPic + x] = static_cast<uint8_t>(value(x, y));
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class LensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Enter("tc_lens");
    WriteScreen("COLS.SCR", [](int x, int) { return x; });
    WriteScreen("ROWS.SCR", [](int, int y) { return y; });
    ASSERT_EQ(InitLensSlot(0, "COLS.SCR"), 1);
    ASSERT_EQ(InitLensSlot(1, "ROWS.SCR"), 1);
    for (int t = 0; t < 256; ++t) {
      for (int s = 0; s < 256; ++s) blend_[t * 256 + s] = static_cast<uint8_t>(s);
    }
    gRenderer.lensBlendTable = blend_.data();
    target_.assign(kTarget * kTarget, 200);
    source_.assign(kTarget * kTarget, 1);
  }
  void TearDown() override {
    gRenderer.lensBlendTable = nullptr;
    FreeLensSlots();
    folder_.Leave();
  }
  uint8_t At(int x, int y) const { return target_[y * kTarget + x]; }
  void Apply(const LensParams& lens, int skip = 0) {
    ApplyLens(source_.data(), target_.data(), kTarget, kTarget, skip, lens);
  }
  int Changed() const {
    int n = 0;
    for (uint8_t v : target_) n += v != 200;
    return n;
  }

  test::CurrentTempFolder folder_;
  std::vector<uint8_t> blend_ = std::vector<uint8_t>(65536);
  std::vector<uint8_t> target_, source_;
};

// Radius 8: core 6, profile column 16, f = 64 / 8, sampling centre 32.5.
TEST_F(LensTest, SamplesWhereTheRotatedProfileSays) {
  struct Case {
    uint32_t slot;
    float angle;
    int dx, dy;
    int want;
  } cases[] = {
      // (4, 0): P = (4/16)^2 + 0.25 = 0.3125, m = 2.5: column 10 + 32.5 -> 42, row 32
      {0, 0.0f, 4, 0, 42},
      {1, 0.0f, 4, 0, 32},
      // (0, -5): P = 0.34765625, m = 2.78125: row -13.90625 + 32.5 -> 18
      {1, 0.0f, 0, -5, 18},
      {0, 0.0f, 0, -5, 32},
      // turned a quarter: (4, 0) samples column 32.5 - tiny -> 32 and row -10 + 32.5 -> 22
      {0, 1.5707964f, 4, 0, 32},
      {1, 1.5707964f, 4, 0, 22},
      // (6, 0) is on the core's edge: untouched
      {0, 0.0f, 6, 0, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "slot " << c.slot << " angle " << c.angle << " at " << c.dx << "," << c.dy);
    target_.assign(kTarget * kTarget, 200);
    Apply({c.slot, 8, 16, 16, 0.0f, 0.0f, c.angle});
    EXPECT_EQ(At(16 + c.dx, 16 + c.dy), c.want);
  }
}

TEST_F(LensTest, LargeRadiiReadZeroProfileColumnsAndWrapTheCentre) {
  // Radius 70: column 140 of the profile is 0, so the whole core (52) samples the centre.
  struct Case {
    float x;
    int want;
  } cases[] = {{0.0f, 32}, {3.0f, 35}, {64.0f, 32}, {-100.0f, 61}};  // -67 wraps to 61
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    target_.assign(kTarget * kTarget, 200);
    Apply({0, 70, 16, 16, c.x, 0.0f, 0.0f});
    for (uint8_t v : target_) ASSERT_EQ(v, c.want);  // the 32 x 32 target lies inside the core
  }
  target_.assign(kTarget * kTarget, 200);
  Apply({0, 500, 16, 16, 0.0f, 0.0f, 0.0f});  // radius capped at 127
  EXPECT_EQ(At(0, 0), 32);
}

TEST_F(LensTest, ZeroBlendTableBlanksTheUnmaskedCoreOnly) {
  std::fill(blend_.begin(), blend_.end(), 0);
  source_[(16 + 2) * kTarget + 16 + 2] = 5;
  Apply({0, 8, 16, 16, 0.0f, 0.0f, 0.3f}, 5);
  // 109 lattice points lie closer than 6 to the centre; one of them is masked.
  EXPECT_EQ(Changed(), 108);
  EXPECT_EQ(At(18, 18), 200);
  EXPECT_EQ(At(16 + 5, 16 + 3), 0);  // 25 + 9 < 36
  EXPECT_EQ(At(16 + 5, 16 + 4), 200);
  // Centred on the corner: only the quarter on the target is drawn (33 points); the points off
  // the target are dropped, never written outside it.
  target_.assign(kTarget * kTarget, 200);
  source_.assign(kTarget * kTarget, 1);
  Apply({0, 8, 0, 0, 0.0f, 0.0f, 0.0f}, 5);
  EXPECT_EQ(Changed(), 33);
}

TEST_F(LensTest, DoesNothingWithoutItsInputs) {
  const LensParams lens{0, 8, 16, 16, 0.0f, 0.0f, 0.0f};
  ApplyLens(source_.data(), target_.data(), kTarget, kTarget, 0, {4, 8, 16, 16, 0, 0, 0});
  ApplyLens(nullptr, target_.data(), kTarget, kTarget, 0, lens);
  ApplyLens(source_.data(), target_.data(), 0, kTarget, 0, lens);
  ApplyLens(source_.data(), target_.data(), kTarget, kTarget, 0,
            {2, 8, 16, 16, 0, 0, 0});  // empty slot
  gRenderer.lensBlendTable = nullptr;
  Apply(lens);
  EXPECT_EQ(Changed(), 0);
}

TEST_F(LensTest, SlotLoadBuildsTheTablesAndReplacesThePicture) {
  EXPECT_FLOAT_EQ(gLensDistance[3][4], 5.0f);
  EXPECT_FLOAT_EQ(gLensDistance[0][0], 0.0f);
  EXPECT_FLOAT_EQ(gLensProfile[4][16], 0.3125f);
  EXPECT_FLOAT_EQ(gLensProfile[0][5], 0.25f);
  EXPECT_TRUE(std::isinf(gLensProfile[1][0]));
  EXPECT_TRUE(std::isnan(gLensProfile[0][0]));
  for (int a = 0; a < 128; ++a) {
    for (int b = 128; b < 256; ++b) ASSERT_EQ(gLensProfile[a][b], 0.0f);
  }
  EXPECT_EQ(InitLensSlot(4, "COLS.SCR"), 0);
  EXPECT_EQ(InitLensSlot(1, "COLS.SCR"), 1);  // reload: the old picture is freed (LSan)
  EXPECT_EQ(GetPicture8Pixel(gLens.slots[1].Picture, 9, 0), 9);
  EXPECT_EQ(InitLensSlot(1, "MISSING.SCR"), 0);
  EXPECT_EQ(gLens.slots[1].Picture.Pixels, nullptr);

  const ScreenImage& p = gLens.slots[0].Picture;
  const int32_t points[][2] = {{-1, 0}, {64, 0}, {0, -1}, {0, 64}};
  for (const auto& pt : points) EXPECT_EQ(GetPicture8Pixel(p, pt[0], pt[1]), 0);
  EXPECT_EQ(GetPicture8Pixel(p, 63, 63), 63);
  EXPECT_EQ(GetPicture8Pixel(ScreenImage{}, 0, 0), 0);
}

TEST_F(LensTest, MovesByThePicturesWidthPerTurnAndWraps) {
  const float step = 64.0f / 6.2831855f * 1.5f;  // a move of 1
  LensParams lens{0, 8, 16, 16, 0.0f, 0.0f, 0.0f};
  MoveLensForward(&lens, 1.0f);
  EXPECT_NEAR(lens.X, 0.0f, 1e-5);
  EXPECT_NEAR(lens.Y, step, 1e-4);
  MoveLensSideways(&lens, 1.0f);
  EXPECT_NEAR(lens.X, -step, 1e-4);
  MoveLensForward(&lens, 2.0f);  // Y 3 steps = 45.8 > 32: one picture back
  EXPECT_NEAR(lens.Y, 3 * step - 64.0f, 1e-3);
  TurnLens(&lens, 4.0f);  // 6.0 radians
  TurnLens(&lens, 4.0f);  // 12.0, normalised
  EXPECT_NEAR(lens.Angle, 12.0f - 6.2831855f, 1e-4);

  struct Case {
    float x, y, wantX, wantY;
  } cases[] = {{0, -33, 0, 31}, {0, 40, 0, -24}, {-32, 32, -32, 32}, {32.5f, 0, -31.5f, 0}};
  for (const Case& c : cases) {
    LensParams l{0, 8, 0, 0, c.x, c.y, 0.0f};
    WrapLensPosition(&l, gLens.slots[0].Picture);
    EXPECT_FLOAT_EQ(l.X, c.wantX);
    EXPECT_FLOAT_EQ(l.Y, c.wantY);
  }
}

}  // namespace
}  // namespace tc
