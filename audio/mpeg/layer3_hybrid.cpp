#include "audio/mpeg/layer3_hybrid.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "audio/mpeg/lanes.h"

namespace tc {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The output index n of the 18-point DCT-IV that output i of the 36-point transform takes,
// and its sign (the transform's symmetries).
constexpr int LongSource(int i) { return i < 9 ? i + 9 : i < 27 ? 26 - i : i - 27; }

// The transforms' factors in one value type: float for one subband, and for four side by side
// the same floats repeated across the lanes (loaded whole, never broadcast in the loops).
template <typename T>
struct ImdctFactors {
  // The long transform is an 18-point DCT-IV computed as a DCT-III of neighbour sums, whose
  // outputs need the factor 1/(2 cos(pi/72 (2n+1))); that DCT-III splits into two nine-point
  // DCT-IIIs (even inputs; odd inputs, as a nine-point DCT-IV done the same way, with the
  // factor 1/(2 cos(pi/36 (2n+1)))). The 18-point factors and signs live in the windows.
  T dct9[4][9];     // cos(pi/18 (2n+1) j), n = 0..3 (the rest follow from symmetry)
  T odd9[9];        // 1 / (2 cos(pi/36 (2n+1)))
  T window[4][36];  // block types 0, 1, 3: prescaled; 2: the short window
  T short6[6][6];   // the 6-point DCT-IV of the short windows, [k][n]
};

struct ImdctTables {
  ImdctFactors<float> one;
  ImdctFactors<Lanes> four;
  float cs[8], ca[8];
  ImdctTables() {
    ImdctFactors<float>& f = one;
    for (int n = 0; n < 4; ++n)
      for (int j = 0; j < 9; ++j)
        f.dct9[n][j] = static_cast<float>(std::cos(kPi / 18.0 * (2 * n + 1) * j));
    for (int n = 0; n < 9; ++n)
      f.odd9[n] = static_cast<float>(0.5 / std::cos(kPi / 36.0 * (2 * n + 1)));
    for (int k = 0; k < 6; ++k)
      for (int n = 0; n < 6; ++n)
        f.short6[k][n] = static_cast<float>(std::cos(kPi / 24.0 * (2 * n + 1) * (2 * k + 1)));
    for (int i = 0; i < 36; ++i) {
      const double w0 = std::sin(kPi / 36.0 * (i + 0.5));
      double w1 = w0;
      if (i >= 18 && i < 24) w1 = 1.0;
      else if (i >= 24 && i < 30) w1 = std::sin(kPi / 12.0 * (i - 18 + 0.5));
      else if (i >= 30) w1 = 0.0;
      auto factor = [](int out) {
        const int n = LongSource(out);
        return (out < 9 ? 0.5 : -0.5) / std::cos(kPi / 72.0 * (2 * n + 1));
      };
      f.window[0][i] = static_cast<float>(w0 * factor(i));
      f.window[1][i] = static_cast<float>(w1 * factor(i));
      f.window[3][35 - i] = static_cast<float>(w1 * factor(35 - i));  // the mirror of type 1
      f.window[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12.0 * (i + 0.5))) : 0.0f;
    }
    const float* from = &f.dct9[0][0];
    Lanes* to = &four.dct9[0][0];
    static_assert(sizeof four == 4 * sizeof one);
    for (size_t i = 0; i < sizeof one / sizeof(float); ++i)
      to[i] = Lanes{from[i], from[i], from[i], from[i]};
    static constexpr double kC[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double sq = std::sqrt(1.0 + kC[i] * kC[i]);
      cs[i] = static_cast<float>(1.0 / sq);
      ca[i] = static_cast<float>(kC[i] / sq);
    }
  }
  const ImdctFactors<float>& For(float) const { return one; }
  const ImdctFactors<Lanes>& For(Lanes) const { return four; }
};

const ImdctTables& Tables() {
  static const ImdctTables tables;
  return tables;
}

// Lines i..i+3 of four subbands (rows 18 floats apart) to and from one vector per line. The
// 18 lines are covered from 0, 4, 8, 12 and 14 (the last two blocks overlap, with equal
// values, so no access leaves the rows).
constexpr int kColumnStarts[5] = {0, 4, 8, 12, 14};

inline void LoadColumns(const float* rows, Lanes c[4]) {
  for (int l = 0; l < 4; ++l) std::memcpy(&c[l], rows + 18 * l, sizeof(Lanes));
  Transpose(c);
}

inline void StoreColumns(const Lanes c[4], float* rows) {
  Lanes r[4] = {c[0], c[1], c[2], c[3]};
  Transpose(r);
  for (int l = 0; l < 4; ++l) std::memcpy(rows + 18 * l, &r[l], sizeof(Lanes));
}

// The transforms on one value type T: float for one subband, Lanes for four side by side.
template <typename T>
struct Imdct {
  // y[n] = sum(j = 0..8) a[j] cos(pi/18 (2n+1) j); outputs n and 8 - n share the even and
  // odd halves of the sum, and n = 1, 4 have simple factors.
  using Factors = ImdctFactors<T>;

  static void Dct3Of9(const T a[9], T y[9], const Factors& t) {
    for (int n : {0, 2, 3}) {
      const T* c = t.dct9[n];
      const T even = a[0] + a[2] * c[2] + a[4] * c[4] + a[6] * c[6] + a[8] * c[8];
      const T odd = a[1] * c[1] + a[3] * c[3] + a[5] * c[5] + a[7] * c[7];
      y[n] = even + odd;
      y[8 - n] = even - odd;
    }
    const T even = a[0] - a[6] + (a[2] - a[4] - a[8]) * 0.5f;
    const T odd = (a[1] - a[5] - a[7]) * t.dct9[1][1];
    y[1] = even + odd;
    y[7] = even - odd;
    y[4] = a[0] - a[2] + a[4] - a[6] + a[8];
  }

  // Block types 0, 1, 3: 18 values into 36, windowed with the prescaled window w.
  static void Long(const T in[18], T out[36], const T* w, const Factors& t) {
    T even[9], odd[9];
    even[0] = in[0];
    odd[0] = in[0] + in[1];
    T last = odd[0];
    for (int j = 1; j < 9; ++j) {
      even[j] = in[2 * j - 1] + in[2 * j];
      const T next = in[2 * j] + in[2 * j + 1];
      odd[j] = next + last;
      last = next;
    }
    T e[9], o[9];
    Dct3Of9(even, e, t);
    Dct3Of9(odd, o, t);
    T y[18];
    for (int n = 0; n < 9; ++n) {
      const T v = o[n] * t.odd9[n];
      y[n] = e[n] + v;
      y[17 - n] = e[n] - v;
    }
    // LongSource in three runs, each with a fixed direction, so the loops unroll.
    for (int i = 0; i < 9; ++i) out[i] = y[i + 9] * w[i];
    for (int i = 9; i < 27; ++i) out[i] = y[26 - i] * w[i];
    for (int i = 27; i < 36; ++i) out[i] = y[i - 27] * w[i];
  }

  // Block type 2: three 6-point transforms of in[u], in[u + 3], ..., added at out[6 + 6u + i].
  static void Short(const T in[18], T out[36], const Factors& t) {
    for (int i = 0; i < 36; ++i) out[i] = T{};
    for (int u = 0; u < 3; ++u) {
      T z[6];
      for (int n = 0; n < 6; ++n) z[n] = in[u] * t.short6[0][n];
      for (int k = 1; k < 6; ++k)
        for (int n = 0; n < 6; ++n) z[n] = z[n] + in[u + 3 * k] * t.short6[k][n];
      // The 12 outputs from the DCT-IV's symmetries, windowed.
      T* o = out + 6 + 6 * u;
      const T* w = t.window[2];
      for (int i = 0; i < 3; ++i) o[i] = o[i] + z[i + 3] * w[i];
      for (int i = 3; i < 9; ++i) o[i] = o[i] - z[8 - i] * w[i];
      for (int i = 9; i < 12; ++i) o[i] = o[i] - z[i - 9] * w[i];
    }
  }

  static void Run(const T in[18], T out[36], int blockType) {
    const Factors& t = Tables().For(T{});
    if (blockType == 2) Short(in, out, t);
    else Long(in, out, t.window[blockType & 3], t);
  }
};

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
  // Four butterflies at a time: lane i holds line -1 - i below the boundary and line i above.
  Lanes cs[2], ca[2];
  std::memcpy(cs, t.cs, sizeof cs);
  std::memcpy(ca, t.ca, sizeof ca);
  for (int sb = 1; sb <= boundaries; ++sb) {
    float* upper = x + 18 * sb;
    for (int h = 0; h < 2; ++h) {
      Lanes a, b;
      std::memcpy(&a, upper - 4 - 4 * h, sizeof a);
      std::memcpy(&b, upper + 4 * h, sizeof b);
      a = Shuffle<3, 2, 1, 0>(a, a);
      const Lanes lower = a * cs[h] - b * ca[h];
      const Lanes higher = b * cs[h] + a * ca[h];
      const Lanes stored = Shuffle<3, 2, 1, 0>(lower, lower);
      std::memcpy(upper - 4 - 4 * h, &stored, sizeof stored);
      std::memcpy(upper + 4 * h, &higher, sizeof higher);
    }
  }
}

void InverseMdct(const float in[18], float out[36], int blockType) {
  Imdct<float>::Run(in, out, blockType);
}

void HybridSynthesis(const GranuleInfo& g, float x[576], float overlap[576], int subbands) {
  const int type = g.window_switching_flag ? static_cast<int>(g.block_type) : 0;
  // Mixed blocks give subbands 0 and 1 the normal long window, whatever the block type.
  const int firstTyped = (g.window_switching_flag && g.mixed_block_flag) ? 2 : 0;
  auto typeOf = [&](int sb) { return sb < firstTyped ? 0 : type; };
  int sb = 0;
  // Four subbands at a time where they share the block type; a group reaching past the
  // non-zero subbands transforms zeros, which gives what the skip below gives.
  for (; sb + 4 <= 32 && sb < subbands; sb += 4) {
    const int bt = typeOf(sb);
    if (typeOf(sb + 3) != bt) {
      for (int s = sb; s < sb + 4; ++s) {
        float* line = x + 18 * s;
        float* keep = overlap + 18 * s;
        float out[36];
        Imdct<float>::Run(line, out, typeOf(s));
        for (int i = 0; i < 18; ++i) {
          line[i] = out[i] + keep[i];
          keep[i] = out[18 + i];
        }
        if (s & 1)
          for (int i = 1; i < 18; i += 2) line[i] = -line[i];
      }
      continue;
    }
    float* line = x + 18 * sb;
    float* keep = overlap + 18 * sb;
    Lanes in[18], kept[18], out[36];
    for (int i : kColumnStarts) {
      LoadColumns(line + i, in + i);
      LoadColumns(keep + i, kept + i);
    }
    Imdct<Lanes>::Run(in, out, bt);
    const Lanes flip = {1.0f, -1.0f, 1.0f, -1.0f};  // frequency inversion of the odd subbands
    for (int i = 0; i < 18; ++i) {
      kept[i] += out[i];
      if (i & 1) kept[i] *= flip;
    }
    for (int i : kColumnStarts) {
      StoreColumns(kept + i, line + i);
      StoreColumns(out + 18 + i, keep + i);
    }
  }
  for (; sb < 32; ++sb) {
    // Zero input: the output is what the last transform left, and nothing carries on.
    float* line = x + 18 * sb;
    float* keep = overlap + 18 * sb;
    for (int i = 0; i < 18; ++i) {
      line[i] = keep[i];
      keep[i] = 0.0f;
    }
    if (sb & 1)
      for (int i = 1; i < 18; i += 2) line[i] = -line[i];
  }
}

}  // namespace tc
