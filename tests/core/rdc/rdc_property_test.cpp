// Every input round-trips through blocks that stay inside exactly sized buffers, and the decoder
// variants agree with the plain one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/rdc.h"
#include "tests/core/rdc/rdc_test_inputs.h"

namespace tc {
namespace {

using rdc_test::Bytes;
using rdc_test::Exact;

// The encoder's rules one byte at a time: at each position the longest run of the byte (3 or
// more), else a copy of 3 or more bytes from the last position of the same 3-byte hash within
// 4098 bytes that stops where it would reach the position itself, else a literal; a new
// control word must leave room for a whole group below the input's length. The block, or the
// input itself when it is stored raw.
Bytes ReferenceBlock(const Bytes& in) {
  const int32_t length = static_cast<int32_t>(in.size());
  if (length <= 18) return in;
  std::vector<int32_t> table(4096, -1);
  Bytes out(2, 0);
  size_t control = 0;
  int items = 0;
  uint32_t bits = 0;
  auto close = [&] {
    const uint32_t word = bits << (16 - items);
    out[control] = static_cast<uint8_t>(word), out[control + 1] = static_cast<uint8_t>(word >> 8);
  };
  auto item = [&](uint32_t bit, std::initializer_list<uint8_t> bytes) {
    bits = (bits << 1) | bit, ++items;
    out.insert(out.end(), bytes);
  };
  for (int32_t p = 0; p < length;) {
    if (items == 16) {
      close();
      control = out.size();
      if (static_cast<int64_t>(out.size()) + 2 > length - 48) return in;
      out.insert(out.end(), {0, 0});
      items = 0, bits = 0;
    }
    const uint8_t c = in[p];
    int32_t run = 1;
    while (run < 4114 && p + run < length && in[p + run] == c) ++run;
    if (run >= 3) {
      const int32_t r = run - 19;
      if (run <= 18)
        item(1, {static_cast<uint8_t>(run - 3), c});
      else
        item(1, {static_cast<uint8_t>(16 + (r & 15)), static_cast<uint8_t>(r >> 4), c});
      p += run;
      continue;
    }
    if (length - p >= 3) {
      const uint32_t h = ((((in[p] & 15u) << 8) | in[p + 1]) ^ ((in[p] >> 4) | (in[p + 2] << 4))) &
                         4095;
      const int32_t candidate = table[h];
      table[h] = p;
      int32_t n = 0;
      if (candidate >= 0 && p - candidate <= 4098)
        while (n < 271 && candidate + n < p && p + n < length && in[candidate + n] == in[p + n])
          ++n;
      if (n >= 3) {
        const int32_t d = p - candidate - 3;
        const auto low = static_cast<uint8_t>(d & 15), high = static_cast<uint8_t>(d >> 4);
        if (n <= 15)
          item(1, {static_cast<uint8_t>((n << 4) + low), high});
        else
          item(1, {static_cast<uint8_t>(0x20 + low), high, static_cast<uint8_t>(n - 16)});
        p += n;
        continue;
      }
    }
    item(0, {c});
    ++p;
  }
  close();
  return out;
}

// Compresses input and checks everything a reader of the block relies on.
void CheckRoundTrip(const Bytes& input, uint32_t seed) {
  const int32_t length = static_cast<int32_t>(input.size());
  Exact block(input.size());
  const int32_t packed = RdcCompress(input.data(), length, block.data.get());
  ASSERT_LE(packed, length);
  ASSERT_GE(packed, -length);
  // The encoder's word-wide scans choose what the rules choose, byte for byte.
  const Bytes reference = ReferenceBlock(input);
  ASSERT_EQ(Bytes(block.data.get(), block.data.get() + std::abs(packed)), reference);
  if (packed <= 0) {
    ASSERT_EQ(packed, -length);
    EXPECT_EQ(block.bytes(), input);
    return;
  }

  Exact plain(input.size());
  ASSERT_EQ(RdcDecompress(block.data.get(), packed, plain.data.get(), length), length);
  EXPECT_EQ(plain.bytes(), input);

  Exact moved(input.size());
  ASSERT_EQ(RdcDecompressMove(block.data.get(), packed, moved.data.get(), length), length);
  EXPECT_EQ(moved.bytes(), input);

  // One byte short of room is refused, without a write past the smaller buffer.
  Exact small(input.size() - 1);
  EXPECT_EQ(RdcDecompress(block.data.get(), packed, small.data.get(), length - 1), -1);
  EXPECT_EQ(RdcDecompressMove(block.data.get(), packed, small.data.get(), length - 1), -1);

  // Decoding onto a picture keeps the picture wherever the decoded byte is the key.
  const Bytes picture = rdc_test::Noise(input.size(), seed ^ 0x9E3779B9u);
  for (const int key : {254, 0, 7}) {
    SCOPED_TRACE("key " + std::to_string(key));
    Bytes want = input;
    for (size_t i = 0; i < want.size(); ++i)
      if (want[i] == key) want[i] = picture[i];
    Exact onto(input.size());
    std::copy(picture.begin(), picture.end(), onto.data.get());
    const int32_t got =
        key == 254 ? RdcDecompressSkip254(block.data.get(), packed, onto.data.get(), length)
                   : RdcDecompressKeyed(block.data.get(), packed, onto.data.get(), length,
                                        static_cast<uint8_t>(key));
    ASSERT_EQ(got, length);
    EXPECT_EQ(onto.bytes(), want);
  }
}

TEST(RdcPropertyTest, RandomInputsRoundTrip) {
  std::mt19937 rng(20240611);
  constexpr size_t kMaxSize = 70 * 1024;
  for (int i = 0; i < 90; ++i) {
    const uint32_t seed = rng();
    // Sizes of every magnitude, from below the raw limit to 70 KB.
    const size_t size = rng() % 3 == 0 ? rng() % 64 : rng() % (kMaxSize + 1);
    const int kind = i % 3;
    SCOPED_TRACE("kind " + std::to_string(kind) + " size " + std::to_string(size) + " seed " +
                 std::to_string(seed));
    const Bytes input = kind == 0   ? rdc_test::Noise(size, seed)
                        : kind == 1 ? rdc_test::SpriteLike(size, seed)
                                    : rdc_test::LowEntropy(size, seed);
    CheckRoundTrip(input, seed);
    if (HasFatalFailure()) return;
  }
}

TEST(RdcPropertyTest, StructuredInputsRoundTrip) {
  struct Case {
    const char* name;
    Bytes input;
  };
  Bytes period3, period300, ramp(70 * 1024), flat(70 * 1024, 0);
  for (int i = 0; i < 600; ++i) period3.push_back(static_cast<uint8_t>("abc"[i % 3]));
  const Bytes unit = rdc_test::Noise(300, 9);
  for (int i = 0; i < 20; ++i) period300.insert(period300.end(), unit.begin(), unit.end());
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i / 5);
  const Case cases[] = {
      // Each repeat could reach into its own output; the copies must stop short of it.
      {"period 3", period3},
      {"period 300", period300},
      {"ramp of short runs", ramp},
      {"flat 70 KB", flat},
      {"sprite frame", rdc_test::SpriteLike(64 * 1024, 3)},
      {"smallest packed size", Bytes(19, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckRoundTrip(c.input, 1);
  }
}

// Frames are what the codec is for: they must actually shrink, not fall back to raw.
TEST(RdcPropertyTest, SpriteFramesPack) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const Bytes frame = rdc_test::SpriteLike(32 * 1024, seed);
    Exact block(frame.size());
    const int32_t packed =
        RdcCompress(frame.data(), static_cast<int32_t>(frame.size()), block.data.get());
    EXPECT_GT(packed, 0) << seed;
    EXPECT_LT(packed, static_cast<int32_t>(frame.size() / 2)) << seed;
  }
}

}  // namespace
}  // namespace tc
