// The MPEG audio decoder on raw bytes: any stream decodes inside its buffers, ends, and gives at
// most one frame of output per frame of input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/mpeg/decoder.h"
#include "core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Dithered (the game's path) and plainly rounded (the tool's, which rounds straight from the
  // filters): the same frames either way.
  tc::DecodeCounts first;
  for (const double dither : {1.0, 0.0}) {
    tc::MemoryByteSource source(data, size);
    tc::DecodedSoundInfo info{};
    tc::DecodeCounts counts;
    tc::DecodeStreamToPcm(&source, 0, &info, 0, dither, &counts);
    // The shortest frame is 24 bytes and gives at most 1,152 samples of two channels.
    if (counts.values > static_cast<int64_t>(size / 24 + 1) * 2304) std::abort();
    if (info.pcm != nullptr && counts.values > info.pcmBytes / 2) std::abort();
    tc::MemFree(info.pcm);
    if (dither != 0.0) first = counts;
    else if (counts.frames != first.frames || counts.values != first.values) std::abort();
  }
  return 0;
}
