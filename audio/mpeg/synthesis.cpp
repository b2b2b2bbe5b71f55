#include "audio/mpeg/synthesis.h"

#include <cmath>
#include <cstring>

#include "audio/mpeg/synthesis_window.h"

namespace tc {

namespace {

// Made once before the program's entry: the DCT's butterfly factors by block size, and the
// window as floats in rows of 32 (row k holds D[32k .. 32k + 31]).
struct SynthesisConstants {
  // scale[s][n] = c((2n + 1) 32 / N) for blocks of N = 32 >> s, c(j) = 1 / (2 cos(j pi / 64)).
  alignas(16) float scale[5][16] = {};
  alignas(16) float window[16][32];
  SynthesisConstants() {
    for (int s = 0; s < 5; ++s) {
      const int n = 32 >> s;
      for (int i = 0; i < n / 2; ++i)
        scale[s][i] = static_cast<float>(
            1.0 / (2.0 * std::cos((2 * i + 1) * (32 / n) * 3.14159265358979323846 / 64.0)));
    }
    for (int k = 0; k < 16; ++k)
      for (int j = 0; j < 32; ++j) window[k][j] = static_cast<float>(SynthesisWindow(32 * k + j));
  }
};
const SynthesisConstants kConst;

// The 32-point DCT-II X[k] = sum x[n] cos((2n + 1) k pi / 64), unnormalised, by Lee's
// decomposition done a stage at a time, on kLanes steps side by side: x[n][l] is value n of
// step l, so every butterfly is one operation over whole vectors, whatever the block size. Each
// block of N splits into mirrored sums (the even outputs' half) and scaled mirrored differences
// (the odd ones'); after the last split the halves are joined back from the smallest blocks up,
// the odd outputs as the sums of neighbours.
// The lanes are a four-float vector type of the compiler (SSE2 registers on x86-64, plain
// scalar code where the machine has none): the butterflies of the small blocks would otherwise
// be left scalar.
constexpr int kLanes = 4;
using Lanes = float __attribute__((vector_size(16)));

template <int N>
inline void Split(const Lanes* x, Lanes* y) {
  constexpr int H = N / 2;
  const float* c = kConst.scale[__builtin_ctz(32 / N)];
  for (int o = 0; o < 32; o += N)
    for (int n = 0; n < H; ++n) {
      const Lanes a = x[o + n], b = x[o + N - 1 - n];
      y[o + n] = a + b;
      y[o + H + n] = (a - b) * c[n];
    }
}

template <int N>
inline void Join(const Lanes* x, Lanes* y) {
  constexpr int H = N / 2;
  for (int o = 0; o < 32; o += N) {
    for (int k = 0; k < H - 1; ++k) {
      y[o + 2 * k] = x[o + k];
      y[o + 2 * k + 1] = x[o + H + k] + x[o + H + k + 1];
    }
    y[o + N - 2] = x[o + H - 1];
    y[o + N - 1] = x[o + N - 1];
  }
}

inline void Dct32(const Lanes* in, Lanes* out) {
  Lanes a[32], b[32];
  Split<32>(in, a);
  Split<16>(a, b);
  Split<8>(b, a);
  Split<4>(a, b);
  Split<2>(b, a);
  Join<4>(a, b);
  Join<8>(b, a);
  Join<16>(a, b);
  Join<32>(b, out);
}

// One step's V[0..63] from its DCT outputs a: V[i] = A[16 + i] for i < 16, V[16] = 0,
// V[i] = -A[48 - i] for 17..48, V[i] = -A[i - 48] above (the matrixing's cosines folded onto
// the DCT's).
inline void StoreV(const float* a, float* v) {
  for (int i = 0; i < 16; ++i) v[i] = a[16 + i];
  v[16] = 0.0f;
  for (int i = 17; i < 32; ++i) v[i] = -a[48 - i];
  for (int i = 0; i < 16; ++i) v[32 + i] = -a[16 - i];
  v[48] = -a[0];
  for (int i = 17; i < 32; ++i) v[32 + i] = -a[i - 16];
}

// out(j) = sum over k of the step's window row k times V of step t - k (V[0..31] for even k,
// V[32..63] for odd k), that is D[32k + j] against row r - k. All 32 sums stay in registers
// through the 16 rows, as eight independent vector chains.
inline void Window(const float (*history)[64], int r, float* out) {
  constexpr int kVectors = 32 / kLanes;
  const auto* w = reinterpret_cast<const Lanes*>(kConst.window[0]);
  const auto* v = reinterpret_cast<const Lanes*>(history[r]);
  Lanes acc[kVectors];
  for (int j = 0; j < kVectors; ++j) acc[j] = v[j] * w[j];
  for (int k = 1; k < 16; ++k) {
    v = reinterpret_cast<const Lanes*>(history[r - k] + 32 * (k & 1));
    w += kVectors;
    for (int j = 0; j < kVectors; ++j) acc[j] += v[j] * w[j];
  }
  std::memcpy(out, acc, sizeof acc);
}

}  // namespace

void FrameOutputBuffer::InitFrameOutputBuffer(int channels) {
  channels_ = channels == 2 ? 2 : 1;
  count_[0] = count_[1] = 0;
}

void FrameOutputBuffer::AppendOutputSamples(int channel, const float* values, int n) {
  channel &= 1;
  if (channel >= channels_) return;
  int room = kMaxSamplesPerChannel - count_[channel];
  if (n > room) n = room;
  if (n <= 0) return;
  std::memcpy(planar_[channel] + count_[channel], values, static_cast<size_t>(n) * 4);
  count_[channel] += n;
}

const float* FrameOutputBuffer::TakeOutputSamples(int* bytes) {
  int frames = count_[0];
  if (channels_ == 2 && count_[1] < frames) frames = count_[1];
  *bytes = frames * channels_ * 4;
  count_[0] = count_[1] = 0;
  if (channels_ == 1) return planar_[0];
  const float* l = planar_[0];
  const float* r = planar_[1];
  for (int i = 0; i < frames; ++i) {
    data_[2 * i] = l[i];
    data_[2 * i + 1] = r[i];
  }
  return data_;
}

void PolyphaseSynthesis::InitSynthesis(int channel, float scale) {
  channel_ = channel & 1;
  scale_ = scale;
  std::memset(history_, 0, sizeof history_);
  std::memset(samples_, 0, sizeof samples_);
  row_ = 15;
}

void PolyphaseSynthesis::Batch(const float* in, int stride, int steps, float* const* out) {
  if (row_ + steps > kHistoryRows) {
    std::memmove(history_[0], history_[row_ - 15], 15 * sizeof history_[0]);
    row_ = 15;
  }
  Lanes x[32], a[32];
  for (int k = 0; k < 32; ++k) {
    const float* p = in + k * stride;
    x[k] = Lanes{p[0], steps > 1 ? p[1] : 0.0f, steps > 2 ? p[2] : 0.0f, steps > 3 ? p[3] : 0.0f};
  }
  Dct32(x, a);
  alignas(16) float t[kLanes][32];
  for (int k = 0; k < 32; ++k)
    for (int l = 0; l < kLanes; ++l) t[l][k] = a[k][l];
  for (int l = 0; l < steps; ++l) StoreV(t[l], history_[row_ + l]);
  for (int l = 0; l < steps; ++l) Window(history_, row_ + l, out[l]);
  row_ += steps;
}

void PolyphaseSynthesis::SynthesizeSteps(const float* in, int stride, int steps,
                                         FrameOutputBuffer* fob) {
  float dropped[kBatch][32];
  for (int s = 0; s < steps; s += kBatch) {
    const int n = steps - s < kBatch ? steps - s : kBatch;
    float* out[kBatch];
    for (int l = 0; l < n; ++l) {
      out[l] = fob->ReserveOutputSamples(channel_, 32);
      if (out[l] == nullptr) out[l] = dropped[l];
    }
    Batch(in + s, stride, n, out);
  }
}

void PolyphaseSynthesis::CalculatePcmSamples(float* out32) {
  float* out[1] = {out32};
  Batch(samples_, 1, 1, out);
  for (float& v : samples_) v = 0.0f;
}

void PolyphaseSynthesis::CalculatePcmSamples(FrameOutputBuffer* out) {
  float dropped[32];
  float* dst = out->ReserveOutputSamples(channel_, 32);
  CalculatePcmSamples(dst != nullptr ? dst : dropped);
}

}  // namespace tc
