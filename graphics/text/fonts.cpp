/*
 * Builds bitmap fonts from a single picture in which the glyphs stand side by side. The glyph
 * lists give characters and widths in strip order, and BuildCharTable adds the widths up into the
 * column where each glyph starts. LoadFont makes that table, reads the strip as an ordinary sprite
 * with scaling and the colour cube off, checks that its pixels can be read directly, and then
 * publishes the strip's size, pixels and palette in the Font.
 */
#include "graphics/text/fonts.h"

#include <cstring>

#include "graphics/prepared_frames.h"
#include "graphics/sprite_format.h"
#include "graphics/video/video.h"

namespace tc {

// Glyph lists in strip order: character, width. Each ends with a row of code 0.
const GlyphRow kFont1Glyphs[] = {
    {'A', 17}, {'B', 16}, {'C', 20}, {'D', 21}, {'E', 15}, {'F', 15}, {'G', 21}, {'H', 18},
    {'I', 9},  {'J', 16}, {'K', 17}, {'L', 14}, {'M', 22}, {'N', 17}, {'O', 21}, {'P', 17},
    {'Q', 21}, {'R', 17}, {'S', 20}, {'T', 16}, {'U', 17}, {'V', 17}, {'W', 23}, {'X', 17},
    {'Y', 16}, {'Z', 16}, {'1', 9},  {'2', 17}, {'3', 17}, {'4', 17}, {'5', 16}, {'6', 17},
    {'7', 16}, {'8', 17}, {'9', 17}, {'0', 21}, {'`', 11}, {'~', 20}, {'!', 10}, {'@', 25},
    {'#', 21}, {'$', 15}, {'%', 22}, {'^', 18}, {'&', 19}, {'*', 14}, {'(', 13}, {')', 13},
    {'_', 17}, {'-', 18}, {'+', 19}, {'=', 19}, {'{', 14}, {'}', 15}, {'[', 11}, {']', 12},
    {'|', 9},  {'\\', 12}, {':', 10}, {';', 11}, {'"', 12}, {'\'', 9}, {'<', 19}, {'>', 19},
    {',', 10}, {'.', 10}, {'?', 16}, {'/', 13}, {0, 0},
};

// Row order is data: moving a row or changing its width shifts the start column of glyphs after
// it. Unlike the list above, this one has lowercase letters but no '<', '>' or back quote.
const GlyphRow kMsgFontGlyphs[] = {
    {'A', 19}, {'B', 17}, {'C', 18}, {'D', 18}, {'E', 15}, {'F', 16}, {'G', 17}, {'H', 18},
    {'I', 8},  {'J', 15}, {'K', 18}, {'L', 16}, {'M', 26}, {'N', 18}, {'O', 18}, {'P', 15},
    {'Q', 18}, {'R', 17}, {'S', 17}, {'T', 17}, {'U', 18}, {'V', 18}, {'W', 26}, {'X', 18},
    {'Y', 17}, {'Z', 17}, {'a', 14}, {'b', 15}, {'c', 14}, {'d', 14}, {'e', 14}, {'f', 12},
    {'g', 15}, {'h', 14}, {'i', 7},  {'j', 8},  {'k', 15}, {'l', 8},  {'m', 20}, {'n', 14},
    {'o', 15}, {'p', 14}, {'q', 14}, {'r', 11}, {'s', 14}, {'t', 11}, {'u', 14}, {'v', 15},
    {'w', 20}, {'x', 14}, {'y', 15}, {'z', 15}, {'0', 18}, {'1', 8},  {'2', 19}, {'3', 18},
    {'4', 19}, {'5', 18}, {'6', 18}, {'7', 17}, {'8', 18}, {'9', 17}, {'~', 16}, {'!', 8},
    {'@', 20}, {'#', 19}, {'$', 17}, {'%', 20}, {'^', 15}, {'&', 20}, {'*', 13}, {'(', 9},
    {')', 8},  {'_', 16}, {'+', 16}, {'-', 15}, {'=', 16}, {'?', 14}, {'/', 16}, {'{', 9},
    {'}', 11}, {'[', 9},  {']', 9},  {'|', 6},  {'\\', 16}, {'.', 8}, {',', 7},  {';', 8},
    {':', 7},  {'\'', 5}, {'"', 8},  {0, 0},
};

// Capitals, digits and four punctuation marks only; other codes keep kNoGlyph in the table.
const GlyphRow kFont5x5Glyphs[] = {
    {'A', 6}, {'B', 6}, {'C', 6}, {'D', 6}, {'E', 6}, {'F', 6}, {'G', 6}, {'H', 6}, {'I', 5},
    {'J', 6}, {'K', 6}, {'L', 6}, {'M', 6}, {'N', 6}, {'O', 6}, {'P', 6}, {'Q', 6}, {'R', 6},
    {'S', 6}, {'T', 5}, {'U', 6}, {'V', 6}, {'W', 6}, {'X', 6}, {'Y', 6}, {'Z', 6}, {'.', 3},
    {',', 3}, {':', 3}, {';', 3}, {'0', 6}, {'1', 4}, {'2', 6}, {'3', 6}, {'4', 6}, {'5', 6},
    {'6', 6}, {'7', 6}, {'8', 6}, {'9', 6}, {0, 0},
};

namespace {

// Frame 0 is read in place, so it must hold width x height raw bytes.
bool StripUsable(const Font& font) {
  const Sprite& s = font.sprite;
  if (s.frameCount < 1 || s.frames == nullptr) return false;
  const SpriteFrame& fr = s.frames[0];
  if (fr.pixels == nullptr || fr.width < 1) return false;
  // LoadSprite packs the frames again after its passes, so a strip in a packed mode qualifies only
  // when its raw flag is set.
  if (s.storageMode != formats::kSpriteStorageRaw && fr.rawFlag == 0) return false;
  return fr.height >= font.lineHeight;
}

}  // namespace

int32_t BuildCharTable(const GlyphRow* list, CharEntry table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = {0, kNoGlyph, 0};
  if (list == nullptr) return 0;
  uint32_t x = 0;
  for (int row = 0; row < kMaxGlyphRows; ++row) {
    const GlyphRow& g = list[row];
    // Code 255 ends a list just as 0 does, and the row limit bounds a list with neither.
    if (g.code == 0 || g.code == 255) break;
    // With the 5x5 list, 'A' to 'H' take 8 x 6 = 48 columns, so 'I' starts at 48 and, being 5
    // wide, puts 'J' at 53.
    table[g.code] = {g.code, g.width, x};
    x += g.width;
  }
  return static_cast<int32_t>(x);
}

int LoadFont(Font* font) {
  if (font == nullptr || font->glyphList == nullptr) return 0;
  BuildCharTable(font->glyphList, font->charTable);
  // A failed or refused load leaves no strip to draw from (the old buffer may be gone).
  font->stripWidth = font->stripHeight = 0;
  font->stripPixels = nullptr;

  // The strip is never rescaled, and its cube never replaces the inverse colour table.
  const int32_t scaled = gVideo.displayInfo.Scaled;
  const int cubeOnLoad = gSprites.colourCubeOnLoad;
  gVideo.displayInfo.Scaled = 0;
  gSprites.colourCubeOnLoad = 0;
  char path[sizeof font->fileName + 1] = {};
  std::memcpy(path, font->fileName, sizeof font->fileName);
  const int loaded = LoadSprite(&font->sprite, path);
  // Put back before the result is looked at, so a failed load cannot leave the switches off for
  // other sprites.
  gVideo.displayInfo.Scaled = scaled;
  gSprites.colourCubeOnLoad = cubeOnLoad;
  if (!loaded) return 0;
  ForgetPreparedFrames(font->sprite);  // the strip is read as it is, never drawn as an object
  if (!StripUsable(*font)) {
    FreeSprite(&font->sprite);
    return 0;
  }

  // This is the palette as read from the file, ahead of any swap for the game palette; the next
  // sprite load may overwrite it, hence the copy.
  std::memcpy(font->palette, gSprites.palette, sizeof font->palette);
  const SpriteFrame& fr = font->sprite.frames[0];
  font->stripWidth = fr.width;
  font->stripHeight = fr.height;
  // Borrowed from the sprite, which stays the owner: freeing the sprite invalidates this pointer.
  font->stripPixels = fr.pixels;
  return 1;
}

}  // namespace tc
