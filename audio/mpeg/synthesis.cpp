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
// decomposition done a stage at a time so that every stage is whole vectors: each block of N
// splits into mirrored sums (the even outputs' half) and scaled mirrored differences (the odd
// ones'); after the last split the halves are joined back from the smallest blocks up, the odd
// outputs as the sums of neighbours.
template <int N>
inline void Split(const float* x, float* y) {
  constexpr int H = N / 2;
  const float* c = kConst.scale[__builtin_ctz(32 / N)];
  for (int o = 0; o < 32; o += N)
    for (int n = 0; n < H; ++n) {
      const float a = x[o + n], b = x[o + N - 1 - n];
      y[o + n] = a + b;
      y[o + H + n] = (a - b) * c[n];
    }
}

template <int N>
inline void Join(const float* x, float* y) {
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

inline void Dct32(const float* in, float* out) {
  alignas(16) float a[32], b[32];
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
  std::memset(v_, 0, sizeof v_);
  std::memset(samples_, 0, sizeof samples_);
  current_ = 0;
  pos_ = 15;
}

void PolyphaseSynthesis::ComputeNewV() {
  alignas(16) float a[32];
  Dct32(samples_, a);
  // V[i] = A[16 + i] for i < 16, V[16] = 0, V[i] = -A[48 - i] for 17..48, V[i] = -A[i - 48]
  // above: the matrixing's cosines folded onto the DCT's.
  float* cur = v_[current_][pos_];
  float* oth = v_[current_ ^ 1][pos_];
  for (int i = 0; i < 16; ++i) cur[i] = a[16 + i];
  cur[16] = 0.0f;
  for (int i = 17; i < 32; ++i) cur[i] = -a[48 - i];
  for (int i = 0; i < 16; ++i) oth[i] = -a[16 - i];
  oth[16] = -a[0];
  for (int i = 17; i < 32; ++i) oth[i] = -a[i - 16];
}

void PolyphaseSynthesis::WindowPcmSamples(float* out) {
  // out(j) = sum over k of V-row (p - k) mod 16 of the current buffer times D[32k + j]: the
  // even k rows hold V[0..31] of step t - k, the odd ones V[32..63] of step t - k. Eight
  // outputs at a time, so their sums stay in registers through the 16 rows.
  const float(*cur)[32] = v_[current_];
  for (int jb = 0; jb < 32; jb += 8) {
    float acc[8];
    const float* row0 = cur[pos_] + jb;
    for (int j = 0; j < 8; ++j) acc[j] = row0[j] * kConst.window[0][jb + j];
    for (int k = 1; k < 16; ++k) {
      const float* row = cur[(pos_ - k) & 15] + jb;
      const float* w = kConst.window[k] + jb;
      for (int j = 0; j < 8; ++j) acc[j] += row[j] * w[j];
    }
    for (int j = 0; j < 8; ++j) out[jb + j] = acc[j];
  }
}

void PolyphaseSynthesis::CalculatePcmSamples(float* out32) {
  ComputeNewV();
  WindowPcmSamples(out32);
  pos_ = (pos_ + 1) & 15;
  current_ ^= 1;
  for (float& v : samples_) v = 0.0f;
}

void PolyphaseSynthesis::CalculatePcmSamples(FrameOutputBuffer* out) {
  float pcm[32];
  CalculatePcmSamples(pcm);
  out->AppendOutputSamples(channel_, pcm, 32);
}

}  // namespace tc
