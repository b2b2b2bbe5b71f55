// Whole-file decode of an MPEG audio stream (layers I-III) to 16-bit PCM, the frame loop under
// it, and the dither of the float output.
#pragma once

#include <cstdint>

#include "audio/mpeg/bitstream.h"
#include "audio/mpeg/frame_header.h"
#include "audio/mpeg/layer12.h"
#include "audio/mpeg/synthesis.h"
#include "core/random.h"

namespace tc {

class Layer3Decoder;

// What DecodeWacToPcm gives the sound layer; from the first frame unless said otherwise.
struct DecodedSoundInfo {
  int32_t sampleRate;    // Hz (halved when half rate was asked)
  int32_t channels;      // 1 or 2
  int32_t mode;          // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t layer;         // 1..3
  int32_t version;       // 1 MPEG-1, 0 lower sampling frequencies
  int32_t bitrateIndex;
  int32_t frameBytes;    // first frame's length less its header
  int32_t reserved;
  double durationMs;     // estimate: frame count x ms per frame
  int32_t pcmBytes;      // size of the PCM block (at least the estimate; zero after the sound)
  int16_t* pcm;          // MemAlloc'ed, owned by the caller (MemFree); interleaved L, R
};

struct StreamInfo {
  int32_t sampleRate, channels, mode, layer, version, bitrateIndex, frameBytes, unset;
  double durationMs;
  int32_t checksumPresent, copyright, original;
  char title[48], artist[48];  // "Unknown": the stream carries no texts
};

// The objects of the one stream being decoded; all of fixed size, nothing per frame allocated.
class DecoderSession {
 public:
  static constexpr int kMaxFrameValues = 2 * FrameOutputBuffer::kMaxSamplesPerChannel;
  DecoderSession();
  ~DecoderSession();
  DecoderSession(const DecoderSession&) = delete;
  DecoderSession& operator=(const DecoderSession&) = delete;

  bool OpenMpegStream(MpegByteSource* source, uint8_t key);  // up to the first frame's body
  bool GetStreamInfo(StreamInfo* info);
  // One frame's interleaved floats (at most kMaxFrameValues) into dst; gives their bytes, 0 at
  // the end. Frames that yield nothing (bad checksum, no main data) are passed over.
  int DecodeNextFrame(float* dst);
  // The same frame times scale rounded to 16 bits (RoundFloatsToPcm16) into dst; gives the
  // values written, 0 at the end.
  int DecodeNextFramePcm16(int16_t* dst, float scale);
  void CloseMpegStream();
  // The header of the frame to be decoded next.
  const FrameHeader& Header() const { return header_; }

 private:
  bool DecodeFrame();  // the frame in hand into output_; false when it yields nothing
  // Decodes frames until one yields output, which take(output_) empties: gives what take
  // gives, 0 at the end.
  template <typename Take>
  int NextFrame(Take take);
  bool MakeLayer3();  // made (or reset) for the frames of layer III
  void ReleaseLayer3();

  bool open_ = false, end_ = false, singleChannel_ = false;
  int32_t layerInPlace_ = 0;
  MpegBitstream bits_;
  FrameHeader header_;
  FrameCrc* checksum_ = nullptr;
  PolyphaseSynthesis filters_[2];
  FrameOutputBuffer output_;
  Layer12Decoder layer12_;
  Layer3Decoder* layer3_ = nullptr;
  WhichChannels which_ = WhichChannels::kBoth;
  int64_t streamLength_ = 0;
};

// Decodes the file (through the file layer, bytes keyed with the sound key) into out; 1 when
// the whole stream was decoded, 0 with out all zero when no stream could be opened.
int DecodeWacToPcm(const char* name, DecodedSoundInfo* out, int halfRate);
// The same on any byte source, with the key byte and the dither amplitude (1.0 in the game, 0
// for plain rounding); counts (optional) gets the frames and values actually decoded.
struct DecodeCounts {
  int32_t frames = 0;
  int64_t values = 0;
};
int DecodeStreamToPcm(MpegByteSource* source, uint8_t key, DecodedSoundInfo* out, int halfRate,
                      double ditherAmplitude, DecodeCounts* counts = nullptr);

// The same decode in two steps, for streams decoded on other threads: DecodeStreamFrames runs
// the decoder alone (no shared state, so any thread may run it on a stream of its own) and keeps
// every frame's floats; PcmFromDecodedFrames then gives exactly what DecodeStreamToPcm gives on
// that stream, drawing the dither as it goes: one thread at a time, in the order the streams
// would have been decoded in. The frames are plain data, freed with FreeDecodedFrames.
struct DecodedFrames {
  int32_t opened = 0;  // 0: no stream could be opened (PcmFromDecodedFrames then gives 0)
  StreamInfo info{};
  float* values = nullptr;      // valueCount floats, frame after frame (MemAlloc)
  int64_t valueCount = 0;
  int32_t* frameBytes = nullptr;  // frameCount frames' sizes in bytes, as DecodeNextFrame gave
  int64_t frameCount = 0;
};
// 1, or 0 (the frames freed) when memory ran short; no stream to open is a 1 with opened 0.
int DecodeStreamFrames(MpegByteSource* source, uint8_t key, DecodedFrames* out);
int PcmFromDecodedFrames(const DecodedFrames& frames, DecodedSoundInfo* out, int halfRate,
                         double ditherAmplitude, DecodeCounts* counts = nullptr);
void FreeDecodedFrames(DecodedFrames* frames);

// count values: trunc(x + d + 500000.5) - 500000 clipped to 16 bits, d a triangular dither of
// +-amplitude steps from two RandomUnit values (the first rounded to float).
void DitherToPcm16(int16_t* dst, const float* src, int count, int stereo, double amplitude);

// The dither's own generator (an Lcg of its own, so dithering never moves the game's draws):
// Next15 times the float nearest 1/32767; in [0, 1].
double RandomUnit();
void SeedRandomUnit(uint32_t seed);  // as srand(seed); the state starts as seed 1

// Everything the decoder module changes while it runs (a session's objects are its caller's).
struct MpegDecoderState {
  Lcg dither{1};  // the dither generator, apart from the game's
};
extern MpegDecoderState gMpegDecoder;

}  // namespace tc
