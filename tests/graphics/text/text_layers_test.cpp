/*
 * Draws text into small layers and compares the pixels with pictures made of letters and dots. A
 * layer is created first, which gives it a sprite in a slot and an object that shows it; drawing,
 * clearing, hiding and showing then work on that shared state. The fixture's tiny font keeps the
 * expected pictures short enough to check by hand. Later tests cover positions on scaled displays,
 * refused creations and layers whose sprite or strip has gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/objects.h"
#include "tests/graphics/text/text_fixture.h"

namespace tc {
namespace {

// The layers point to the fixture's tiny font instead of holding a copy, so a test that changes
// the font also changes what an existing layer draws.
class TextLayerTest : public test::TextTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it fills the game palette, which the tiny font copies.
    TextTest::SetUp();
    MakeTinyFont();
  }
  // A 10 x 8 layer in slot 10 shown by object 20 at depth 5, drawn with the tiny font.
  TextLayer TinyLayer() { return {10, 20, 0, 0, 5, 10, 8, &tiny_, -1, nullptr, 0, 0}; }
  SpriteObject& Object() { return gObjects.table[20]; }

  // The expected picture: blank rows but the listed ones.
  static std::vector<std::string> Expect(const std::vector<std::pair<int, std::string>>& rows) {
    // Fits only the 10 x 8 layer: a row number must be 0 to 7 and each picture 10 characters long.
    std::vector<std::string> out(8, "..........");
    for (const auto& [y, row] : rows) out[y] = row;
    return out;
  }
};

TEST_F(TextLayerTest, GoldenLines) {
  struct Case {
    const char* what;
    const char* text;
    int32_t x, y, align;
    int spacing, upper;
    std::vector<std::pair<int, std::string>> rows;
  };
  // Alignment moves the start by the line's width. "AB" is 3 + 2 = 5 wide, so centred on 5 it
  // starts at 5 - 2 = 3 and right-aligned on 10 at 5. Spacing adds one column after each glyph,
  // the last one too, which makes 7 and a centred start of 5 - 3 = 2. With this font a line break
  // moves 6 rows down, so a line after y = 1 starts on row 7 and shows one row only.
  const Case cases[] = {
      {"left", "AB", 0, 0, kAlignLeft, 0, 0, {{0, "aaabb....."}, {1, "a.abb....."}}},
      {"spacing", "AB", 0, 0, kAlignLeft, 1, 0, {{0, "aaa.bb...."}, {1, "a.a.bb...."}}},
      {"centred", "AB", 5, 0, kAlignCentre, 0, 0, {{0, "...aaabb.."}, {1, "...a.abb.."}}},
      {"centred, width 7 with spacing", "AB", 5, 0, kAlignCentre, 1, 0,
       {{0, "..aaa.bb.."}, {1, "..a.a.bb.."}}},
      {"right", "AB", 10, 0, kAlignRight, 0, 0, {{0, ".....aaabb"}, {1, ".....a.abb"}}},
      {"unknown align is left", "AB", 0, 0, 7, 0, 0, {{0, "aaabb....."}, {1, "a.abb....."}}},
      {"two lines centred, each by its own width", "A\nBB", 5, 0, kAlignCentre, 0, 0,
       {{0, "....aaa..."}, {1, "....a.a..."}, {6, "...bbbb..."}, {7, "...bbbb..."}}},
      {"a break re-aligns right", "AB\nA", 10, 0, kAlignRight, 0, 0,
       {{0, ".....aaabb"}, {1, ".....a.abb"}, {6, ".......aaa"}, {7, ".......a.a"}}},
      {"a break resets x, the next line cut at the bottom", "BB\nA", 2, 1, kAlignLeft, 0, 0,
       {{1, "..bbbb...."}, {2, "..bbbb...."}, {7, "..aaa....."}}},
      {"cut at the top left, advance kept", "AB", -2, -1, kAlignLeft, 0, 0, {{0, "abb......."}}},
      {"cut at the bottom right", "BA", 8, 7, kAlignLeft, 0, 0, {{7, "........bb"}}},
      {"upper case", "ba", 0, 0, kAlignLeft, 0, 1, {{0, "bbaaa....."}, {1, "bba.a....."}}},
      {"lower case without glyphs", "ba", 0, 0, kAlignLeft, 0, 0, {}},
      {"a glyph of code 0xE9, kept by upper-casing", "A\xE9" "B", 0, 0, kAlignLeft, 0, 1,
       {{0, "aaaebb...."}, {1, "a.aebb...."}}},
      {"codes without glyphs do not advance", "A\xC8\x01\xFF" "B", 0, 0, kAlignLeft, 0, 0,
       {{0, "aaabb....."}, {1, "a.abb....."}}},
      {"space", "A B", 0, 0, kAlignLeft, 0, 0, {{0, "aaa.bb...."}, {1, "a.a.bb...."}}},
      {"a glyph past the strip ends the text", "ADB", 0, 0, kAlignLeft, 0, 0,
       {{0, "aaa......."}, {1, "a.a......."}}},
      {"empty", "", 5, 0, kAlignCentre, 0, 0, {}},
  };
  TextLayer layer = TinyLayer();
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one layer, and drawing does not erase, so the picture of the case before has
    // to go first.
    ClearTextLayer(&layer);
    DrawTextToLayer(&layer, c.x, c.y, c.text, c.align, c.spacing, c.upper);
    EXPECT_EQ(Picture(layer), Expect(c.rows));
  }
}

TEST_F(TextLayerTest, TextIsDrawnOverWhatTheLayerHolds) {
  TextLayer layer = TinyLayer();
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  DrawTextToLayer(&layer, 0, 0, "BB", kAlignLeft, 0, 0);
  DrawTextToLayer(&layer, 0, 0, "A", kAlignLeft, 0, 0);
  // Index 0 in a glyph is transparent: the hole of the A in row 1 keeps the b drawn before it,
  // giving "abab".
  EXPECT_EQ(Picture(layer), Expect({{0, "aaab......"}, {1, "abab......"}}));
}

// With spaces of no width, the character after 1,023 leading spaces would be the 1,024th.
TEST_F(TextLayerTest, TextIsCutAfter1023Characters) {
  // Spaces then take no columns; otherwise a thousand of them would push the letters far out of
  // the 10-column layer.
  tiny_.spaceWidth = 0;
  struct Case {
    int spaces;
    int32_t x, align;
    std::string row;
  };
  // 1021 spaces and "AB" are exactly 1023 characters, so both letters survive. One more space cuts
  // the B, and right alignment on 10 then uses the width of the A alone: 10 - 3 = 7.
  const Case cases[] = {
      {1021, 0, kAlignLeft, "aaabb....."},
      {1022, 0, kAlignLeft, "aaa......."},
      {1022, 10, kAlignRight, ".......aaa"},  // aligned by what is left of the text
      {1023, 0, kAlignLeft, ".........."},
      {5000, 0, kAlignLeft, ".........."},
  };
  TextLayer layer = TinyLayer();
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spaces);
    ClearTextLayer(&layer);
    const std::string text = std::string(static_cast<size_t>(c.spaces), ' ') + "AB";
    DrawTextToLayer(&layer, c.x, 0, text.c_str(), c.align, 0, 0);
    EXPECT_EQ(Picture(layer)[0], c.row);
  }
}

TEST_F(TextLayerTest, ANewLayerIsHiddenButMarkedVisibleUntilItsFirstDraw) {
  TextLayer layer = TinyLayer();
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  const Sprite& s = gSprites.table[10];
  ASSERT_EQ(s.frameCount, 1);
  const SpriteFrame& fr = s.frames[0];
  // The layer and the sprite frame share one pixel buffer, so text drawn into the layer needs no
  // copying to be seen.
  EXPECT_EQ(fr.pixels, layer.pixels);
  EXPECT_EQ(fr.width * fr.height, fr.unpackedSize);
  EXPECT_EQ(fr.rawFlag, 1);
  EXPECT_EQ(s.storageMode, formats::kSpriteStorageRaw);
  EXPECT_NE(s.paletteLut, nullptr);
  EXPECT_EQ(Object().sprite, &s);
  // The object's own layer value hides it: -1 while hidden, the text layer's depth of 5 once
  // shown. The visible flag is kept apart from it, which is why the two can differ here.
  EXPECT_EQ(Object().layer, -1);
  EXPECT_EQ(layer.visible, 1u);
  EXPECT_EQ(layer.hasText, 0u);
  EXPECT_EQ(layer.reserved, 0);

  DrawTextToLayer(&layer, 0, 0, "", kAlignLeft, 0, 0);  // draws nothing but shows the layer
  EXPECT_EQ(layer.hasText, 1u);
  EXPECT_EQ(Object().layer, 5);

  HideTextLayer(&layer);
  EXPECT_EQ(layer.visible, 0u);
  EXPECT_EQ(Object().layer, -1);
  DrawTextToLayer(&layer, 0, 0, "A", kAlignLeft, 0, 0);
  EXPECT_EQ(Object().layer, -1);  // a hidden layer stays hidden while it changes
  // Any value but 0 would do; it lets the next check see that clearing resets the field.
  layer.reserved = 9;
  ClearTextLayer(&layer);
  EXPECT_EQ(layer.reserved, 0);
  EXPECT_EQ(Picture(layer), Expect({}));
  EXPECT_EQ(Object().layer, -1);

  ShowTextLayer(&layer);
  EXPECT_EQ(layer.visible, 1u);
  EXPECT_EQ(Object().layer, 5);
  // Clearing wipes the pixels but leaves a shown layer shown.
  ClearTextLayer(&layer);
  EXPECT_EQ(Object().layer, 5);
}

// On a scaled display the object's position is scaled, the layer's pixels are not.
TEST_F(TextLayerTest, PositionsScaleAndPixelsDoNot) {
  UseMode(640, 2);
  MakeTinyFont();
  TextLayer layer = TinyLayer();
  // Positions are given for a 1024 x 768 screen. At 640 x 480 the factor is 0.625: 370 becomes
  // 231.25 and 6 becomes 3.75, both cut to the whole number below.
  layer.x = 370;
  layer.y = 6;
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  ShowTextLayer(&layer);
  EXPECT_EQ(Object().x, 231);
  EXPECT_EQ(Object().y, 3);
  EXPECT_EQ(gSprites.table[10].frames[0].width, 10);
  DrawTextToLayer(&layer, 0, 0, "AB", kAlignLeft, 0, 0);
  EXPECT_EQ(Picture(layer), Expect({{0, "aaabb....."}, {1, "a.abb....."}}));

  UseMode(800, 0);  // 8-bit displays take no palette table
  MakeTinyFont();
  layer = TinyLayer();
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  EXPECT_EQ(gSprites.table[10].paletteLut, nullptr);
}

TEST_F(TextLayerTest, CreationRefusals) {
  struct Case {
    const char* what;
    // Spoils one field of an otherwise valid layer, so each refusal has a single cause.
    void (*spoil)(TextLayer&);
  };
  const Case cases[] = {
      {"slot 512", [](TextLayer& l) { l.spriteSlot = 512; }},
      {"object 1024", [](TextLayer& l) { l.objectIndex = 1024; }},
      {"no font", [](TextLayer& l) { l.font = nullptr; }},
      {"no width", [](TextLayer& l) { l.width = 0; }},
      {"negative height", [](TextLayer& l) { l.height = -3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextLayer layer = TinyLayer();
    c.spoil(layer);
    EXPECT_EQ(CreateTextLayer(&layer), 0);
    EXPECT_EQ(layer.pixels, nullptr);
    EXPECT_EQ(layer.visible, 0u);
    // Looks at object 20, which a refused creation must leave without a sprite, even when only the
    // slot or the size was wrong.
    EXPECT_EQ(Object().sprite, nullptr);
    // The drawing operations leave such a layer alone.
    DrawTextToLayer(&layer, 0, 0, "AB", kAlignLeft, 0, 0);
    ClearTextLayer(&layer);
    HideTextLayer(&layer);
    ShowTextLayer(&layer);
    EXPECT_EQ(layer.hasText, 0u);
  }
  EXPECT_EQ(CreateTextLayer(nullptr), 0);
}

// A second creation replaces the slot's sprite (no leak under LSan); a layer whose slot was
// emptied behind its back is neither drawn into nor cleared (no use after free under ASan).
TEST_F(TextLayerTest, RecreatedAndOrphanedLayers) {
  TextLayer layer = TinyLayer();
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  DrawTextToLayer(&layer, 0, 0, "AB", kAlignLeft, 0, 0);
  EXPECT_EQ(Picture(layer), Expect({{0, "aaabb....."}, {1, "a.abb....."}}));

  // The layer still holds its old pixel pointer after this, so the calls below must notice the
  // emptied slot before they touch the pixels.
  FreeSprite(&gSprites.table[10]);
  DrawTextToLayer(&layer, 0, 0, "AB", kAlignLeft, 0, 0);
  ClearTextLayer(&layer);
  // The successful draw above had set the flag, so it is cleared by hand to see whether the next
  // draw sets it again.
  layer.hasText = 0;
  DrawTextToLayer(&layer, 0, 0, "AB", kAlignLeft, 0, 0);
  EXPECT_EQ(layer.hasText, 0u);

  // A font without a strip draws nothing either.
  ASSERT_EQ(CreateTextLayer(&layer), 1);
  // Reaches the layer through its font pointer. Unlike the empty text of an earlier test, which
  // marks the layer as having text, a draw without a strip must leave the flag at 0.
  tiny_.stripPixels = nullptr;
  DrawTextToLayer(&layer, 0, 0, "AB", kAlignLeft, 0, 0);
  EXPECT_EQ(Picture(layer), Expect({}));
  EXPECT_EQ(layer.hasText, 0u);
}

}  // namespace
}  // namespace tc
