// Frame storage: whatever the frames hold, packing them and decoding them back in any order gives
// the original pictures; frames that cannot be packed faithfully stay raw; damaged frames fail
// without reading or writing outside their buffers.
#include "graphics/frame_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/rdc.h"
#include "graphics/sprite.h"
#include "graphics/sprite_format.h"

namespace tc {
namespace {

using Bytes = std::vector<uint8_t>;
using formats::kSpriteStorageDelta;
using formats::kSpriteStoragePacked;
using formats::kSpriteStorageRaw;

struct Picture {
  int32_t width, height;
  Bytes pixels;
};

// A raw sprite owning copies of the pictures, released through FreeSprite.
class TestSprite {
 public:
  explicit TestSprite(const std::vector<Picture>& pictures, int32_t hotX = 0, int32_t hotY = 0) {
    const auto count = static_cast<int32_t>(pictures.size());
    EXPECT_EQ(AllocFrames(&s, count), 1);
    s.frameCount = count;
    s.storageMode = kSpriteStorageRaw;
    s.lastDecoded = -1;
    for (int32_t i = 0; i < count; ++i) {
      const Picture& p = pictures[i];
      SpriteFrame& fr = s.frames[i];
      fr.width = p.width;
      fr.height = p.height;
      fr.hotX = hotX;
      fr.hotY = hotY;
      fr.unpackedSize = p.width * p.height;
      fr.storedSize = fr.unpackedSize;
      fr.pixels = static_cast<uint8_t*>(MemAlloc(p.pixels.size()));
      if (!p.pixels.empty()) std::memcpy(fr.pixels, p.pixels.data(), p.pixels.size());
    }
  }
  ~TestSprite() { FreeSprite(&s); }
  TestSprite(const TestSprite&) = delete;
  TestSprite& operator=(const TestSprite&) = delete;

  // Frame f as the renderer would see it.
  Bytes Decoded(int32_t f) {
    if (!DecodeSpriteFrame(s, f)) return {};
    const uint8_t* p = FramePixels(s, f);
    return Bytes(p, p + s.frames[f].unpackedSize);
  }
  Bytes Stored(int32_t f) const {
    const SpriteFrame& fr = s.frames[f];
    return Bytes(fr.pixels, fr.pixels + fr.unpackedSize);
  }

  Sprite s{};
};

Bytes Noise(size_t n, std::mt19937& rng) {
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Key background with a few flat-coloured boxes: what sprite art packs like.
Bytes Artwork(int32_t w, int32_t h, std::mt19937& rng) {
  Bytes b(static_cast<size_t>(w) * h, 0);
  for (int box = 0; box < 3; ++box) {
    const int32_t x0 = static_cast<int32_t>(rng() % w), y0 = static_cast<int32_t>(rng() % h);
    const int32_t x1 = x0 + static_cast<int32_t>(rng() % (w - x0)) + 1;
    const int32_t y1 = y0 + static_cast<int32_t>(rng() % (h - y0)) + 1;
    const auto colour = static_cast<uint8_t>(10 + rng() % 236);
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) b[static_cast<size_t>(y) * w + x] = colour;
  }
  return b;
}

// The previous picture with a few pixels changed, some of them to the delta key itself.
Bytes Step(const Bytes& prev, std::mt19937& rng, bool withDeltaKey) {
  Bytes b = prev;
  const int changes = 1 + static_cast<int>(rng() % 12);
  for (int i = 0; i < changes; ++i) {
    const size_t at = rng() % b.size();
    b[at] = static_cast<uint8_t>(10 + rng() % 236);
  }
  if (withDeltaKey) b[rng() % b.size()] = kDeltaKey;
  return b;
}

std::vector<Picture> RandomAnimation(std::mt19937& rng, bool sameSize) {
  const int32_t frames = 2 + static_cast<int32_t>(rng() % 10);
  const int32_t w0 = 1 + static_cast<int32_t>(rng() % 48);
  const int32_t h0 = 1 + static_cast<int32_t>(rng() % 48);
  std::vector<Picture> out;
  for (int32_t i = 0; i < frames; ++i) {
    const int32_t w = sameSize ? w0 : 1 + static_cast<int32_t>(rng() % 48);
    const int32_t h = sameSize ? h0 : 1 + static_cast<int32_t>(rng() % 48);
    const size_t n = static_cast<size_t>(w) * h;
    const int kind = static_cast<int>(rng() % 6);
    Bytes px;
    if (i > 0 && sameSize && kind <= 2)
      px = Step(out.back().pixels, rng, kind == 2);
    else if (kind == 3)
      px = Noise(n, rng);  // does not pack: stays raw in the middle of a chain
    else
      px = Artwork(w, h, rng);
    out.push_back({w, h, std::move(px)});
  }
  return out;
}

TEST(FrameStorageTest, RandomSpritesDecodeInAnyOrderToTheirPictures) {
  std::mt19937 rng(7321);
  int rawFrames = 0, packedFrames = 0;
  for (int round = 0; round < 120; ++round) {
    const int32_t mode = round % 2 == 0 ? kSpriteStorageDelta : kSpriteStoragePacked;
    const std::vector<Picture> pictures = RandomAnimation(rng, mode == kSpriteStorageDelta);
    const auto count = static_cast<int32_t>(pictures.size());
    SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode));
    TestSprite t(pictures);

    // Delta sprites are also repacked from one packed mode into the other and back.
    const std::vector<int32_t> modes =
        mode == kSpriteStorageDelta
            ? std::vector<int32_t>{kSpriteStorageDelta, kSpriteStoragePacked, kSpriteStorageDelta}
            : std::vector<int32_t>{kSpriteStoragePacked};
    for (const int32_t m : modes) {
      ASSERT_EQ(SetSpriteStorage(t.s, m), 1);
      ASSERT_EQ(t.s.storageMode, m);
      for (int32_t f = 0; f < count; ++f) {
        const SpriteFrame& fr = t.s.frames[f];
        if (fr.rawFlag) {
          ++rawFrames;
          EXPECT_EQ(fr.storedSize, fr.unpackedSize);
        } else {
          ++packedFrames;
          EXPECT_LT(fr.storedSize, fr.unpackedSize) << "frame " << f;
        }
      }
      for (int step = 0; step < 3 * count; ++step) {
        const auto f = static_cast<int32_t>(rng() % count);
        ASSERT_EQ(t.Decoded(f), pictures[f].pixels) << "frame " << f << " step " << step;
        if (!t.s.frames[f].rawFlag) {
          EXPECT_EQ(t.s.lastDecoded, f);
        }
      }
    }
    ASSERT_EQ(UnpackAllFrames(t.s), 1);
    EXPECT_EQ(t.s.storageMode, kSpriteStorageRaw);
    EXPECT_EQ(t.s.decodeBuffer, nullptr);
    for (int32_t f = 0; f < count; ++f) {
      EXPECT_EQ(t.s.frames[f].storedSize, pictures[f].width * pictures[f].height);
      EXPECT_EQ(t.Stored(f), pictures[f].pixels) << "frame " << f;
    }
  }
  // The generator must keep producing both kinds, or the rounds above prove little.
  EXPECT_GT(rawFrames, 50);
  EXPECT_GT(packedFrames, 200);
}

// Frames a delta chain cannot carry stay raw, and the frames after them build on their pixels.
TEST(FrameStorageTest, RawFramesInsideADeltaChain) {
  struct Case {
    const char* name;
    int32_t rawFrame;
    bool noise;  // else: the frame changes one pixel to the delta key
  };
  const Case cases[] = {{"incompressible frame 3", 3, true}, {"a pixel turned 254", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(99);
    std::vector<Picture> pictures;
    pictures.push_back({24, 16, Artwork(24, 16, rng)});
    for (int32_t i = 1; i < 7; ++i) {
      Bytes px = pictures.back().pixels;
      px[static_cast<size_t>(i) * 13] = static_cast<uint8_t>(20 + i);
      if (i == c.rawFrame) {
        if (c.noise)
          px = Noise(px.size(), rng);
        else
          px[100] = kDeltaKey;
      }
      pictures.push_back({24, 16, px});
    }
    TestSprite t(pictures);
    ASSERT_EQ(SetSpriteStorage(t.s, kSpriteStorageDelta), 1);
    for (int32_t f = 0; f < 7; ++f) {
      EXPECT_EQ(t.s.frames[f].rawFlag, f == c.rawFrame ? 1 : 0) << "frame " << f;
      if (!t.s.frames[f].rawFlag) {
        EXPECT_EQ(t.s.frames[f].deltaKey, kDeltaKey);
      }
    }
    // Forwards across the raw frame, then back to before it, then just after it.
    for (const int32_t f : {6, 1, 5, 4, 0, 3, 6})
      ASSERT_EQ(t.Decoded(f), pictures[f].pixels) << "frame " << f;
    ASSERT_EQ(UnpackAllFrames(t.s), 1);
    for (int32_t f = 0; f < 7; ++f) EXPECT_EQ(t.Stored(f), pictures[f].pixels) << "frame " << f;
  }
}

TEST(FrameStorageTest, ModeRequestsThatCannotBeMet) {
  struct Case {
    const char* name;
    std::vector<Picture> pictures;
    int32_t mode;
    int result;
    int32_t modeAfter;
  };
  const Bytes a(64, 7), b(64, 9);
  const Case cases[] = {
      {"delta of one frame", {{8, 8, a}}, kSpriteStorageDelta, 0, kSpriteStorageRaw},
      {"delta of unequal widths", {{8, 8, a}, {16, 4, b}}, kSpriteStorageDelta, 0,
       kSpriteStorageRaw},
      {"delta of unequal heights", {{8, 8, a}, {8, 4, Bytes(32, 9)}}, kSpriteStorageDelta, 0,
       kSpriteStorageRaw},
      {"unknown mode", {{8, 8, a}, {8, 8, b}}, 3, 0, kSpriteStorageRaw},
      {"packed one frame", {{8, 8, a}}, kSpriteStoragePacked, 1, kSpriteStoragePacked},
      {"packed with an empty frame", {{8, 8, a}, {0, 5, {}}}, kSpriteStoragePacked, 1,
       kSpriteStoragePacked},
      {"only empty frames", {{0, 0, {}}, {0, 0, {}}}, kSpriteStoragePacked, 0,
       kSpriteStorageRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSprite t(c.pictures);
    EXPECT_EQ(SetSpriteStorage(t.s, c.mode), c.result);
    EXPECT_EQ(t.s.storageMode, c.modeAfter);
    ASSERT_NE(t.s.frames, nullptr);
    for (size_t f = 0; f < c.pictures.size(); ++f)
      EXPECT_EQ(t.Decoded(static_cast<int32_t>(f)), c.pictures[f].pixels) << "frame " << f;
  }
}

// Forward play decodes one frame a step; the frame in the cache is not decoded again; going
// back replays the chain from its start and does not build on the running frame.
TEST(FrameStorageTest, DecodeCacheContinuesForwardsAndRestartsBackwards) {
  std::mt19937 rng(5);
  std::vector<Picture> pictures{{32, 32, Artwork(32, 32, rng)}};
  for (int i = 1; i < 8; ++i)
    pictures.push_back({32, 32, Step(pictures.back().pixels, rng, false)});
  TestSprite t(pictures);
  ASSERT_EQ(SetSpriteStorage(t.s, kSpriteStorageDelta), 1);
  for (int32_t f = 0; f < 8; ++f) ASSERT_FALSE(t.s.frames[f].rawFlag);

  ASSERT_EQ(t.Decoded(7), pictures[7].pixels);
  std::memset(t.s.decodeBuffer, 0xAB, 32 * 32);
  ASSERT_EQ(DecodeSpriteFrame(t.s, 7), 1);
  EXPECT_EQ(t.s.decodeBuffer[0], 0xAB) << "the cached frame was decoded again";

  EXPECT_EQ(t.Decoded(2), pictures[2].pixels);
  EXPECT_EQ(t.s.lastDecoded, 2);
  EXPECT_EQ(t.Decoded(3), pictures[3].pixels);
}

// Frame blocks that do not unpack to their frame's size: the decoder refuses the frame and
// forgets its cache; unpacking the sprite releases it whole.
TEST(FrameStorageTest, DamagedFramesFail) {
  std::mt19937 rng(11);
  const Bytes longer(40 * 40 + 1, 3), shorter(40 * 40 - 1, 3);
  struct Case {
    const char* name;
    const Bytes* replacement;  // a block packed from this, or else frame 1's block cut short
  };
  const Case cases[] = {{"cut short", nullptr}, {"unpacks longer", &longer},
                        {"unpacks shorter", &shorter}};
  for (const int32_t mode : {kSpriteStoragePacked, kSpriteStorageDelta}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      std::vector<Picture> pictures;
      for (int i = 0; i < 3; ++i) pictures.push_back({40, 40, Bytes(40 * 40, uint8_t(10 + i))});
      TestSprite t(pictures);
      ASSERT_EQ(SetSpriteStorage(t.s, mode), 1);
      SpriteFrame& fr = t.s.frames[1];
      ASSERT_FALSE(fr.rawFlag);
      if (c.replacement == nullptr) {
        fr.storedSize -= 1;
      } else {
        Bytes block(c.replacement->size());
        const int32_t n = RdcCompress(c.replacement->data(),
                                      static_cast<int32_t>(block.size()), block.data());
        ASSERT_GT(n, 0);
        MemFree(fr.pixels);
        fr.pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(n)));
        std::memcpy(fr.pixels, block.data(), static_cast<size_t>(n));
        fr.storedSize = n;
      }
      ASSERT_EQ(t.Decoded(0), pictures[0].pixels);
      EXPECT_EQ(DecodeSpriteFrame(t.s, 1), 0);
      EXPECT_EQ(t.s.lastDecoded, -1);
      EXPECT_EQ(GetSpritePixel(t.s, 1, 0, 0), -1);
      EXPECT_EQ(UnpackAllFrames(t.s), 0);
      EXPECT_EQ(t.s.frames, nullptr);
      EXPECT_EQ(t.s.frameCount, 0);
    }
  }
}

// Every source value against every key, in every lane of the eight-byte steps and in the tail.
TEST(FrameStorageTest, CopySkipKeyTakesEveryByteButTheKey) {
  // Word k holds k + 37 x lane in each lane, so each lane sees all 256 values; then a tail.
  Bytes src(256 * 8 + 7);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i / 8 + (i % 8) * 37);
  for (int key = 0; key < 256; ++key) {
    Bytes dst(src.size() + 1, 0x5A);
    const auto count = static_cast<int32_t>(src.size());
    CopySkipKey(src.data(), dst.data(), count, static_cast<uint8_t>(key));
    for (int32_t i = 0; i < count; ++i)
      ASSERT_EQ(dst[i], src[i] == key ? 0x5A : src[i]) << "key " << key << " at " << i;
    ASSERT_EQ(dst[count], 0x5A) << "written past count";
  }
  Bytes untouched(4, 1);
  CopySkipKey(src.data(), untouched.data(), 0, 0);
  EXPECT_EQ(untouched, Bytes(4, 1));
}

TEST(FrameStorageTest, PixelsByOffsetFromTheHotSpot) {
  Bytes px(6 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(200 + i);
  // Frame 1 is a copy so the sprite packs; the hot spot is (2, 1).
  TestSprite t({{6, 4, px}, {6, 4, px}}, 2, 1);
  ASSERT_EQ(SetSpriteStorage(t.s, kSpriteStorageDelta), 1);
  struct Case {
    int32_t frame, dx, dy;
    int expected;
  };
  const Case cases[] = {
      {1, -2, -1, 200},     // top-left corner
      {1, 0, 0, 208},       // the hot spot itself
      {0, 3, 2, 223},       // bottom-right corner
      {1, 4, 0, -1},        // one past the right edge
      {0, -3, 0, -1},       // one before the left edge
      {1, 0, 3, -1},        // one below the last row
      {1, 0, -2, -1},       // one above the first row
      {2, 0, 0, -1},        // no such frame
      {-1, 0, 0, -1},
      {0, INT32_MAX, INT32_MAX, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSpritePixel(t.s, c.frame, c.dx, c.dy), c.expected)
        << "frame " << c.frame << " at " << c.dx << "," << c.dy;
}

}  // namespace
}  // namespace tc
