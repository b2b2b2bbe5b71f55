/*
 * Draws proportional bitmap text into 8-bit pictures that reach the screen as sprite objects.
 * Start-up loads the fonts, then builds for each layer a one-frame sprite whose pixel buffer the
 * layer also points to. Drawing and clearing write through that shared buffer, after checking that
 * the slot still holds it, and then or beforehand hide and re-show the object. Measuring and
 * aligning use one line-width routine, whose advances the drawing loop repeats glyph by glyph.
 */
#include "graphics/text/text_layers.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/char_class.h"
#include "core/memory.h"
#include "graphics/objects.h"
#include "graphics/sprite_format.h"

namespace tc {

namespace {

// Both indices are unsigned, so one upper bound each is enough to keep the table lookups in range.
bool SlotsValid(const TextLayer& layer) {
  return layer.spriteSlot < static_cast<uint32_t>(kSpriteSlots) &&
         layer.objectIndex < static_cast<uint32_t>(kObjectCount);
}

// The slot must still hold the layer's own picture: after the slot was freed or loaded with
// another sprite, the layer's pointer no longer names a buffer of its size.
bool LayerUsable(const TextLayer& layer) {
  if (!SlotsValid(layer) || layer.pixels == nullptr || layer.font == nullptr) return false;
  const Sprite& s = gSprites.table[layer.spriteSlot];
  if (s.frameCount < 1 || s.frames == nullptr) return false;
  const SpriteFrame& fr = s.frames[0];
  return fr.pixels == layer.pixels && fr.width == layer.width && fr.height == layer.height;
}

SpriteObject* ObjectOf(const TextLayer& layer) { return &gObjects.table[layer.objectIndex]; }

// Hiding and re-showing marks the layer's box dirty, so a change of pixels reaches the screen.
void Refresh(const TextLayer& layer) {
  HideObject(ObjectOf(layer));
  if (layer.visible) SetObjectLayer(ObjectOf(layer), layer.depth);
}

// Width of the line starting at text; *end is left at its line break or terminating zero.
int64_t LineWidth(const Font& font, const char* text, int addSpacing, const char** end) {
  int64_t w = 0;
  const char* p = text;
  for (; *p != '\0' && *p != '\n'; ++p) {
    // Without the unsigned cast, characters above 127 could give a negative index into charTable.
    const auto c = static_cast<unsigned char>(*p);
    if (c == ' ') {
      w += font.spaceWidth;
    } else if (font.charTable[c].width != kNoGlyph) {
      w += font.charTable[c].width;
      // Spacing follows the last glyph too but not spaces: two 10-wide glyphs with letterSpacing
      // -1 measure 18, not 19.
      if (addSpacing) w += font.letterSpacing;
    }
  }
  if (end != nullptr) *end = p;
  return w;
}

// Clamps to the int32_t range, so a huge 64-bit sum does not wrap to the opposite sign.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Measures only up to the next line break, so each line is aligned by itself. For x = 100 and a
// width of 15, centring starts at 93 and right alignment at 85.
int64_t AlignedX(int64_t x, const Font& font, const char* line, int32_t align, int addSpacing) {
  if (align != kAlignCentre && align != kAlignRight) return x;
  const int32_t w = Saturate(LineWidth(font, line, addSpacing, nullptr));
  return align == kAlignCentre ? x - w / 2 : x - w;  // the halving truncates toward zero
}

// Copies the glyph's non-zero strip pixels to (x, y), cut at the layer's edges.
void DrawGlyph(const TextLayer& layer, const Font& font, const CharEntry& glyph, int64_t x,
               int64_t y) {
  const int64_t rows = std::min(font.lineHeight, font.stripHeight);
  // The ranges are relative to the glyph, so clipping skips source rows and columns instead of
  // moving the glyph. With y = -3 drawing starts at glyph row 3; with y = 20, 27 rows and a layer
  // 30 high, it stops after row 9.
  const int64_t r0 = std::max<int64_t>(0, -y), r1 = std::min<int64_t>(rows, layer.height - y);
  const int64_t k0 = std::max<int64_t>(0, -x), k1 = std::min<int64_t>(glyph.width, layer.width - x);
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* src = font.stripPixels + r * font.stripWidth + glyph.x;
    const int64_t row = (y + r) * layer.width + x;  // x may be negative: index, never a pointer
    for (int64_t k = k0; k < k1; ++k)
      if (src[k] != 0) layer.pixels[row + k] = src[k];
  }
}

}  // namespace

TextState gText;

// Fonts come first because CreateTextLayer builds the sprite's colour table from its font's
// palette.
int LoadFonts() {
  int ok = 1;
  for (Font* f : {&gText.msgFont, &gText.font1G, &gText.font1W, &gText.font5x5})
    if (!LoadFont(f)) ok = 0;
  for (TextLayer* l :
       {&gText.bannerTextLayer, &gText.mainTextLayer, &gText.goalTextLayer, &gText.hintTextLayer})
    if (!CreateTextLayer(l)) ok = 0;
  return ok;
}

int CreateTextLayer(TextLayer* layer) {
  if (layer == nullptr || !SlotsValid(*layer) || layer->font == nullptr) return 0;
  if (layer->width < 1 || layer->height < 1) return 0;
  // Multiplied in 64 bits so the limit check sees the true size; unpackedSize holds it as an
  // int32_t.
  const int64_t size = int64_t{layer->width} * layer->height;
  if (size > std::numeric_limits<int32_t>::max()) return 0;

  // A second creation replaces the slot's sprite instead of leaking it.
  Sprite& s = gSprites.table[layer->spriteSlot];
  FreeSprite(&s);
  // The old buffer went with the slot's sprite. A null pointer here makes LayerUsable reject the
  // layer if a later step fails.
  layer->pixels = nullptr;
  if (!AllocFrames(&s, 1)) return 0;
  auto* pixels = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(size)));
  if (pixels == nullptr) {
    FreeSprite(&s);
    return 0;
  }
  std::memset(pixels, 0, static_cast<size_t>(size));
  std::memcpy(s.magic, formats::kSpriteMagic, sizeof formats::kSpriteMagic);
  s.version = formats::kSpriteVersion;
  s.frameCount = 1;
  s.bitsPerPixel = formats::kSpriteBitsPerPixel;
  s.storageMode = formats::kSpriteStorageRaw;
  s.lastDecoded = -1;
  SpriteFrame& fr = s.frames[0];
  fr.width = layer->width;
  fr.height = layer->height;
  fr.unpackedSize = static_cast<int32_t>(size);
  fr.storedSize = 0;
  fr.key = 0;
  fr.rawFlag = 1;
  // From here the frame owns the buffer, so the failure path below frees only the sprite.
  fr.pixels = pixels;
  if (!BuildPaletteLut(&s.paletteLut, layer->font->palette)) {
    FreeSprite(&s);
    return 0;
  }
  // Must be set before ClearTextLayer below, which does nothing unless this pointer matches the
  // frame's.
  layer->pixels = pixels;

  SpriteObject* object = ObjectOf(*layer);
  AttachSprite(&s, object);
  PlaceObject(object, layer->x, layer->y, layer->depth);
  ClearTextLayer(layer);  // still not visible: the object ends hidden
  layer->reserved = 0;
  layer->visible = 1;
  return 1;
}

void ClearTextLayer(TextLayer* layer) {
  if (layer == nullptr || !LayerUsable(*layer)) return;
  const SpriteFrame& fr = gSprites.table[layer->spriteSlot].frames[0];
  std::memset(fr.pixels, 0, static_cast<size_t>(fr.unpackedSize));
  layer->reserved = 0;
  Refresh(*layer);
}

void HideTextLayer(TextLayer* layer) {
  if (layer == nullptr) return;
  // Recorded even when the slots are invalid; it also keeps a later clear or draw from showing the
  // object again.
  layer->visible = 0;
  if (SlotsValid(*layer)) HideObject(ObjectOf(*layer));
}

void ShowTextLayer(TextLayer* layer) {
  if (layer == nullptr) return;
  layer->visible = 1;
  // Passes the current x and y, so a changed position takes effect here; Refresh passes only the
  // depth.
  if (SlotsValid(*layer)) PlaceObject(ObjectOf(*layer), layer->x, layer->y, layer->depth);
}

int32_t MeasureTextLine(const Font* font, const char* text, int addSpacing) {
  if (font == nullptr || font->glyphList == nullptr || text == nullptr) return 0;
  return Saturate(LineWidth(*font, text, addSpacing, nullptr));
}

int32_t MeasureTextBlock(const Font* font, const char* text, int addSpacing) {
  if (font == nullptr || font->glyphList == nullptr || text == nullptr) return 0;
  // Starting at 0 keeps the result from going negative, which negative letterSpacing could
  // otherwise cause.
  int64_t widest = 0;
  const char* p = text;
  for (;;) {
    // LineWidth moves p to the end of the line it measured. For "AB\nC" it stops at the break,
    // then at the terminator; a trailing break just adds an empty line of width 0.
    widest = std::max(widest, LineWidth(*font, p, addSpacing, &p));
    if (*p == '\0') break;
    ++p;  // past the line break
  }
  return Saturate(widest);
}

void DrawTextToLayer(TextLayer* layer, int32_t x, int32_t y, const char* text, int32_t align,
                     int addSpacing, int upperCase) {
  if (layer == nullptr || text == nullptr || !LayerUsable(*layer)) return;
  const Font& font = *layer->font;
  if (font.stripPixels == nullptr) return;

  char buffer[kTextBufferSize];
  int n = 0;
  // Folding case before anything is measured makes alignment use the widths of the glyphs really
  // drawn. The loop leaves the last byte free for the terminator.
  for (; n < kTextBufferSize - 1 && text[n] != '\0'; ++n) {
    const auto c = static_cast<unsigned char>(text[n]);
    buffer[n] = static_cast<char>(upperCase ? CharToUpper(c) : c);
  }
  buffer[n] = '\0';

  layer->hasText = 1;
  Refresh(*layer);
  const int64_t startX = x;
  int64_t penX = AlignedX(startX, font, buffer, align, addSpacing), penY = y;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(buffer[i]);
    if (c == ' ') {
      penX += font.spaceWidth;
      continue;
    }
    if (c == '\n') {
      // A 27-row font moves down 31 rows per line. The new line is aligned from startX, not from
      // where the pen stopped; at a final break, i + 1 is the terminator and the width is 0.
      penY += int64_t{font.lineHeight} + kTextLineGap;
      penX = AlignedX(startX, font, buffer + i + 1, align, addSpacing);
      // The break itself is then looked up like any character (no font has a glyph for it).
    }
    const CharEntry& glyph = font.charTable[c];
    if (glyph.width == kNoGlyph) continue;
    // Keeps DrawGlyph from reading past the end of a strip row when the loaded strip is narrower
    // than the glyph list needs.
    if (int64_t{glyph.x} + glyph.width > font.stripWidth) break;  // ends the text
    DrawGlyph(*layer, font, glyph, penX, penY);
    // These advances must stay the same as in LineWidth, or centred and right-aligned lines shift.
    penX += glyph.width;
    if (addSpacing) penX += font.letterSpacing;
  }
}

void ReleaseText() {
  for (Font* f : {&gText.font1G, &gText.font1W, &gText.msgFont, &gText.font5x5})
    FreeSprite(&f->sprite);
}

}  // namespace tc
