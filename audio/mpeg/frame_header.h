// The 32-bit MPEG audio frame header: fields, frame length, durations and the frame's CRC-16.
#pragma once

#include <cstdint>

#include "audio/mpeg/bitstream.h"

namespace tc {

// CRC-16 of ISO/IEC 11172-3: polynomial 0x8005, start 0xFFFF, most significant bit first.
class FrameCrc {
 public:
  void Reset() { reg_ = 0xFFFF; }
  void CrcAddBits(uint32_t value, int n);  // the low n bits of value, highest first
  uint16_t Value() const { return reg_; }

 private:
  uint16_t reg_ = 0xFFFF;
};

struct FrameHeader {
  int32_t layer = 0;          // 1, 2 or 3
  int32_t protectionBit = 1;  // 0: a 16-bit checksum follows the header
  int32_t bitrateIndex = 0;   // 1..14 (0 and 15 are refused)
  int32_t paddingBit = 0;
  int32_t modeExtension = 0;
  int32_t version = 1;        // 1 MPEG-1, 0 the lower sampling frequencies
  int32_t mode = 0;           // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t samplingIndex = 0;  // 0..2
  int32_t subbandCount = 0;   // layers I and II: subbands that carry data
  int32_t intensityBound = 0; // joint stereo: first subband of intensity coding, else 0
  uint8_t copyright = 0;
  uint8_t original = 0;
  uint8_t synced = 0;         // 1 once the first header was found
  FrameCrc crc;               // the checksum register
  uint16_t storedChecksum = 0;
  int32_t frameLength = 0;    // bytes of the frame after its 4-byte header
  int32_t mainDataSlots = 0;  // layer III: bytes of main data in this frame, else 0

  void InitFrameHeader();  // back to the state before the first header
  // The next frame header and its body, the first one by the plain sync search and the pattern
  // locked from it. *checksum = &crc (started with the header's bits 15..0) for a protected
  // frame, else null. False at the end of the stream and for a first header with sampling
  // index 3 (reported on stderr).
  bool ReadFrameHeader(MpegBitstream& bits, FrameCrc** checksum);
  int32_t CalculateFrameSize();  // stores and gives frameLength (and mainDataSlots)

  int32_t SampleRate() const;    // Hz
  int32_t BitrateKbps() const;
  int32_t Channels() const { return mode == 3 ? 1 : 2; }
  int32_t SamplesPerFrame() const;  // per channel: 384, 1,152, or 576 for lower-rate layer III
  // The bitrate index per channel that picks layer II tables: the index for one channel, else
  // 1 for index 4 and index - 4 above (unsigned below).
  uint32_t PerChannelIndex() const;
  int32_t HeaderSlotCount() const { return mainDataSlots; }
  int32_t ChecksumPresent() const { return protectionBit == 0 ? 1 : 0; }

  uint32_t MaxFrameCount(int64_t streamLength) const;  // length / bytes of this frame unpadded
  uint32_t MinFrameCount(int64_t streamLength) const;  // length / (those bytes + 1)
  float MsPerFrame() const;
  double TotalDurationMs(int64_t streamLength) const;  // float count x MsPerFrame, in double

  // Compares the stored checksum with the register and resets the register.
  bool CrcMatches();
};

}  // namespace tc
