// Row and run kernels of the blitters, for callers that clip for themselves (the front ends of
// blit.h and blit_effects.h). src and dst point at the first pixel drawn; nothing is checked.
//
// Row kernels draw `width` pixels a row for `rows` rows (both at least 1). At each row end the
// source moves on by srcSkip pixels past the row's last pixel and the target to the next row,
// dstStep bytes below the start of the row: a page's pitch, a packed buffer's row (the
// `Buffer` forms) or, for BlitKey8ZSprite, a target laid out like the source. The z kernels
// draw only where depth >= the z entry under the pixel (signed 16-bit), reading the z rows
// zStep entries apart. Palette kernels treat index 0 as transparent; the 24-bit ones store
// the low three bytes of the u32 entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

struct RowSteps {
  int32_t width, rows;
  int32_t srcSkip;    // source pixels
  ptrdiff_t dstStep;  // target bytes
};
struct DepthRows {
  const int16_t* z;  // entry under the first pixel
  ptrdiff_t zStep;   // entries
  int16_t depth;
};

void BlitKey8(const uint8_t* src, uint8_t* dst, const RowSteps& r, uint8_t key);
void BlitKey8Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
               uint8_t key);
void BlitPal8To16Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
                   const uint16_t* lut);
void BlitPal8To24Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
                   const uint32_t* lut);
void BlitPal8To32Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
                   const uint32_t* lut);
void Blit16(const uint16_t* src, uint8_t* dst, const RowSteps& r);  // a plain copy
void Blit16Z(const uint16_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z);
// In place: a pixel that is not the key and lies behind the z entry (depth < z) becomes the key.
// The rows of `pixels` lie width + srcSkip bytes apart (dstStep is not read).
void MaskRowsByZ(uint8_t* pixels, const RowSteps& r, const DepthRows& z, uint8_t key);

// The same kernels named for a packed target `bufferWidth` pixels wide, or shaped like the
// source.
inline void BlitKey8Buffer(const uint8_t* src, uint8_t* dst, int32_t width, int32_t srcSkip,
                           int32_t rows, uint8_t key, int32_t bufferWidth) {
  BlitKey8(src, dst, {width, rows, srcSkip, bufferWidth}, key);
}
inline void BlitKey8ZBuffer(const uint8_t* src, uint8_t* dst, int32_t width, int32_t srcSkip,
                            int32_t rows, const DepthRows& z, uint8_t key, int32_t bufferWidth) {
  BlitKey8Z(src, dst, {width, rows, srcSkip, bufferWidth}, z, key);
}
inline void BlitKey8ZSprite(const uint8_t* src, uint8_t* dst, int32_t width, int32_t srcSkip,
                            int32_t rows, const DepthRows& z, uint8_t key) {
  BlitKey8Z(src, dst, {width, rows, srcSkip, ptrdiff_t{width} + srcSkip}, z, key);
}
inline void Blit16Buffer(const uint16_t* src, uint8_t* dst, int32_t width, int32_t srcSkip,
                         int32_t rows, int32_t bufferWidth) {
  Blit16(src, dst, {width, rows, srcSkip, 2 * ptrdiff_t{bufferWidth}});
}
inline void Blit16ZBuffer(const uint16_t* src, uint8_t* dst, int32_t width, int32_t srcSkip,
                          int32_t rows, const DepthRows& z, int32_t bufferWidth) {
  Blit16Z(src, dst, {width, rows, srcSkip, 2 * ptrdiff_t{bufferWidth}}, z);
}

// Run kernels over `count` consecutive pixels.
void OverlayKey8(const uint8_t* src, uint8_t* dst, int32_t count, uint8_t key);  // src not key
void ConvertPal8To16(const uint8_t* src, uint16_t* dst, int32_t count, const uint16_t* lut);
// Where the mask byte m is not the key: dst = table[dst x 256 + m] (a 64 KB table).
void BlendThroughTable(uint8_t* dst, const uint8_t* mask, const uint8_t* table, int32_t count,
                       uint8_t key);
// Where the mask byte is below 255: dst = table[dst x 256 + row[i]], the same `width`-byte
// row for every one of `rows` rows, dst and mask running on.
void BlendRowPattern(uint8_t* dst, const uint8_t* mask, const uint8_t* table, const uint8_t* row,
                     int32_t width, int32_t rows);
void PunchKeyHoles(uint8_t* dst, const uint8_t* mask, int32_t count, uint8_t key);  // mask key

}  // namespace tc
