// RIFF WAVE files: the header walk that finds the PCM format and the data chunk. Every length
// is checked against the bytes that are there; nothing in the file is trusted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

struct WaveFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

enum class WaveResult : uint8_t {
  Ok,
  Truncated,       // the file ends inside a header, a chunk or the data
  NotWave,         // not "RIFF" ... "WAVE" "fmt "
  FormatTooShort,  // a format chunk below 16 bytes
  NotPcm,          // a format tag other than 1
  Unplayable,      // PCM the sound layer cannot play: not 16-bit mono or stereo, odd rate
};

struct WaveInfo {
  WaveFormat format;
  size_t dataOffset = 0;  // of the first sample, from the start of the file
  uint32_t dataBytes = 0;
};

// Reads "RIFF", size, "WAVE", "fmt " and its size, the 16 bytes of format (the rest of a longer
// format chunk skipped), then skips chunks by their stated size (no pad byte after an odd one)
// until "data". On Ok the data chunk lies whole inside the bytes.
WaveResult ParseWave(const uint8_t* bytes, size_t size, WaveInfo* out);

}  // namespace tc
