// The quad rasteriser and the shade tables: the unrotated golden in every pixel format (through
// the sprite's palette table on direct-colour targets), rotated corner points, clipping with
// the texture advanced, flat and misordered quads under the sanitizers, and table values.
#include "graphics/effects/rotated_sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

using PF = plat::PixelFormat;

// A packed surface of exactly its pixels (any stray write is a sanitizer finding).
struct TestSurface {
  TestSurface(int w, int h, PF f, uint8_t fill)
      : bytes(static_cast<size_t>(w * h * plat::BytesPerPixel(f)), fill),
        surface{bytes.data(), w, h, w * plat::BytesPerPixel(f), f} {}
  std::vector<uint8_t> bytes;
  plat::Surface surface;
};

PaletteLut TestLut() {
  PaletteLut lut{};
  for (int i = 0; i < 256; ++i) {
    lut.u16[i] = static_cast<uint16_t>(0x8000 | (i * 37));
    lut.u32[i] = 0x00A00000u | static_cast<uint32_t>(i * 0x0103);
  }
  return lut;
}

void PutExpected(std::vector<uint8_t>& bytes, int w, PF f, int x, int y, uint8_t index,
                 const PaletteLut& lut) {
  const int bpp = plat::BytesPerPixel(f);
  uint8_t* p = bytes.data() + (y * w + x) * bpp;
  if (f == PF::Indexed8)
    *p = index;
  else if (bpp == 2)
    std::memcpy(p, &lut.u16[index], 2);
  else
    std::memcpy(p, &lut.u32[index], bpp);  // 24-bit takes the low three bytes (B, G, R)
}

class RotatedSpriteTest : public test::EngineTest {};

TEST_F(RotatedSpriteTest, AngleZeroDrawsTheFrameWithoutItsLastColumnAndRowInEveryFormat) {
  constexpr int kW = 24, kH = 16, kFw = 5, kFh = 4;
  auto pixel = [](int, int x, int y) -> uint8_t { return x == 2 && y == 1 ? 0 : 1 + x + 5 * y; };
  const PaletteLut lut = TestLut();
  for (PF f : {PF::Indexed8, PF::Rgb555, PF::Rgb565, PF::Bgr24, PF::Bgrx32}) {
    SCOPED_TRACE(static_cast<int>(f));
    Sprite* s = test::MakeSprite(3, {{kFw, kFh, 1, 1}}, pixel, formats::kSpriteStorageRaw,
                                 f == PF::Indexed8 ? nullptr : &lut);
    SpriteObject& o = gObjects.table[7];
    InitObject(&o, s);
    o.x = 10;
    o.y = 6;
    o.clip = {0, 0, kW - 1, kH - 1};
    TestSurface t(kW, kH, f, 0xEE);
    std::vector<uint8_t> expected = t.bytes;
    for (int y = 0; y < kFh - 1; ++y)
      for (int x = 0; x < kFw - 1; ++x)
        if (pixel(0, x, y) != 0) PutExpected(expected, kW, f, 9 + x, 5 + y, pixel(0, x, y), lut);
    DrawObjectRotated(t.surface, &o);
    EXPECT_EQ(t.bytes, expected);
    // A packed copy of the frame is decoded first and draws the same.
    test::MakeSprite(3, {{kFw, kFh, 1, 1}}, pixel, formats::kSpriteStoragePacked,
                     f == PF::Indexed8 ? nullptr : &lut);
    InitObject(&o, s);
    o.x = 10;
    o.y = 6;
    o.clip = {0, 0, kW - 1, kH - 1};
    TestSurface packed(kW, kH, f, 0xEE);
    DrawObjectRotated(packed.surface, &o);
    EXPECT_EQ(packed.bytes, expected);
    // Without a palette table a direct-colour target is left alone.
    if (f != PF::Indexed8) {
      o.lutOverride = nullptr;
      MemFree(s->paletteLut);
      s->paletteLut = nullptr;
      TestSurface bare(kW, kH, f, 0xEE);
      DrawObjectRotated(bare.surface, &o);
      EXPECT_EQ(bare.bytes, std::vector<uint8_t>(bare.bytes.size(), 0xEE));
    }
  }
}

TEST_F(RotatedSpriteTest, CornersTurnCounterClockwiseAboutTheHotSpot) {
  Sprite* s = test::MakeSprite(3, {{4, 3, 1, 1}}, [](int, int, int) -> uint8_t { return 1; });
  SpriteObject& o = gObjects.table[0];
  InitObject(&o, s);
  o.x = 10;
  o.y = 10;
  struct Case {
    int32_t angle;
    ObjectPoint v[4];
  };
  // Corner (u, v) relative to the hot spot (1, 1): 0 -> (u, v), 90 -> (v, -u), 180 -> (-u, -v).
  const Case cases[] = {
      {0, {{9, 9}, {12, 9}, {12, 11}, {9, 11}}},
      {900, {{9, 11}, {9, 8}, {11, 8}, {11, 11}}},
      {1800, {{11, 11}, {8, 11}, {8, 9}, {11, 9}}},
      {-2700, {{9, 11}, {9, 8}, {11, 8}, {11, 11}}},
  };
  for (const Case& k : cases) {
    o.angle = k.angle;
    ObjectPoint v[4];
    ASSERT_EQ(RotatedQuadVertices(&o, v), 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].x, k.v[i].x) << k.angle << " corner " << i;
      EXPECT_EQ(v[i].y, k.v[i].y) << k.angle << " corner " << i;
    }
  }
  // A hot spot or position that the coordinate range cannot hold draws nothing.
  ObjectPoint v[4];
  o.x = 20000;
  EXPECT_EQ(RotatedQuadVertices(&o, v), 0);
  o.x = 10;
  s->frames[0].hotX = INT32_MIN;
  EXPECT_EQ(RotatedQuadVertices(&o, v), 0);
}

// A 9 x 5 texture whose texel is its column plus 10 times its row, plus one.
std::vector<uint8_t> GridTexture() {
  std::vector<uint8_t> t(9 * 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) t[y * 9 + x] = static_cast<uint8_t>(1 + x + 10 * y);
  return t;
}

TEST_F(RotatedSpriteTest, ClippingAdvancesTheTextureAndLeavesTheLastColumnAndRow) {
  const std::vector<uint8_t> tex = GridTexture();
  const QuadTexture t{tex.data(), 9, 5, 0, nullptr};
  const ObjectPoint quad[4] = {{-3, 0}, {5, 0}, {5, 4}, {-3, 4}};
  TestSurface s(8, 6, PF::Indexed8, 0);
  DrawTexturedQuad(s.surface, {0, 0, 3, 2}, t, quad);
  // Columns 0..2 and rows 0..1 of the clip are filled, starting at texel column 3.
  std::vector<uint8_t> expected(48, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) expected[y * 8 + x] = static_cast<uint8_t>(1 + (x + 3) + 10 * y);
  EXPECT_EQ(s.bytes, expected);

  // A quad whose four vertices share one row draws nothing.
  const ObjectPoint flat[4] = {{0, 3}, {6, 3}, {7, 3}, {1, 3}};
  TestSurface f(8, 6, PF::Indexed8, 0);
  DrawTexturedQuad(f.surface, {0, 0, 7, 5}, t, flat);
  EXPECT_EQ(f.bytes, std::vector<uint8_t>(48, 0));
}

TEST_F(RotatedSpriteTest, MisorderedAndOversizedQuadsStayInsideTargetAndTexture) {
  const std::vector<uint8_t> tex = GridTexture();
  const std::set<uint8_t> texels(tex.begin(), tex.end());
  const QuadTexture t{tex.data(), 9, 5, 0, nullptr};
  struct Case {
    const char* name;
    ObjectPoint v[4];
  };
  const Case cases[] = {
      {"counter-clockwise", {{0, 0}, {0, 9}, {9, 9}, {9, 0}}},
      {"bow tie", {{0, 0}, {11, 11}, {11, 0}, {0, 11}}},
      {"bottom first", {{3, 11}, {0, 0}, {11, 2}, {8, 8}}},
      {"far outside the target", {{-900, -900}, {900, -800}, {950, 900}, {-800, 950}}},
      {"a spike past the texture", {{5, 0}, {6, 1}, {12, 12}, {0, 1}}},
      {"beyond the coordinate range", {{0, 0}, {40000, 0}, {40000, 5}, {0, 5}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestSurface s(10, 10, PF::Indexed8, 0);
    // A clip larger than the target is held to the target.
    DrawTexturedQuad(s.surface, {-50, -50, 500, 500}, t, k.v);
    for (uint8_t b : s.bytes) EXPECT_TRUE(b == 0 || texels.count(b)) << int(b);
  }
}

TEST_F(RotatedSpriteTest, ShadeTablesDarkenByLevelInEachMode) {
  std::vector<uint8_t> palette(768, 0);
  palette[5 * 3 + 1] = 254;                   // level 5: green 254, no darkening
  palette[6 * 3 + 1] = 0;                     // level 6: darkness trunc(0.3 x 254) = 76
  palette[6 * 3] = palette[6 * 3 + 2] = 255;  // red and blue do not count
  struct Case {
    int mode;
    uint32_t index, expected;
  };
  const Case cases[] = {
      {2, 0xFFFF, 24u << 11 | 49u << 5 | 24u},  // white at level 7
      {2, 0x0003, 0},                           // clamped at black
      {2, 0x8410, 0x8410},                      // level 0 keeps the colour
      {1, 0x7FFF, 24u << 10 | 24u << 5 | 24u},
      {1, 0x4213, 13u << 10 | 13u << 5 | 16u},  // 16, 16, 19 at level 3
      {3, 200 * 256 + 5, 200},
      {4, 200 * 256 + 6, 124},
      {4, 50 * 256 + 6, 0},
  };
  for (const Case& k : cases) {
    ResetAll();
    StartEngine(640, 480, k.mode);
    ASSERT_EQ(BuildShadeTables(palette.data(), 0), 1);
    const uint32_t got = k.mode <= 2
                             ? reinterpret_cast<const uint16_t*>(gRenderer.shadeTable)[k.index]
                             : gRenderer.shadeTable[k.index];
    EXPECT_EQ(got, k.expected) << "mode " << k.mode << " index " << k.index;
    ASSERT_EQ(BuildShadeTables(nullptr, 1), 1);
    const size_t bytes = k.mode == 2 ? 131072 : 65536;
    EXPECT_EQ(std::vector<uint8_t>(gRenderer.shadeTable, gRenderer.shadeTable + bytes),
              std::vector<uint8_t>(bytes, 0));
  }
  // 8-bit mode builds nothing; a missing table or palette is refused.
  ResetAll();
  StartEngine(640, 480, 0);
  EXPECT_EQ(BuildShadeTables(palette.data(), 0), 1);
  ResetAll();
  StartEngine(640, 480, 2);
  EXPECT_EQ(BuildShadeTables(nullptr, 0), 0);
  MemFree(gRenderer.shadeTable);
  gRenderer.shadeTable = nullptr;
  EXPECT_EQ(BuildShadeTables(palette.data(), 0), 0);
}

}  // namespace
}  // namespace tc
