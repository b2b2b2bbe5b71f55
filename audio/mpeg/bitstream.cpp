/*
 * Supplies MPEG audio frames from memory or a file: it finds a frame header, then loads the
 * frame's body into a buffer for reading by bits. FindFrameHeader and ReadFrameBody take turns on
 * one source that is read forward only, so their calls must alternate in step with the stream.
 * Both XOR what they read with the key given to Open. SetSyncPattern narrows later searches to
 * headers that match an earlier one.
 */
#include "audio/mpeg/bitstream.h"

#include <algorithm>
#include <cstring>

#include "core/format_constants.h"

namespace tc {

size_t MemoryByteSource::Read(uint8_t* dst, size_t n) {
  const size_t got = std::min(n, size_ - pos_);
  if (got > 0) std::memcpy(dst, data_ + pos_, got);
  pos_ += got;
  return got;
}

// Closes the previous file first, so an object can be reused; after a failed open, Read and Length
// give 0.
bool FileByteSource::Open(const char* name) {
  Close();
  handle_ = MFileHandle{};
  open_ = MFileOpen(name, "rb", &handle_) != 0;
  return open_;
}

void FileByteSource::Close() {
  if (open_) MFileClose(&handle_);
  open_ = false;
}

size_t FileByteSource::Read(uint8_t* dst, size_t n) {
  return open_ ? MFileRead(dst, 1, n, &handle_) : 0;
}

int64_t FileByteSource::Length() { return open_ ? MFileLength(&handle_) : 0; }

MpegBitstream::MpegBitstream(const char* name) {
  if (name != nullptr && file_.Open(name)) Open(&file_, formats::kSoundKeyByte);
}

void MpegBitstream::Open(MpegByteSource* source, uint8_t key) {
  // The stream's own file must stay open when it is the source, as the constructor has just opened
  // it.
  if (source != &file_) file_.Close();
  source_ = source;
  key_ = key;
  std::memset(bytes_, 0, sizeof bytes_);
  pos_ = bodyBytes_ = dirtyBytes_ = 0;
  pattern_ = 0;
  singleChannel_ = false;
}

// Without a source, both the header search and the body read fail until the next Open.
void MpegBitstream::ResetBitstream() {
  file_.Close();
  source_ = nullptr;
  pos_ = 0;
}

namespace {

// The layer code 00 is reserved; bitrate index 0 (free format) and 15 have no frame length.
bool IsFrameCandidate(const uint8_t* b) {
  const int layerBits = (b[1] >> 1) & 3;
  const int bitrate = b[2] >> 4;
  return layerBits != 0 && bitrate != 0 && bitrate != 15;
}

}  // namespace

bool MpegBitstream::FindFrameHeader(uint32_t* header, bool usePattern) {
  if (source_ == nullptr) return false;
  uint8_t b[4];
  size_t fill = 0;
  for (;;) {
    while (fill < 4) {
      uint8_t byte = 0;
      // Read byte by byte so that nothing after the header is consumed; the body starts at the
      // source's next byte.
      if (source_->Read(&byte, 1) != 1) return false;
      b[fill++] = static_cast<uint8_t>(byte ^ key_);
    }
    bool match = b[0] == 0xFF && (b[1] & 0xF0) == 0xF0;
    if (match && usePattern) {
      // Layer, bitrate and padding may differ from the pattern. After a header FF FB 90 64, one
      // starting FF FB 94 is refused for its sample rate bits.
      match = (b[1] & 0xF8) == ((pattern_ >> 16) & 0xF8) &&
              (b[2] & 0x0C) == ((pattern_ >> 8) & 0x0C) &&
              ((b[3] & 0xC0) == 0xC0) == singleChannel_;
    }
    if (match && IsFrameCandidate(b)) {
      *header = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                static_cast<uint32_t>(b[2]) << 8 | b[3];
      return true;
    }
    // On one byte: the next candidate starts at the second byte of this one.
    b[0] = b[1];
    b[1] = b[2];
    b[2] = b[3];
    // The bytes FF FF FB 90 fail on bitrate index 15; the slide leaves FF FB 90, and one more byte
    // completes a valid header.
    fill = 3;
  }
}

// Of the channel mode only mono or not is kept, so the other modes may alternate between frames.
void MpegBitstream::SetSyncPattern(uint32_t maskedHeader) {
  singleChannel_ = ((maskedHeader >> 6) & 3) == 3;
  pattern_ = maskedHeader & ~0xC0u;
}

bool MpegBitstream::ReadFrameBody(int length) {
  if (source_ == nullptr || length < 0 || length > kBufferBytes) return false;
  // Bytes of earlier bodies never show through: everything after this body reads as zero.
  std::memset(bytes_, 0, static_cast<size_t>(dirtyBytes_));
  const size_t got = source_->Read(bytes_, static_cast<size_t>(length));
  // Set to the full length even when the read came up short, so the next clearing covers whatever
  // arrived.
  dirtyBytes_ = length;
  pos_ = 0;
  bodyBytes_ = length;
  if (got != static_cast<size_t>(length)) return false;
  if (key_ != 0)
    for (int i = 0; i < length; ++i) bytes_[i] ^= key_;
  return true;
}

void MpegBitstream::GetBytes(uint8_t* dst, int n) {
  if (n <= 0) return;
  if ((pos_ & 7) == 0) {
    // Byte aligned: straight from the buffer, zeros past its end.
    const int from = pos_ >> 3;
    // With 2 bytes left in the buffer and 5 asked for, 2 are copied, 3 are zeroed, and the
    // position moves on by 16 bits only.
    const int have = from < kBufferBytes ? (n < kBufferBytes - from ? n : kBufferBytes - from) : 0;
    if (have > 0) std::memcpy(dst, bytes_ + from, static_cast<size_t>(have));
    if (n > have) std::memset(dst + have, 0, static_cast<size_t>(n - have));
    pos_ += 8 * have;
    return;
  }
  for (int i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(GetBits(8));
}

}  // namespace tc
