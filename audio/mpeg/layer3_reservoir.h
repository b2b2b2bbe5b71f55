// The layer III bit reservoir: a fixed ring of 4,096 bytes that the main data of every frame is
// put into, read as one bit stream that may start in earlier frames. The read position is a bit
// counter that the frame decode renormalises by 4,096 bytes, so it never grows without bound.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tc {

class BitReservoir {
 public:
  static constexpr int kBytes = 4096;

  // Counters to zero; the ring's contents stay.
  void ResetBitReservoir() {
    writeIndex_ = 0;
    bitsRead_ = 0;
  }

  void ReservoirPutByte(uint32_t byte) {
    ring_[writeIndex_] = static_cast<uint8_t>(byte);
    // The first bytes are mirrored past the end so that a read across the wrap is linear.
    if (writeIndex_ < kMirror) ring_[kBytes + writeIndex_] = static_cast<uint8_t>(byte);
    writeIndex_ = (writeIndex_ + 1) & (kBytes - 1);
  }
  // As n calls of ReservoirPutByte, in runs up to the ring's end.
  void ReservoirPutBytes(const uint8_t* bytes, int n) {
    while (n > 0) {
      const int run = n < kBytes - writeIndex_ ? n : kBytes - writeIndex_;
      std::memcpy(ring_ + writeIndex_, bytes, static_cast<size_t>(run));
      if (writeIndex_ < kMirror) {
        const int mirrored = run < kMirror - writeIndex_ ? run : kMirror - writeIndex_;
        std::memcpy(ring_ + kBytes + writeIndex_, bytes, static_cast<size_t>(mirrored));
      }
      writeIndex_ = (writeIndex_ + run) & (kBytes - 1);
      bytes += run;
      n -= run;
    }
  }

  // The next 32 bits from the read position without taking them; the top 25 are always valid.
  uint32_t Peek32() const {
    uint32_t w;
    std::memcpy(&w, ring_ + ((bitsRead_ >> 3) & (kBytes - 1)), 4);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
    return w << (bitsRead_ & 7);
  }
  void SkipBits(int n) { bitsRead_ += n; }
  // The 64 bits from bit position `bits` on; the top 57 are always valid.
  uint64_t Peek64At(int32_t bits) const {
    uint64_t w;
    std::memcpy(&w, ring_ + ((bits >> 3) & (kBytes - 1)), 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w << (bits & 7);
  }

  // The next n bits (0..25), most significant first.
  uint32_t ReservoirGetBits(int n) {
    if (n <= 0) return 0;
    const uint32_t v = Peek32() >> (32 - n);
    bitsRead_ += n;
    return v;
  }
  uint32_t ReservoirGetBit() {
    const uint32_t v = Peek32() >> 31;
    ++bitsRead_;
    return v;
  }

  void ReservoirRewindBits(int n) { bitsRead_ -= n; }
  void ReservoirRewindBytes(int n) { bitsRead_ -= 8 * n; }
  // Moves the read position to a bit position (as rewinds or skips would).
  void SetPosition(int32_t bits) { bitsRead_ = bits; }
  int32_t ReservoirPosition() const { return bitsRead_; }

 private:
  static constexpr int kMirror = 8;
  int writeIndex_ = 0;  // ring slot of the next byte put
  int32_t bitsRead_ = 0;
  uint8_t ring_[kBytes + kMirror] = {};
};

}  // namespace tc
