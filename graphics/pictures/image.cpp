#include "graphics/pictures/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "graphics/blit.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/jpeg.h"

namespace tc {

ImageBuffer::ImageBuffer(ImageBuffer&& other) noexcept
    : Width(other.Width), Height(other.Height), Format(other.Format), Pixels(other.Pixels) {
  // The source gives up the pointer, so the block keeps one owner and is not freed twice when both
  // records go away.
  other.Width = other.Height = other.Format = 0;
  other.Pixels = nullptr;
}

ImageBuffer& ImageBuffer::operator=(ImageBuffer&& other) noexcept {
  // Without this test a self-move would free the pixels and then lose the record's contents.
  if (this != &other) {
    MemFree(Pixels);
    Width = other.Width;
    Height = other.Height;
    Format = other.Format;
    Pixels = other.Pixels;
    other.Width = other.Height = other.Format = 0;
    other.Pixels = nullptr;
  }
  return *this;
}

ImageBuffer::~ImageBuffer() { MemFree(Pixels); }

namespace {

bool PixelCount(int64_t width, int64_t height, int64_t bytesPerPixel, size_t* bytes) {
  // Runs before the size is used, so zero or negative dimensions end here and *bytes stays
  // unwritten.
  if (width < 1 || height < 1 || bytesPerPixel < 1) return false;
  const int64_t total = width * height * bytesPerPixel;  // both below 2^31: no overflow
  if (total > static_cast<int64_t>(SIZE_MAX / 2)) return false;
  *bytes = static_cast<size_t>(total);
  return true;
}

uint32_t* Words(const ImageBuffer* image) { return reinterpret_cast<uint32_t*>(image->Pixels); }

// The unsigned casts fold the negative test into the upper bound: x = -1 becomes 4294967295, which
// no width reaches. Format must be 4 because Words reads four bytes a pixel, more than other
// formats store.
bool Inside(const ImageBuffer* image, int32_t x, int32_t y) {
  return image != nullptr && image->Pixels != nullptr && image->Format == 4 &&
         static_cast<uint32_t>(x) < static_cast<uint32_t>(image->Width) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(image->Height);
}

}  // namespace

int CreateImageBuffer32(ImageBuffer* image, int32_t width, int32_t height) {
  size_t bytes = 0;
  if (image == nullptr || !PixelCount(width, height, 4, &bytes)) return 0;
  // The new block is obtained and cleared before the old one is freed, so a failure leaves the
  // caller's picture as it was.
  auto* pixels = static_cast<uint8_t*>(MemAlloc(bytes));
  if (pixels == nullptr) return 0;
  std::memset(pixels, 0, bytes);
  MemFree(image->Pixels);
  image->Width = width;
  image->Height = height;
  image->Format = 4;
  image->Pixels = pixels;
  return 1;
}

void FreeImageBuffer(ImageBuffer* image) {
  if (image == nullptr) return;
  MemFree(image->Pixels);
  // Clearing the pointer keeps the destructor from freeing the same block again.
  image->Pixels = nullptr;
  image->Width = image->Height = image->Format = 0;
}

// Channels are expected in 0..255, as they are added without masking: 255, 128, 0 gives 0xFF8000,
// while a blue of 256 would add one to green.
int SetImagePixelRgb(ImageBuffer* image, int32_t x, int32_t y, int r, int g, int b) {
  return SetImagePixel(image, x, y,
                       (static_cast<uint32_t>(r) << 16) + (static_cast<uint32_t>(g) << 8) +
                           static_cast<uint32_t>(b));
}

int SetImagePixel(ImageBuffer* image, int32_t x, int32_t y, uint32_t value) {
  if (!Inside(image, x, y)) return 0;
  // Widening y first makes the row offset a size_t product, so it does not overflow int32 on large
  // pictures.
  Words(image)[static_cast<size_t>(y) * image->Width + x] = value;
  return 1;
}

uint32_t GetImagePixel(const ImageBuffer* image, int32_t x, int32_t y) {
  if (!Inside(image, x, y)) return 0;
  return Words(image)[static_cast<size_t>(y) * image->Width + x];
}

int LoadJpegImage(ImageBuffer* image, const char* path) {
  if (image == nullptr) return 0;
  int32_t size = 0;
  // The whole entry and nothing past it: the decoder cannot run into the next entry.
  auto* bytes = static_cast<uint8_t*>(LoadFileToMemory(path, &size));
  if (bytes == nullptr) return 0;
  std::vector<uint8_t> rgb;
  int32_t width = 0, height = 0;
  const bool decoded = JpegDecodeBytes(bytes, static_cast<size_t>(size), &rgb, &width, &height);
  // The decoder has filled its own vector, so the file's bytes can go before the result is even
  // tested; this covers both outcomes.
  MemFree(bytes);
  if (!decoded) return 0;
  // Built in a local record so that a failed allocation leaves *image alone; the final move frees
  // whatever *image held.
  ImageBuffer picture;
  if (!CreateImageBuffer32(&picture, width, height)) return 0;
  uint32_t* out = Words(&picture);
  const size_t count = static_cast<size_t>(width) * height;
  // Three bytes become one word: 10, 20, 30 is stored as 0x000A141E.
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &rgb[i * 3];
    out[i] = (static_cast<uint32_t>(p[0]) << 16) + (static_cast<uint32_t>(p[1]) << 8) + p[2];
  }
  *image = std::move(picture);
  return 1;
}

namespace {

// The reduction of one channel to the display's bits: loss, the bits dropped, and the top value.
struct Channel {
  int loss;
  int32_t lowMask, top;
  uint32_t mask;
  int shift;

  // Clamping bits to 0..8 keeps the shifts below valid. Five bits give loss 3, lowMask 7 and top
  // 31.
  Channel(int bits, uint32_t m, int s) : mask(m), shift(s) {
    if (bits < 0) bits = 0;
    if (bits > 8) bits = 8;
    loss = 8 - bits;
    lowMask = (1 << loss) - 1;
    top = (1 << bits) - 1;
  }
  // Dithering rounds up in proportion to the bits dropped. With five bits, c = 100 gives v = 12
  // and a remainder of 4, so noise values ending in 0..3 raise it to 13 and those ending in 4..7
  // leave 12, averaging 12.5. With eight bits lowMask is 0 and nothing is raised.
  uint32_t Reduce(int32_t c, int32_t noise, bool dither) const {
    int32_t v = c >> loss;
    if (dither && (noise & lowMask) < (c & lowMask)) ++v;
    // Needed after the increment: 255 in five bits is 31 with remainder 7 and could become 32,
    // which would spill out of the channel.
    if (v > top) v = top;
    // A negative shift from a broken description would be undefined: such a channel is dropped.
    if (shift < 0 || shift > 31) return 0;
    return (static_cast<uint32_t>(v) << shift) & mask;
  }
};

// Every channel's reduced value for each of its 256 inputs and each of the eight low noise
// values, so that a 15/16-bit pixel is three lookups. Only channels of five bits or more (at
// most three dropped) are described this way: their dither reads no more than those three
// noise bits.
struct ReductionTables {
  static constexpr int kNoiseMask = 7;
  uint16_t value[3][kNoiseMask + 1][256];

  static bool Fits(const Channel* const (&channels)[3]) {
    for (const Channel* c : channels)
      if (c->lowMask > kNoiseMask) return false;
    return true;
  }
  void Fill(const Channel* const (&channels)[3], bool dither) {
    for (int k = 0; k < 3; ++k)
      for (int32_t n = 0; n <= kNoiseMask; ++n)
        for (int32_t c = 0; c < 256; ++c)
          value[k][n][c] = static_cast<uint16_t>(channels[k]->Reduce(c, n, dither));
  }
};

// Writes the converted pixel (x, y) of mode Mode at d.
template <int Mode>
struct Writer {
  Channel red, green, blue;
  bool dither;
  const uint8_t* cube;
  const ReductionTables* tables = nullptr;  // 15/16 bits: the lookups, when the channels fit

  void operator()(uint8_t* d, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) const {
    if constexpr (Mode == 4) {
      d[0] = static_cast<uint8_t>(b), d[1] = static_cast<uint8_t>(g);
      d[2] = static_cast<uint8_t>(r), d[3] = 0;
    } else if constexpr (Mode == 3) {
      d[0] = static_cast<uint8_t>(b), d[1] = static_cast<uint8_t>(g);
      d[2] = static_cast<uint8_t>(r);
    } else if constexpr (Mode == 0) {
      *d = cube[((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3)];
    } else if (tables != nullptr) {
      const int32_t n = dither ? DitherNoise(x, y) & ReductionTables::kNoiseMask : 0;
      const uint16_t w = static_cast<uint16_t>(tables->value[0][n][r] + tables->value[1][n][g] +
                                               tables->value[2][n][b]);
      std::memcpy(d, &w, 2);
    } else {
      const int32_t noise = dither ? DitherNoise(x, y) : 0;
      const uint16_t w = static_cast<uint16_t>(red.Reduce(r, noise, dither) +
                                               green.Reduce(g, noise, dither) +
                                               blue.Reduce(b, noise, dither));
      std::memcpy(d, &w, 2);
    }
  }
};

// Per output column (or row): the source index and the fraction towards the next one.
struct Tap {
  int32_t index;
  double fraction;
  bool hasNext;
};

// Taps for output positions first .. first + count - 1 (index i of the result is position
// first + i).
std::vector<Tap> Taps(int32_t first, int32_t count, double invScale, int32_t sourceCount) {
  std::vector<Tap> taps(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    double f = (first + i) * invScale;
    const int32_t s = static_cast<int32_t>(f);
    f -= s;
    taps[i] = {s, f, s < sourceCount - 1};
  }
  return taps;
}

// The part of a destination picture a conversion writes: columns x0 .. x1 - 1 of rows
// y0 .. y1 - 1 of a picture `width` pixels wide. Unscaled, the destination pixel (x, y) reads
// the source pixel (x + dx, y + dy).
struct Area {
  int32_t x0, y0, x1, y1;
  int32_t width;
  int32_t dx = 0, dy = 0;
};

constexpr int BytesOfMode(int mode) { return mode == 0 ? 1 : mode <= 2 ? 2 : mode; }

#if defined(__SSE2__)
// Two neighbouring output pixels of a scaled row at once, one in each lane: the same products
// and sums in the same order as the plain loop, so every lane rounds as it would.
struct ScaledPair {
  __m128d wx0, wx1;  // the columns' (1 - fx) and fx
  __m128i tl, tr, bl, br;

  ScaledPair(const uint32_t* top, const uint32_t* below, const Tap& a, const Tap& b) {
    const int32_t ar = a.hasNext ? a.index + 1 : a.index, br_ = b.hasNext ? b.index + 1 : b.index;
    wx0 = _mm_set_pd(1 - b.fraction, 1 - a.fraction);
    wx1 = _mm_set_pd(b.fraction, a.fraction);
    tl = Pair(top[a.index], top[b.index]);
    tr = Pair(top[ar], top[br_]);
    bl = Pair(below[a.index], below[b.index]);
    br = Pair(below[ar], below[br_]);
  }
  static __m128i Pair(uint32_t a, uint32_t b) {
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                              _mm_cvtsi32_si128(static_cast<int>(b)));
  }
  static __m128d Channel(__m128i v, int shift) {
    return _mm_cvtepi32_pd(_mm_and_si128(_mm_srl_epi32(v, _mm_cvtsi32_si128(shift)),
                                         _mm_set1_epi32(0xFF)));
  }
  // The channel at `shift` of both pixels, truncated and capped at 255.
  void Mix(int shift, __m128d wy0, __m128d wy1, int32_t* first, int32_t* second) const {
    __m128d v = _mm_mul_pd(_mm_mul_pd(Channel(tl, shift), wx0), wy0);
    v = _mm_add_pd(v, _mm_mul_pd(_mm_mul_pd(Channel(tr, shift), wx1), wy0));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_mul_pd(Channel(bl, shift), wx0), wy1));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_mul_pd(Channel(br, shift), wx1), wy1));
    const __m128i t = _mm_cvttpd_epi32(_mm_add_pd(v, _mm_set1_pd(0.000001)));
    *first = std::min(_mm_cvtsi128_si32(t), 255);
    *second = std::min(_mm_cvtsi128_si32(_mm_srli_si128(t, 4)), 255);
  }
};
#endif

template <int Mode>
void ConvertScaled(const ImageBuffer& src, uint8_t* out, const Area& a, double invScale,
                   const Writer<Mode>& write) {
  const std::vector<Tap> cols = Taps(a.x0, a.x1 - a.x0, invScale, src.Width),
                         rows = Taps(a.y0, a.y1 - a.y0, invScale, src.Height);
  const uint32_t* pixels = Words(&src);
  const size_t stride = static_cast<size_t>(src.Width);
  constexpr int kBpp = BytesOfMode(Mode);
  for (int32_t y = a.y0; y < a.y1; ++y) {
    const Tap& ty = rows[y - a.y0];
    const uint32_t* top = pixels + static_cast<size_t>(ty.index) * stride;
    // The last source row has no lower neighbour: the row repeats.
    const uint32_t* below = ty.hasNext ? top + stride : top;
    const double fy = ty.fraction;
    uint8_t* d = out + (static_cast<size_t>(y) * a.width + a.x0) * kBpp;
    int32_t x = a.x0;
#if defined(__SSE2__)
    const __m128d wy0 = _mm_set1_pd(1 - fy), wy1 = _mm_set1_pd(fy);
    for (; x + 1 < a.x1; x += 2, d += 2 * kBpp) {
      const ScaledPair pair(top, below, cols[x - a.x0], cols[x + 1 - a.x0]);
      int32_t c0[3], c1[3];
      for (int k = 0; k < 3; ++k) pair.Mix(16 - 8 * k, wy0, wy1, &c0[k], &c1[k]);
      write(d, x, y, c0[0], c0[1], c0[2]);
      write(d + kBpp, x + 1, y, c1[0], c1[1], c1[2]);
    }
#endif
    for (; x < a.x1; ++x, d += kBpp) {
      const Tap& tx = cols[x - a.x0];
      const int32_t right = tx.hasNext ? tx.index + 1 : tx.index;
      const uint32_t tl = top[tx.index], tr = top[right];
      const uint32_t bl = below[tx.index], br = below[right];
      const double fx = tx.fraction;
      int32_t c[3];
      for (int k = 0; k < 3; ++k) {
        const int sh = 16 - 8 * k;
        const double v = ((tl >> sh) & 0xFF) * (1 - fx) * (1 - fy) +
                         ((tr >> sh) & 0xFF) * fx * (1 - fy) + ((bl >> sh) & 0xFF) * (1 - fx) * fy +
                         ((br >> sh) & 0xFF) * fx * fy + 0.000001;
        const int32_t t = static_cast<int32_t>(v);
        c[k] = t > 255 ? 255 : t;
      }
      write(d, x, y, c[0], c[1], c[2]);
    }
  }
}

template <int Mode>
void ConvertUnscaled(const ImageBuffer& src, uint8_t* out, const Area& a,
                     const Writer<Mode>& write) {
  constexpr int kBpp = BytesOfMode(Mode);
  const uint32_t* pixels = Words(&src);
  for (int32_t y = a.y0; y < a.y1; ++y) {
    const uint32_t* s = pixels + static_cast<size_t>(y + a.dy) * src.Width + (a.x0 + a.dx);
    uint8_t* d = out + (static_cast<size_t>(y) * a.width + a.x0) * kBpp;
    for (int32_t x = a.x0; x < a.x1; ++x, d += kBpp, ++s) {
      const uint32_t p = *s;
      write(d, x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
  }
}

constexpr int64_t kBandedPixels = 1 << 17;
constexpr unsigned kConvertThreads = 4;

template <int Mode>
void ConvertAs(const ImageBuffer& src, uint8_t* out, const Area& area, const DisplayInfo& info,
               bool scaled, bool dither) {
  Writer<Mode> write{Channel(info.RedBits, info.RedMask, info.RedShift),
                     Channel(info.GreenBits, info.GreenMask, info.GreenShift),
                     Channel(info.BlueBits, info.BlueMask, info.BlueShift), dither,
                     gPalette.inverseColourTable};
  ReductionTables tables;
  const Channel* const channels[3] = {&write.red, &write.green, &write.blue};
  if (Mode == 2 && ReductionTables::Fits(channels)) {
    tables.Fill(channels, dither);
    write.tables = &tables;
  }
  auto convert = [&](const Area& band) {
    if (scaled)
      ConvertScaled<Mode>(src, out, band, info.InvScale, write);
    else
      ConvertUnscaled<Mode>(src, out, band, write);
  };
  // A picture of screen size is converted in bands of rows on a few threads; every pixel
  // depends only on its own position and source pixels, so the result is the same.
  const int64_t pixels = int64_t{area.x1 - area.x0} * (area.y1 - area.y0);
  const unsigned cores = std::thread::hardware_concurrency();
  const int32_t bands = pixels < kBandedPixels || cores < 2
                            ? 1
                            : static_cast<int32_t>(std::min(kConvertThreads, cores));
  const int32_t rows = area.y1 - area.y0;
  auto band = [&](int32_t i) {
    Area b = area;
    b.y0 = area.y0 + static_cast<int32_t>(int64_t{rows} * i / bands);
    b.y1 = area.y0 + static_cast<int32_t>(int64_t{rows} * (i + 1) / bands);
    return b;
  };
  std::vector<std::thread> helpers;
  int32_t next = 1;
  try {
    for (; next < bands; ++next) helpers.emplace_back(convert, band(next));
  } catch (const std::system_error&) {
    // Fewer helpers: this thread takes the bands that have none.
  }
  convert(band(0));
  for (int32_t i = next; i < bands; ++i) convert(band(i));
  for (std::thread& t : helpers) t.join();
}

// One kernel per destination format (the source is always 32-bit); 15 and 16 bits differ only
// in their masks.
void ConvertArea(int format, const ImageBuffer& src, uint8_t* out, const Area& area,
                 const DisplayInfo& info, bool scaled, bool dither) {
  switch (format) {
    case 0: ConvertAs<0>(src, out, area, info, scaled, dither); break;
    case 1:
    case 2: ConvertAs<2>(src, out, area, info, scaled, dither); break;
    case 3: ConvertAs<3>(src, out, area, info, scaled, dither); break;
    default: ConvertAs<4>(src, out, area, info, scaled, dither); break;
  }
}

// Whether every pixel a scaled conversion of output columns and rows below (w, h) reads lies
// inside the source: the last column reads column trunc((w - 1) * InvScale), its right
// neighbour only when that exists.
bool ScaledSourceCovers(const ImageBuffer& src, double invScale, int32_t w, int32_t h) {
  if (!std::isfinite(invScale) || invScale < 0) return false;
  return (w - 1) * invScale < src.Width && (h - 1) * invScale < src.Height;
}

bool SourceCovers(const ImageBuffer& src, const DisplayInfo& info) {
  if (!info.Scaled) return src.Width >= info.Width && src.Height >= info.Height;
  return ScaledSourceCovers(src, info.InvScale, info.Width, info.Height);
}

bool IsTrueColourPicture(const ImageBuffer* image) {
  return image != nullptr && image->Format == 4 && image->Pixels != nullptr && image->Width >= 1 &&
         image->Height >= 1;
}

// A destination picture in a known format, with the inverse colour table that 8-bit output needs.
bool CanTakeConversion(const ImageBuffer* image) {
  if (image == nullptr || image->Pixels == nullptr || image->Width < 1 || image->Height < 1)
    return false;
  if (BytesPerPixelOfMode(image->Format) == 0) return false;
  return image->Format != 0 || gPalette.inverseColourTable != nullptr;
}

}  // namespace

int ConvertImage(ImageBuffer* image, DisplayInfo info, bool dither) {
  if (image == nullptr || image->Format != 4 || image->Pixels == nullptr || image->Width < 1 ||
      image->Height < 1)
    return 0;
  if (info.ColourMode == 0 && gPalette.inverseColourTable == nullptr) return 0;
  const int bpp = BytesPerPixelOfMode(info.ColourMode);
  if (bpp == 0) return 0;
  if (!info.Scaled && info.ColourMode == 4) return 1;
  size_t bytes = 0;
  if (!PixelCount(info.Width, info.Height, bpp, &bytes) || !SourceCovers(*image, info)) return 0;
  auto* out = static_cast<uint8_t*>(MemAlloc(bytes));
  if (out == nullptr) return 0;
  ConvertArea(info.ColourMode, *image, out, Area{0, 0, info.Width, info.Height, info.Width}, info,
              info.Scaled != 0, dither);
  MemFree(image->Pixels);
  image->Pixels = out;
  image->Width = info.Width;
  image->Height = info.Height;
  image->Format = info.ColourMode;
  return 1;
}

int CopyImageBuffer(ImageBuffer* destination, const ImageBuffer* source) {
  if (destination == nullptr || source == nullptr || source->Pixels == nullptr) return 0;
  if (destination == source) return 1;
  size_t bytes = 0;
  if (!PixelCount(source->Width, source->Height, BytesPerPixelOfMode(source->Format), &bytes))
    return 0;
  if (destination->Pixels != nullptr && destination->Width == source->Width &&
      destination->Height == source->Height && destination->Format == source->Format) {
    std::memcpy(destination->Pixels, source->Pixels, bytes);
    return 1;
  }
  auto* pixels = static_cast<uint8_t*>(MemAlloc(bytes));
  if (pixels == nullptr) return 0;
  std::memcpy(pixels, source->Pixels, bytes);
  // The record owns its pixels: a buffer of another shape is replaced, not left behind.
  MemFree(destination->Pixels);
  destination->Pixels = pixels;
  destination->Width = source->Width;
  destination->Height = source->Height;
  destination->Format = source->Format;
  return 1;
}

int SwapPixelBytes(ImageBuffer* image) {
  if (image == nullptr || image->Pixels == nullptr || image->Width < 1 || image->Height < 1 ||
      (image->Format != 3 && image->Format != 4))
    return 0;
  const size_t bpp = static_cast<size_t>(image->Format);
  const size_t count = static_cast<size_t>(image->Width) * static_cast<size_t>(image->Height);
  // Three-byte pixels trade their outer bytes; four-byte pixels their second and fourth, which
  // turns a picture with its padding byte first (X, R, G, B) into the other channel order.
  const size_t a = bpp == 3 ? 0 : 1, b = bpp == 3 ? 2 : 3;
  for (uint8_t *p = image->Pixels, *end = p + count * bpp; p != end; p += bpp)
    std::swap(p[a], p[b]);
  return 1;
}

int ConvertImageInto(ImageBuffer* destination, const ImageBuffer& source, const DisplayInfo& info,
                     const Rect* rect, bool dither) {
  if (!IsTrueColourPicture(&source) || !CanTakeConversion(destination)) return 0;
  if (info.Width != destination->Width || info.Height != destination->Height ||
      info.ColourMode != destination->Format)
    return 0;
  Rect r = rect != nullptr ? *rect : Rect{0, 0, source.Width, source.Height};
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min({r.x1, source.Width, destination->Width});
  r.y1 = std::min({r.y1, source.Height, destination->Height});
  if (r.x1 <= r.x0 || r.y1 <= r.y0) return 1;  // nothing of the rectangle lies in both
  const bool scaled = info.Scaled != 0;
  if (!scaled && destination->Format == source.Format && r.x0 == 0 && r.y0 == 0 &&
      r.x1 == source.Width && r.y1 == source.Height && source.Width == destination->Width &&
      source.Height == destination->Height) {
    std::memcpy(destination->Pixels, source.Pixels,
                static_cast<size_t>(source.Width) * static_cast<size_t>(source.Height) * 4);
    return 1;
  }
  if (scaled && !ScaledSourceCovers(source, info.InvScale, r.x1, r.y1)) return 0;
  ConvertArea(destination->Format, source, destination->Pixels,
              Area{r.x0, r.y0, r.x1, r.y1, destination->Width}, info, scaled, dither);
  return 1;
}

int BlitImageRect(ImageBuffer* destination, const ImageBuffer& source, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, int32_t sx, int32_t sy, bool dither) {
  const DisplayInfo& info = gVideo.displayInfo;
  if (!IsTrueColourPicture(&source) || !CanTakeConversion(destination)) return 0;
  if (info.ColourMode == 0 && gPalette.inverseColourTable == nullptr) return 0;
  sx = std::max(sx, 0);
  sy = std::max(sy, 0);
  if (sx >= destination->Width || sy >= destination->Height) return 0;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, destination->Width);
  y1 = std::min(y1, destination->Height);
  if (x1 <= x0 || y1 <= y0) return 1;  // an empty rectangle draws nothing
  if (int64_t{source.Width} < int64_t{sx} + (x1 - x0) ||
      int64_t{source.Height} < int64_t{sy} + (y1 - y0))
    return 0;
  if (info.ColourMode == 4 && destination->Format == 4 && source.Width == destination->Width &&
      source.Height == destination->Height && x0 == 0 && y0 == 0 && sx == 0 && sy == 0 &&
      x1 == destination->Width && y1 == destination->Height) {
    std::memcpy(destination->Pixels, source.Pixels,
                static_cast<size_t>(source.Width) * static_cast<size_t>(source.Height) * 4);
    return 1;
  }
  ConvertArea(destination->Format, source, destination->Pixels,
              Area{x0, y0, x1, y1, destination->Width, sx - x0, sy - y0}, info, false, dither);
  return 1;
}

namespace {

// A 3-byte picture on a 24-bit target: each pixel copied unless it is the key (B, G, R bytes
// of the 32-bit key).
void DrawKeyed24(const plat::Surface& target, const uint8_t* pixels) {
  constexpr uint32_t key = formats::kPictureKey32;
  // Split in the order the bytes lie in memory, to match s[0], s[1] and s[2].
  const uint8_t kb = key & 0xFF, kg = (key >> 8) & 0xFF, kr = (key >> 16) & 0xFF;
  for (int y = 0; y < target.height; ++y) {
    // Source rows are packed, whereas the target's rows are found through Row and may carry
    // padding.
    const uint8_t* s = pixels + static_cast<size_t>(y) * target.width * 3;
    uint8_t* d = target.Row(y);
    for (int x = 0; x < target.width; ++x, s += 3, d += 3) {
      if (s[0] == kb && s[1] == kg && s[2] == kr) continue;
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  }
}

}  // namespace

int BlitImageFullScreen(const ImageBuffer& image, const plat::Surface& target) {
  // The sizes must match because the picture's packed rows are walked with the target's
  // dimensions. The pixels must already be in the target's layout, as target.format alone decides
  // how they are read.
  if (target.bits == nullptr || image.Pixels == nullptr || image.Width != target.width ||
      image.Height != target.height || image.Width < 1 || image.Height < 1)
    return 0;
  const Rect clip = ScreenClip(target);
  const int32_t w = image.Width, h = image.Height;
  switch (target.format) {
    case plat::PixelFormat::Indexed8:
      DrawFrame8(target, clip, 0, 0, w, h, image.Pixels, 0, nullptr);
      break;
    case plat::PixelFormat::Rgb555:
    case plat::PixelFormat::Rgb565:
      DrawDirect16(target, clip, 0, 0, w, h, reinterpret_cast<const uint16_t*>(image.Pixels));
      break;
    case plat::PixelFormat::Bgr24:
      // Three bytes a pixel must fit in a row: a width of 640 needs a pitch of at least 1920.
      if (target.pitch < target.width * 3) return 0;
      DrawKeyed24(target, image.Pixels);
      break;
    case plat::PixelFormat::Bgrx32:
      DrawDirect32(target, clip, 0, 0, w, h, reinterpret_cast<const uint32_t*>(image.Pixels));
      break;
  }
  return 1;
}

}  // namespace tc
