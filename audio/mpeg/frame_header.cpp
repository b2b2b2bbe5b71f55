#include "audio/mpeg/frame_header.h"

#include <cstdint>
#include <cstdio>

namespace tc {

namespace {

constexpr int32_t kSampleRates[2][4] = {{22050, 24000, 16000, 1}, {44100, 48000, 32000, 1}};

// kbit/s by [version][layer - 1][index]; index 0 (free format) and 15 give 0.
constexpr int32_t kBitrates[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}};

// Milliseconds per frame by [layer - 1][sampling index]: 384 and 1,152 samples at 44.1, 48 and
// 32 kHz.
constexpr float kMsPerFrame[3][3] = {
    {8.707483f, 8.0f, 12.0f}, {26.122450f, 24.0f, 36.0f}, {26.122450f, 24.0f, 36.0f}};

}  // namespace

void FrameCrc::CrcAddBits(uint32_t value, int n) {
  uint32_t reg = reg_;
  for (int i = n - 1; i >= 0; --i) {
    const uint32_t bit = (value >> i) & 1u;
    const uint32_t carry = (reg >> 15) & 1u;
    reg = (reg << 1) & 0xFFFFu;
    if (carry != bit) reg ^= 0x8005u;
  }
  reg_ = static_cast<uint16_t>(reg);
}

void FrameHeader::InitFrameHeader() { *this = FrameHeader{}; }

int32_t FrameHeader::SampleRate() const { return kSampleRates[version & 1][samplingIndex & 3]; }

int32_t FrameHeader::BitrateKbps() const {
  if (layer < 1 || layer > 3) return 0;
  return kBitrates[version & 1][layer - 1][bitrateIndex & 15];
}

int32_t FrameHeader::SamplesPerFrame() const {
  if (layer == 1) return 384;
  return (layer == 3 && version == 0) ? 576 : 1152;
}

uint32_t FrameHeader::PerChannelIndex() const {
  uint32_t t = static_cast<uint32_t>(bitrateIndex);
  if (mode != 3) t = (t == 4) ? 1u : t - 4u;
  return t;
}

bool FrameHeader::ReadFrameHeader(MpegBitstream& bits, FrameCrc** checksum) {
  *checksum = nullptr;
  uint32_t h = 0;
  if (!synced) {
    if (!bits.FindFrameHeader(&h, false)) return false;
    if (((h >> 10) & 3) == 3) {
      std::fputs("Unknown sample frequency!\n", stderr);
      return false;
    }
    bits.SetSyncPattern(h & MpegBitstream::kSyncPatternMask);
    synced = 1;
  } else if (!bits.FindFrameHeader(&h, true)) {
    return false;
  }
  version = static_cast<int32_t>((h >> 19) & 1);
  samplingIndex = static_cast<int32_t>((h >> 10) & 3);
  layer = static_cast<int32_t>((4 - ((h >> 17) & 3)) & 3);
  protectionBit = static_cast<int32_t>((h >> 16) & 1);
  bitrateIndex = static_cast<int32_t>((h >> 12) & 15);
  paddingBit = static_cast<int32_t>((h >> 9) & 1);
  mode = static_cast<int32_t>((h >> 6) & 3);
  modeExtension = static_cast<int32_t>((h >> 4) & 3);
  intensityBound = (mode == 1) ? 4 * modeExtension + 4 : 0;
  copyright = static_cast<uint8_t>((h >> 3) & 1);
  original = static_cast<uint8_t>((h >> 2) & 1);

  if (layer == 1) {
    subbandCount = 32;
  } else if (version == 0) {
    // The lower sampling frequencies have one layer II allocation table of 30 subbands.
    subbandCount = 30;
  } else {
    const uint32_t t = PerChannelIndex();
    if (t == 1 || t == 2)
      subbandCount = samplingIndex == 2 ? 12 : 8;
    else
      subbandCount = (samplingIndex == 1 || (t >= 3 && t <= 5)) ? 27 : 30;
  }
  if (intensityBound > subbandCount) intensityBound = subbandCount;

  CalculateFrameSize();
  if (!bits.ReadFrameBody(frameLength)) return false;
  if (protectionBit == 0) {
    storedChecksum = static_cast<uint16_t>(bits.GetBits(16));
    // Only layer I and II frames test (and so reset) the register: a protected layer III
    // frame must not leave its header bits in it for the next frame.
    crc.Reset();
    crc.CrcAddBits(h, 16);
    *checksum = &crc;
  }
  return true;
}

int32_t FrameHeader::CalculateFrameSize() {
  const uint32_t bitrate = static_cast<uint32_t>(BitrateKbps()) * 1000u;
  const uint32_t rate = static_cast<uint32_t>(SampleRate());
  uint32_t len = 0;
  mainDataSlots = 0;
  if (layer == 1) {
    len = (12u * bitrate / rate + static_cast<uint32_t>(paddingBit)) * 4u;
  } else {
    len = 144u * bitrate / rate;
    // Only layer III frames are halved at the lower sampling frequencies.
    if (layer == 3 && version == 0) len >>= 1;
    len += static_cast<uint32_t>(paddingBit);
    if (layer == 3) {
      const int32_t side = version == 1 ? (mode == 3 ? 17 : 32) : (mode == 3 ? 9 : 17);
      mainDataSlots = static_cast<int32_t>(len) - side - (protectionBit == 0 ? 2 : 0) - 4;
      if (mainDataSlots < 0) mainDataSlots = 0;
    }
  }
  frameLength = static_cast<int32_t>(len) - 4;
  return frameLength;
}

namespace {

// Whole frames of frameBytes in the stream; 0 for a frame of no length.
uint32_t FramesIn(int64_t streamLength, int64_t frameBytes) {
  if (frameBytes <= 0 || streamLength <= 0) return 0;
  const int64_t frames = streamLength / frameBytes;
  return frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frames);
}

}  // namespace

uint32_t FrameHeader::MaxFrameCount(int64_t streamLength) const {
  return FramesIn(streamLength, static_cast<int64_t>(frameLength) + 4 - paddingBit);
}

uint32_t FrameHeader::MinFrameCount(int64_t streamLength) const {
  return FramesIn(streamLength, static_cast<int64_t>(frameLength) + 5 - paddingBit);
}

float FrameHeader::MsPerFrame() const {
  if (layer < 1 || layer > 3 || samplingIndex > 2) return 0.0f;
  const float ms = kMsPerFrame[layer - 1][samplingIndex];
  // Layer I and II frames keep their sample count at the lower sampling frequencies, so they
  // last twice as long as at the MPEG-1 rate of the same index.
  return (version == 0 && layer != 3) ? ms * 2.0f : ms;
}

double FrameHeader::TotalDurationMs(int64_t streamLength) const {
  // Both factors are floats; their product is taken in double.
  const float count = static_cast<float>(MaxFrameCount(streamLength));
  return static_cast<double>(count) * static_cast<double>(MsPerFrame());
}

bool FrameHeader::CrcMatches() {
  const bool match = crc.Value() == storedChecksum;
  crc.Reset();
  return match;
}

}  // namespace tc
