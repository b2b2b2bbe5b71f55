// The renderer against a plain per-pixel model: seeded scenes of many objects are moved,
// animated, hidden, re-layered and stamped for dozens of frames, with screen changes and a lost
// page thrown in; after every frame each shown pixel must equal the background (with its
// stamps) under the visible objects drawn in layer order. Runs in every pixel format, with
// packed and padded page rows, one and two pages, and on the windowed path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "object_fixture.h"
#include "platform/headless/headless.h"

namespace tc::test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr int kFrames = 36;
constexpr int kFrameMs = 16;
constexpr uint8_t kGuard = 0xA5;

struct Config {
  int colourMode;  // = pixel format number
  int pad;         // bytes after each row of the shown surface
  int pages;       // 1 or 2 (full-screen); the windowed path has one buffer
  bool windowed;
};

std::string ConfigName(const Config& c) {
  static const char* const kFormats[] = {"Indexed8", "Rgb555", "Rgb565", "Bgr24", "Bgrx32"};
  return std::string(kFormats[c.colourMode]) + (c.pad ? "_Padded" : "_Packed") +
         (c.windowed ? "_Windowed" : "_Pages" + std::to_string(c.pages));
}
std::string Name(const testing::TestParamInfo<Config>& info) { return ConfigName(info.param); }
void PrintTo(const Config& c, std::ostream* os) { *os << ConfigName(c); }

int BitsOf(int colourMode) { return (int[]){8, 15, 16, 24, 32}[colourMode]; }

struct RefSprite {
  std::vector<FrameShape> shapes;
  std::vector<std::vector<uint8_t>> pixels;
  PaletteLut lut;
};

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
        return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    }
  }
  void Write(uint8_t* p, uint32_t v) const {
    for (int i = 0; i < bpp_; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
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
    ASSERT_EQ(InitGraphics(), 1);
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
      sprites_.push_back(std::move(r));
    }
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
    }
  }

  // The frame's pixels drawn into the model, the renderer's transparency and clipping rules.
  void DrawRef(std::vector<uint32_t>& dst, const SpriteObject& o) {
    const int s = static_cast<int>(o.sprite - gSprites.table);
    const RefSprite& r = sprites_[s];
    const FrameShape& f = r.shapes[o.frame];
    const std::vector<uint8_t>& px = r.pixels[o.frame];
    const int cx0 = std::max(o.clip.x0, 0), cy0 = std::max(o.clip.y0, 0);
    const int cx1 = std::min(o.clip.x1, kW - 1), cy1 = std::min(o.clip.y1, kH - 1);
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const int sx = o.x - f.hotX + x, sy = o.y - f.hotY + y;
        if (sx < cx0 || sx > cx1 || sy < cy0 || sy > cy1) continue;
        const uint8_t v = px[static_cast<size_t>(y) * f.w + x];
        if (v == (bpp_ == 1 ? f.key : 0)) continue;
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
    for (const SpriteObject* o : shown) DrawRef(out, *o);
    return out;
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
          failed_ = true;
          return;
        }
      }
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
        if (FrameValid(o)) DrawRef(ref_, *o);
      }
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
      if (frame == lostFrame_ && !c.windowed) {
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
};

TEST_P(CompositionTest, EveryShownPixelMatchesTheModel) {
  const Config& c = GetParam();
  for (uint32_t seed : {0x5EEDu, 0xC0FFEEu}) {
    const uint32_t s =
        seed + static_cast<uint32_t>(c.colourMode * 97 + c.pad * 7 + c.pages * 3 + c.windowed);
    SCOPED_TRACE(testing::Message() << "seed " << s);
    ResetAll();
    failed_ = false;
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
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(AllOutputs, CompositionTest, testing::ValuesIn(AllConfigs()), Name);

}  // namespace
}  // namespace tc::test
