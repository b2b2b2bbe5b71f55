// SPR24 pictures: the game's 24-bit art (field and stone pictures, panels, buttons), each of one
// or more frames of one size, with transparency from a key colour or from masks in the file.
// A picture is loaded once into one of 256 slots, scaled and converted to the display format
// while it loads, so drawing is a plain keyed copy into the background buffer or the frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/screen_copy.h"
#include "platform/surface.h"

namespace tc {

constexpr int kSpr24Slots = 256;
constexpr int kSpr24MaxFrames = 256;

struct Spr24Image {
  uint32_t Value1, Value2;  // from the file header; not used by the engine
  int32_t Width, Height;    // frame size on the screen
  int32_t X, Y;             // screen position of the top-left corner
  int32_t FrameCount;       // 1..256
  int32_t Compression;      // 0 raw, 1 JPEG strip
  uint32_t KeyColour;       // the 8-bit blitter's key (index 0); the file's key otherwise
  int32_t CurrentFrame;
  uint8_t* Frames[kSpr24MaxFrames];  // Width x Height pixels of the display format (1, 2 or 4 B)
};

// Everything the SPR24 module changes while it runs.
struct Spr24State {
  Spr24Image slots[kSpr24Slots];
  // Frames still to come that must copy the slot's rectangle from the background buffer.
  int32_t redrawCounters[kSpr24Slots];
};
extern Spr24State gSpr24;

// The 312-byte file header, checked.
struct Spr24Header {
  uint32_t value1, value2;
  int32_t width, height, xOffset, yOffset, frameCount, compression;
  uint32_t key;  // 0x00RRGGBB
  int32_t border, maskMode;
};
// 1 when bytes hold a header that keeps every rule (magic, version, depth, sizes, counts).
int ParseSpr24Header(const uint8_t* bytes, size_t size, Spr24Header* header);

// The frames of a file as RGB, the masks as the file holds them: the loader's reader, shared with
// the tools. Refuses (false) a bad header, a file shorter than announced, a strip of the wrong
// size or one the JPEG library rejects. Owns the decoded strip.
class Spr24Reader {
 public:
  Spr24Reader() = default;
  Spr24Reader(const Spr24Reader&) = delete;
  Spr24Reader& operator=(const Spr24Reader&) = delete;
  ~Spr24Reader();
  bool Open(const uint8_t* bytes, size_t size);
  const Spr24Header& header() const { return header_; }
  int32_t maskCount() const { return maskCount_; }   // 0, 1, or one per frame
  const uint8_t* Mask(int32_t i) const;              // width x height bytes, 0 transparent
  void FrameRgb(int32_t frame, uint8_t* rgb) const;  // width x height x 3 bytes, R, G, B

 private:
  Spr24Header header_{};
  const uint8_t* masks_ = nullptr;
  const uint8_t* raw_ = nullptr;
  uint8_t* strip_ = nullptr;
  int32_t maskCount_ = 0, cellWidth_ = 0, cellHeight_ = 0;
};

// Loads the file into *image, x and y (layout pixels) added to the header's offsets. maskPath
// names an IMMASK file applied to every frame (null or "" for none). `dither` adds the position
// noise to 15/16-bit reductions. Frames the record holds are freed first; on any failure the
// record ends all zero and nothing stays allocated. 1 or 0.
int LoadSpr24Image(Spr24Image* image, const char* path, const char* maskPath, int32_t x, int32_t y,
                   bool dither = true);
void FreeSpr24Image(Spr24Image* image);  // frees the frames, zero-fills the record

void SetSpr24Frame(Spr24Image* image, int32_t frame);  // only 0 <= frame < FrameCount
void NextSpr24Frame(Spr24Image* image);
void PrevSpr24Frame(Spr24Image* image);
void GetSpr24Rect(const Spr24Image* image, Rect* rect);  // (X, Y, X + Width, Y + Height)

// Into the background buffer (and the compose buffer when there is one); a slot's redraw
// counter rises to gVideo.pageCount so the next frames copy the rectangle to the screen.
void DrawSpr24Image(Spr24Image* image);
// Into the frame being built (the renderer's target, or `target`), recorded in the dirty history.
void DrawSpr24ImageToSurface(const Spr24Image* image);
void DrawSpr24ImageToSurface(const Spr24Image* image, const plat::Surface& target);
// The renderer's restore step: each marked slot in order counts down and copies its rectangle
// from the background buffer into the back buffer.
void RedrawMarkedSpr24Slots();
void RedrawMarkedSpr24Slots(const plat::Surface& backBuffer);

void TouchSpr24Frames();  // reads a sparse grid of every frame (pages the memory in)
void ReleaseSpr24();      // frees every slot's frames

}  // namespace tc
