#include "audio/mpeg/synthesis.h"

#include <cmath>
#include <cstring>

#include "audio/mpeg/lanes.h"
#include "audio/mpeg/pcm16.h"
#include "audio/mpeg/synthesis_window.h"

namespace tc {

namespace {

// Made once before the program's entry: the DCT's butterfly factors by block size, and the
// window as floats in rows of 32 (row k holds D[32k .. 32k + 31]) with the signs of V folded in.
struct SynthesisConstants {
  // scale[s][n] = c((2n + 1) 32 / N) for blocks of N = 32 >> s, c(j) = 1 / (2 cos(j pi / 64)),
  // repeated across the lanes so the butterflies load it whole.
  Lanes scale[5][16] = {};
  // V of a step is its DCT outputs with signs: V[j] = A[16 + j] for j < 16, -A[48 - j] above
  // (V[16] = 0), V[32 + j] = -A[|16 - j|]. The history keeps the outputs without the signs, and
  // the window carries them: negating a factor of a product is exact, so the sums are the same.
  alignas(16) float window[16][32];
  SynthesisConstants() {
    for (int s = 0; s < 5; ++s) {
      const int n = 32 >> s;
      for (int i = 0; i < n / 2; ++i) {
        const auto c = static_cast<float>(
            1.0 / (2.0 * std::cos((2 * i + 1) * (32 / n) * 3.14159265358979323846 / 64.0)));
        scale[s][i] = Lanes{c, c, c, c};
      }
    }
    for (int k = 0; k < 16; ++k)
      for (int j = 0; j < 32; ++j) {
        const float d = static_cast<float>(SynthesisWindow(32 * k + j));
        window[k][j] = (k & 1) || j > 16 ? -d : d;
      }
  }
};
const SynthesisConstants kConst;

// The 32-point DCT-II X[k] = sum x[n] cos((2n + 1) k pi / 64), unnormalised, by Lee's
// decomposition done a stage at a time, on kLanes steps side by side: x[n][l] is value n of
// step l, so every butterfly is one operation over whole vectors, whatever the block size. Each
// block of N splits into mirrored sums (the even outputs' half) and scaled mirrored differences
// (the odd ones'); after the last split the halves are joined back from the smallest blocks up,
// the odd outputs as the sums of neighbours.
constexpr int kLanes = 4;

template <int N>
inline void Split(const Lanes* x, Lanes* y) {
  constexpr int H = N / 2;
  const Lanes* c = kConst.scale[__builtin_ctz(32 / N)];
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

// {hi[0], lo[3], lo[2], lo[1]}: four outputs of a descending run that starts one lane early.
inline Lanes StepDown(Lanes hi, Lanes lo) { return Shuffle<0, 7, 6, 5>(hi, lo); }

// One step's row of history from its DCT outputs q[g] = A[4g .. 4g + 3]: V[0..63] without the
// signs, so V[16..31] = 0, A[31] .. A[17] and V[32..63] = A[16] .. A[1], A[0] .. A[15].
inline void StoreRow(const Lanes q[8], float* row) {
  auto* v = reinterpret_cast<Lanes*>(row);
  v[0] = q[4];
  v[1] = q[5];
  v[2] = q[6];
  v[3] = q[7];
  v[4] = StepDown(Lanes{}, q[7]);
  v[5] = StepDown(q[7], q[6]);
  v[6] = StepDown(q[6], q[5]);
  v[7] = StepDown(q[5], q[4]);
  v[8] = StepDown(q[4], q[3]);
  v[9] = StepDown(q[3], q[2]);
  v[10] = StepDown(q[2], q[1]);
  v[11] = StepDown(q[1], q[0]);
  v[12] = q[0];
  v[13] = q[1];
  v[14] = q[2];
  v[15] = q[3];
}

// out[l](j) = sum over k of the window row k times V of step t + l - k (V[0..31] for even k,
// V[32..63] for odd k), that is D[32k + j] against row r + l - k, summed in the order of k. The
// N steps go side by side so each window vector is loaded once for all of them; J vectors of
// outputs at a time keep J x N independent chains in registers.
template <int N>
inline void Window(const float (*history)[64], int r, float* const* out) {
  constexpr int J = N >= 3 ? 2 : 8 / N;  // output vectors at a time: about eight chains
  const auto* w = reinterpret_cast<const Lanes*>(kConst.window[0]);
  for (int j = 0; j < 8; j += J) {
    Lanes acc[N][J];
    for (int l = 0; l < N; ++l) {
      const auto* v = reinterpret_cast<const Lanes*>(history[r + l]);
      for (int i = 0; i < J; ++i) acc[l][i] = v[j + i] * w[j + i];
    }
    for (int k = 1; k < 16; ++k) {
      Lanes wk[J];
      for (int i = 0; i < J; ++i) wk[i] = w[8 * k + j + i];
      // Row r + l - k is 64 l floats past row r - k: one pointer per k, fixed offsets per step.
      const float* base = history[r - k] + 32 * (k & 1) + 4 * j;
      for (int l = 0; l < N; ++l) {
        const auto* v = reinterpret_cast<const Lanes*>(base + 64 * l);
        for (int i = 0; i < J; ++i) acc[l][i] += v[i] * wk[i];
      }
    }
    for (int l = 0; l < N; ++l) std::memcpy(out[l] + 4 * j, acc[l], sizeof acc[l]);
  }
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

int FrameOutputBuffer::TakeRoundedSamples(int16_t* dst, float scale) {
  const int frames = CompleteFrames();
  count_[0] = count_[1] = 0;
  if (channels_ == 1) RoundFloatsToPcm16(dst, planar_[0], frames, scale);
  else RoundPairsToPcm16(dst, planar_[0], planar_[1], frames, scale);
  return frames * channels_;
}

const float* FrameOutputBuffer::TakeOutputSamples(int* bytes) {
  const int frames = CompleteFrames();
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
  if (steps == kLanes) {
    for (int k = 0; k < 32; ++k) std::memcpy(&x[k], in + k * stride, sizeof x[k]);
  } else {
    for (int k = 0; k < 32; ++k) {
      const float* p = in + k * stride;
      x[k] = Lanes{p[0], steps > 1 ? p[1] : 0.0f, steps > 2 ? p[2] : 0.0f, 0.0f};
    }
  }
  Dct32(x, a);
  // Lane l of a[k] is output k of step l: four at a time turned into each step's vectors.
  Lanes q[kLanes][8];
  for (int g = 0; g < 8; ++g) {
    Lanes t[kLanes] = {a[4 * g], a[4 * g + 1], a[4 * g + 2], a[4 * g + 3]};
    Transpose(t);
    for (int l = 0; l < kLanes; ++l) q[l][g] = t[l];
  }
  for (int l = 0; l < steps; ++l) StoreRow(q[l], history_[row_ + l]);
  switch (steps) {
    case 1: Window<1>(history_, row_, out); break;
    case 2: Window<2>(history_, row_, out); break;
    case 3: Window<3>(history_, row_, out); break;
    default: Window<4>(history_, row_, out); break;
  }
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
