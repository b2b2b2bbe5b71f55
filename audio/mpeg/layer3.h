// The layer III frame decoder of MPEG-1 and the lower sampling frequencies: side information,
// bit reservoir, scale factors, Huffman decoding, dequantisation, stereo and hybrid synthesis,
// ending in the polyphase filters. All state is of fixed size; nothing is allocated per frame.
#pragma once

#include <cstdint>

#include "audio/mpeg/bitstream.h"
#include "audio/mpeg/frame_header.h"
#include "audio/mpeg/layer3_huffman.h"
#include "audio/mpeg/layer3_reservoir.h"
#include "audio/mpeg/layer3_scalefactors.h"
#include "audio/mpeg/layer3_sideinfo.h"
#include "audio/mpeg/synthesis.h"

namespace tc {

class Layer3Decoder {
 public:
  // Sets the decoder up for a stream whose header (version, rate, single-channel property
  // locked by the sync pattern) is in hand; the pointers are kept, not owned. Always true.
  bool InitLayer3Decoder(MpegBitstream* bits, const FrameHeader* header,
                         PolyphaseSynthesis* filter0, PolyphaseSynthesis* filter1,
                         FrameOutputBuffer* output, WhichChannels which);
  // Frame start 0, overlap buffers zero, reservoir reset.
  void ResetLayer3Decoder();
  // Decodes the frame whose header is in hand and whose body (side information unread) is in
  // the bitstream: 18 synthesis steps per granule and channel into the output buffer. False,
  // with nothing synthesised, when the frame's main data is not in the reservoir or a granule
  // has the reserved block type; the reservoir still takes the frame's main data.
  bool DecodeLayer3Frame();

  const Layer3SideInfo& SideInfo() const { return side_; }

 private:
  void DecodeGranule(int gr);
  void SynthesiseChannel(int gr, int ch);

  MpegBitstream* bits_ = nullptr;
  const FrameHeader* header_ = nullptr;
  PolyphaseSynthesis* filters_[2] = {nullptr, nullptr};
  FrameOutputBuffer* output_ = nullptr;
  WhichChannels which_ = WhichChannels::kBoth;
  int channels_ = 1, granules_ = 2, firstChannel_ = 0, lastChannel_ = 0;
  bool mpeg1_ = true;
  int rateIndex_ = 3;
  int32_t frameStart_ = 0;  // bytes put into the reservoir, renormalised with its counters

  BitReservoir reservoir_;
  Layer3SideInfo side_;
  ScaleFactors sf_[2];
  uint32_t preflag_[2] = {0, 0};
  int nonZero_[2] = {576, 576};
  uint8_t mainData_[MpegBitstream::kBufferBytes] = {};
  alignas(16) float powers_[kSpectralRoom] = {};  // the granule's values as sign x |v|^(4/3)
  alignas(16) float xr_[2][576] = {};
  alignas(16) float work_[576] = {};
  alignas(16) float overlap_[2][576] = {};
};

}  // namespace tc
