#include "graphics/pictures/jpeg.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace tc {

namespace {

// The library reports a fatal error by calling error_exit, which must not return. It jumps back
// into the glue function that is running; between setjmp and that jump the glue frame holds only
// trivially destructible state (the library records and plain values), so nothing is skipped.
struct GlueError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<GlueError*>(cinfo->err)->jump, 1);
}

void JpegSilentMessage(j_common_ptr) {}

jpeg_error_mgr* InstallErrors(GlueError* err) {
  jpeg_error_mgr* mgr = jpeg_std_error(&err->mgr);
  mgr->error_exit = JpegErrorExit;
  mgr->output_message = JpegSilentMessage;
  return mgr;
}

// A progressive stream may hold any number of scans, each a pass over the whole picture; far
// more than any encoder writes is treated as a broken file rather than decoded for minutes.
constexpr int kMaxScans = 500;

void LimitScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > kMaxScans) JpegErrorExit(cinfo);
}

enum class Stage { Header, Rows };

// One decode of the job's bytes; true on success. Writes Width, Height, Components and, for
// Stage::Rows, the rows.
bool Decode(JpegJob* job, Stage stage) {
  jpeg_decompress_struct cinfo{};
  GlueError err{};
  jpeg_progress_mgr progress{};
  cinfo.err = InstallErrors(&err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = LimitScans;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, job->Source, static_cast<unsigned long>(job->SourceSize));
  jpeg_read_header(&cinfo, TRUE);
  job->Components = cinfo.num_components;
  // Rows are always three bytes a pixel: greyscale and YCbCr convert to RGB; the library has no
  // CMYK -> RGB conversion, and any other layout fails in start_decompress.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
    JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
  cinfo.out_color_space = JCS_RGB;
  if (static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > kJpegMaxPixels)
    JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
  if (stage == Stage::Header) {
    jpeg_calc_output_dimensions(&cinfo);
    job->Width = static_cast<int32_t>(cinfo.output_width);
    job->Height = static_cast<int32_t>(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  jpeg_start_decompress(&cinfo);
  const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 3;
  if (cinfo.output_components != 3 || job->Pixels == nullptr ||
      rowBytes * cinfo.output_height > job->PixelsSize)
    JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
  job->Width = static_cast<int32_t>(cinfo.output_width);
  job->Height = static_cast<int32_t>(cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = job->Pixels + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (job->Progress != nullptr)
      job->Progress(job->ProgressUser, static_cast<int32_t>(cinfo.output_scanline), job->Height);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Destination manager into one malloc'd buffer that the glue owns, so a failed encode frees it
// (the library's own memory destination would leave its buffer behind after an error).
struct GrowingDestination {
  jpeg_destination_mgr pub;
  JOCTET* buffer;
  size_t capacity;
};

constexpr size_t kFirstOutputBytes = 64 * 1024;

void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<GrowingDestination*>(cinfo->dest);
  d->buffer = static_cast<JOCTET*>(std::malloc(kFirstOutputBytes));
  if (d->buffer == nullptr) JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
  d->capacity = kFirstOutputBytes;
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = d->capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<GrowingDestination*>(cinfo->dest);
  auto* bigger = static_cast<JOCTET*>(std::realloc(d->buffer, d->capacity * 2));
  if (bigger == nullptr) JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
  d->buffer = bigger;
  d->pub.next_output_byte = bigger + d->capacity;  // the whole old buffer is full
  d->pub.free_in_buffer = d->capacity;
  d->capacity *= 2;
  return TRUE;
}

void TermDestination(j_compress_ptr) {}

// The encode; on success *out holds the stream (malloc'd) and *outSize its length.
bool Encode(JpegJob* job, GrowingDestination* dest, size_t* outSize) {
  jpeg_compress_struct cinfo{};
  GlueError err{};
  cinfo.err = InstallErrors(&err);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest->pub.init_destination = InitDestination;
  dest->pub.empty_output_buffer = GrowDestination;
  dest->pub.term_destination = TermDestination;
  cinfo.dest = &dest->pub;
  cinfo.image_width = static_cast<JDIMENSION>(job->Width);
  cinfo.image_height = static_cast<JDIMENSION>(job->Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  cinfo.data_precision = 8;
  cinfo.arith_code = FALSE;
  cinfo.optimize_coding = TRUE;
  cinfo.CCIR601_sampling = FALSE;
  cinfo.smoothing_factor = job->Smoothing < 0 ? 0 : job->Smoothing > 100 ? 100 : job->Smoothing;
  jpeg_set_quality(&cinfo, job->Quality, TRUE);
  jpeg_default_colorspace(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = static_cast<size_t>(job->Width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = job->Pixels + rowBytes * cinfo.next_scanline;
    jpeg_write_scanlines(&cinfo, &row, 1);
    if (job->Progress != nullptr)
      job->Progress(job->ProgressUser, static_cast<int32_t>(cinfo.next_scanline), job->Height);
  }
  jpeg_finish_compress(&cinfo);
  *outSize = dest->capacity - dest->pub.free_in_buffer;
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void JpegReadHeader(JpegJob* job) {
  if (job == nullptr) return;
  job->Error = job->Source != nullptr && Decode(job, Stage::Header) ? 0 : 1;
}

void JpegDecodeToRgb(JpegJob* job) {
  if (job == nullptr) return;
  job->Error = job->Source != nullptr && Decode(job, Stage::Rows) ? 0 : 1;
}

void JpegEncodeFromRgb(JpegJob* job) {
  if (job == nullptr) return;
  job->Error = 1;
  if (job->Pixels == nullptr || job->Destination == nullptr || job->Width < 1 ||
      job->Height < 1 || job->Width > JPEG_MAX_DIMENSION || job->Height > JPEG_MAX_DIMENSION)
    return;
  GrowingDestination dest{};
  size_t size = 0;
  const bool ok = Encode(job, &dest, &size);
  std::unique_ptr<JOCTET, decltype(&std::free)> owned(dest.buffer, &std::free);
  if (!ok) return;
  job->Destination->insert(job->Destination->end(), dest.buffer, dest.buffer + size);
  job->Error = 0;
}

bool JpegDecodeBytes(const uint8_t* bytes, size_t size, std::vector<uint8_t>* rgb,
                     int32_t* width, int32_t* height) {
  if (bytes == nullptr || rgb == nullptr || width == nullptr || height == nullptr) return false;
  JpegJob job;
  job.Source = bytes;
  job.SourceSize = size;
  JpegReadHeader(&job);
  if (job.Error != 0 || job.Width < 1 || job.Height < 1) return false;
  std::vector<uint8_t> rows(static_cast<size_t>(job.Width) * job.Height * 3);
  job.Pixels = rows.data();
  job.PixelsSize = rows.size();
  JpegDecodeToRgb(&job);
  if (job.Error != 0) return false;
  *rgb = std::move(rows);
  *width = job.Width;
  *height = job.Height;
  return true;
}

}  // namespace tc
