// The glue over the JPEG library. Decoding reads a bounded byte range (an archive entry never
// runs into its neighbour) and always asks for RGB rows: greyscale converts, CMYK is refused.
// Library failures come back as Error = 1; nothing is shown or logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tc {

// Pictures with more pixels than this are refused before anything is allocated for them.
constexpr int64_t kJpegMaxPixels = int64_t{1} << 26;

struct JpegJob {
  uint8_t* Pixels = nullptr;  // decode: room for the rows; encode: the rows to write (R, G, B)
  size_t PixelsSize = 0;      // decode: bytes of room at Pixels
  int32_t Width = 0, Height = 0;          // decode: output size; encode: size to write
  std::vector<uint8_t>* Destination = nullptr;  // encode: the JPEG stream is appended here
  const uint8_t* Source = nullptr;        // decode: the JPEG bytes
  size_t SourceSize = 0;
  int32_t Smoothing = 0;                  // encode: the library's smoothing factor
  int32_t Quality = 90;                   // encode: the library's quality setting
  void (*Progress)(void* user, int32_t rowsDone, int32_t height) = nullptr;  // after each row
  void* ProgressUser = nullptr;
  int32_t Error = 0;       // 0 after success, 1 after a library error or a refusal
  int32_t Components = 0;  // decode: colour components in the file
};

// Width, Height and Components of the stream.
void JpegReadHeader(JpegJob* job);
// Width x Height x 3 bytes of R, G, B rows into Pixels (Error 1 when PixelsSize is short).
void JpegDecodeToRgb(JpegJob* job);
// Width x Height x 3 bytes from Pixels as a baseline JPEG with optimised Huffman tables.
void JpegEncodeFromRgb(JpegJob* job);

// Decodes bytes[0, size) into packed RGB rows; false (outputs untouched) on any failure.
bool JpegDecodeBytes(const uint8_t* bytes, size_t size, std::vector<uint8_t>* rgb,
                     int32_t* width, int32_t* height);

}  // namespace tc
