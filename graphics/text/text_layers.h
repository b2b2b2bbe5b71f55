// The four text layers and the font loading of start-up. A layer is an 8-bit picture (0 is
// transparent) held as the one raw frame of a sprite-table slot and shown through one sprite
// object; the game clears it, draws lines of text into it and shows or hides it. Layer pixels
// are screen pixels in every mode; only the position given to the object is layout pixels.
#pragma once

#include <cstdint>

#include "graphics/text/fonts.h"

namespace tc {

constexpr int kTextBufferSize = 1024;  // a drawn text is cut to kTextBufferSize - 1 characters

enum TextAlign : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

struct TextLayer {
  uint32_t spriteSlot;   // gSprites.table slot of the layer's sprite (below 512)
  uint32_t objectIndex;  // gObjects.table slot that shows it (below 1024)
  int32_t x, y;          // layout position given to PlaceObject
  int32_t depth;         // the object's layer while shown
  int32_t width, height;
  Font* font;
  int32_t reserved;  // 0 once created or cleared; read by nothing
  uint8_t* pixels;   // width x height indices, the sprite's frame 0
  uint32_t hasText;  // set by DrawTextToLayer
  uint32_t visible;  // 1 while the layer is meant to be on screen
};

struct TextState;
extern TextState gText;

// Everything the text module changes while it runs: the four fonts and the four layers (each
// layer starts on its font in this same record).
struct TextState {
  Font font1G = FontStart("RES\\FONT\\FONT1_G.IMG", 27, 7, -1, kFont1Glyphs);
  Font font1W = FontStart("RES\\FONT\\FONT1_W.IMG", 27, 7, -1, kFont1Glyphs);
  Font msgFont = FontStart("RES\\FONT\\MSG_FONT.IMG", 22, 5, 2, kMsgFontGlyphs);
  Font font5x5 = FontStart("RES\\FONT\\FONT5X5.IMG", 7, 4, 1, kFont5x5Glyphs);
  TextLayer mainTextLayer = {471, 1001, 0, 0, 150, 1024, 768, &gText.font1G, -1, nullptr, 0, 0};
  TextLayer bannerTextLayer = {470, 1000, 200, 0, 200, 400, 80, &gText.font1W, -1, nullptr, 0, 0};
  TextLayer goalTextLayer = {473, 1003, 370, 6, 201, 350, 40, &gText.font1W, -1, nullptr, 0, 0};
  TextLayer hintTextLayer = {475, 1005, 0, 738, 203, 1024, 30, &gText.font1G, -1, nullptr, 0, 0};
};

// Frees the four fonts' strips (the layers' pixels belong to their sprite-table slots).
void ReleaseText();

// The four fonts, then the four layers; every step runs; 1 only when all eight succeed.
int LoadFonts();
// Builds the slot's one-frame sprite (freeing what the slot held), attaches and places the
// object and clears the layer, which ends hidden with visible 1; 1 or 0.
int CreateTextLayer(TextLayer* layer);
void ClearTextLayer(TextLayer* layer);  // pixels to 0, object hidden, re-shown when visible
void HideTextLayer(TextLayer* layer);
void ShowTextLayer(TextLayer* layer);

// Width of the text up to its first line break, and of its widest line.
int32_t MeasureTextLine(const Font* font, const char* text, int addSpacing);
int32_t MeasureTextBlock(const Font* font, const char* text, int addSpacing);
// Draws over the layer's pixels from (x, y), each line aligned to x by align (TextAlign);
// upperCase folds a..z first. Glyph pixels outside the layer are cut off.
void DrawTextToLayer(TextLayer* layer, int32_t x, int32_t y, const char* text, int32_t align,
                     int addSpacing, int upperCase);

}  // namespace tc
