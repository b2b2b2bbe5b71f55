/*
 * Writes font strips with the font writer and reads them back through the engine's own loader, so
 * that both must agree on size, storage, palette and glyph columns. A box-drawing callback gives
 * the glyphs known inks, which lets a test tell from one pixel what landed where. The tests work
 * on the global font, sprite and video state, inside the fixture's temporary folder, and write the
 * strips there before loading them. They also cover input the writer must turn down and the
 * loading of all fonts together with their layers.
 */
#include "tools/font_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "tests/graphics/text/text_fixture.h"

namespace tc {
namespace {

using test::TextTest;

// Each glyph a box outline in its own game colour, a cross-bar on its second row.
uint8_t InkOf(uint8_t code) { return static_cast<uint8_t>(kFirstGameColour + code % 200); }
// Pixels off the box are left as they came, so the zero checked later inside W relies on the cell
// being handed over cleared. Inks repeat only for codes 200 apart.
void DrawBox(uint8_t code, int32_t w, int32_t h, uint8_t* cell) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (y == 0 || y == 1 || y == h - 1 || x == 0 || x == w - 1) cell[y * w + x] = InkOf(code);
}

class FontWriterTest : public TextTest {
 protected:
  // Takes the game palette as it stands at the call, so it runs after the display mode is set. A
  // failed ASSERT in here ends only this function; the calling test goes on.
  static void WriteAllFonts() {
    std::filesystem::create_directories("RES/FONT");
    for (const Font* f : {&gText.font1G, &gText.font1W, &gText.msgFont, &gText.font5x5}) {
      std::string path = f->fileName, error;
      // Where a backslash is an ordinary file name character, the unchanged path would not lead
      // into the folder created above.
      for (char& c : path)
        if (c == '\\') c = '/';
      ASSERT_TRUE(WriteFontStrip(path.c_str(), *f, GamePalette(), DrawBox, &error)) << error;
    }
  }
};

// Every display mode loads the same strip unscaled, each glyph's box at its table column.
TEST_F(FontWriterTest, StripsLoadBackInEveryMode) {
  // Built once in memory as the reference for all 15 loads below, three widths by five modes.
  SpriteFileContents written;
  std::string error;
  ASSERT_TRUE(BuildFontStrip(gText.msgFont, GamePalette(), DrawBox, &written, &error)) << error;
  ASSERT_EQ(written.frames.size(), 1u);
  EXPECT_EQ(written.frames[0].width, 1342);
  EXPECT_EQ(written.frames[0].height, 22);
  EXPECT_EQ(written.storageMode, formats::kSpriteStorageRaw);
  EXPECT_EQ(written.cube, SpriteCube::kNone);
  EXPECT_FALSE(written.sixBitPalettes);

  for (int width : {640, 800, 1024}) {
    for (int mode = 0; mode <= 4; ++mode) {
      SCOPED_TRACE(testing::Message() << width << " mode " << mode);
      UseMode(width, mode);
      WriteAllFonts();
      // Read before the load, so the checks after it catch a loader that changes these switches
      // for its own use and does not put them back.
      const int32_t scaled = gVideo.displayInfo.Scaled, cube = gSprites.colourCubeOnLoad;
      ASSERT_EQ(LoadFont(&gText.msgFont), 1);
      EXPECT_EQ(gVideo.displayInfo.Scaled, scaled);
      EXPECT_EQ(gSprites.colourCubeOnLoad, cube);
      EXPECT_EQ(gText.msgFont.stripWidth, 1342);
      EXPECT_EQ(gText.msgFont.stripHeight, 22);
      EXPECT_EQ(gText.msgFont.stripPixels, gText.msgFont.sprite.frames[0].pixels);
      EXPECT_TRUE(std::equal(written.frames[0].pixels.begin(), written.frames[0].pixels.end(),
                             gText.msgFont.stripPixels));
      EXPECT_EQ(std::memcmp(gText.msgFont.palette, gPalette.gamePalette, kPaletteBytes), 0);
      const CharEntry& w = gText.msgFont.charTable['W'];
      ASSERT_EQ(w.width, 26);
      // The strip is stored row by row, so index w.x is the top left pixel of W. Its ink is the
      // first game colour plus 87, the code of W.
      EXPECT_EQ(gText.msgFont.stripPixels[w.x], InkOf('W'));
      EXPECT_EQ(gText.msgFont.stripPixels[2 * 1342 + w.x + 1], 0);  // inside the box
    }
  }
}

TEST_F(FontWriterTest, Refusals) {
  struct Case {
    const char* what;
    const Font* font;
    size_t paletteBytes;
    uint8_t ink;
  };
  // The fonts are spoiled as copies, which leaves the global one intact for the other cases.
  Font noList = gText.font5x5;
  noList.glyphList = nullptr;
  Font flat = gText.font5x5;
  flat.lineHeight = 0;
  // Each case breaks one rule: inks 9 and 246 lie just outside 10 to 245, and 767 bytes are one
  // short of 256 colours of 3. Where the ink is 10, the refusal has to come from the other fault.
  const Case cases[] = {
      {"index 9", &gText.font5x5, 768, 9},     {"index 246", &gText.font5x5, 768, 246},
      {"index 255", &gText.font5x5, 768, 255}, {"short palette", &gText.font5x5, 767, 10},
      {"no glyph list", &noList, 768, 10},     {"no line height", &flat, 768, 10},
  };
  std::filesystem::create_directories("RES/FONT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> palette(c.paletteBytes, 40);
    const uint8_t ink = c.ink;
    auto draw = [ink](uint8_t code, int32_t w, int32_t h, uint8_t* cell) {
      DrawBox(code, w, h, cell);
      if (code == 'Z') cell[w * h - 1] = ink;  // one stray pixel in the last glyph's corner
    };
    std::string error;
    EXPECT_FALSE(WriteFontStrip("RES/FONT/FONT5X5.IMG", *c.font, palette, draw, &error));
    EXPECT_FALSE(error.empty());
    // Holds only while no case has written the file, which is why the accepted writes come last.
    EXPECT_FALSE(std::filesystem::exists("RES/FONT/FONT5X5.IMG"));
  }
  std::string error;
  EXPECT_FALSE(
      WriteFontStrip("RES/FONT/FONT5X5.IMG", gText.font5x5, GamePalette(), nullptr, &error));
  // Ink 10 and 245, the ends of the game's colours, are fine.
  for (uint8_t ink : {uint8_t{10}, uint8_t{245}}) {
    auto draw = [ink](uint8_t, int32_t w, int32_t h, uint8_t* cell) { cell[w * h - 1] = ink; };
    EXPECT_TRUE(WriteFontStrip("RES/FONT/FONT5X5.IMG", gText.font5x5, GamePalette(), draw, &error))
        << error;
  }
}

TEST_F(FontWriterTest, LoadFontsNeedsEveryFontAndRunsEveryStep) {
  WriteAllFonts();
  ASSERT_EQ(LoadFonts(), 1);
  struct Layer {
    const TextLayer* layer;
    uint32_t slot, object;
    int32_t width, height;
    const Font* font;
  };
  const Layer layers[] = {{&gText.mainTextLayer, 471, 1001, 1024, 768, &gText.font1G},
                          {&gText.bannerTextLayer, 470, 1000, 400, 80, &gText.font1W},
                          {&gText.goalTextLayer, 473, 1003, 350, 40, &gText.font1W},
                          {&gText.hintTextLayer, 475, 1005, 1024, 30, &gText.font1G}};
  for (const Layer& l : layers) {
    SCOPED_TRACE(l.slot);
    EXPECT_EQ(l.layer->spriteSlot, l.slot);
    EXPECT_EQ(l.layer->objectIndex, l.object);
    EXPECT_EQ(l.layer->font, l.font);
    ASSERT_NE(gSprites.table[l.slot].frames, nullptr);
    EXPECT_EQ(gSprites.table[l.slot].frames[0].width, l.width);
    EXPECT_EQ(gSprites.table[l.slot].frames[0].height, l.height);
    EXPECT_EQ(gObjects.table[l.object].layer, -1);
    EXPECT_EQ(l.layer->visible, 1u);
  }

  // A lower-case goal in Font1W: only the digit is drawn, at the text's start.
  DrawTextToLayer(&gText.goalTextLayer, 0, 0, "ab1", kAlignLeft, 1, 0);
  EXPECT_EQ(gText.goalTextLayer.pixels[0], InkOf('1'));
  // The top row of a box is solid, so a zero here shows that the digit covers no more than columns
  // 0 to 8.
  EXPECT_EQ(gText.goalTextLayer.pixels[9], 0);
  EXPECT_EQ(gObjects.table[1003].layer, 201);

  std::filesystem::remove("RES/FONT/MSG_FONT.IMG");
  // Reset first, so that the pointers checked below come from the second, failing run.
  ResetProgram();
  EXPECT_EQ(LoadFonts(), 0);
  EXPECT_NE(gText.font5x5.stripPixels, nullptr);  // loaded after the failing font
  EXPECT_NE(gText.hintTextLayer.pixels, nullptr);
}

}  // namespace
}  // namespace tc
