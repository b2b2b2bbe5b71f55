#include "audio/mpeg/layer3_dequant.h"

#include <cmath>

namespace tc {

namespace {

// Every magnitude a stream can code: 15 plus 13 linbits.
constexpr int kPowEntries = 15 + 8192;

struct PowerTables {
  float pow43[kPowEntries];               // |x|^(4/3)
  float pow2Half[kMaxScaleIndex + 1];     // 2^(-i/2)
  float gain[256];                        // 2^((global_gain - 210) / 4)
  float lsfIntensity[2][32];              // row 0: 2^(-i/4), row 1: 2^(-i/2)
  float isLeft[16], isRight[16];          // MPEG-1 intensity: ratio/(1+ratio), 1/(1+ratio)
  PowerTables() {
    for (int i = 0; i < kPowEntries; ++i) pow43[i] = static_cast<float>(std::pow(double(i), 4.0 / 3.0));
    for (int i = 0; i <= kMaxScaleIndex; ++i) pow2Half[i] = static_cast<float>(std::pow(2.0, -0.5 * i));
    for (int i = 0; i < 256; ++i) gain[i] = static_cast<float>(std::pow(2.0, 0.25 * (i - 210)));
    for (int i = 0; i < 32; ++i) {
      lsfIntensity[0][i] = static_cast<float>(std::pow(2.0, -0.25 * i));
      lsfIntensity[1][i] = static_cast<float>(std::pow(2.0, -0.5 * i));
    }
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 16; ++i) {
      const float ratio = i == 6 ? 1.0e11f : static_cast<float>(std::tan(i * pi / 12.0));
      isRight[i] = 1.0f / (1.0f + ratio);
      isLeft[i] = isRight[i] * ratio;
    }
  }
};

const PowerTables kTables;

inline const PowerTables& Tables() { return kTables; }

constexpr int kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

inline float ScaleFactor(int index) {
  return Tables().pow2Half[index < kMaxScaleIndex ? index : kMaxScaleIndex];
}

// Lines [from, to) of powers scaled by factor into out.
inline void ScaleLines(const float* powers, int from, int to, float factor, float* out) {
  for (int j = from; j < to; ++j) out[j] = powers[j] * factor;
}

}  // namespace

const float* PowerTable() { return Tables().pow43; }

void DequantizePowers(const float* powers, int count, const GranuleInfo& g,
                      const ScaleFactors& sf, uint32_t preflag, const BandTable& bands,
                      bool mpeg1, float out[576]) {
  const float gain = Tables().gain[g.global_gain & 255];
  const int shift = g.scalefac_scale ? 1 : 0;
  if (count > 576) count = 576;
  int line = 0;
  int longBandsEnd = 22;  // long bands used
  if (g.ShortBlocks()) longBandsEnd = g.mixed_block_flag ? MixedLongBands(mpeg1) : 0;
  for (int b = 0; b < longBandsEnd && line < count; ++b) {
    const int end = bands.longBand[b + 1] < count ? bands.longBand[b + 1] : count;
    const int i = (sf.longSf[b] + (preflag ? kPretab[b] : 0)) << shift;
    ScaleLines(powers, line, end, gain * ScaleFactor(i), out);
    line = end;
  }
  if (g.ShortBlocks()) {
    for (int b = g.mixed_block_flag ? 3 : 0; b < 13 && line < count; ++b) {
      const int width = bands.shortBand[b + 1] - bands.shortBand[b];
      for (int w = 0; w < 3 && line < count; ++w) {
        const int end = line + width < count ? line + width : count;
        const int i = (sf.shortSf[w][b] << shift) + 4 * static_cast<int>(g.subblock_gain[w]);
        ScaleLines(powers, line, end, gain * ScaleFactor(i), out);
        line = end;
      }
    }
  }
  for (int j = line; j < 576; ++j) out[j] = 0.0f;
}

void DequantizeSamples(const int32_t* values, int count, const GranuleInfo& g,
                       const ScaleFactors& sf, uint32_t preflag, const BandTable& bands,
                       bool mpeg1, float out[576]) {
  if (count > 576) count = 576;
  if (count < 0) count = 0;
  // sign x |v|^(4/3) times the factor is the same float as the product negated for v < 0.
  float powers[576];
  const float* table = Tables().pow43;
  for (int j = 0; j < count; ++j) {
    const int32_t v = values[j];
    int32_t a = v < 0 ? -v : v;
    a = a < kPowEntries ? a : kPowEntries - 1;
    powers[j] = v < 0 ? -table[a] : table[a];
  }
  DequantizePowers(powers, count, g, sf, preflag, bands, mpeg1, out);
}

void LsfIntensityRatios(int position, int scale, float* factor0, float* factor1) {
  const float* row = Tables().lsfIntensity[scale & 1];
  *factor0 = 1.0f;
  *factor1 = 1.0f;
  if (position <= 0) return;
  if (position & 1)
    *factor0 = row[((position + 1) / 2) & 31];
  else
    *factor1 = row[(position / 2) & 31];
}

namespace {

constexpr int kNoIntensity = 7;

// Highest non-zero line in [from, to), or from - 1.
int HighestNonZero(const float* x, int from, int to) {
  for (int j = to - 1; j >= from; --j)
    if (x[j] != 0.0f) return j;
  return from - 1;
}

// Intensity positions per line of the long bands from the first band starting above the right
// channel's highest non-zero line in [0, limit), up to band lastBand.
void LongPositions(const StereoParams& p, const float* right, int limit, int lastBand,
                   int8_t* pos) {
  const int16_t* lb = p.bands->longBand;
  const int top = HighestNonZero(right, 0, limit);
  int band = 0;
  if (top >= 0)
    while (band <= lastBand && lb[band] <= top) ++band;
  for (; band <= lastBand; ++band)
    for (int j = lb[band]; j < lb[band + 1]; ++j)
      pos[j] = static_cast<int8_t>(p.rightSf->longSf[band]);
}

// Per window, the short bands from firstBand up above the right channel's highest non-zero
// band; band 12 takes band 11's positions line by line. True when a window held a value in
// bands firstBand..12.
bool ShortPositions(const StereoParams& p, const float* right, int firstBand, int8_t* pos) {
  const int16_t* sb = p.bands->shortBand;
  bool any = false;
  for (int w = 0; w < 3; ++w) {
    int found = firstBand - 1;
    for (int b = 12; b >= firstBand; --b) {
      const int width = sb[b + 1] - sb[b];
      const int start = 3 * sb[b] + w * width;
      if (HighestNonZero(right, start, start + width) >= start) {
        found = b;
        break;
      }
    }
    if (found >= firstBand) any = true;
    for (int b = found + 1; b < 12; ++b) {
      const int width = sb[b + 1] - sb[b];
      const int start = 3 * sb[b] + w * width;
      for (int j = 0; j < width; ++j) pos[start + j] = static_cast<int8_t>(p.rightSf->shortSf[w][b]);
    }
    const int w11 = sb[12] - sb[11], w12 = sb[13] - sb[12];
    const int s11 = 3 * sb[11] + w * w11, s12 = 3 * sb[12] + w * w12;
    for (int j = 0; j < w12; ++j) pos[s12 + j] = pos[s11 + (j < w11 ? j : w11 - 1)];
  }
  return any;
}

}  // namespace

void ProcessStereo(const StereoParams& p, float xr[2][576]) {
  float* left = xr[0];
  float* right = xr[1];
  int8_t pos[576];
  for (int8_t& q : pos) q = kNoIntensity;

  if (p.intensity) {
    const GranuleInfo& g = *p.left;
    if (!g.ShortBlocks()) {
      LongPositions(p, right, 576, 20, pos);
      // Band 21 has no scale factor of its own: it follows band 20.
      const int16_t* lb = p.bands->longBand;
      for (int j = lb[21]; j < 576; ++j) pos[j] = pos[lb[20]];
    } else if (!g.mixed_block_flag) {
      ShortPositions(p, right, 0, pos);
    } else {
      if (!ShortPositions(p, right, 3, pos))
        LongPositions(p, right, 36, MixedLongBands(p.mpeg1) - 1, pos);
    }
  }

  constexpr float kInvSqrt2 = 0.70710678118654752f;
  const PowerTables& t = Tables();
  const int scale = static_cast<int>(p.right->scalefac_compress & 1);
  for (int j = 0; j < 576; ++j) {
    const float m = left[j], s = right[j];
    const int q = pos[j];
    // MPEG-1 positions above 7 (possible only in damaged streams) would divide by zero or
    // flip the sign: they are treated like the illegal position 7.
    if (q == kNoIntensity || q < 0 || (p.mpeg1 && q > kNoIntensity)) {
      if (p.midSide) {
        left[j] = (m + s) * kInvSqrt2;
        right[j] = (m - s) * kInvSqrt2;
      }
    } else if (p.mpeg1) {
      left[j] = m * t.isLeft[q];
      right[j] = m * t.isRight[q];
    } else {
      float f0, f1;
      LsfIntensityRatios(q, scale, &f0, &f1);
      left[j] = m * f0;
      right[j] = m * f1;
    }
  }
}

}  // namespace tc
