// The SPRITE writer: its files have the reader's exact layout, come back through the game's
// reader as they went in for every storage mode and colour cube, are the same bytes every time,
// and contents it cannot store are refused without touching the file on disk.
#include "tools/sprite_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite.h"
#include "graphics/sprite_file.h"
#include "graphics/sprite_format.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

using Bytes = std::vector<uint8_t>;
namespace f = formats;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

Bytes Noise(size_t n, std::mt19937& rng) {
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

Bytes GreyPalette(int scale) {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i / 3) * scale / 4);
  return p;
}

// Four frames of one size and hot spot: art, noise that cannot pack, a small change of the art,
// and a change that turns a pixel into the delta key (which a delta frame cannot carry).
std::vector<SpriteFileFrame> Animation() {
  std::mt19937 rng(404);
  SpriteFileFrame art{20, 12, 3, 4, 0, Bytes(240, 0)};
  for (int i = 40; i < 200; ++i) art.pixels[i] = static_cast<uint8_t>(10 + i / 20);
  SpriteFileFrame noise = art;
  noise.pixels = Noise(240, rng);
  SpriteFileFrame step = art;
  step.key = 5;
  step.pixels[50] = 77;
  SpriteFileFrame marked = step;
  marked.key = 9;
  marked.pixels[7] = kDeltaKey;
  return {art, noise, step, marked};
}

class SpriteWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Enter("sprite_writer"); }
  void TearDown() override {
    ResetProgram();
    folder_.Leave();
  }
  test::CurrentTempFolder folder_;
};

// Every byte of a one-frame raw file, laid out by hand from the documented offsets.
TEST_F(SpriteWriterTest, TinyFileHasTheExactLayout) {
  SpriteFileContents c;
  c.frames = {{2, 3, 1, 2, 7, {1, 2, 3, 4, 5, 6}}};
  c.palettes = {GreyPalette(1)};
  c.palettes[0][767] = 63;  // the last component, where a shifted palette would show
  c.sixBitPalettes = true;

  Bytes want(104 + 68 + 768 + 6, 0);
  const char magic[] = "SPRITE";
  std::memcpy(want.data(), magic, 6);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) want[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(8, 1);     // version
  put32(12, 1);    // frames
  want[16] = 8;    // bits per pixel; the palette flag at 18 stays 0 (6-bit)
  put32(20, 1);    // palettes
  put32(104 + 0, 2);
  put32(104 + 4, 3);
  put32(104 + 8, 1);
  put32(104 + 12, 2);
  put32(104 + 16, 6);
  put32(104 + 20, 6);
  want[104 + 48] = 7;  // key
  std::memcpy(want.data() + 172, c.palettes[0].data(), 768);
  for (int i = 0; i < 6; ++i) want[940 + i] = static_cast<uint8_t>(i + 1);

  std::string error;
  EXPECT_EQ(BuildSpriteFile(c, &error), want) << error;
  ASSERT_TRUE(WriteSpriteFile("TINY.IMG", c, &error)) << error;
  EXPECT_EQ(ReadAll("TINY.IMG"), want);
}

// Modes x cubes, each through the game's reader: frames, raw flags, the palette in use and the
// cube the reader unpacks into the live inverse table.
TEST_F(SpriteWriterTest, FilesReadBackThroughTheReader) {
  std::mt19937 rng(77);
  const std::vector<SpriteFileFrame> frames = Animation();
  for (const int32_t mode :
       {f::kSpriteStorageRaw, f::kSpriteStoragePacked, f::kSpriteStorageDelta}) {
    for (const SpriteCube cube : {SpriteCube::kNone, SpriteCube::k15Bit, SpriteCube::k565}) {
      for (const bool noisyCube : {false, true}) {
        if (cube == SpriteCube::kNone && noisyCube) continue;
        const std::string name = "m" + std::to_string(mode) + "c" +
                                 std::to_string(static_cast<int>(cube)) + (noisyCube ? "n" : "");
        SCOPED_TRACE(name);
        SpriteFileContents c;
        c.frames = frames;
        c.storageMode = mode;
        c.sixBitPalettes = mode == f::kSpriteStoragePacked;
        c.palettes = {Bytes(768, 32), GreyPalette(c.sixBitPalettes ? 1 : 3)};  // the last is used
        c.cube = cube;
        const size_t cells = cube == SpriteCube::k15Bit ? 32768
                             : cube == SpriteCube::k565 ? 65536
                                                        : 0;
        c.cubeCells = noisyCube ? Noise(cells, rng) : Bytes(cells);
        if (!noisyCube)
          for (size_t i = 0; i < cells; ++i) c.cubeCells[i] = static_cast<uint8_t>(10 + i / 512);

        std::string error;
        const std::string path = name + ".IMG";
        ASSERT_TRUE(WriteSpriteFile(path.c_str(), c, &error)) << error;
        const Bytes image = ReadAll(path);
        EXPECT_EQ(BuildSpriteFile(c, &error), image) << "not deterministic";

        gSprites.colourCubeOnLoad = 1;
        Sprite s{};
        ASSERT_EQ(ParseSprite(&s, image.data(), image.size()), 1);
        gSprites.colourCubeOnLoad = 0;
        EXPECT_EQ(s.storageMode, mode);
        const int32_t cubeBytes = static_cast<int32_t>(U32At(image, 48));
        // The size's sign is the cube's kind; a cube that does not pack is a block of
        // literals, a little longer than the cube itself.
        const int sign = cube == SpriteCube::k15Bit ? 1 : cube == SpriteCube::k565 ? -1 : 0;
        EXPECT_EQ((cubeBytes > 0) - (cubeBytes < 0), sign);
        EXPECT_EQ(std::abs(cubeBytes) > static_cast<int32_t>(cells), noisyCube);

        for (int i = 0; i < 768; ++i)
          ASSERT_EQ(s.palette[i], c.palettes[1][i] * (c.sixBitPalettes ? 4 : 1)) << "entry " << i;
        for (int i = 0; cube != SpriteCube::kNone && i < kInverseTableBytes; ++i) {
          const int r = i >> 10 & 31, g = i >> 5 & 31, b = i & 31;
          const size_t cell = cube == SpriteCube::k15Bit ? size_t(i) : size_t(r << 11 | g << 6 | b);
          ASSERT_EQ(gPalette.inverseColourTable[i], c.cubeCells[cell]) << "cell " << i;
        }

        // Modes 1 and 2 keep the noise frame raw; mode 2 also the frame with a changed 254.
        const std::vector<uint8_t> raw =
            mode == f::kSpriteStorageRaw     ? std::vector<uint8_t>{0, 0, 0, 0}
            : mode == f::kSpriteStoragePacked ? std::vector<uint8_t>{0, 1, 0, 0}
                                              : std::vector<uint8_t>{0, 1, 0, 1};
        ASSERT_EQ(s.frameCount, 4);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(s.frames[i].rawFlag, raw[i]) << "frame " << i;
        ASSERT_EQ(UnpackAllFrames(s), 1);
        for (int32_t i = 0; i < 4; ++i) {
          const SpriteFrame& fr = s.frames[i];
          const SpriteFileFrame& want = frames[i];
          EXPECT_EQ(fr.width, want.width);
          EXPECT_EQ(fr.height, want.height);
          EXPECT_EQ(fr.hotX, want.hotX);
          EXPECT_EQ(fr.hotY, want.hotY);
          EXPECT_EQ(fr.key, want.key);
          EXPECT_EQ(Bytes(fr.pixels, fr.pixels + fr.unpackedSize), want.pixels) << "frame " << i;
        }
        FreeSprite(&s);
      }
    }
  }
}

// Contents that cannot be written as asked: an error, and the file already there stays.
TEST_F(SpriteWriterTest, RefusedContentsLeaveTheFileAlone) {
  auto base = [] {
    SpriteFileContents c;
    c.frames = Animation();
    c.palettes = {GreyPalette(4)};
    return c;
  };
  struct Case {
    const char* name;
    void (*change)(SpriteFileContents&);
  };
  const Case cases[] = {
      {"no frames", [](SpriteFileContents& c) { c.frames.clear(); }},
      {"pixels short of width x height",
       [](SpriteFileContents& c) { c.frames[1].pixels.pop_back(); }},
      {"negative width", [](SpriteFileContents& c) { c.frames[0] = {-2, -3, 0, 0, 0, Bytes(6)}; }},
      {"no palette", [](SpriteFileContents& c) { c.palettes.clear(); }},
      {"short palette", [](SpriteFileContents& c) { c.palettes[0].pop_back(); }},
      {"6-bit palette above 63", [](SpriteFileContents& c) { c.sixBitPalettes = true; }},
      {"unknown mode", [](SpriteFileContents& c) { c.storageMode = 3; }},
      {"delta of one frame",
       [](SpriteFileContents& c) {
         c.storageMode = f::kSpriteStorageDelta;
         c.frames.resize(1);
       }},
      {"delta with another hot spot",
       [](SpriteFileContents& c) {
         c.storageMode = f::kSpriteStorageDelta;
         c.frames[2].hotY += 1;
       }},
      {"delta with another size",
       [](SpriteFileContents& c) {
         c.storageMode = f::kSpriteStorageDelta;
         c.frames[3] = {12, 20, 3, 4, 0, Bytes(240, 1)};
       }},
      {"packed without pixels",
       [](SpriteFileContents& c) {
         c.storageMode = f::kSpriteStoragePacked;
         c.frames = {{0, 4, 0, 0, 0, {}}};
       }},
      {"cube of the wrong size",
       [](SpriteFileContents& c) {
         c.cube = SpriteCube::k565;
         c.cubeCells = Bytes(32768);
       }},
      {"cells without a cube", [](SpriteFileContents& c) { c.cubeCells = Bytes(32768); }},
  };
  std::string error;
  ASSERT_TRUE(WriteSpriteFile("KEEP.IMG", base(), &error)) << error;
  const Bytes kept = ReadAll("KEEP.IMG");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SpriteFileContents c = base();
    k.change(c);
    error.clear();
    EXPECT_TRUE(BuildSpriteFile(c, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteSpriteFile("KEEP.IMG", c, &error));
    EXPECT_EQ(ReadAll("KEEP.IMG"), kept);
  }
  EXPECT_FALSE(WriteSpriteFile("NO_SUCH_FOLDER/A.IMG", base(), &error));
}

}  // namespace
}  // namespace tc
