// The renderer's hot paths, each beside memcpy of the same bytes: kernels, copies, decodes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <cstring>
#include <random>
#include <vector>

#include "app/program.h"
#include "bench/beside_memcpy.h"
#include "core/memory.h"
#include "graphics/blit.h"
#include "graphics/blit_effects.h"
#include "graphics/frame_storage.h"
#include "graphics/objects.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/prepared_frames.h"
#include "graphics/renderer.h"
#include "graphics/screen_copy.h"
#include "graphics/sprite.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"

namespace blits {

using tc::plat::PixelFormat;
using tc::plat::Surface;

// A 1024 x 768 buffer of the format, `pad` bytes after each row.
struct Screen {
  std::vector<uint8_t> mem;
  Surface s;
  Screen(PixelFormat f, int pad) {
    const int pitch = 1024 * tc::plat::BytesPerPixel(f) + pad;
    mem.assign(static_cast<size_t>(pitch) * 768, 0x5A);
    s = {mem.data(), 1024, 768, pitch, f};
  }
};

using tc::bench::BesideMemcpy;

// 64 x 64 source pixels shaped like a game piece: a disc of colours on the transparent value,
// with a few transparent holes inside.
template <class P>
std::vector<P> KeyedSprite(P key) {
  std::mt19937 rng(64);
  std::vector<P> px(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30;
      px[y * 64 + x] = inside && rng() % 16 != 0 ? static_cast<P>(rng() | 1) : key;
    }
  }
  return px;
}

void BM_KeyedFrame8_64x64(benchmark::State& state) {
  const auto f = static_cast<PixelFormat>(state.range(0));
  Screen page(f, 0);
  tc::PaletteLut lut{};
  for (int i = 0; i < 256; ++i) lut.u16[i] = static_cast<uint16_t>(i * 257), lut.u32[i] = i * 65793u;
  const auto px = KeyedSprite<uint8_t>(0);
  const tc::Rect clip = tc::ScreenClip(page.s);
  BesideMemcpy(state, size_t(64 * 64 * tc::plat::BytesPerPixel(f)), [&] {
    tc::DrawFrame8(page.s, clip, 300, 200, 64, 64, px.data(), 0, &lut);
  });
}
BENCHMARK(BM_KeyedFrame8_64x64)->DenseRange(0, 4)->UseManualTime();

void BM_KeyedPicture_64x64(benchmark::State& state) {
  const auto f = static_cast<PixelFormat>(state.range(0));
  Screen page(f, 0);
  const tc::Rect clip = tc::ScreenClip(page.s);
  const auto px16 = KeyedSprite<uint16_t>(f == PixelFormat::Rgb555 ? 0x7C1E : 0xF81E);
  const auto px32 = KeyedSprite<uint32_t>(0x00FF00FE);
  BesideMemcpy(state, size_t(64 * 64 * tc::plat::BytesPerPixel(f)), [&] {
    if (f == PixelFormat::Bgr24) tc::DrawDirect24(page.s, clip, 300, 200, 64, 64, px32.data());
    else if (f == PixelFormat::Bgrx32) tc::DrawDirect32(page.s, clip, 300, 200, 64, 64, px32.data());
    else tc::DrawDirect16(page.s, clip, 300, 200, 64, 64, px16.data());
  });
}
BENCHMARK(BM_KeyedPicture_64x64)->DenseRange(1, 4)->UseManualTime();

// The z-tested frame over a depth buffer that lets about half the pixels through.
void BM_ZTestedFrame8_64x64(benchmark::State& state) {
  const auto f = static_cast<PixelFormat>(state.range(0));
  Screen page(f, 0);
  tc::PaletteLut lut{};
  for (int i = 0; i < 256; ++i)
    lut.u16[i] = static_cast<uint16_t>(i * 257), lut.u32[i] = i * 65793u;
  const auto px = KeyedSprite<uint8_t>(0);
  std::vector<int16_t> z(1024 * 768);
  std::mt19937 rng(3);
  for (int16_t& d : z) d = static_cast<int16_t>(rng() % 8);
  const tc::Rect clip = tc::ScreenClip(page.s);
  BesideMemcpy(state, size_t(64 * 64 * tc::plat::BytesPerPixel(f)), [&] {
    tc::DrawFrame8Z(page.s, clip, 300, 200, 64, 64, px.data(), 0, &lut, z.data(), 4);
  });
}
BENCHMARK(BM_ZTestedFrame8_64x64)->DenseRange(0, 4)->UseManualTime();

// A shadow mask of levels 1..7 with holes, through noise shade tables.
void BM_Shadow_64x64(benchmark::State& state) {
  const auto f = static_cast<PixelFormat>(state.range(0));
  Screen page(f, 64), compose(f, 0);
  std::vector<uint8_t> table(131072);
  std::mt19937 rng(4);
  for (uint8_t& b : table) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> mask = KeyedSprite<uint8_t>(0);
  for (uint8_t& m : mask) m &= 7;
  const tc::Rect clip = tc::ScreenClip(page.s);
  BesideMemcpy(state, size_t(64 * 64 * tc::plat::BytesPerPixel(f)), [&] {
    tc::DrawShadow(page.s, compose.s, clip, 300, 200, 64, 64, mask.data(), table.data());
  });
}
BENCHMARK(BM_Shadow_64x64)->DenseRange(0, 4)->UseManualTime();

// The whole 8-bit effect composite: compose buffer under the frame, refraction, shadow, blend
// and holes, drawn z-tested to the page and the compose buffer.
void BM_Composed8_64x64(benchmark::State& state) {
  Screen page(PixelFormat::Indexed8, 0), compose(PixelFormat::Indexed8, 0),
      background(PixelFormat::Indexed8, 0);
  std::vector<uint8_t> table(65536), work(64 * 64);
  std::mt19937 rng(5);
  for (uint8_t& b : table) b = static_cast<uint8_t>(rng());
  std::vector<int32_t> map(64 * 64);
  for (int32_t& d : map) d = static_cast<int32_t>(rng() % 4096) - 2048;
  std::vector<int16_t> z(1024 * 768, 0);
  const auto px = KeyedSprite<uint8_t>(0);
  const tc::EffectPlanes planes{px.data(), px.data(), px.data(), px.data()};
  const tc::ComposeContext ctx{compose.s,  background.s, table.data(), table.data(), table.data(),
                               map.data(), 64 * 64,      true,         true,         0,
                               0,          nullptr};
  const int32_t params[7] = {};
  BesideMemcpy(state, 64 * 64, [&] {
    tc::DrawComposed(page.s, ctx, tc::ScreenClip(page.s), 300, 200, 64, 64, px.data(), 0,
                     work.data(), planes, z.data(), 4, params);
  });
}
BENCHMARK(BM_Composed8_64x64)->UseManualTime();

// The background copied onto the page: contiguous rows (pad 0) and a padded page.
void BM_FullScreenCopy_1024x768(benchmark::State& state) {
  const auto f = static_cast<PixelFormat>(state.range(0));
  Screen background(f, 0), page(f, static_cast<int>(state.range(1)));
  BesideMemcpy(state, size_t(1024 * 768 * tc::plat::BytesPerPixel(f)),
               [&] { tc::CopyFullScreen(page.s, background.s); });
}
BENCHMARK(BM_FullScreenCopy_1024x768)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 64}})
    ->UseManualTime();

}  // namespace blits

// Delta decodes of a 64 x 64 animation of 16 frames: a shaded disc (rings of colour on the key)
// sliding one pixel a frame, so each delta holds the ring edges. Forward play decodes one frame
// a step; a jump back replays the chain from frame 0.
namespace frames {

constexpr int kFrames = 16;

struct DeltaSprite {
  tc::Sprite s{};
  DeltaSprite() {
    tc::AllocFrames(&s, kFrames);
    s.frameCount = kFrames;
    s.lastDecoded = -1;
    std::vector<uint8_t> disc(64 * 64, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        if (d2 < 30 * 30) disc[y * 64 + x] = static_cast<uint8_t>(10 + d2 / 90);
      }
    for (int i = 0; i < kFrames; ++i) {
      tc::SpriteFrame& fr = s.frames[i];
      fr.width = fr.height = 64;
      fr.unpackedSize = fr.storedSize = 64 * 64;
      fr.pixels = static_cast<uint8_t*>(tc::MemAlloc(64 * 64));
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) fr.pixels[y * 64 + x] = x >= i ? disc[y * 64 + x - i] : 0;
    }
    tc::SetSpriteStorage(s, tc::formats::kSpriteStorageDelta);
  }
  ~DeltaSprite() { tc::FreeSprite(&s); }
};

void BM_DeltaDecodeForward_64x64(benchmark::State& state) {
  DeltaSprite d;
  int f = 0;
  blits::BesideMemcpy(state, 64 * 64, [&] {
    tc::DecodeSpriteFrame(d.s, f);
    f = (f + 1) % kFrames;
  });
}
BENCHMARK(BM_DeltaDecodeForward_64x64)->UseManualTime();

void BM_DeltaDecodeReplay_64x64(benchmark::State& state) {
  DeltaSprite d;
  blits::BesideMemcpy(state, 64 * 64 * kFrames, [&] {
    d.s.lastDecoded = -1;
    tc::DecodeSpriteFrame(d.s, kFrames - 1);
  });
}
BENCHMARK(BM_DeltaDecodeReplay_64x64)->UseManualTime();

}  // namespace frames

namespace loading {

// LoadSprite of eight 64x64 raw frames on an 800x600 15-bit display: the file's own cube is
// built from its palette, the passes remap and every frame is resampled.
void BM_LoadSprite_800x600(benchmark::State& state) {
  namespace f = tc::formats;
  tc::gVideo.displayInfo = {};
  tc::gVideo.displayInfo.Width = 800;
  tc::gVideo.displayInfo.Height = 600;
  tc::gVideo.displayInfo.ColourMode = 1;
  tc::InitDisplayInfo(&tc::gVideo.displayInfo);
  tc::gSprites.colourCubeOnLoad = 1;
  tc::AllocInverseColourTables();
  constexpr int kFrames = 8, kSide = 64;
  std::vector<uint8_t> file(f::kSpriteHeaderSize + kFrames * f::kSpriteFrameRecordSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(file.data(), f::kSpriteMagic, sizeof f::kSpriteMagic);
  put32(f::kSpriteHeaderVersion, f::kSpriteVersion);
  put32(f::kSpriteHeaderFrameCount, kFrames);
  file[f::kSpriteHeaderBitsPerPixel] = f::kSpriteBitsPerPixel;
  file[f::kSpriteHeaderPaletteFlag] = f::kSpritePalette8Bit;
  put32(f::kSpriteHeaderPaletteCount, 1);
  for (int i = 0; i < kFrames; ++i) {
    size_t at = f::kSpriteHeaderSize + static_cast<size_t>(i) * f::kSpriteFrameRecordSize;
    put32(at + f::kSpriteFrameWidth, kSide);
    put32(at + f::kSpriteFrameHeight, kSide);
    put32(at + f::kSpriteFrameHotX, kSide / 2);
    put32(at + f::kSpriteFrameHotY, kSide / 2);
    put32(at + f::kSpriteFrameUnpackedSize, kSide * kSide);
    put32(at + f::kSpriteFrameStoredSize, kSide * kSide);
  }
  std::mt19937 rng(5);
  for (int i = 0; i < f::kSpritePaletteSize + kFrames * kSide * kSide; ++i)
    file.push_back(static_cast<uint8_t>(rng()));
  char path[] = "/tmp/tc_bench_sprite_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    state.SkipWithError("cannot write the sprite file");
    return;
  }
  close(fd);
  tc::Sprite sprite = {};
  for (auto _ : state) benchmark::DoNotOptimize(tc::LoadSprite(&sprite, path));
  tc::FreeSprite(&sprite);
  unlink(path);
}
BENCHMARK(BM_LoadSprite_800x600)->Unit(benchmark::kMillisecond);

}  // namespace loading

// Whole 1024 x 768 frames through the renderer on a two-page headless display: a field of
// 13 x 13 pieces of 64 x 64, 20 markers and a 10-digit HUD. The whole redraw copies the
// background and draws everything; the play frame walks one piece and rolls one HUD digit.
// In the play frame the field is either live objects (all redrawn every frame) or stamped into
// the background, leaving only the walking piece, the markers and the HUD as objects.
namespace frame {

enum Kind { kWholeRedraw, kSdlRlePeer, kPlayFrameLiveField, kPlayFrameStampedField };

struct Scene {
  std::unique_ptr<tc::plat::HeadlessPlatform> platform;
  tc::SpriteObject* walker = nullptr;
  tc::SpriteObject* digit = nullptr;

  Scene(int colourMode, bool stampField) {
    tc::ResetProgram();
    tc::plat::HeadlessConfig cfg;
    cfg.flipCrc = false;
    platform = std::make_unique<tc::plat::HeadlessPlatform>(cfg);
    tc::plat::SetCurrent(platform.get());
    platform->CreateWindow("bench", 1024, 768);
    tc::InitDirectDraw();
    tc::gVideo.backBufferCount = 1;
    tc::gVideo.displayInfo.Width = 1024;
    tc::gVideo.displayInfo.Height = 768;
    tc::gVideo.displayInfo.ColourMode = colourMode;
    tc::InitDisplayInfo(&tc::gVideo.displayInfo);
    static const int kBits[] = {8, 15, 16, 24, 32};
    tc::SetVideoMode(1024, 768, kBits[colourMode]);
    tc::InitGraphics();
    const size_t bytes = size_t{1024} * 768 * tc::gVideo.displayInfo.BytesPerPixel;
    for (size_t i = 0; i < bytes; ++i)
      tc::gVideo.displayInfo.BackgroundBuffer[i] = uint8_t(i * 31 >> 4);

    const std::vector<uint8_t> piece = blits::KeyedSprite<uint8_t>(0);
    Make(0, 1, 64, 64, [&](int, int x, int y) { return piece[y * 64 + x]; });
    Make(1, 1, 16, 16, [](int, int x, int y) { return uint8_t((x + y) % 3 ? 20 + x : 0); });
    Make(2, 10, 24, 32, [](int f, int x, int y) { return uint8_t((x * y + f) % 5 ? 30 + f : 0); });
    for (int i = 0; i < 169; ++i) Show(i, 0, 40 + (i % 13) * 72, 20 + (i / 13) * 56, 2);
    for (int i = 0; i < 20; ++i) Show(200 + i, 1, 60 + i * 45, 700, 3);
    for (int i = 0; i < 10; ++i) Show(1000 + i, 2, 700 + i * 26, 740, 5);
    walker = Show(300, 0, 100, 100, 4);
    digit = &tc::gObjects.table[1009];
    if (stampField)
      for (int i = 0; i < 169; ++i) {
        tc::StampObject(&tc::gObjects.table[i]);
        tc::HideObject(&tc::gObjects.table[i]);
      }
    for (int i = 0; i < 4; ++i) tc::RenderFrame();
  }
  ~Scene() {
    tc::ResetProgram();
    tc::plat::SetCurrent(nullptr);
  }

  template <class Pixel>
  static void Make(int slot, int frames, int w, int h, Pixel pixel) {
    tc::Sprite& s = tc::gSprites.table[slot];
    tc::AllocFrames(&s, frames);
    s.frameCount = frames;
    s.lastDecoded = -1;
    for (int f = 0; f < frames; ++f) {
      tc::SpriteFrame& fr = s.frames[f];
      fr.width = w;
      fr.height = h;
      fr.hotX = w / 2;
      fr.hotY = h / 2;
      fr.unpackedSize = fr.storedSize = w * h;
      fr.pixels = static_cast<uint8_t*>(tc::MemAlloc(size_t(w) * h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) fr.pixels[y * w + x] = pixel(f, x, y);
    }
    if (tc::gVideo.displayInfo.BytesPerPixel > 1) {
      s.paletteLut = static_cast<tc::PaletteLut*>(tc::MemAlloc(sizeof(tc::PaletteLut)));
      for (int i = 0; i < 256; ++i)
        s.paletteLut->u16[i] = uint16_t(i * 257), s.paletteLut->u32[i] = i * 65793u;
    }
    tc::PrepareSpriteFrames(s);  // as loading does
  }
  static tc::SpriteObject* Show(int slot, int sprite, int x, int y, int layer) {
    tc::SpriteObject* o = &tc::gObjects.table[slot];
    tc::AttachSprite(&tc::gSprites.table[sprite], o);
    tc::PlaceObject(o, x, y, layer);
    return o;
  }
};

// The peer of the whole redraw: SDL's own blitter on the same frames at the same places, each
// frame an RLE-accelerated surface already converted to the target's format (its best case),
// over a copy of the same backdrop.
class SdlPeer {
 public:
  explicit SdlPeer(int colourMode) {
    static const Uint32 kFormats[] = {SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB555,
                                      SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_BGR24,
                                      SDL_PIXELFORMAT_RGB888};
    const tc::DisplayInfo& d = tc::gVideo.displayInfo;
    const int bpp = d.BytesPerPixel;
    SDL_Palette* palette = SDL_AllocPalette(256);
    for (int i = 0; i < 256; ++i) palette->colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
    target_ = SDL_CreateRGBSurfaceWithFormat(0, d.Width, d.Height, 0, kFormats[colourMode]);
    backdrop_ = SDL_CreateRGBSurfaceWithFormat(0, d.Width, d.Height, 0, kFormats[colourMode]);
    if (colourMode == 0) {
      SDL_SetSurfacePalette(target_, palette);
      SDL_SetSurfacePalette(backdrop_, palette);
    }
    for (int y = 0; y < d.Height; ++y)
      std::memcpy(static_cast<uint8_t*>(backdrop_->pixels) + y * backdrop_->pitch,
                  d.BackgroundBuffer + size_t(y) * d.Width * bpp, size_t(d.Width) * bpp);
    // The objects in the renderer's draw order, each frame converted once.
    for (int i = 0; i < tc::gRenderer.drawCount; ++i) {
      const tc::SpriteObject& o = tc::gObjects.table[tc::gRenderer.drawOrder[i].slot];
      const tc::SpriteFrame& fr = o.sprite->frames[o.frame];
      SDL_Surface* indexed =
          SDL_CreateRGBSurfaceWithFormat(0, fr.width, fr.height, 8, SDL_PIXELFORMAT_INDEX8);
      SDL_SetSurfacePalette(indexed, palette);
      for (int y = 0; y < fr.height; ++y)
        std::memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch,
                    fr.pixels + size_t(y) * fr.width, size_t(fr.width));
      SDL_SetColorKey(indexed, SDL_TRUE, 0);
      SDL_Surface* converted = SDL_ConvertSurface(indexed, target_->format, 0);
      SDL_FreeSurface(indexed);
      SDL_SetSurfaceRLE(converted, 1);
      frames_.push_back(converted);
      places_.push_back({o.x - fr.hotX, o.y - fr.hotY, fr.width, fr.height});
    }
    SDL_FreePalette(palette);
    Draw();  // the RLE forms are made on the first blit
  }
  ~SdlPeer() {
    for (SDL_Surface* s : frames_) SDL_FreeSurface(s);
    SDL_FreeSurface(backdrop_);
    SDL_FreeSurface(target_);
  }
  void Draw() {
    SDL_BlitSurface(backdrop_, nullptr, target_, nullptr);
    for (size_t i = 0; i < frames_.size(); ++i) {
      SDL_Rect at = places_[i];
      SDL_BlitSurface(frames_[i], nullptr, target_, &at);
    }
  }

 private:
  SDL_Surface* target_ = nullptr;
  SDL_Surface* backdrop_ = nullptr;
  std::vector<SDL_Surface*> frames_;
  std::vector<SDL_Rect> places_;
};

void BM_Frame_1024x768(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const auto kind = static_cast<Kind>(state.range(1));
  Scene scene(mode, kind == kPlayFrameStampedField);
  static const char* const kKinds[] = {"whole redraw", "whole redraw, SDL peer (RLE)",
                                       "play frame, live field", "play frame, stamped field"};
  if (kind == kSdlRlePeer) {
    SdlPeer peer(mode);
    blits::BesideMemcpy(state, size_t{1024} * 768 * tc::BytesPerPixelOfMode(mode),
                        [&] { peer.Draw(); });
    state.SetLabel(kKinds[kind]);
    return;
  }
  int step = 0;
  blits::BesideMemcpy(state, size_t{1024} * 768 * tc::BytesPerPixelOfMode(mode), [&] {
    if (kind == kWholeRedraw) {
      tc::gVideo.redrawFrames = 1;
    } else {
      tc::PlaceObject(scene.walker, 100 + (step * 3) % 800, 100 + (step % 200), 4);
      tc::NextFrame(scene.digit);
      ++step;
    }
    tc::RenderFrame();
  });
  state.SetLabel(kKinds[kind]);
}
BENCHMARK(BM_Frame_1024x768)
    ->ArgsProduct({{0, 1, 2, 3, 4},
                   {kWholeRedraw, kSdlRlePeer, kPlayFrameLiveField, kPlayFrameStampedField}})
    ->UseManualTime();

}  // namespace frame

BENCHMARK_MAIN();
