/*
 * Encodes the picture into a memory buffer first and hands only a finished stream to the file
 * layer, so a bad argument or a failed encode returns before the file at the path is touched.
 */
#include "tools/backdrop_writer.h"

#include <vector>

#include "core/file_layer.h"
#include "graphics/pictures/jpeg.h"

namespace tc {

int WriteBackdropJpeg(const char* path, const uint8_t* rgb, int32_t width, int32_t height,
                      int32_t quality) {
  if (path == nullptr || rgb == nullptr || width != kBackdropWidth || height != kBackdropHeight)
    return 0;
  std::vector<uint8_t> stream;
  JpegJob job;
  job.Pixels = const_cast<uint8_t*>(rgb);  // the encoder only reads the rows
  job.Width = width;
  job.Height = height;
  job.Quality = quality;
  job.Destination = &stream;
  JpegEncodeFromRgb(&job);
  if (job.Error != 0) return 0;
  return WriteFileAtomically(path, stream.data(), stream.size());
}

}  // namespace tc
