/*
 * Builds sprite files in memory, changes them field by field or byte by byte, and checks what
 * ParseSprite, LoadSprite and LoadSpriteList make of them. ParseSprite is tested on bare bytes for
 * fields, palettes, colour cubes and refusals; LoadSprite on files in a temporary folder, where
 * the load passes run and the game's cube is put back afterwards. The code under test shares its
 * state through gSprites, gPalette and gVideo, which the fixture resets around each test. The
 * display has to be chosen before a sprite is parsed, because the lookup table and the load
 * switches follow its colour mode.
 */
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/rdc.h"
#include "graphics/blit.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/prepared_frames.h"
#include "graphics/sprite_file.h"
#include "graphics/video/video.h"
#include "tests/graphics/sprite_bytes.h"
#include "tests/graphics/sprite_files.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

using test::FrameBytes;
using test::RawFrame;
using test::SpriteBytes;

using test::ScatteredColours;

// Compares the whole object byte by byte, padding included, so a field added to Sprite is covered
// without a change here. The static object is zeroed in full before use.
bool IsEmpty(const Sprite& s) {
  static const Sprite zero = {};
  return std::memcmp(&s, &zero, sizeof s) == 0;
}

// The hooks are plain functions with no context argument, so what they record has to live in
// globals. Only addresses are kept, and they are compared but never followed.
std::vector<const Sprite*> gReleased;
void RecordRelease(const Sprite* s) { gReleased.push_back(s); }
int gTicks = 0;
void CountTick() { ++gTicks; }

// A display of the given width and colour mode, the game palette and its cube in place, and the
// load switches as start-up sets them for that display.
class SpriteTest : public ::testing::Test {
 protected:
  // ResetProgram comes first because the later steps fill the program's globals. The palette
  // helper uses ASSERT, which leaves only the helper itself, so the wrapper is needed to end SetUp
  // as well.
  void SetUp() override {
    ResetProgram();
    folder_.Enter("tc_sprite");
    ASSERT_NO_FATAL_FAILURE(test::UseScatteredGamePalette());
    gReleased.clear();
    gTicks = 0;
    UseDisplay(1024, 4);
  }
  void TearDown() override {
    FreeSprite(&sprite_);
    ResetProgram();
    folder_.Leave();
  }

  static void UseDisplay(int width, int colourMode) { test::UseSpriteDisplay(width, colourMode); }

  // Compares contents, not addresses: the live table counts as the game's when its cells equal the
  // saved copy.
  static bool GameCubeIsLive() {
    return std::memcmp(gPalette.inverseColourTable, gPalette.savedInverseColourTable,
                       kInverseTableBytes) == 0;
  }

  // Two raw frames, two palettes (the second one is in use), no cube.
  static SpriteBytes GoodFile() {
    // The values are chosen so that mistakes show. The frames differ in size, key and pixels (0 to
    // 121 in steps of 11, then 200 to 203), the first hot spot has a negative part, and the first
    // palette is all ones, so using it in place of the second is noticed.
    SpriteBytes f;
    f.frames.push_back(RawFrame(4, 3, [](size_t i) { return i * 11; }, 3));
    f.frames.push_back(RawFrame(2, 2, [](size_t i) { return 200 + i; }, 9));
    f.frames[0].hotX = 1;
    f.frames[0].hotY = -2;
    f.frames[1].rawFlag = 1;
    f.palettes = {std::vector<uint8_t>(768, 1), ScatteredColours(3)};
    return f;
  }

  test::CurrentTempFolder folder_;
  Sprite sprite_ = {};
};

TEST_F(SpriteTest, ParsesEveryFieldOfAGoodFile) {
  // The sink is a buffer owned by the caller that receives a copy of the palette. It lives on this
  // test's stack, so the pointer must not outlast the test; TearDown resets the program.
  uint8_t sink[768] = {};
  gSprites.paletteSink = sink;
  SpriteBytes f = GoodFile();
  std::vector<uint8_t> bytes = f.Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);

  EXPECT_STREQ(sprite_.magic, "SPRITE");
  EXPECT_EQ(sprite_.frameCount, 2);
  EXPECT_EQ(sprite_.paletteCount, 2);
  EXPECT_EQ(sprite_.storageMode, 0);
  // Parsing alone decodes nothing, so lastDecoded is -1, which is no frame's index, and the work
  // buffers are still null.
  EXPECT_EQ(sprite_.lastDecoded, -1);
  EXPECT_EQ(sprite_.decodeBuffer, nullptr);
  EXPECT_EQ(sprite_.deltaBuffer, nullptr);
  EXPECT_EQ(sprite_.spare, nullptr);
  EXPECT_EQ(sprite_.effectScratch, nullptr);
  EXPECT_NE(sprite_.paletteLut, nullptr);
  for (int i = 0; i < 2; ++i) {
    const SpriteFrame& got = sprite_.frames[i];
    const FrameBytes& want = f.frames[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.hotX, want.hotX);
    EXPECT_EQ(got.hotY, want.hotY);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.rawFlag, want.rawFlag);
    EXPECT_EQ(got.storedSize, static_cast<int32_t>(want.stored.size()));
    EXPECT_EQ(std::memcmp(got.pixels, want.stored.data(), want.stored.size()), 0);
    for (uint8_t* plane : got.planes) EXPECT_EQ(plane, nullptr);
  }
  // The last palette read is the one in use, in the copy, the global and the sink alike.
  EXPECT_EQ(std::memcmp(sprite_.palette, f.palettes[1].data(), 768), 0);
  EXPECT_EQ(std::memcmp(gSprites.palette, f.palettes[1].data(), 768), 0);
  EXPECT_EQ(std::memcmp(sink, f.palettes[1].data(), 768), 0);
}

TEST_F(SpriteTest, SixBitPaletteComponentsAreTimesFourKeepingTheLowByte) {
  SpriteBytes f = GoodFile();
  f.paletteFlag = formats::kSpritePalette6Bit;
  f.palettes = {std::vector<uint8_t>(768, 0)};
  // Only the low byte of the product is kept: 64 x 4 = 256 reads as 0, 65 x 4 = 260 as 4, and 255
  // x 4 = 1020 as 252, the same as 63.
  const uint8_t stored[] = {63, 64, 65, 255, 1};
  const uint8_t read[] = {252, 0, 4, 252, 4};
  std::memcpy(f.palettes[0].data(), stored, sizeof stored);
  std::vector<uint8_t> bytes = f.Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  for (size_t i = 0; i < sizeof read; ++i) {
    EXPECT_EQ(sprite_.palette[i], read[i]) << i;
    EXPECT_EQ(gSprites.palette[i], read[i]) << i;
  }
}

// Files that must be refused, each a small change to a good one. Every refusal empties the
// target and detaches its objects, and holds no memory (the sanitize build checks leaks).
struct BadFile {
  const char* name;
  // Changes the description before the bytes are built, so the rest of the file stays consistent
  // with it. Null when the case doesn't need it.
  std::function<void(SpriteBytes&)> fields;
  // Changes the finished bytes, for cuts and damage that the description cannot express. It runs
  // after fields, and may be null too.
  std::function<void(std::vector<uint8_t>&)> bytes;
};

// Packs a cube of size equal cells into an RDC block. A result of 0 or less from RdcCompress gives
// an empty block rather than a huge size from the cast.
std::vector<uint8_t> PackedCube(size_t size, uint8_t fill) {
  std::vector<uint8_t> cells(size, fill), block(size);
  int32_t n = RdcCompress(cells.data(), static_cast<int32_t>(size), block.data());
  block.resize(static_cast<size_t>(n > 0 ? n : 0));
  return block;
}

// The sizes used here are a 104-byte header, 68 bytes for each frame record, and frames of 12 and
// 4 pixels. Most rows break one rule and keep the rest of the file in agreement, so that an
// unrelated check doesn't hide the one meant.
const BadFile kBadFiles[] = {
    {"empty", nullptr, [](auto& b) { b.clear(); }},
    {"header only", nullptr, [](auto& b) { b.resize(104); }},
    {"cut inside the header", nullptr, [](auto& b) { b.resize(60); }},
    {"wrong magic", nullptr, [](auto& b) { b[5] = 'X'; }},
    {"magic with no NUL after it", nullptr, [](auto& b) { b[6] = '!'; }},
    {"16 bits per pixel", [](auto& f) { f.bitsPerPixel = 16; }, nullptr},
    {"version 2", [](auto& f) { f.version = 2; }, nullptr},
    {"storage mode 3", [](auto& f) { f.storageMode = 3; }, nullptr},
    {"no frames", [](auto& f) { f.frameCount = 0; }, nullptr},
    {"negative frame count", [](auto& f) { f.frameCount = -1; }, nullptr},
    {"huge frame count", [](auto& f) { f.frameCount = INT32_MAX; }, nullptr},
    // 68 x 2^30 is 0 in 32 bits: the table's size must be compared in 64.
    {"frame table wrapping 32 bits", [](auto& f) { f.frameCount = 0x40000000; }, nullptr},
    {"ends right after the frame records", nullptr, [](auto& b) { b.resize(104 + 2 * 68); }},
    {"negative width and height", [](auto& f) {
       // -4 x -3 is 12, the right pixel count, so comparing the product with the sizes is not
       // enough: the signs have to be looked at.
       f.frames[0].width = -4;
       f.frames[0].height = -3;
     }, nullptr},
    {"unpacked size not width x height", [](auto& f) { f.frames[0].unpackedSize = 11; }, nullptr},
    {"width x height beyond 32 bits", [](auto& f) {
       // 65536 x 65536 is 2^32, which is 0 in 32 bits and would then agree with the unpacked size
       // of 0 and the empty data.
       f.frames[0].width = 65536;
       f.frames[0].height = 65536;
       f.frames[0].unpackedSize = 0;
       f.frames[0].stored.clear();
     }, nullptr},
    {"no rows but a huge width", [](auto& f) {
       // With no rows the product is 0 whatever the width is, so it says nothing about a width of
       // 2^30.
       f.frames[0].width = 1 << 30;
       f.frames[0].height = 0;
       f.frames[0].stored.clear();
     }, nullptr},
    {"raw frame stored short", [](auto& f) {
       // The record and the data agree on 11 bytes, so everything behind them is still in step.
       // What is wrong is that a raw 4 x 3 frame needs 12.
       f.frames[0].storedSize = 11;
       f.frames[0].stored.pop_back();
     }, nullptr},
    {"raw-flagged frame stored long", [](auto& f) {
       // In a packed file a frame with rawFlag set still holds plain pixels, so the 2 x 2 frame
       // must have exactly 4 bytes, not 5.
       f.storageMode = 1;
       f.frames[1].storedSize = 5;
       f.frames[1].stored.push_back(0);
     }, nullptr},
    {"negative stored size", [](auto& f) {
       f.storageMode = 1;
       f.frames[0].storedSize = -1;
     }, nullptr},
    {"packed frame far larger than its block", [](auto& f) {
       // 400,000,000 pixels still fit in 32 bits, so no overflow gives this one away; the size has
       // to be weighed against the 12 bytes stored.
       f.storageMode = 1;
       f.frames[0].width = 20000;
       f.frames[0].height = 20000;
     }, nullptr},
    {"second palette missing", [](auto& f) { f.palettes.pop_back(); f.paletteCount = 2; }, nullptr},
    {"huge palette count", [](auto& f) { f.paletteCount = INT32_MAX; }, nullptr},
    {"cube larger than the file", [](auto& f) { f.inverseTableSize = 100000; }, nullptr},
    {"cube size INT32_MIN", [](auto& f) { f.inverseTableSize = INT32_MIN; }, nullptr},
    {"15-bit cube that is no RDC block", [](auto& f) { f.cube.assign(40, 0xFF); }, nullptr},
    {"15-bit cube one byte short", [](auto& f) { f.cube = PackedCube(32767, 12); }, nullptr},
    {"5-6-5 cube of the 15-bit size", [](auto& f) {
       // The negative sign marks a 5-6-5 cube, which has 65536 cells. This block unpacks correctly
       // but to half of that.
       f.cube = PackedCube(32768, 12);
       f.cubeSign = -1;
     }, nullptr},
    {"last frame cut short", nullptr, [](auto& b) { b.pop_back(); }},
};

TEST_F(SpriteTest, MalformedFilesAreRefusedAndLeaveTheSlotEmpty) {
  // The cube rows need a display whose switch has cubes read; with it off, a bad cube is stepped
  // over and the file is accepted.
  UseDisplay(800, 1);
  gSprites.releasedHook = RecordRelease;
  const std::vector<uint8_t> good = GoodFile().Build();
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    SpriteBytes f = GoodFile();
    if (c.fields) c.fields(f);
    std::vector<uint8_t> bytes = f.Build();
    if (c.bytes) c.bytes(bytes);
    // The slot is filled with a good sprite first, so that the refusal has something to empty and
    // release.
    ASSERT_EQ(ParseSprite(&sprite_, good.data(), good.size()), 1);
    // Cleared after the good parse, so a release found below can only come from the refused one.
    gReleased.clear();
    EXPECT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(IsEmpty(sprite_));
    EXPECT_NE(std::find(gReleased.begin(), gReleased.end(), &sprite_), gReleased.end());
  }
}

TEST_F(SpriteTest, BoundaryFilesAreAccepted) {
  // The bytes are already built when an edit runs. An edit that changes the description must
  // therefore build them again itself, while one that changes the bytes leaves the description
  // alone.
  const std::pair<const char*, std::function<void(SpriteBytes&, std::vector<uint8_t>&)>> cases[] = {
      {"bytes behind the magic's NUL", [](auto&, auto& b) { b[7] = 'Z'; }},
      {"one pixel after the frame record", [](auto& f, auto& b) {
         f.frames = {RawFrame(1, 1, [](size_t) { return 5; })};
         f.palettes.clear();
         b = f.Build();
         ASSERT_EQ(b.size(), 104u + 68 + 1);
       }},
      // A frame stored in no bytes still owns a buffer, which must be released with it.
      {"packed file with an empty frame", [](auto& f, auto& b) {
         f.storageMode = 1;
         f.frames[0] = FrameBytes{};
         b = f.Build();
       }},
  };
  for (const auto& [name, edit] : cases) {
    SCOPED_TRACE(name);
    SpriteBytes f = GoodFile();
    std::vector<uint8_t> bytes = f.Build();
    edit(f, bytes);
    EXPECT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
    FreeSprite(&sprite_);
  }
}

TEST_F(SpriteTest, PaletteLutFollowsTheDisplayFormat) {
  struct Case {
    int colourMode;
    uint8_t r, g, b;
    uint32_t pixel;
  };
  // The expected values round to the nearest step and stop at the top. In 5 bits 4 gives (4 + 4) /
  // 8 = 1 and 3 gives 0, 243 gives 30 and 251 gives 31; 255 would reach 32 and is held at 31.
  // Six-bit green works in steps of 4, so 2 gives 1 and 1 gives 0.
  const Case cases[] = {
      {1, 255, 255, 255, 0x7FFF}, {1, 4, 4, 4, 0x0421},    {1, 3, 3, 3, 0x0000},
      {1, 251, 0, 0, 0x7C00},     {1, 243, 0, 0, 0x7800},  {2, 255, 255, 255, 0xFFFF},
      {2, 0, 2, 0, 0x0020},       {2, 0, 1, 0, 0x0000},    {2, 4, 0, 4, 0x0801},
      {2, 0, 253, 0, 0x07E0},     {3, 0x12, 0x34, 0x56, 0x123456},
      {4, 0xFE, 0x01, 0x80, 0xFE0180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.colourMode << " rgb " << int{c.r} << ","
                                    << int{c.g} << "," << int{c.b});
    UseDisplay(1024, c.colourMode);
    SpriteBytes f = GoodFile();
    f.palettes = {std::vector<uint8_t>(768, 0)};
    // Bytes 21 to 23 are the three components of entry 7, the entry read back below.
    f.palettes[0][21] = c.r;
    f.palettes[0][22] = c.g;
    f.palettes[0][23] = c.b;
    std::vector<uint8_t> bytes = f.Build();
    ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
    ASSERT_NE(sprite_.paletteLut, nullptr);
    // The table holds 16-bit pixels up to mode 2 and 32-bit pixels above it, so the member read
    // has to match the mode.
    uint32_t got = c.colourMode <= 2 ? sprite_.paletteLut->u16[7] : sprite_.paletteLut->u32[7];
    EXPECT_EQ(got, c.pixel);
  }
}

TEST_F(SpriteTest, EightBitSpritesUseTheGamePaletteAndNoLut) {
  UseDisplay(1024, 0);
  SpriteBytes f = GoodFile();
  std::vector<uint8_t> bytes = f.Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  EXPECT_EQ(sprite_.paletteLut, nullptr);
  // In 8-bit mode the sprite's own copy is the game palette, while the global copy keeps the
  // file's colours. The two must not be expected to agree as they do in the other modes.
  EXPECT_EQ(std::memcmp(sprite_.palette, gPalette.gamePalette, 768), 0);
  EXPECT_EQ(std::memcmp(gSprites.palette, f.palettes[1].data(), 768), 0);  // still the file's
  EXPECT_TRUE(GameCubeIsLive());
}

TEST_F(SpriteTest, FileCubeIsLiveDuringTheParseAndTheGameCubeAfterEveryLoad) {
  UseDisplay(1024, 2);
  // No cube in the file: one is built from the file's palette.
  SpriteBytes plain = GoodFile();
  std::vector<uint8_t> bytes = plain.Build();
  // ParseSprite leaves the sprite's cube in the live table. Putting the game's cube back is left
  // to LoadSprite, so calling the parser directly makes the cube visible here.
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  std::vector<uint8_t> own(kInverseTableBytes);
  BuildInverseColourTableFast(plain.palettes[1].data(), own.data());
  EXPECT_EQ(std::memcmp(gPalette.inverseColourTable, own.data(), own.size()), 0);

  // A 15-bit cube is taken as it is.
  SpriteBytes cube15 = GoodFile();
  std::vector<uint8_t> cells(32768);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i >> 6);
  // The block first gets as much room as its input, because RdcCompress writes through a bare
  // pointer; the second resize cuts it to the length returned.
  cube15.cube.resize(cells.size());
  cube15.cube.resize(static_cast<size_t>(
      RdcCompress(cells.data(), static_cast<int32_t>(cells.size()), cube15.cube.data())));
  bytes = cube15.Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  EXPECT_EQ(std::memcmp(gPalette.inverseColourTable, cells.data(), cells.size()), 0);

  // A 5-6-5 cube: each 15-bit cell takes the 5-6-5 cell whose lowest green bit is 0.
  SpriteBytes cube565 = GoodFile();
  std::vector<uint8_t> cells565(65536);
  // The lowest green bit is bit 5 of j and becomes the lowest bit of the value, so the two cells
  // that differ only in that bit hold different values and taking the wrong one is caught.
  for (size_t j = 0; j < cells565.size(); ++j)
    cells565[j] = static_cast<uint8_t>((j >> 5) ^ ((j & 31) >> 3));
  cube565.cube.resize(cells565.size());
  cube565.cube.resize(static_cast<size_t>(RdcCompress(
      cells565.data(), static_cast<int32_t>(cells565.size()), cube565.cube.data())));
  cube565.cubeSign = -1;
  bytes = cube565.Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  for (int i = 0; i < kInverseTableBytes; ++i) {
    // Green moves up one place more than in the 15-bit index because its lowest bit is left 0:
    // cell 0x0020, green 1, reads 5-6-5 cell 0x0040.
    int r = i >> 10 & 31, g = i >> 5 & 31, b = i & 31;
    ASSERT_EQ(gPalette.inverseColourTable[i], cells565[r << 11 | g << 6 | b]) << i;
  }

  // Through LoadSprite the game's cube is back afterwards, after a failed load too.
  std::vector<uint8_t> cutShort = bytes;
  // The lost byte belongs to the last frame, which lies behind the cube, so this file is damaged
  // only after a cube that is itself good.
  cutShort.pop_back();
  ASSERT_TRUE(test::WriteBytes("GOOD.IMG", bytes));
  ASSERT_TRUE(test::WriteBytes("BAD.IMG", cutShort));
  EXPECT_EQ(LoadSprite(&sprite_, "GOOD.IMG"), 1);
  EXPECT_TRUE(GameCubeIsLive());
  EXPECT_EQ(LoadSprite(&sprite_, "BAD.IMG"), 0);
  EXPECT_TRUE(GameCubeIsLive());
  EXPECT_TRUE(IsEmpty(sprite_));
}

TEST_F(SpriteTest, CubeIsSteppedOverUnreadWhenTheSwitchIsOff) {
  // The fixture's display turned the switch on, so it has to be cleared after SetUp. The same 40
  // bytes are refused as a cube when the switch is on.
  gSprites.colourCubeOnLoad = 0;
  SpriteBytes f = GoodFile();
  f.cube.assign(40, 0xFF);  // not an RDC block
  std::vector<uint8_t> bytes = f.Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  EXPECT_TRUE(GameCubeIsLive());
  EXPECT_EQ(sprite_.frames[1].pixels[0], 200);  // the frames after the cube are in step
}

TEST_F(SpriteTest, UnreadableFileLeavesTheSlotAndItsObjects) {
  std::vector<uint8_t> bytes = GoodFile().Build();
  ASSERT_EQ(ParseSprite(&sprite_, bytes.data(), bytes.size()), 1);
  gSprites.releasedHook = RecordRelease;
  // A file that can't be read is unlike a malformed one: nothing is parsed, so the sprite already
  // in the slot stays and no release is reported.
  EXPECT_EQ(LoadSprite(&sprite_, "NOWHERE.IMG"), 0);
  EXPECT_TRUE(gReleased.empty());
  EXPECT_NE(sprite_.frames, nullptr);
}

// A frame holding every index, the key 7, loaded through the whole pipeline.
TEST_F(SpriteTest, LoadedPixelsAreTheKeyZeroOrAGameColourInEightBit) {
  UseDisplay(1024, 0);
  SpriteBytes f;
  // 16 x 16 pixels are exactly the 256 indices, so the position of a pixel is also the index it
  // had in the file.
  f.frames.push_back(RawFrame(16, 16, [](size_t i) { return i; }, 7));
  f.palettes = {ScatteredColours(11)};
  ASSERT_TRUE(test::WriteBytes("ALL.IMG", f.Build()));
  ASSERT_EQ(LoadSprite(&sprite_, "ALL.IMG"), 1);
  const SpriteFrame& fr = sprite_.frames[0];
  EXPECT_EQ(fr.key, 0);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    if (i == 7) {
      EXPECT_EQ(fr.pixels[i], 0);
    } else {
      // This takes in index 0, which is an ordinary colour in this file. It must move to a game
      // colour, because 0 is the key after the load and the pixel would vanish.
      EXPECT_GE(fr.pixels[i], kFirstGameColour);
      EXPECT_LE(fr.pixels[i], kLastGameColour);
    }
  }
}

TEST_F(SpriteTest, DirectColourLoadRemapsOnlyTheKeyAndTheStaticIndices) {
  UseDisplay(1024, 1);
  SpriteBytes f;
  f.frames.push_back(RawFrame(16, 16, [](size_t i) { return i; }, 7));
  f.palettes = {ScatteredColours(11)};
  ASSERT_TRUE(test::WriteBytes("ALL.IMG", f.Build()));
  ASSERT_EQ(LoadSprite(&sprite_, "ALL.IMG"), 1);
  std::vector<uint8_t> own(kInverseTableBytes);
  BuildInverseColourTableFast(f.palettes[0].data(), own.data());
  // Finds the expected index by looking the colour up in a cube built from the file's own palette,
  // with the top 5 bits of each component as the cell.
  auto ownIndex = [&](int i) {
    const uint8_t* c = f.palettes[0].data() + i * 3;
    return own[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)];
  };
  const SpriteFrame& fr = sprite_.frames[0];
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    bool isStatic = i < kFirstGameColour || i > kLastGameColour;
    // The key is tested first: index 7 must become 0 even though it may also count as static.
    uint8_t want = i == 7 ? 0 : isStatic ? ownIndex(i) : static_cast<uint8_t>(i);
    EXPECT_EQ(fr.pixels[i], want);
  }
  EXPECT_NE(sprite_.paletteLut, nullptr);
  EXPECT_TRUE(GameCubeIsLive());
}

// Same size, different hot spots: on 800x600 the frames resample to different sizes, which
// delta storage cannot hold; the sprite still loads, packed frame by frame.
TEST_F(SpriteTest, DeltaFileWhoseFramesRescaleUnequallyStillLoads) {
  UseDisplay(800, 4);
  SpriteBytes raw;
  raw.frames.push_back(RawFrame(20, 20, [](size_t i) { return 20 + i % 7; }));
  raw.frames.push_back(RawFrame(20, 20, [](size_t i) { return 20 + i % 5; }));
  raw.frames[1].hotX = 1;  // 20 columns: 16 wide at hot 0, 15 at hot 1
  raw.palettes = {ScatteredColours(5)};
  std::vector<uint8_t> bytes = raw.Build();
  Sprite delta = {};
  // Parsed rather than loaded, so that the frames keep their common size of 20 x 20, which delta
  // storage needs. A load on this display would resample them.
  ASSERT_EQ(ParseSprite(&delta, bytes.data(), bytes.size()), 1);
  ASSERT_EQ(SetSpriteStorage(delta, formats::kSpriteStorageDelta), 1);
  SpriteBytes f = raw;
  f.storageMode = formats::kSpriteStorageDelta;
  for (int i = 0; i < 2; ++i) {
    const SpriteFrame& fr = delta.frames[i];
    // The stored bytes only make sense together with each frame's rawFlag and deltaKey, so all
    // three are carried over. They are copied out before the sprite that owns the pixels is freed.
    f.frames[i].stored.assign(fr.pixels, fr.pixels + fr.storedSize);
    f.frames[i].rawFlag = fr.rawFlag;
    f.frames[i].deltaKey = fr.deltaKey;
  }
  FreeSprite(&delta);
  ASSERT_TRUE(test::WriteBytes("DELTA.IMG", f.Build()));

  ASSERT_EQ(LoadSprite(&sprite_, "DELTA.IMG"), 1);
  EXPECT_EQ(sprite_.storageMode, formats::kSpriteStoragePacked);
  EXPECT_NE(sprite_.frames[0].width, sprite_.frames[1].width);
}

// A loaded sprite is prepared for drawing after every load pass (the key moved to 0, static
// indices remapped, frames resampled on a scaled display), whatever the file's storage: each
// prepared frame draws exactly what its own decoded frame draws.
TEST_F(SpriteTest, LoadedSpritesDrawFromPreparedFramesWhatTheirFramesShow) {
  struct Case {
    int width, colourMode;
    int32_t storage;
  };
  // The cases mix the three storage modes with the colour modes 0 to 4, at full width and at two
  // scaled widths.
  const Case cases[] = {{1024, 0, formats::kSpriteStorageDelta},
                        {1024, 1, formats::kSpriteStoragePacked},
                        {800, 2, formats::kSpriteStorageDelta},
                        {1024, 3, formats::kSpriteStorageRaw},
                        {800, 4, formats::kSpriteStorageDelta},
                        {640, 0, formats::kSpriteStoragePacked}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, mode " << c.colourMode << ", storage "
                                    << c.storage);
    UseDisplay(c.width, c.colourMode);
    SpriteFileContents contents;
    for (int f = 0; f < 3; ++f) {
      // Runs of game colours around the key 5, a static index and holes.
      SpriteFileFrame fr = test::Frame(24, 20, 12, 10, [f](size_t i) {
        // Colours change every 4 columns, giving short runs from 20 to 49. Every ninth diagonal is
        // the key 5 and cuts the runs, and column 3 holds 250, outside the game colours. Adding f
        // shifts the pattern, so drawing the wrong frame would show.
        const size_t x = i % 24, y = i / 24;
        return (x + y + f) % 9 == 0 ? 5 : x == 3 ? 250 : 20 + (x / 4 + y + f) % 30;
      });
      fr.key = 5;
      contents.frames.push_back(std::move(fr));
    }
    contents.palettes = {ScatteredColours(9)};
    contents.storageMode = c.storage;
    std::string error;
    ASSERT_TRUE(WriteSpriteFile("RUNS.IMG", contents, &error)) << error;
    ASSERT_EQ(LoadSprite(&sprite_, "RUNS.IMG"), 1);
    // The colour mode number is also the pixel format's value, so one number picks the load's
    // display and the surfaces drawn on.
    const auto format = static_cast<plat::PixelFormat>(c.colourMode);
    const int bpp = plat::BytesPerPixel(format);
    for (int32_t f = 0; f < sprite_.frameCount; ++f) {
      const SpriteFrame& fr = sprite_.frames[f];
      const RunFrame* runs = PreparedFrame(sprite_, f, format, sprite_.paletteLut);
      ASSERT_NE(runs, nullptr) << "frame " << f;
      ASSERT_EQ(DecodeSpriteFrame(sprite_, f), 1);
      // Both surfaces start with the same fill, so a key pixel that one of the two draws and the
      // other skips shows up. At (5, 4) a 24 x 20 frame ends inside 40 x 30, so clipping plays no
      // part.
      std::vector<uint8_t> plain(40 * 30 * bpp, 0x3C), prepared = plain;
      const plat::Surface a{plain.data(), 40, 30, 40 * bpp, format};
      const plat::Surface b{prepared.data(), 40, 30, 40 * bpp, format};
      // The decoded frame drawn pixel by pixel is the reference, with the same key and lookup
      // table that the runs were prepared from.
      DrawFrame8(a, ScreenClip(a), 5, 4, fr.width, fr.height, FramePixels(sprite_, f), fr.key,
                 sprite_.paletteLut);
      DrawFrameRuns(b, ScreenClip(b), 5, 4, *runs, format);
      EXPECT_EQ(plain, prepared) << "frame " << f;
      // Without this check, two draws that both did nothing would count as equal.
      EXPECT_NE(plain, std::vector<uint8_t>(plain.size(), 0x3C)) << "frame " << f;
    }
    FreeSprite(&sprite_);
  }
}

TEST_F(SpriteTest, SpriteListLoadsEveryRowItCanAndReportsTheRest) {
  std::vector<uint8_t> bytes = GoodFile().Build();
  ASSERT_TRUE(test::WriteBytes("A.IMG", bytes));
  gSprites.listTickHook = CountTick;
  // The last member starts at 9, neither 0 nor 1, so the result has to be written for each row,
  // the skipped and failed ones included.
  SpriteFileEntry rows[] = {
      {"A.IMG", 3, 9}, {"", 4, 9}, {"A.IMG", 5, 9}, {"A.IMG", 600, 9},
      {"MISSING.IMG", 6, 9}, {"A.IMG", 7, 9},
  };
  // The list goes on after a failure: slot 600 and the missing file make the result 0, yet the row
  // behind them is still loaded.
  EXPECT_EQ(LoadSpriteList(rows, 6), 0);
  const int loaded[] = {1, 0, 1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[i].loaded, loaded[i]) << i;
  // Three rows loaded and three ticks: the empty name, the refused slot and the missing file don't
  // tick.
  EXPECT_EQ(gTicks, 3);
  EXPECT_NE(gSprites.table[3].frames, nullptr);
  EXPECT_NE(gSprites.table[3].frames, gSprites.table[5].frames);  // one copy per slot
  EXPECT_NE(gSprites.table[7].frames, nullptr);
  EXPECT_EQ(gSprites.table[6].frames, nullptr);

  // Numbers outside the table, 600 and -1, count as not loaded.
  const std::pair<int32_t, int> slots[] = {{3, 1}, {4, 0}, {6, 0}, {7, 1}, {8, 0}, {600, 0},
                                           {-1, 0}};
  for (auto [slot, want] : slots) EXPECT_EQ(IsSpriteSlotLoaded(slot), want) << slot;

  SpriteFileEntry all[] = {{"A.IMG", 1, 0}, {"", 2, 0}};
  EXPECT_EQ(LoadSpriteList(all, 2), 1);  // a skipped row does not count against the list
  // A null list or a count of 0 is a failure, not a list with nothing to do.
  EXPECT_EQ(LoadSpriteList(nullptr, 2), 0);
  EXPECT_EQ(LoadSpriteList(all, 0), 0);
}

}  // namespace
}  // namespace tc
