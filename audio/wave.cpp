/*
 * Finds the samples in a WAVE image already held in memory, copying nothing but header fields.
 * ParseWave settles the fixed header and the format first, then steps from chunk to chunk until
 * the data tag, so a failure can leave the format filled in while dataOffset and dataBytes stay
 * zero. The small readers check no bounds themselves, so ParseWave must test the remaining length
 * before it calls them.
 */
#include "audio/wave.h"

#include <cstring>

#include "audio/mixer.h"

namespace tc {
namespace {

constexpr size_t kRiffHeaderBytes = 20;  // "RIFF", size, "WAVE", "fmt ", format size
constexpr size_t kFormatBytes = 16;
constexpr size_t kChunkHeaderBytes = 8;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Each byte is widened before its shift, because a byte of 128 or more shifted by 24 would not fit
// a signed int.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

bool Playable(const WaveFormat& f) {
  return (f.channels == 1 || f.channels == 2) && f.bits == 16 && f.blockAlign == f.channels * 2 &&
         f.rate >= 1 && f.rate <= static_cast<uint32_t>(kMixerMaxRate);
}

}  // namespace

WaveResult ParseWave(const uint8_t* bytes, size_t size, WaveInfo* out) {
  *out = WaveInfo{};
  if (bytes == nullptr || size < kRiffHeaderBytes) return WaveResult::Truncated;
  if (!Tag(bytes, "RIFF") || !Tag(bytes + 8, "WAVE") || !Tag(bytes + 12, "fmt "))
    return WaveResult::NotWave;
  const uint32_t formatSize = U32(bytes + 16);
  if (formatSize < kFormatBytes) return WaveResult::FormatTooShort;
  size_t at = kRiffHeaderBytes;
  // at never passes size, so size - at cannot wrap; adding a length from the file to at before the
  // test could.
  if (size - at < kFormatBytes) return WaveResult::Truncated;
  WaveFormat& f = out->format;
  f.formatTag = U16(bytes + at);
  f.channels = U16(bytes + at + 2);
  f.rate = U32(bytes + at + 4);
  f.bytesPerSecond = U32(bytes + at + 8);
  f.blockAlign = U16(bytes + at + 12);
  f.bits = U16(bytes + at + 14);
  if (f.formatTag != 1) return WaveResult::NotPcm;
  if (!Playable(f)) return WaveResult::Unplayable;
  if (size - at < formatSize) return WaveResult::Truncated;
  at += formatSize;
  // Each step passes at least a chunk header, so the walk ends within size / 8 steps.
  for (;;) {
    if (size - at < kChunkHeaderBytes) return WaveResult::Truncated;
    const uint32_t chunkSize = U32(bytes + at + 4);
    const bool data = Tag(bytes + at, "data");
    at += kChunkHeaderBytes;
    if (size - at < chunkSize) return WaveResult::Truncated;
    // An empty data chunk also ends the walk with Ok, with dataBytes 0.
    if (data) {
      out->dataOffset = at;
      out->dataBytes = chunkSize;
      return WaveResult::Ok;
    }
    at += chunkSize;
  }
}

}  // namespace tc
