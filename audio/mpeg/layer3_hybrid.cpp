#include "audio/mpeg/layer3_hybrid.h"

#include <cmath>
#include <cstring>

namespace tc {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ImdctTables {
  // The 18-point DCT-IV z[n] = sum_k X[k] cos(pi/72 (2n+1)(2k+1)), stored [k][n] so the
  // inner loop runs over n; rows padded to 20 so that loop is whole vectors.
  alignas(16) float long18[18][20] = {};
  alignas(16) float short6[6][6];  // the 6-point DCT-IV of the short windows
  alignas(16) float window[4][36];  // block types 0..3 (2: the short window in 0..11)
  float cs[8], ca[8];
  ImdctTables() {
    for (int k = 0; k < 18; ++k)
      for (int n = 0; n < 18; ++n)
        long18[k][n] = static_cast<float>(std::cos(kPi / 72.0 * (2 * n + 1) * (2 * k + 1)));
    for (int k = 0; k < 6; ++k)
      for (int n = 0; n < 6; ++n)
        short6[k][n] = static_cast<float>(std::cos(kPi / 24.0 * (2 * n + 1) * (2 * k + 1)));
    for (int i = 0; i < 36; ++i) {
      const double w0 = std::sin(kPi / 36.0 * (i + 0.5));
      window[0][i] = static_cast<float>(w0);
      double w1 = w0;
      if (i >= 18 && i < 24) w1 = 1.0;
      else if (i >= 24 && i < 30) w1 = std::sin(kPi / 12.0 * (i - 18 + 0.5));
      else if (i >= 30) w1 = 0.0;
      window[1][i] = static_cast<float>(w1);
      window[3][35 - i] = static_cast<float>(w1);  // the mirror of type 1
      window[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12.0 * (i + 0.5))) : 0.0f;
    }
    static constexpr double kC[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double sq = std::sqrt(1.0 + kC[i] * kC[i]);
      cs[i] = static_cast<float>(1.0 / sq);
      ca[i] = static_cast<float>(kC[i] / sq);
    }
  }
};

const ImdctTables& Tables() {
  static const ImdctTables tables;
  return tables;
}

}  // namespace

void ReorderShortBlocks(const float in[576], const GranuleInfo& g, const BandTable& bands,
                        bool mpeg1, float out[576]) {
  if (!g.ShortBlocks()) {
    std::memcpy(out, in, 576 * sizeof(float));
    return;
  }
  int firstBand = 0;
  if (g.mixed_block_flag) {
    const int longEnd = bands.longBand[MixedLongBands(mpeg1)];  // 36
    std::memcpy(out, in, longEnd * sizeof(float));
    firstBand = 3;
  }
  for (int b = firstBand; b < 13; ++b) {
    const int s = bands.shortBand[b];
    const int n = bands.shortBand[b + 1] - s;
    const float* src = in + 3 * s;
    float* dst = out + 3 * s;
    for (int w = 0; w < 3; ++w)
      for (int f = 0; f < n; ++f) dst[3 * f + w] = src[w * n + f];
  }
}

void AntialiasSubbands(const GranuleInfo& g, float x[576], int subbands) {
  if (g.PureShort()) return;
  int boundaries = g.ShortBlocks() ? 1 : 31;
  if (boundaries > subbands - 1) boundaries = subbands - 1;
  const ImdctTables& t = Tables();
  for (int sb = 1; sb <= boundaries; ++sb) {
    float* upper = x + 18 * sb;
    for (int i = 0; i < 8; ++i) {
      const float a = upper[-1 - i], b = upper[i];
      upper[-1 - i] = a * t.cs[i] - b * t.ca[i];
      upper[i] = b * t.cs[i] + a * t.ca[i];
    }
  }
}

void InverseMdct(const float in[18], float out[36], int blockType) {
  const ImdctTables& t = Tables();
  if (blockType == 2) {
    for (int i = 0; i < 36; ++i) out[i] = 0.0f;
    for (int u = 0; u < 3; ++u) {
      float z[6] = {};
      for (int k = 0; k < 6; ++k) {
        const float v = in[u + 3 * k];
        for (int n = 0; n < 6; ++n) z[n] += v * t.short6[k][n];
      }
      // The 12 outputs from the DCT-IV's symmetries, windowed.
      float y[12];
      for (int i = 0; i < 3; ++i) y[i] = z[i + 3];
      for (int i = 3; i < 9; ++i) y[i] = -z[8 - i];
      for (int i = 9; i < 12; ++i) y[i] = -z[i - 9];
      float* o = out + 6 + 6 * u;
      for (int i = 0; i < 12; ++i) o[i] += y[i] * t.window[2][i];
    }
    return;
  }
  alignas(16) float z[20] = {};
  for (int k = 0; k < 18; ++k) {
    const float v = in[k];
    const float* row = t.long18[k];
    for (int n = 0; n < 20; ++n) z[n] += v * row[n];
  }
  const float* w = t.window[blockType & 3];
  for (int i = 0; i < 9; ++i) out[i] = z[i + 9] * w[i];
  for (int i = 9; i < 27; ++i) out[i] = -z[26 - i] * w[i];
  for (int i = 27; i < 36; ++i) out[i] = -z[i - 27] * w[i];
}

void HybridSynthesis(const GranuleInfo& g, float x[576], float overlap[576], int subbands) {
  const int type = g.window_switching_flag ? static_cast<int>(g.block_type) : 0;
  for (int sb = 0; sb < 32; ++sb) {
    float* line = x + 18 * sb;
    float* keep = overlap + 18 * sb;
    if (sb >= subbands) {
      // Zero input: the output is what the last transform left, and nothing carries on.
      for (int i = 0; i < 18; ++i) {
        line[i] = keep[i];
        keep[i] = 0.0f;
      }
    } else {
      // Mixed blocks give subbands 0 and 1 the normal long window, whatever the block type.
      const int bt = (g.window_switching_flag && g.mixed_block_flag && sb < 2) ? 0 : type;
      float out[36];
      InverseMdct(line, out, bt);
      for (int i = 0; i < 18; ++i) {
        line[i] = out[i] + keep[i];
        keep[i] = out[18 + i];
      }
    }
    if (sb & 1)
      for (int i = 1; i < 18; i += 2) line[i] = -line[i];
  }
}

}  // namespace tc
