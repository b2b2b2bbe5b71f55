#include "graphics/blit_kernels.h"

#include <cstring>
#include <type_traits>

#include "graphics/blit_clip.h"

namespace tc {

namespace {

using blit::Load;
using blit::Store;

struct AsIs {
  template <class S>
  uint32_t operator()(S v) const {
    return v;
  }
};
template <class E>
struct Through {
  const E* table;
  uint32_t operator()(uint8_t v) const { return table[v]; }
};

// One kernel for every (source, target, mapping, test) the row kernels name (BlitKey8 is the
// live sprite kernel of blit.cpp): the row steps
// fixed before the loops, the transparent value and the depth held for the whole call. A pixel
// is a select between the mapped source and the target's old value (no branch for a ragged
// edge to mispredict); 24-bit pixels are stored only when drawn, reading three bytes back
// costs more than the branch.
template <int Bpp, bool Keyed, bool ZTest, class S, class Map>
void KeyRows(const S* __restrict src, uint8_t* __restrict dst, const RowSteps& r,
             const DepthRows* z, S key, Map map) {
  const int16_t* __restrict zr = ZTest ? z->z : nullptr;
  const int16_t depth = ZTest ? z->depth : 0;
  const ptrdiff_t srcStep = ptrdiff_t{r.width} + r.srcSkip;
  using Word =
      std::conditional_t<Bpp == 1, uint8_t, std::conditional_t<Bpp == 2, uint16_t, uint32_t>>;
  for (int32_t y = 0; y < r.rows; ++y) {
    for (int32_t i = 0; i < r.width; ++i) {
      const S v = src[i];
      // All ones where the pixel is drawn, in the pixel's own width: the tests combine without
      // a branch and 8-bit rows become whole-vector compares and selects.
      int pass = 1;
      if constexpr (Keyed) pass &= v != key;
      if constexpr (ZTest) pass &= depth >= zr[i];
      if constexpr (Bpp == 3) {
        if (pass) Store<3>(dst + ptrdiff_t{i} * 3, map(v));
      } else {
        Word* d = reinterpret_cast<Word*>(dst) + i;
        const auto m = static_cast<Word>(-pass);
        Word old;
        std::memcpy(&old, d, sizeof old);
        const auto out = static_cast<Word>((static_cast<Word>(map(v)) & m) | (old & ~m));
        std::memcpy(d, &out, sizeof out);
      }
    }
    src += srcStep;
    dst += r.dstStep;
    if constexpr (ZTest) zr += z->zStep;
  }
}

}  // namespace

void BlitKey8Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
               uint8_t key) {
  KeyRows<1, true, true>(src, dst, r, &z, key, AsIs{});
}
void BlitPal8To16Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
                   const uint16_t* lut) {
  KeyRows<2, true, true>(src, dst, r, &z, uint8_t{0}, Through<uint16_t>{lut});
}
void BlitPal8To24Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
                   const uint32_t* lut) {
  KeyRows<3, true, true>(src, dst, r, &z, uint8_t{0}, Through<uint32_t>{lut});
}
void BlitPal8To32Z(const uint8_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z,
                   const uint32_t* lut) {
  KeyRows<4, true, true>(src, dst, r, &z, uint8_t{0}, Through<uint32_t>{lut});
}
void Blit16(const uint16_t* src, uint8_t* dst, const RowSteps& r) {
  for (int32_t y = 0; y < r.rows; ++y, src += ptrdiff_t{r.width} + r.srcSkip, dst += r.dstStep)
    std::memcpy(dst, src, size_t(r.width) * 2);
}
void Blit16Z(const uint16_t* src, uint8_t* dst, const RowSteps& r, const DepthRows& z) {
  KeyRows<2, false, true>(src, dst, r, &z, uint16_t{0}, AsIs{});
}

void MaskRowsByZ(uint8_t* pixels, const RowSteps& r, const DepthRows& z, uint8_t key) {
  const int16_t* zr = z.z;
  for (int32_t y = 0; y < r.rows; ++y, pixels += ptrdiff_t{r.width} + r.srcSkip, zr += z.zStep)
    for (int32_t i = 0; i < r.width; ++i) pixels[i] = z.depth < zr[i] ? key : pixels[i];
}

void OverlayKey8(const uint8_t* src, uint8_t* dst, int32_t count, uint8_t key) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i] == key ? dst[i] : src[i];
}

void ConvertPal8To16(const uint8_t* src, uint16_t* dst, int32_t count, const uint16_t* lut) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i] == 0 ? dst[i] : lut[src[i]];
}

void BlendThroughTable(uint8_t* dst, const uint8_t* mask, const uint8_t* table, int32_t count,
                       uint8_t key) {
  for (int32_t i = 0; i < count; ++i)
    if (mask[i] != key) dst[i] = table[dst[i] * 256 + mask[i]];
}

void BlendRowPattern(uint8_t* dst, const uint8_t* mask, const uint8_t* table, const uint8_t* row,
                     int32_t width, int32_t rows) {
  for (int32_t y = 0; y < rows; ++y, dst += width, mask += width)
    for (int32_t i = 0; i < width; ++i)
      if (mask[i] < 255) dst[i] = table[dst[i] * 256 + row[i]];
}

void PunchKeyHoles(uint8_t* dst, const uint8_t* mask, int32_t count, uint8_t key) {
  for (int32_t i = 0; i < count; ++i) dst[i] = mask[i] == key ? key : dst[i];
}

}  // namespace tc
