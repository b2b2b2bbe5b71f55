// The frame reader of the MPEG audio decoder: finds frame headers by their sync word, reads one
// frame body at a time into a fixed buffer and serves its bits most significant first. Every
// byte of the stream is XORed with a key byte (the sound key, or 0 for a raw stream).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/file_layer.h"

namespace tc {

// Where the stream's bytes come from.
class MpegByteSource {
 public:
  virtual ~MpegByteSource() = default;
  virtual size_t Read(uint8_t* dst, size_t n) = 0;  // bytes read; fewer only at the end
  virtual int64_t Length() = 0;                     // bytes of the whole stream
};

// A block in memory, not owned (tests, benchmark, fuzzing, the tool).
class MemoryByteSource final : public MpegByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(uint8_t* dst, size_t n) override;
  int64_t Length() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A file through the file layer (an archive entry or a disk file).
class FileByteSource final : public MpegByteSource {
 public:
  FileByteSource() = default;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override { Close(); }
  bool Open(const char* name);  // false when the file layer cannot open it
  void Close();
  size_t Read(uint8_t* dst, size_t n) override;
  int64_t Length() override;

 private:
  MFileHandle handle_{};
  bool open_ = false;
};

class MpegBitstream {
 public:
  // The longest frame of the standards (layer II, 384 kbit/s, 32 kHz, padded) less its header
  // fits; a longer body is never read.
  static constexpr int kBufferBytes = 1732;

  MpegBitstream() = default;
  // Opens the named file through the file layer ("rb") and reads it from its start, every byte
  // keyed with the sound key. A file that does not open leaves a bitstream that reads nothing
  // (IsOpen() false).
  explicit MpegBitstream(const char* name);
  MpegBitstream(const MpegBitstream&) = delete;
  MpegBitstream& operator=(const MpegBitstream&) = delete;

  // Starts reading source (not owned) from its current position.
  void Open(MpegByteSource* source, uint8_t key);
  // Lets go of the source, closing a file of its own, and puts the bit position back at the
  // start of the body in hand; that body and the locked pattern stay. Reads nothing more until
  // opened again.
  void ResetBitstream();
  bool IsOpen() const { return source_ != nullptr; }
  int64_t Length() const { return source_ ? source_->Length() : 0; }

  // The next header candidate, searched one byte at a time: the 12-bit sync word, and with
  // usePattern also the locked version, sampling frequency and single-channel property. A
  // candidate with the reserved layer or bitrate index 0 or 15 is no frame. False at the end.
  bool FindFrameHeader(uint32_t* header, bool usePattern);
  // Locks the pattern from the first header masked with kSyncPatternMask.
  void SetSyncPattern(uint32_t maskedHeader);
  static constexpr uint32_t kSyncPatternMask = 0xFFF80CC0u;

  // Reads the next length bytes as the frame body; false when fewer are left or length does not
  // fit the buffer. The bit position starts at the body's first bit.
  bool ReadFrameBody(int length);

  // The next n bits (0..32) of the body, most significant first; reads past the body give zero
  // bits and never leave the buffer.
  uint32_t GetBits(int n) {
    if (n <= 0 || pos_ >= kBufferBytes * 8) return 0;
    // Eight bytes from the one holding the next bit: at least 57 valid bits after the shift.
    uint64_t v;
    std::memcpy(&v, bytes_ + (pos_ >> 3), 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    v <<= pos_ & 7;
    pos_ += n;
    return static_cast<uint32_t>(v >> (64 - n));
  }
  // The 64 bits from bit position pos on, most significant first (57 of them from the buffer,
  // which reads zero after the body); 0 from the end of the buffer on, as GetBits gives.
  uint64_t Peek64At(int pos) const {
    if (pos >= kBufferBytes * 8) return 0;
    uint64_t v;
    std::memcpy(&v, bytes_ + (pos >> 3), 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v << (pos & 7);
  }
  // Moves the bit position to pos (>= 0), for readers that took bits through Peek64At.
  void SetBitPosition(int pos) { pos_ = pos; }
  // n whole bytes (n >= 0) into dst, as n calls of GetBits(8) would give them.
  void GetBytes(uint8_t* dst, int n);
  // Bits taken from the body so far.
  int BitPosition() const { return pos_; }
  int BodyBytes() const { return bodyBytes_; }

 private:
  MpegByteSource* source_ = nullptr;  // file_ when the bitstream opened a file by name
  FileByteSource file_;
  uint8_t key_ = 0;
  // The body's bytes, then zeros: eight spare bytes let the last read load a whole 64-bit word.
  uint8_t bytes_[kBufferBytes + 8] = {};
  int pos_ = 0;  // bits taken
  int bodyBytes_ = 0;
  int dirtyBytes_ = 0;  // bytes that hold some body (zeroed again on the next read)
  uint32_t pattern_ = 0;
  bool singleChannel_ = false;
};

// A run of reads from a bitstream with the next bits in a register: each read gives what
// GetBits would; Finish puts the position back into the bitstream.
class MpegBitRun {
 public:
  explicit MpegBitRun(MpegBitstream& bits) : bits_(bits), pos_(bits.BitPosition()) {}
  // At least n (<= 57) bits in hand for the reads that follow.
  void Need(int n) {
    if (valid_ >= n) return;
    cache_ = bits_.Peek64At(pos_);
    valid_ = 64 - (pos_ & 7);
  }
  // The next n bits (1 .. the bits in hand).
  uint32_t Get(int n) {
    const auto v = static_cast<uint32_t>(cache_ >> (64 - n));
    cache_ <<= n;
    valid_ -= n;
    pos_ += n;
    return v;
  }
  void Finish() { bits_.SetBitPosition(pos_); }

 private:
  MpegBitstream& bits_;
  int pos_;
  uint64_t cache_ = 0;
  int valid_ = 0;
};

}  // namespace tc
