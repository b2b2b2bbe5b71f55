// The renderer against a plain per-pixel model: seeded scenes of many objects are moved,
// animated, hidden, re-layered and stamped for dozens of frames, with screen changes and a lost
// page thrown in; after every frame each shown pixel must equal the background (with its
// stamps) under the visible objects drawn in layer order. Runs in every pixel format, with
// packed and padded page rows, one and two pages, and on the windowed path. The effect scenes
// add a compose buffer and objects that are rotated, mapped onto corners, z-tested against a
// depth buffer that changes under them, shadowed, warped, and frames shaken by an offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/effects/renderer_effects.h"
#include "graphics/prepared_frames.h"
#include "object_fixture.h"
#include "platform/headless/headless.h"

namespace tc::test {
namespace {

constexpr int kW = 640, kH = 480;
// With 36 frames, lostFrame_ falls between 8 and 28, so at least seven frames follow the lost page
// and show whether the renderer has recovered.
constexpr int kFrames = 36;
constexpr int kFrameMs = 16;
constexpr uint8_t kGuard = 0xA5;

struct Config {
  int colourMode;  // = pixel format number
  int pad;         // bytes after each row of the shown surface
  int pages;       // 1 or 2 (full-screen); the windowed path has one buffer
  bool windowed;
  bool effects = false;
  // Without a compose buffer only z-tested objects: a scene the renderer could otherwise bring
  // up to date by redrawing only what was marked.
  bool compose = true;
};

std::string ConfigName(const Config& c) {
  static const char* const kFormats[] = {"Indexed8", "Rgb555", "Rgb565", "Bgr24", "Bgrx32"};
  return std::string(kFormats[c.colourMode]) + (c.pad ? "_Padded" : "_Packed") +
         (c.windowed ? "_Windowed" : "_Pages" + std::to_string(c.pages)) +
         (c.effects ? (c.compose ? "_Effects" : "_DepthBufferOnly") : "");
}
std::string Name(const testing::TestParamInfo<Config>& info) { return ConfigName(info.param); }
void PrintTo(const Config& c, std::ostream* os) { *os << ConfigName(c); }

// Mode 1 is 15 bits deep but still takes two bytes a pixel, so the byte count is read from
// gDisplayInfo and not worked out from this. The argument must be 0 to 4.
int BitsOf(int colourMode) { return (int[]){8, 15, 16, 24, 32}[colourMode]; }

struct RefSprite {
  std::vector<FrameShape> shapes;
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<std::vector<uint8_t>> shadows;  // shade levels of the layered sprites
  PaletteLut lut;
};

constexpr int kPlainSprites = 16, kLayeredSprites = 4;
constexpr int kWarpStep = 3;

// The warp of the effect scenes: every opaque frame pixel a few indices up.
void TestWarp(const uint8_t* src, uint8_t* work, int32_t w, int32_t h, uint8_t key,
              const int32_t*) {
  for (int i = 0; i < w * h; ++i)
    if (src[i] != key) work[i] = static_cast<uint8_t>(work[i] + kWarpStep);
}

class CompositionTest : public EngineTest, public testing::WithParamInterface<Config> {
 protected:
  void TearDown() override {
    gVideo.gdiOutputMode = 0;
    EngineTest::TearDown();
  }

  // --- pixels in the display format ------------------------------------------------------
  uint32_t Read(const uint8_t* p) const {
    switch (bpp_) {
      case 1:
        return p[0];
      case 2:
        return p[0] | p[1] << 8;
      case 3:
        return p[0] | p[1] << 8 | p[2] << 16;
      default:
        // The cast comes before the shift because a fourth byte of 0x80 or more, shifted as an
        // int, would reach the sign bit.
        return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    }
  }
  void Write(uint8_t* p, uint32_t v) const {
    for (int i = 0; i < bpp_; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // The value is cut to what a pixel can store. Otherwise the model would hold bits that Write
  // drops, and Read could never return an equal value.
  uint32_t RandomPixel() {
    const uint32_t v = rng_();
    return bpp_ == 1 ? v & 0xFF : bpp_ == 2 ? v & 0xFFFF : bpp_ == 3 ? v & 0xFFFFFF : v;
  }
  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // --- the scene ---------------------------------------------------------------------------
  void Open(const Config& c) {
    plat::HeadlessConfig cfg;
    cfg.extraPitchBytes = c.windowed ? 0 : c.pad;
    cfg.flipCrc = false;
    if (!c.windowed) cfg.faults.loseSurfaceAtMs = int64_t{lostFrame_} * kFrameMs;
    platform_ = std::make_unique<plat::HeadlessPlatform>(cfg);
    plat::SetCurrent(platform_.get());
    ASSERT_TRUE(platform_->CreateWindow("composition", kW, kH));
    ASSERT_EQ(InitDirectDraw(), 1);
    gVideo.backBufferCount = c.pages - 1;
    gVideo.gdiOutputMode = c.windowed ? 1 : 0;
    gVideo.displayInfo.Width = kW;
    gVideo.displayInfo.Height = kH;
    gVideo.displayInfo.ColourMode = c.colourMode;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(SetVideoMode(kW, kH, BitsOf(c.colourMode)), 1);
    ASSERT_EQ(gVideo.displayInfo.ColourMode, c.colourMode);
    ASSERT_EQ(gVideo.pageCount, c.windowed ? 1 : c.pages);
    bpp_ = gVideo.displayInfo.BytesPerPixel;
    gRenderer.useComposeBuffer = c.effects && c.compose ? 1 : 0;
    ASSERT_EQ(InitGraphics(), 1);
    if (c.effects) {
      ASSERT_EQ(gRenderer.compose != nullptr, c.compose);
      InstallRendererEffects();
      gRenderer.effects.warp = TestWarp;
      // Shade tables of noise: each shade the model looks up must be the one drawn.
      for (int i = 0; i < 65536; ++i) gRenderer.shadeTable8[i] = static_cast<uint8_t>(rng_());
      const size_t modeBytes = c.colourMode == 2 ? 131072 : 65536;
      if (c.colourMode != 0)
        for (size_t i = 0; i < modeBytes; ++i)
          gRenderer.shadeTable[i] = static_cast<uint8_t>(rng_());
      depths_.assign(static_cast<size_t>(kW) * kH, 0);
      ChangeDepths(0, kH - 1);
    }
    ASSERT_EQ(CreateDib(), 1);
    if (c.windowed) {
      ASSERT_NE(gRenderer.dib, nullptr);
      const int pitch = kW * bpp_ + c.pad;
      window_.assign(static_cast<size_t>(pitch) * kH + 64, kGuard);
      gRenderer.window = {window_.data(), kW, kH, pitch,
                          static_cast<plat::PixelFormat>(c.colourMode)};
    }
  }

  void MakeSprites() {
    for (int slot = 0; slot < 16; ++slot) {
      RefSprite r;
      const int frames = Rand(1, 5);
      const int32_t mode = frames >= 2 && slot % 3 == 2 ? formats::kSpriteStorageDelta
                           : slot % 3 == 1              ? formats::kSpriteStoragePacked
                                                        : formats::kSpriteStorageRaw;
      const uint8_t key = bpp_ == 1 && slot % 2 ? static_cast<uint8_t>(Rand(1, 255)) : 0;
      int w = Rand(4, 48), h = Rand(4, 48);
      for (int f = 0; f < frames; ++f) {
        if (mode != formats::kSpriteStorageDelta && f > 0) w = Rand(1, 48), h = Rand(1, 48);
        r.shapes.push_back({w, h, Rand(0, w), Rand(0, h), key});
        // Blobs of colour with holes, runs that pack, and now and then pure noise (stays raw).
        const bool noise = Rand(0, 4) == 0;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            uint8_t v = noise ? static_cast<uint8_t>(rng_())
                              : static_cast<uint8_t>(10 + (x / 5 + y / 3 + f) % 20);
            if (!noise && Rand(0, 9) == 0) v = Rand(0, 1) ? key : 0;
            if (!noise && Rand(0, 30) == 0) v = 254;
            px[static_cast<size_t>(y) * w + x] = v;
          }
        r.pixels.push_back(std::move(px));
      }
      for (int i = 0; i < 256; ++i) {
        r.lut.u16[i] = static_cast<uint16_t>(rng_());
        r.lut.u32[i] = rng_() & 0xFFFFFF;
      }
      MakeSprite(
          slot, r.shapes,
          [&r](int f, int x, int y) {
            return r.pixels[f][static_cast<size_t>(y) * r.shapes[f].w + x];
          },
          mode, bpp_ > 1 ? &r.lut : nullptr);
      ASSERT_NE(gSprites.table[slot].frames, nullptr);
      // Most sprites are drawn from their prepared frames, as loaded sprites are; the others
      // from their stored frames.
      if (slot % 4 != 3) {
        ASSERT_EQ(PrepareSpriteFrames(gSprites.table[slot]), 1);
      }
      sprites_.push_back(std::move(r));
    }
    if (GetParam().effects) MakeLayeredSprites();
  }

  // Raw sprites with a shadow plane per frame and an effect scratch: the two-pass path.
  void MakeLayeredSprites() {
    for (int slot = kPlainSprites; slot < kPlainSprites + kLayeredSprites; ++slot) {
      RefSprite r;
      const int frames = Rand(1, 3);
      int biggest = 0;
      for (int f = 0; f < frames; ++f) {
        const int w = Rand(2, 40), h = Rand(2, 40);
        biggest = std::max(biggest, w * h);
        r.shapes.push_back({w, h, Rand(0, w), Rand(0, h), 0});
        std::vector<uint8_t> px(static_cast<size_t>(w) * h), sh(px.size());
        for (size_t i = 0; i < px.size(); ++i) {
          px[i] = Rand(0, 5) == 0 ? 0 : static_cast<uint8_t>(Rand(1, 255));
          sh[i] = Rand(0, 2) == 0 ? 0 : static_cast<uint8_t>(Rand(1, 7));
        }
        r.pixels.push_back(std::move(px));
        r.shadows.push_back(std::move(sh));
      }
      for (int i = 0; i < 256; ++i) {
        r.lut.u16[i] = static_cast<uint16_t>(rng_());
        r.lut.u32[i] = rng_() & 0xFFFFFF;
      }
      Sprite* s = MakeSprite(
          slot, r.shapes,
          [&r](int f, int x, int y) {
            return r.pixels[f][static_cast<size_t>(y) * r.shapes[f].w + x];
          },
          formats::kSpriteStorageRaw, bpp_ > 1 ? &r.lut : nullptr);
      ASSERT_NE(s->frames, nullptr);
      s->effectScratch = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(biggest)));
      for (int f = 0; f < frames; ++f) {
        s->frames[f].planes[0] = static_cast<uint8_t*>(MemAlloc(r.shadows[f].size()));
        std::memcpy(s->frames[f].planes[0], r.shadows[f].data(), r.shadows[f].size());
      }
      sprites_.push_back(std::move(r));
    }
  }

  // New depths in rows y0..y1, in tiles, around the objects' layers; no mark is made.
  void ChangeDepths(int y0, int y1) {
    for (int ty = y0 / 16; ty <= y1 / 16; ++ty)
      for (int tx = 0; tx < kW / 16; ++tx) {
        const auto d = static_cast<int16_t>(Rand(0, 7));
        for (int y = std::max(ty * 16, y0); y < std::min(ty * 16 + 16, y1 + 1); ++y)
          for (int x = tx * 16; x < tx * 16 + 16; ++x) depths_[static_cast<size_t>(y) * kW + x] = d;
      }
  }

  // The corners of a mapped object: its frame's own rectangle at its place.
  void MapOntoItsBox(SpriteObject* o) {
    if (!o->quad || !FrameValid(o)) return;
    const SpriteFrame& f = o->sprite->frames[o->frame];
    const int x0 = o->x - f.hotX, y0 = o->y - f.hotY;
    const ObjectPoint c[4] = {{x0, y0},
                              {x0 + f.width - 1, y0},
                              {x0 + f.width - 1, y0 + f.height - 1},
                              {x0, y0 + f.height - 1}};
    std::copy(c, c + 4, o->corners);
  }

  void FillBackground(int y0, int y1) {
    uint8_t* bg = gVideo.displayInfo.BackgroundBuffer;
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t v = RandomPixel();
        ref_[static_cast<size_t>(y) * kW + x] = v;
        Write(bg + (static_cast<size_t>(y) * kW + x) * bpp_, v);
      }
  }

  void PlaceRandom(SpriteObject* o) {
    // Layout pixels (1024 wide), partly off every edge; layers -1..6 with many ties.
    PlaceObject(o, Rand(-80, 1050), Rand(-80, 790), Rand(-1, 6));
  }

  void MakeScene() {
    const int count = Rand(50, 300);
    std::vector<int> slots(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i) slots[i] = i;
    std::shuffle(slots.begin(), slots.end(), rng_);
    slots_.assign(slots.begin(), slots.begin() + count);
    for (int slot : slots_) {
      SpriteObject* o = &gObjects.table[slot];
      AttachSprite(&gSprites.table[Rand(0, 15)], o);
      if (Rand(0, 9) == 0)
        SetObjectClip(o, Rand(0, 500), Rand(0, 400), Rand(300, 1023), Rand(200, 767));
      PlaceRandom(o);
      if (GetParam().effects) GiveEffect(o);
    }
  }

  // One of the ways of drawing beyond a plain frame, or none.
  void GiveEffect(SpriteObject* o) {
    if (!GetParam().compose) {
      if (Rand(0, 7) == 0) SetObjectZBuffer(o, depths_.data());
      return;
    }
    switch (Rand(0, 7)) {
      case 0:
        SetObjectRotated(o, 1);  // at angle 0: the frame without its last column and row
        break;
      case 1:
        SetObjectQuad(o, 1);
        MapOntoItsBox(o);
        break;
      case 2:
      case 3: SetObjectZBuffer(o, depths_.data()); break;
      case 4:
      case 5: {
        AttachSprite(&gSprites.table[kPlainSprites + Rand(0, kLayeredSprites - 1)], o);
        SetObjectTwoPass(o, 1);
        SetObjectShadowLayer(o, Rand(0, 2));
        const int32_t effect[7] = {0, Rand(0, 1), 0, 0, 0, 0, 0};
        SetObjectEffect(o, effect);
        if (Rand(0, 2) == 0) SetObjectZBuffer(o, depths_.data());
        break;
      }
      default: break;
    }
  }

  // The frame's pixels drawn into the model, the renderer's transparency and clipping rules.
  // A stamp draws the frame's own pixels, whichever path the object takes on the page.
  void DrawRef(std::vector<uint32_t>& dst, const SpriteObject& o, bool stamp = false) {
    const int s = static_cast<int>(o.sprite - gSprites.table);
    const RefSprite& r = sprites_[s];
    const FrameShape& f = r.shapes[o.frame];
    const std::vector<uint8_t>& px = r.pixels[o.frame];
    const int cx0 = std::max(o.clip.x0, 0), cy0 = std::max(o.clip.y0, 0);
    int cx1 = std::min(o.clip.x1, kW - 1), cy1 = std::min(o.clip.y1, kH - 1);
    // The rasteriser leaves the frame's last column and row, and the clip's.
    const int last = o.transformed ? 1 : 0;
    cx1 -= last;
    cy1 -= last;
    // The two-pass path draws only layered sprites.
    if (o.twoPass && !Layered(o) && !stamp) return;
    const bool warped = o.twoPass && o.effect[1] > 0 && !stamp;
    for (int y = 0; y < f.h - last; ++y)
      for (int x = 0; x < f.w - last; ++x) {
        const int sx = o.x - f.hotX + x, sy = o.y - f.hotY + y;
        if (sx < cx0 || sx > cx1 || sy < cy0 || sy > cy1) continue;
        const uint8_t key = bpp_ == 1 || o.transformed ? f.key : 0;
        uint8_t v = px[static_cast<size_t>(y) * f.w + x];
        if (warped && v != f.key) v = static_cast<uint8_t>(v + kWarpStep);
        if (v == key) continue;
        if (o.zTest && o.layer < depths_[static_cast<size_t>(sy) * kW + sx]) continue;
        dst[static_cast<size_t>(sy) * kW + sx] = bpp_ == 1   ? v
                                                 : bpp_ == 2 ? r.lut.u16[v]
                                                             : r.lut.u32[v];
      }
  }

  std::vector<uint32_t> Expected() {
    std::vector<const SpriteObject*> shown;
    for (int slot = kObjectCount - 1; slot >= 0; --slot) {
      const SpriteObject& o = gObjects.table[slot];
      if (o.layer > 0 && FrameValid(&o)) shown.push_back(&o);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const SpriteObject* a, const SpriteObject* b) {
      return a->layer < b->layer;
    });
    std::vector<uint32_t> out = ref_;
    if (GetParam().effects && GetParam().compose) {
      std::vector<uint32_t> compose = ref_;  // restored under the shadows each frame
      for (const SpriteObject* o : shown)
        if (o->twoPass && o->shadowLayer != 0 && Layered(*o)) DrawShadowRef(out, compose, *o);
    }
    for (const SpriteObject* o : shown) DrawRef(out, *o);
    // Without a compose buffer a frame is not shaken.
    if ((shakeX_ != 0 || shakeY_ != 0) && GetParam().compose) {
      // The picture displaced by the clamped offsets, black where it does not reach.
      const int dx = std::clamp(shakeX_, -32, 32), dy = std::clamp(shakeY_, -32, 32);
      std::vector<uint32_t> shaken(out.size(), 0);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (x + dx >= 0 && x + dx < kW && y + dy >= 0 && y + dy < kH)
            shaken[static_cast<size_t>(y) * kW + x] =
                out[static_cast<size_t>(y + dy) * kW + x + dx];
      return shaken;
    }
    return out;
  }

  bool Layered(const SpriteObject& o) const { return o.sprite - gSprites.table >= kPlainSprites; }

  // The shade of pixel c at level m through the mode's table, as the shadow blitter reads it.
  uint32_t Shade(uint32_t c, uint8_t m) const {
    const uint8_t* t = bpp_ == 1 ? gRenderer.shadeTable8 : gRenderer.shadeTable;
    auto t16 = [&](size_t i) { return uint32_t{t[2 * i]} | uint32_t{t[2 * i + 1]} << 8; };
    switch (GetParam().colourMode) {
      case 0: return t[c * 256 + m];
      case 1: return t16((c & 0x7FF8) | m);
      case 2: return t16((c & 0xFFF8) | m);
      default: {
        uint32_t v = c & 0xFF000000u;
        for (int b = 0; b < 3; ++b) v |= uint32_t{t[(c >> (8 * b) & 0xFF) * 256 + m]} << (8 * b);
        return v;
      }
    }
  }

  void DrawShadowRef(std::vector<uint32_t>& dst, std::vector<uint32_t>& compose,
                     const SpriteObject& o) {
    const RefSprite& r = sprites_[static_cast<int>(o.sprite - gSprites.table)];
    const FrameShape& f = r.shapes[o.frame];
    const int cx0 = std::max(o.clip.x0, 0), cy0 = std::max(o.clip.y0, 0);
    const int cx1 = std::min(o.clip.x1, kW - 1), cy1 = std::min(o.clip.y1, kH - 1);
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const int sx = o.x - f.hotX + x, sy = o.y - f.hotY + y;
        if (sx < cx0 || sx > cx1 || sy < cy0 || sy > cy1) continue;
        const uint8_t m = r.shadows[o.frame][static_cast<size_t>(y) * f.w + x];
        if (m == 0) continue;
        const size_t at = static_cast<size_t>(sy) * kW + sx;
        dst[at] = compose[at] = Shade(compose[at], m);
      }
  }

  // The first pixel that differs, and any write into the row padding or behind the surface.
  void Compare(const plat::Surface& s, const char* what, int frame, bool guarded) {
    ASSERT_NE(s.bits, nullptr);
    const std::vector<uint32_t> want = Expected();
    for (int y = 0; y < kH; ++y) {
      const uint8_t* row = s.Row(y);
      for (int x = 0; x < kW; ++x) {
        const uint32_t got = Read(row + x * bpp_), exp = want[static_cast<size_t>(y) * kW + x];
        if (got != exp) {
          ADD_FAILURE() << what << ": seed " << seed_ << ", frame " << frame
                        << ", first bad pixel (" << x << ", " << y << "): 0x" << std::hex << got
                        << " instead of 0x" << exp;
          // ADD_FAILURE does not end the test, so this flag stops the frame loop in Run, and one
          // bad pixel does not bring a report for every later frame.
          failed_ = true;
          return;
        }
      }
      // The window's padding was filled with kGuard, while a page's padding is expected to be
      // zero. The buffer has a pitch of exactly kW * bpp_, so this loop does nothing for it.
      const uint8_t pad = guarded ? kGuard : 0;
      for (int i = kW * bpp_; i < s.pitch; ++i)
        if (row[i] != pad) {
          ADD_FAILURE() << what << ": seed " << seed_ << ", frame " << frame << ", row " << y
                        << " padding byte " << i << " written";
          failed_ = true;
          return;
        }
    }
  }

  void Step(int frame) {
    const int actions = static_cast<int>(slots_.size()) / 8 + 1;
    for (int a = 0; a < actions; ++a) {
      SpriteObject* o = &gObjects.table[slots_[Rand(0, static_cast<int>(slots_.size()) - 1)]];
      const int what = Rand(0, 99);
      if (what < 40) {
        PlaceRandom(o);
      } else if (what < 55) {
        NextFrame(o);
      } else if (what < 65) {
        SetObjectFrame(o, Rand(-1, 5));
      } else if (what < 75) {
        HideObject(o);
      } else if (what < 87) {
        SetObjectLayer(o, Rand(-1, 6));
      } else if (what < 93) {
        AttachSprite(&gSprites.table[Rand(0, 15)], o);
      } else if (what < 97) {
        MoveObject(o, Rand(-40, 40), Rand(-40, 40));
      } else {
        StampObject(o);
        if (FrameValid(o)) DrawRef(ref_, *o, true);
      }
      MapOntoItsBox(o);
    }
    if (GetParam().effects) {
      // Depths change under the objects without a mark; now and then a frame is shaken.
      if (Rand(0, 3) == 0) {
        const int y0 = Rand(0, kH - 1);
        ChangeDepths(y0, std::min(kH - 1, y0 + Rand(0, 100)));
      }
      shakeX_ = shakeY_ = 0;
      if (!GetParam().windowed && Rand(0, 4) == 0) {
        shakeX_ = Rand(-40, 40);
        shakeY_ = Rand(-40, 40);
      }
      gRenderer.shakeOffsetX = shakeX_;
      gRenderer.shakeOffsetY = shakeY_;
    }
    // A change of screen: part of the backdrop is new and whole-screen frames are due.
    if (Rand(0, 14) == 0) {
      const int y0 = Rand(0, kH - 1);
      FillBackground(y0, std::min(kH - 1, y0 + Rand(0, 120)));
      gVideo.redrawFrames = 3;
    }
    // The page contents are gone with the lost surface: what it shows is garbage now.
    if (frame == lostFrame_ && !GetParam().windowed) {
      const plat::Surface front = platform_->FrontPage();
      for (int y = 0; y < kH; ++y)
        for (int i = 0; i < kW * bpp_; ++i) front.Row(y)[i] = static_cast<uint8_t>(rng_());
    }
  }

  void Run(uint32_t seed) {
    const Config& c = GetParam();
    seed_ = seed;
    rng_.seed(seed);
    lostFrame_ = Rand(8, kFrames - 8);
    Open(c);
    if (HasFatalFailure()) return;
    ref_.assign(static_cast<size_t>(kW) * kH, 0);
    FillBackground(0, kH - 1);
    MakeSprites();
    if (HasFatalFailure()) return;
    MakeScene();
    for (int frame = 0; frame < kFrames && !failed_; ++frame) {
      Step(frame);
      ASSERT_EQ(RenderFrame(), 1) << "seed " << seed << ", frame " << frame;
      if (frame == lostFrame_ && !c.windowed && shakeX_ == 0 && shakeY_ == 0) {
        EXPECT_EQ(gVideo.redrawFrames, 2) << "a lost page asks for three whole-screen frames";
      }
      if (c.windowed) {
        Compare(gRenderer.window, "window", frame, true);
        Compare({gRenderer.dib, kW, kH, kW * bpp_, gRenderer.window.format}, "buffer", frame,
                false);
        const size_t end = static_cast<size_t>(gRenderer.window.pitch) * kH;
        for (size_t i = end; i < window_.size(); ++i)
          ASSERT_EQ(window_[i], kGuard) << "seed " << seed << ": written behind the window";
      } else {
        Compare(platform_->FrontPage(), "page", frame, false);
      }
      platform_->AdvanceUs(kFrameMs * 1000);
    }
  }

  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::mt19937 rng_;
  uint32_t seed_ = 0;
  int bpp_ = 1;
  int lostFrame_ = -1;
  bool failed_ = false;
  std::vector<RefSprite> sprites_;
  std::vector<int> slots_;
  std::vector<uint32_t> ref_;  // the background as the model sees it
  std::vector<uint8_t> window_;
  std::vector<int16_t> depths_;  // the z-buffer of the z-tested objects
  int shakeX_ = 0, shakeY_ = 0;
};

TEST_P(CompositionTest, EveryShownPixelMatchesTheModel) {
  const Config& c = GetParam();
  for (uint32_t seed : {0x5EEDu, 0xC0FFEEu}) {
    // The added terms give each configuration its own scenes. Mode 1 with 12 bytes of padding and
    // two pages adds 97 + 84 + 6 = 187.
    const uint32_t s =
        seed + static_cast<uint32_t>(c.colourMode * 97 + c.pad * 7 + c.pages * 3 + c.windowed);
    SCOPED_TRACE(testing::Message() << "seed " << s);
    ResetAll();
    failed_ = false;
    // MakeSprites appends, so sprites left from the first seed would shift the indices that
    // DrawRef takes from the slot numbers.
    sprites_.clear();
    Run(s);
    if (HasFailure()) return;
  }
}

std::vector<Config> AllConfigs() {
  std::vector<Config> out;
  for (int mode = 0; mode < 5; ++mode) {
    for (int pad : {0, 12})
      for (int pages : {1, 2}) out.push_back({mode, pad, pages, false});
    out.push_back({mode, 12, 1, true});
    for (int pages : {1, 2}) out.push_back({mode, pages == 1 ? 0 : 12, pages, false, true});
    out.push_back({mode, 12, 1, true, true});
    out.push_back({mode, 0, 2, false, true, false});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(AllOutputs, CompositionTest, testing::ValuesIn(AllConfigs()), Name);

}  // namespace
}  // namespace tc::test
