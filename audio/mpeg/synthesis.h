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
  // Room for the next n values of channel, counted as written; null (the values dropped) when
  // it would pass one frame's room.
  float* ReserveOutputSamples(int channel, int n) {
    channel &= 1;
    if (n > kMaxSamplesPerChannel - count_[channel]) return nullptr;
    float* at = planar_[channel] + count_[channel];
    count_[channel] += n;
    return at;
  }
  // The complete interleaved sample frames so far and their size in bytes; empties the buffer.
  const float* TakeOutputSamples(int* bytes);
  // The same frames times scale, rounded to 16 bits (RoundFloatsToPcm16) into dst; gives the
  // values written and empties the buffer.
  int TakeRoundedSamples(int16_t* dst, float scale);
  void NotifyFrameDone(int) {}

 private:
  int CompleteFrames() const {
    return channels_ == 2 && count_[1] < count_[0] ? count_[1] : count_[0];
  }

  int channels_ = 1;
  int count_[2] = {0, 0};  // values of each channel so far
  // Each channel's values kept apart while the frame is made, interleaved when it is taken.
  alignas(16) float planar_[2][kMaxSamplesPerChannel] = {};
  alignas(16) float data_[2 * kMaxSamplesPerChannel] = {};
};

class PolyphaseSynthesis {
 public:
  // Stores channel (the output channel it appends to) and scale (kept, unused), and resets: V
  // history and inputs zero, as if the write position were 15.
  void InitSynthesis(int channel, float scale);
  void SynthesisInputSample(float value, int subband) { samples_[subband & 31] = value; }
  // The 32 inputs of the coming step, for callers that fill them in place.
  float* InputSamples() { return samples_; }
  // One step: 32 values appended to the filter's channel; the inputs return to zero.
  void CalculatePcmSamples(FrameOutputBuffer* out);
  // The same step into a plain array of 32 values (tests, and callers with their own buffer).
  void CalculatePcmSamples(float* out32);
  // `steps` steps in a row from the caller's samples, subband k of step s at in[k * stride + s]
  // (the layout the layers hold them in); 32 values a step appended to the filter's channel.
  // The filter's own inputs are left alone. Equal, value for value, to as many single steps.
  void SynthesizeSteps(const float* in, int stride, int steps, FrameOutputBuffer* out);
  int Channel() const { return channel_; }

 private:
  static constexpr int kBatch = 4;  // steps whose DCTs run side by side
  // Rows of V history: 15 kept from before plus room for many steps, so a batch's rows never
  // wrap and the window reads straight rows; full, the last 15 move back to the start.
  static constexpr int kHistoryRows = 15 + 16 * kBatch;

  void Batch(const float* in, int stride, int steps, float* const* out);

  // Row r holds one step's V[0..63] without its signs (the window carries them). The window
  // of the step at row r reads V[0..31] of rows r, r - 2, ... and V[32..63] of rows r - 1,
  // r - 3, ... (16 rows in all).
  alignas(16) float history_[kHistoryRows][64] = {};
  int row_ = 15;  // the next step's row
  alignas(16) float samples_[32] = {};
  int channel_ = 0;
  float scale_ = 32768.0f;
};

}  // namespace tc
