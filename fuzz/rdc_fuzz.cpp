// Any bytes, taken as an RDC block and as a chunk stream, must decode or be refused without a
// read or write out of bounds; whatever decodes must decode the same into a buffer of exactly
// its size, and be refused by one a byte smaller. The same bytes taken as data must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/rdc.h"

namespace {

constexpr int32_t kRoom = 1 << 20;

std::unique_ptr<uint8_t[]> Buffer(size_t n) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[n ? n : 1]);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void DecodeBlock(const uint8_t* data, int32_t size) {
  static std::vector<uint8_t> roomy(kRoom);
  const int32_t n = tc::RdcDecompress(data, size, roomy.data(), kRoom);
  if (n < 0) return;
  auto exact = Buffer(static_cast<size_t>(n));
  Check(tc::RdcDecompress(data, size, exact.get(), n) == n);
  Check(std::memcmp(exact.get(), roomy.data(), static_cast<size_t>(n)) == 0);
  Check(tc::RdcDecompressMove(data, size, exact.get(), n) == n);
  std::memset(exact.get(), 1, static_cast<size_t>(n));
  Check(tc::RdcDecompressKeyed(data, size, exact.get(), n, 1) == n);
  for (int32_t i = 0; i < n; ++i) Check(exact[i] == roomy[i]);  // key 1 over a picture of 1s
  if (n > 0) {
    auto small = Buffer(static_cast<size_t>(n - 1));
    Check(tc::RdcDecompress(data, size, small.get(), n - 1) == -1);
    Check(tc::RdcDecompressSkip254(data, size, small.get(), n - 1) == -1);
  }
}

void RoundTrip(const uint8_t* data, int32_t size) {
  auto block = Buffer(static_cast<size_t>(size));
  const int32_t packed = tc::RdcCompress(data, size, block.get());
  Check(packed <= size && packed >= -size);
  if (packed <= 0) {
    Check(packed == -size &&
          (size == 0 || std::memcmp(block.get(), data, static_cast<size_t>(size)) == 0));
    return;
  }
  auto plain = Buffer(static_cast<size_t>(size)), moved = Buffer(static_cast<size_t>(size));
  Check(tc::RdcDecompress(block.get(), packed, plain.get(), size) == size);
  Check(std::memcmp(plain.get(), data, static_cast<size_t>(size)) == 0);
  Check(tc::RdcDecompressMove(block.get(), packed, moved.get(), size) == size);
  Check(std::memcmp(moved.get(), data, static_cast<size_t>(size)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const int32_t n = static_cast<int32_t>(size);
  DecodeBlock(data, n);
  RoundTrip(data, n);
  static std::vector<uint8_t> streamOut(kRoom);
  Check(tc::RdcDecompressChunks(data, n, streamOut.data(), kRoom) >= 0);
  return 0;
}
