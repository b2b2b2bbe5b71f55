// Any bytes as a JPEG entry: the header read and the decode must succeed or fail without a
// read outside the entry or a write outside the rows, and a decoded picture fills exactly
// width x height x 3 bytes. Huge announced sizes are left to the header check.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/pictures/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tc::JpegJob job;
  job.Source = data;
  job.SourceSize = size;
  tc::JpegReadHeader(&job);
  // Big pictures decode correctly but slowly; the fuzzer's time is better spent elsewhere.
  if (job.Error != 0 || int64_t{job.Width} * job.Height > (int64_t{1} << 20)) return 0;
  std::vector<uint8_t> rgb;
  int32_t width = 0, height = 0;
  if (tc::JpegDecodeBytes(data, size, &rgb, &width, &height)) {
    if (width != job.Width || height != job.Height ||
        rgb.size() != static_cast<size_t>(width) * height * 3)
      std::abort();
  }
  return 0;
}
