/*
 * Turns RGB frames into display pixels in steps that share one convention: a pixel equal to the
 * key colour is transparent. Masking writes the key into the RGB buffer; resampling fills its
 * destination with the key and then overwrites the pixels that have a usable sample; the format
 * conversion maps what is still key to the display mode's transparent value. Conversion therefore
 * has to come last and be given the same key. It reads gVideo.displayInfo and, in mode 0,
 * gPalette.inverseColourTable, so both must be set up first.
 */
#include "graphics/pictures/spr24_resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/format_constants.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/image.h"

namespace tc {
namespace {

namespace fmt = formats;

// The negated comparison also catches NaN, which becomes 0. Both range tests come before the cast
// because converting an out-of-range double to int32_t is undefined.
int32_t Saturate(double v) {
  if (!(v > INT32_MIN)) return std::isnan(v) ? 0 : INT32_MIN;
  if (v >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(v);  // truncation toward zero
}

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Usable(const MaskView& m) { return m.width >= 1 && m.height >= 1 && m.pixels != nullptr; }

void PutKey(uint8_t* p, uint32_t key) {
  p[0] = static_cast<uint8_t>(key >> 16);
  p[1] = static_cast<uint8_t>(key >> 8);
  p[2] = static_cast<uint8_t>(key);
}

// The key's top byte is masked off here and dropped by PutKey, so a key with bits above 0x00FFFFFF
// still matches the pixels written with it.
bool IsKey(const uint8_t* p, uint32_t key) {
  return ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) == (key & 0xFFFFFFu);
}

// One channel of a 15/16-bit reduction. The dither raises a channel by one step where the
// position's noise is below the bits the shift drops; each channel reads the noise a fixed
// distance apart so the three patterns do not line up.
struct Channel {
  // For a 5-bit channel: loss 3 (bits dropped), low 7 (mask of those bits), top 31 (largest
  // reduced value).
  int loss, low, top, shift;
  uint32_t mask;
  int32_t noiseOffset;
};

// The clamps keep every shift defined whatever the display reports. A channel of 0 bits gets loss
// 8 and top 0, so it always reduces to 0.
Channel MakeChannel(int32_t bits, int32_t shift, uint32_t mask, int32_t noiseOffset) {
  const int b = std::clamp<int32_t>(bits, 0, 8);
  return {8 - b, (1 << (8 - b)) - 1, (1 << b) - 1, std::clamp<int32_t>(shift, 0, 31),
          mask,  noiseOffset};
}

uint32_t Reduce(int c, const Channel& ch, bool dither, int32_t x, int32_t y) {
  int v = c >> ch.loss;
  if (dither) {
    // Added as unsigned so that a position near the int32 limit wraps instead of overflowing.
    const int32_t nx =
        static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(ch.noiseOffset));
    // With 5 bits, c = 77 gives v = 9 and dropped bits 5: noise 0..4 raises it to 10, noise 5..7
    // leaves 9. A value with no dropped bits is never raised, and top holds 255 at 31.
    if ((DitherNoise(nx, y) & ch.low) < (c & ch.low)) v = std::min(v + 1, ch.top);
  }
  return (static_cast<uint32_t>(v) << ch.shift) & ch.mask;
}

// Walks the pixels once: key pixels get keyValue, the others colour(r, g, b, column, row).
template <typename T, typename Colour>
void ConvertPixels(const uint8_t* rgb, uint8_t* out, int32_t width, int32_t height, uint32_t key,
                   T keyValue, Colour colour) {
  for (int32_t j = 0; j < height; ++j)
    for (int32_t i = 0; i < width; ++i) {
      const size_t n = static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i);
      const uint8_t* p = rgb + n * 3;
      const T v = IsKey(p, key) ? keyValue : colour(p[0], p[1], p[2], i, j);
      // Copied bytewise because out is a plain byte buffer that need not be aligned for T.
      std::memcpy(out + n * sizeof(T), &v, sizeof(T));
    }
}

}  // namespace

int32_t ScaleLayoutPosition(int64_t v, const DisplayInfo& info) {
  if (!info.Scaled) return Saturate(v);
  // The cast truncates toward zero, so halves round up for positive positions (101 at scale 1.5
  // gives 152), while -11 at 1.25 becomes -13.25 and then -13.
  return Saturate(static_cast<double>(v) * info.Scale + 0.5);
}

int32_t ScaleLayoutSize(int32_t v, const DisplayInfo& info) {
  return std::max(ScaleLayoutPosition(v, info), 1);
}

void MaskRgb24(uint8_t* rgb, int32_t width, int32_t height, const MaskView& mask, uint32_t key) {
  if (rgb == nullptr || !Usable(mask)) return;
  for (int32_t y = 0; y < height; ++y) {
    // Rows and columns beyond the mask reuse its last ones: with a mask 4 wide, column 9 reads
    // column 3.
    const uint8_t* row =
        mask.pixels + static_cast<size_t>(std::min(y, mask.height - 1)) * mask.width;
    for (int32_t x = 0; x < width; ++x)
      if (row[std::min(x, mask.width - 1)] == 0)
        PutKey(rgb + (static_cast<size_t>(y) * width + x) * 3, key);
  }
}

bool ResampleRgb24(const uint8_t* src, const Rgb24Area& layout, uint8_t* dst,
                   const Rgb24Area& screen, uint32_t key, const MaskView* mask, double invScale) {
  if (mask != nullptr && !Usable(*mask)) return false;
  if (src == nullptr || dst == nullptr || screen.width < 1 || screen.height < 1) return false;
  const size_t dstPixels = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
  // Filled first, so each pixel the loops below skip is already transparent.
  for (size_t i = 0; i < dstPixels; ++i) PutKey(dst + i * 3, key);

  // Absolute coordinates: the same layout point lands on the same screen pixel whatever the
  // picture's offset, so neighbouring pictures meet without seams. 64-bit so that no offset
  // can overflow.
  const int64_t sx0 = layout.x, sy0 = layout.y, sw = layout.width, sh = layout.height;
  const int64_t X = screen.x, Y = screen.y;
  // Starting one in and stopping one short leaves the outer ring as key; a destination under 3
  // pixels high or wide stays wholly transparent.
  for (int64_t dy = Y + 1; dy < Y + screen.height - 1; ++dy) {
    double fy = static_cast<double>(dy) * invScale;
    // The whole part picks the source row and the remainder weights the row below: dy = 7 at
    // invScale 0.5 gives row 3 and fy 0.5.
    const int64_t sy = Saturate(fy);
    fy -= static_cast<double>(sy);
    // This also guarantees that row sy + 1 exists for the blend. With sy0 = 10 and sh = 5, rows 11
    // to 13 pass, and 13 reads row 14, the last.
    if (!(sy0 < sy && sy < sy0 + sh - 1)) continue;
    const int64_t ry = sy - sy0;
    const uint8_t* maskRow =
        mask == nullptr ? nullptr
                        : mask->pixels + std::clamp<int64_t>(ry, 0, mask->height - 1) * mask->width;
    uint8_t* out = dst + static_cast<size_t>(dy - Y) * screen.width * 3;
    for (int64_t dx = X + 1; dx < X + screen.width - 1; ++dx) {
      double fx = static_cast<double>(dx) * invScale;
      const int64_t sx = Saturate(fx);
      fx -= static_cast<double>(sx);
      if (!(sx0 < sx && sx < sx0 + sw - 1)) continue;
      const int64_t rx = sx - sx0;
      // Only the top-left of the four samples is tested, so a pixel that is drawn can still take
      // colour from masked neighbours.
      if (maskRow != nullptr && maskRow[std::clamp<int64_t>(rx, 0, mask->width - 1)] == 0) continue;
      const uint8_t* tl = src + static_cast<size_t>(ry * sw + rx) * 3;
      const uint8_t* bl = tl + sw * 3;
      uint8_t* o = out + static_cast<size_t>(dx - X) * 3;
      for (int c = 0; c < 3; ++c) {
        // The small addend stops a sum that should be whole, but lands just under it, from
        // truncating to the value below.
        const double v = tl[c] * (1 - fx) * (1 - fy) + tl[c + 3] * fx * (1 - fy) +
                         bl[c] * (1 - fx) * fy + bl[c + 3] * fx * fy + 0.000001;
        // A negative position gives a negative fraction (trunc rounds toward zero): the
        // weights can then leave 0..1, so the result is held to a byte.
        o[c] = static_cast<uint8_t>(std::clamp(Saturate(v), 0, 255));
      }
    }
  }
  return true;
}

int Spr24ToScreenFormat(const uint8_t* rgb, uint8_t* out, uint32_t key, uint32_t* outKey, int32_t x,
                        int32_t y, int32_t width, int32_t height, bool dither) {
  if (rgb == nullptr || out == nullptr || width < 1 || height < 1) return 0;
  const DisplayInfo& d = gVideo.displayInfo;
  uint32_t drawKey = key;
  switch (d.ColourMode) {
    case 0: {
      const uint8_t* cube = gPalette.inverseColourTable;
      if (cube == nullptr) return 0;
      drawKey = 0;
      ConvertPixels<uint8_t>(rgb, out, width, height, key, 0,
                             [cube](int r, int g, int b, int, int) {
                               // Five bits per channel, red highest: (255, 128, 8) gives 31744 +
                               // 512 + 1 = 32257, within 32768 entries.
                               return cube[((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3)];
                             });
      break;
    }
    case 1:
    case 2: {
      const uint16_t keyValue = d.ColourMode == 1 ? fmt::kPictureKey555 : fmt::kPictureKey565;
      const Channel red = MakeChannel(d.RedBits, d.RedShift, d.RedMask, 5);
      const Channel green = MakeChannel(d.GreenBits, d.GreenShift, d.GreenMask, 85);
      const Channel blue = MakeChannel(d.BlueBits, d.BlueShift, d.BlueMask, 0);
      drawKey = keyValue;
      ConvertPixels<uint16_t>(
          rgb, out, width, height, key, keyValue, [&](int r, int g, int b, int32_t i, int32_t j) {
            // The dither position is the pixel's offset plus the anchor, added as unsigned so that
            // it wraps.
            const uint32_t px = static_cast<uint32_t>(x) + static_cast<uint32_t>(i);
            const int32_t ax = static_cast<int32_t>(px);
            const int32_t ay =
                static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(j));
            const uint16_t v = static_cast<uint16_t>(Reduce(r, red, dither, ax, ay) |
                                                     Reduce(g, green, dither, ax, ay) |
                                                     Reduce(b, blue, dither, ax, ay));
            // A real colour must stay visible: the blitter skips exactly the key value.
            return v == keyValue ? static_cast<uint16_t>(keyValue + 1) : v;
          });
      break;
    }
    case 3:
    case 4: {
      // Shifting a 32-bit value by 32 or more is undefined, hence the clamp.
      const int rs = std::clamp<int32_t>(d.RedShift, 0, 31);
      const int gs = std::clamp<int32_t>(d.GreenShift, 0, 31);
      const int bs = std::clamp<int32_t>(d.BlueShift, 0, 31);
      ConvertPixels<uint32_t>(rgb, out, width, height, key, fmt::kPictureKey32,
                              [=](int r, int g, int b, int32_t, int32_t) {
                                const uint32_t v = (static_cast<uint32_t>(r) << rs) |
                                                   (static_cast<uint32_t>(g) << gs) |
                                                   (static_cast<uint32_t>(b) << bs);
                                return v == fmt::kPictureKey32 ? fmt::kPictureKey32 + 1 : v;
                              });
      break;
    }
    default:
      break;
  }
  // Modes 3 and 4 report the caller's key unchanged, although their pixels hold kPictureKey32.
  if (outKey != nullptr) *outKey = drawKey;
  return 1;
}

}  // namespace tc
