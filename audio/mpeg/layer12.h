// Layers I and II: per subband, the allocation, scale factor selection, scale factors and
// samples of one frame, requantised and handed to the synthesis filters.
#pragma once

#include <cstdint>

#include "audio/mpeg/bitstream.h"
#include "audio/mpeg/frame_header.h"
#include "audio/mpeg/synthesis.h"

namespace tc {

// The six subband kinds: layer, and one channel / two coded channels / intensity (one
// allocation and one set of samples for both channels, each with its own scale factors).
enum class BandKind : uint8_t {
  kLayer1Mono, kLayer1Stereo, kLayer1Intensity, kLayer2Mono, kLayer2Stereo, kLayer2Intensity
};

struct Layer2Class;

// One subband of the frame in hand. An intensity band keeps its one allocation, class and set
// of samples in channel 0 and both channels' scale factors.
struct SubbandState {
  BandKind kind;
  uint8_t allocation[2];
  uint8_t scfsi[2];
  float scale[2][3];          // by part of the frame (layer I: [c][0])
  const Layer2Class* cls[2];  // layer II; null for allocation 0
  int32_t bits[2];            // layer I sample length
  float mul[2], add[2];       // layer I: factor and offset
};

class Layer12Decoder {
 public:
  // Decodes the frame whose header is in hand and whose body is in bits: filters[0] (and
  // filters[1] for two channels) get every sample, out every synthesis step. False, with no
  // output, when the frame's checksum does not match.
  bool DecodeFrame(MpegBitstream& bits, FrameHeader& header, FrameCrc* checksum,
                   PolyphaseSynthesis* filters, int channels, FrameOutputBuffer* out);

  static BandKind KindOf(int layer, int mode, int subband, int intensityBound);

 private:
  void ReadAllocation(MpegBitstream& bits, const FrameHeader& h, FrameCrc* crc, int channels);
  void ReadScaleFactorSelection(MpegBitstream& bits, FrameCrc* crc);
  void ReadScaleFactors(MpegBitstream& bits, int layer);
  void DecodeLayer1(MpegBitstream& bits, PolyphaseSynthesis* filters, int channels,
                    FrameOutputBuffer* out);
  void DecodeLayer2(MpegBitstream& bits, PolyphaseSynthesis* filters, int channels,
                    FrameOutputBuffer* out);

  SubbandState bands_[32] = {};
  int bandCount_ = 0;
};

}  // namespace tc
