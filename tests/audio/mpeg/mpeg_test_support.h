// Helpers of the decoder's tests: fixture streams, decoding to 16-bit samples, comparison, and a
// bit writer that builds frames by hand.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/mpeg/decoder.h"
#include "core/memory.h"
#include "tests/support/file_bytes.h"

namespace tc::mpegtest {

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
  return test::ReadFileBytes(std::string(TC_FIXTURES_DIR) + "/mpeg/" + name);
}

// The reference PCM of the compliance streams: 16-bit little-endian, interleaved.
inline std::vector<int16_t> ReadReferencePcm(const std::string& name) {
  const std::vector<uint8_t> b = ReadFixture(name);
  std::vector<int16_t> v(b.size() / 2);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return v;
}

struct Decoded {
  int result = 0;
  DecodedSoundInfo info{};
  DecodeCounts counts;
  std::vector<int16_t> samples;  // the decoded values only
  std::vector<int16_t> block;    // the whole PCM block
};

inline Decoded Decode(const std::vector<uint8_t>& stream, uint8_t key = 0, double dither = 0.0,
                      int halfRate = 0) {
  Decoded d;
  MemoryByteSource source(stream.data(), stream.size());
  d.result = DecodeStreamToPcm(&source, key, &d.info, halfRate, dither, &d.counts);
  if (d.info.pcm != nullptr) {
    d.block.assign(d.info.pcm, d.info.pcm + d.info.pcmBytes / 2);
    d.samples.assign(d.info.pcm, d.info.pcm + d.counts.values);
    MemFree(d.info.pcm);
    d.info.pcm = nullptr;
  }
  return d;
}

struct Difference {
  double psnr = 0;
  int maxAbs = 0;
};

// Over the first n values: PSNR = 20 log10(32768 / RMS of the difference).
inline Difference Compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t n) {
  double sum = 0;
  Difference d;
  for (size_t i = 0; i < n; ++i) {
    const int e = a[i] - b[i];
    sum += static_cast<double>(e) * e;
    if (std::abs(e) > d.maxAbs) d.maxAbs = std::abs(e);
  }
  const double rms = std::sqrt(sum / static_cast<double>(n));
  d.psnr = rms > 0 ? 20.0 * std::log10(32768.0 / rms) : 999.0;
  return d;
}

// Most significant bit first, as frames are written; n may exceed 32 (zero high bits).
class BitWriter {
 public:
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bit_ == 0) bytes_.push_back(0);
      if (i < 32 && ((value >> i) & 1u)) bytes_.back() |= static_cast<uint8_t>(0x80u >> bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  // Zero bits up to size bytes.
  void PadTo(size_t size) {
    bit_ = 0;
    bytes_.resize(size, 0);
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int bit_ = 0;
};

// The 32-bit header of a frame: sync, version, layer, protection (1 = none), bitrate index,
// sampling index, padding, mode, mode extension.
inline uint32_t Header(int version, int layer, int protection, int bitrate, int rate,
                       int padding, int mode, int ext) {
  return 0xFFF00000u | static_cast<uint32_t>(version) << 19 |
         static_cast<uint32_t>((4 - layer) & 3) << 17 | static_cast<uint32_t>(protection) << 16 |
         static_cast<uint32_t>(bitrate) << 12 | static_cast<uint32_t>(rate) << 10 |
         static_cast<uint32_t>(padding) << 9 | static_cast<uint32_t>(mode) << 6 |
         static_cast<uint32_t>(ext) << 4;
}

inline void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes) {
  out->insert(out->end(), bytes.begin(), bytes.end());
}

}  // namespace tc::mpegtest
