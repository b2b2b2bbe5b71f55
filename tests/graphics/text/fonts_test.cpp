/*
 * Checks the glyph lists, the character tables built from them, text measuring and the refusals of
 * the font loader. A glyph list becomes a table indexed by character code, holding each glyph's
 * width and its column in the strip; measuring needs only that table, while loading also needs a
 * strip file of fitting size and storage. The loader tests write their files first and then look
 * at both the result and the global state left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/graphics/sprite_bytes.h"
#include "tests/graphics/text/text_fixture.h"
#include "tools/font_writer.h"

namespace tc {
namespace {

using test::TextTest;

// Has no upper bound, so the list must end in a row of code 0 or 255; the end row is not counted.
int CountRows(const GlyphRow* list) {
  int n = 0;
  while (list[n].code != 0 && list[n].code != 255) ++n;
  return n;
}

TEST(GlyphLists, HoldTheirGlyphCountsAndStripWidths) {
  struct Case {
    const GlyphRow* list;
    int glyphs;
    int32_t columns;
  };
  const Case cases[] = {{kFont1Glyphs, 68, 1096}, {kMsgFontGlyphs, 91, 1342},
                        {kFont5x5Glyphs, 40, 224}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyphs);
    EXPECT_EQ(CountRows(c.list), c.glyphs);
    // Left uninitialised on purpose of the count below: it comes out right only if the build also
    // marks the codes that are not listed.
    CharEntry table[256];
    EXPECT_EQ(BuildCharTable(c.list, table), c.columns);
    int found = 0;
    // The table has one entry per code, so a code listed twice would fill one entry and leave this
    // count below the number of rows.
    for (const CharEntry& e : table) found += e.width != kNoGlyph;
    EXPECT_EQ(found, c.glyphs);  // no character listed twice
  }
  EXPECT_EQ(gText.font1G.glyphList, kFont1Glyphs);
  EXPECT_EQ(gText.font1W.glyphList, kFont1Glyphs);
  EXPECT_EQ(gText.msgFont.glyphList, kMsgFontGlyphs);
  EXPECT_EQ(gText.font5x5.glyphList, kFont5x5Glyphs);
}

TEST(GlyphLists, CharTableStopsAtEitherEndCodeOrAfter256Rows) {
  // Of 300 rows of width 1 only 256 are read, so the last A starts at column 255 and the total is
  // 256.
  std::vector<GlyphRow> endless(300, GlyphRow{'A', 1});
  // A takes columns 0 and 1, code 200 takes 2 to 6, and the row of code 255 ends the list: 2 + 5 =
  // 7 columns, with B never reached.
  std::vector<GlyphRow> high = {{'A', 2}, {200, 5}, {255, 9}, {'B', 4}};
  CharEntry table[256];
  EXPECT_EQ(BuildCharTable(endless.data(), table), 256);
  EXPECT_EQ(table['A'].x, 255u);  // the last row read wins
  EXPECT_EQ(BuildCharTable(high.data(), table), 7);
  EXPECT_EQ(table[200].ch, 200);
  EXPECT_EQ(table[200].width, 5);
  EXPECT_EQ(table[200].x, 2u);
  EXPECT_EQ(table['B'].width, kNoGlyph);
  EXPECT_EQ(table['B'].x, 0u);
  EXPECT_EQ(BuildCharTable(nullptr, table), 0);
}

TEST(MeasureText, Table) {
  // Measuring works from the character tables alone, so no strip has to be loaded here.
  for (Font* f : {&gText.font1G, &gText.msgFont, &gText.font5x5})
    BuildCharTable(f->glyphList, f->charTable);
  struct Case {
    const Font* font;
    const char* text;
    int spacing;
    int32_t line, block;
  };
  // In font1G, A is 17 wide, B 16, W 23 and a space 7, so "A B" gives 17 + 7 + 16 = 40. The
  // literal with \xFF is split because B is a hexadecimal digit and would otherwise join the
  // escape.
  const Case cases[] = {
      {&gText.font1G, "AB", 0, 33, 33},
      {&gText.font1G, "AB", 1, 31, 31},  // spacing -1 after each glyph, the last one too
      {&gText.font1G, "", 1, 0, 0},
      {&gText.font1G, "A B", 0, 40, 40},
      {&gText.font1G, "ab", 1, 0, 0},  // no lower-case glyphs
      {&gText.font1G,
       "A\xC8\xFF"
       "B",
       0, 33, 33},  // codes from 128 up: nothing
      {&gText.font1G, "AB\nWWW", 0, 33,
       69},  // the line ends at its break; the block takes the widest
      {&gText.font1G, "WWW\nA\nB", 0, 69, 69},
      {&gText.font1G, "\nA", 0, 0, 17},
      {&gText.msgFont, "ab", 1, 33, 33},
      {&gText.font5x5, "I.1 T", 1, 25, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MeasureTextLine(c.font, c.text, c.spacing), c.line);
    EXPECT_EQ(MeasureTextBlock(c.font, c.text, c.spacing), c.block);
  }
  Font noList = {};
  EXPECT_EQ(MeasureTextLine(&noList, "AB", 0), 0);
  EXPECT_EQ(MeasureTextBlock(nullptr, "AB", 0), 0);
}

// Files LoadFont must refuse, each written through the SPRITE writer.
TEST_F(TextTest, LoadFontRefusesAndKeepsTheLoadSwitches) {
  std::filesystem::create_directories("RES/FONT");
  auto strip = [](int32_t w, int32_t h, int32_t mode) {
    SpriteFileContents c;
    SpriteFileFrame f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<size_t>(w * h), 0);
    for (size_t i = 0; i < f.pixels.size(); i += 3) f.pixels[i] = 20;
    c.frames.push_back(f);
    c.palettes.push_back(GamePalette());
    c.storageMode = mode;
    return c;
  };
  struct Case {
    const char* what;
    bool write;
    SpriteFileContents contents;
  };
  // The packed strip has the right size, 224 by 7, so only its storage can be the cause of the
  // refusal.
  const Case cases[] = {
      {"missing file", false, {}},
      {"strip lower than the line height", true, strip(224, 6, formats::kSpriteStorageRaw)},
      {"frame stored packed", true, strip(224, 7, formats::kSpriteStoragePacked)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the file of the case before; the missing-file case depends on it.
    std::filesystem::remove("RES/FONT/FONT5X5.IMG");
    std::string error;
    if (c.write) {
      ASSERT_TRUE(WriteSpriteFile("RES/FONT/FONT5X5.IMG", c.contents, &error)) << error;
    }
    // Both switches are set to 1 before the load, so a refusal that returns early without
    // restoring them shows up.
    gVideo.displayInfo.Scaled = 1;
    gSprites.colourCubeOnLoad = 1;
    EXPECT_EQ(LoadFont(&gText.font5x5), 0);
    EXPECT_EQ(gVideo.displayInfo.Scaled, 1);
    EXPECT_EQ(gSprites.colourCubeOnLoad, 1);
    EXPECT_EQ(gText.font5x5.stripPixels, nullptr);
    EXPECT_EQ(gText.font5x5.sprite.frames, nullptr);
  }
  // The same strip one row taller loads.
  std::string error;
  ASSERT_TRUE(WriteSpriteFile("RES/FONT/FONT5X5.IMG", strip(224, 7, 0), &error)) << error;
  EXPECT_EQ(LoadFont(&gText.font5x5), 1);
  EXPECT_EQ(gSprites.colourCubeOnLoad, 1);

  Font noList = {};
  EXPECT_EQ(LoadFont(&noList), 0);
  EXPECT_EQ(LoadFont(nullptr), 0);
}

// A strip that loaded once and then fails leaves no pointer into the freed strip.
TEST_F(TextTest, FailedReloadDropsTheOldStrip) {
  std::filesystem::create_directories("RES/FONT");
  auto box = [](uint8_t, int32_t w, int32_t h, uint8_t* cell) {
    for (int32_t i = 0; i < w * h; ++i) cell[i] = 30;
  };
  std::string error;
  ASSERT_TRUE(WriteFontStrip("RES/FONT/FONT5X5.IMG", gText.font5x5, GamePalette(), box, &error));
  // The first load has to succeed, or there would be no old strip pointer to drop.
  ASSERT_EQ(LoadFont(&gText.font5x5), 1);
  std::vector<uint8_t> junk(200, 7);
  ASSERT_TRUE(test::WriteBytes("RES/FONT/FONT5X5.IMG", junk));
  EXPECT_EQ(LoadFont(&gText.font5x5), 0);
  EXPECT_EQ(gText.font5x5.stripPixels, nullptr);
  EXPECT_EQ(gText.font5x5.stripWidth, 0);
}

}  // namespace
}  // namespace tc
