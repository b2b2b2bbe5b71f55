// The polyphase synthesis filterbank of every layer (32 subband samples in, 32 time samples
// out, one filter per channel) and the buffer that interleaves one frame's float output.
#pragma once

#include <cstdint>

namespace tc {

// Which channels are synthesised. A stream's session stores its single-channel flag here, so
// only kBoth (two channels) and kFirst (one) occur.
enum class WhichChannels : int32_t { kBoth = 0, kFirst = 1, kSecond = 2, kDownmix = 3 };

// One frame's output, channels interleaved, in full scale (+-1.0).
class FrameOutputBuffer {
 public:
  static constexpr int kMaxSamplesPerChannel = 1152;

  void InitFrameOutputBuffer(int channels);  // 1 or 2; empty
  int Channels() const { return channels_; }
  // Values past one frame's room are dropped.
  void AppendOutputSample(int channel, float value) {
    channel &= 1;
    if (count_[channel] < kMaxSamplesPerChannel) planar_[channel][count_[channel]++] = value;
  }
  void AppendOutputSamples(int channel, const float* values, int n);
  // The complete interleaved sample frames so far and their size in bytes; empties the buffer.
  const float* TakeOutputSamples(int* bytes);
  void NotifyFrameDone(int) {}

 private:
  int channels_ = 1;
  int count_[2] = {0, 0};  // values of each channel so far
  // Each channel's values kept apart while the frame is made, interleaved when it is taken.
  alignas(16) float planar_[2][kMaxSamplesPerChannel] = {};
  alignas(16) float data_[2 * kMaxSamplesPerChannel] = {};
};

class PolyphaseSynthesis {
 public:
  // Stores channel (the output channel it appends to) and scale (kept, unused), and resets: V
  // buffers and inputs zero, write position 15.
  void InitSynthesis(int channel, float scale);
  void SynthesisInputSample(float value, int subband) { samples_[subband & 31] = value; }
  // The 32 inputs of the coming step, for callers that fill them in place.
  float* InputSamples() { return samples_; }
  // One step: 32 values appended to the filter's channel; the inputs return to zero.
  void CalculatePcmSamples(FrameOutputBuffer* out);
  // The same step into a plain array of 32 values (tests, and callers with their own buffer).
  void CalculatePcmSamples(float* out32);
  int Channel() const { return channel_; }

 private:
  void ComputeNewV();
  void WindowPcmSamples(float* out32);

  // Two V buffers of 16 rows of 32: a step writes V[0..31] to row pos_ of the current buffer
  // and V[32..63] to the same row of the other, so the window reads whole rows.
  alignas(16) float v_[2][16][32] = {};
  int current_ = 0;  // which V buffer is current
  int pos_ = 15;     // write position 0..15
  alignas(16) float samples_[32] = {};
  int channel_ = 0;
  float scale_ = 32768.0f;
};

}  // namespace tc
