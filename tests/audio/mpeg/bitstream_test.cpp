/*
 * Checks the bit reader against plain expectations: random keyed bodies compared with a naive
 * reader, then small hand-made bodies for word joins, stale bytes, refused lengths and whole-byte
 * reads. Each test wraps its bytes in a memory source, opens a bitstream on it with a key, and
 * loads a body with ReadFrameBody before reading any bits. The source is declared ahead of the
 * bitstream, so it outlives it.
 */
#include "audio/mpeg/bitstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tc {
namespace {

// The naive reader: bit i of the body, most significant bit of each byte first; zero past the end.
uint32_t NaiveBits(const std::vector<uint8_t>& body, size_t* pos, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i, ++*pos) {
    const size_t byte = *pos / 8;
    // At position 10, for example, this takes byte 1 and shifts by 5, giving the third bit from
    // the top.
    const uint32_t bit = byte < body.size() ? (body[byte] >> (7 - *pos % 8)) & 1u : 0u;
    v = v << 1 | bit;
  }
  return v;
}

// GetBits and a run of reads kept in a register, past the body and (for a body that fills the
// buffer) past the buffer's end.
TEST(MpegBitstream, GetBitsMatchesANaiveReaderIncludingPastTheBody) {
  std::mt19937 rng(7);
  for (int round = 0; round < 51; ++round) {
    // Rounds 0 to 49 use bodies of 1 to 200 bytes; the last fills the buffer, so its reads past
    // the body also pass the buffer's end.
    const int length =
        round == 50 ? MpegBitstream::kBufferBytes : static_cast<int>(rng() % 200) + 1;
    const uint8_t key = static_cast<uint8_t>(rng());
    std::vector<uint8_t> stored(static_cast<size_t>(length)), body(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      body[i] = static_cast<uint8_t>(rng());
      stored[i] = body[i] ^ key;
    }
    MemoryByteSource source(stored.data(), stored.size());
    MpegBitstream bits;
    bits.Open(&source, key);
    ASSERT_TRUE(bits.ReadFrameBody(length));
    size_t pos = 0;
    while (pos < body.size() * 8 + 200) {
      // Widths run from 0 to 32, so the empty read and the full 32-bit result are both drawn.
      const int n = static_cast<int>(rng() % 33);
      ASSERT_EQ(bits.GetBits(n), NaiveBits(body, &pos, n)) << "round " << round << " at " << pos;
    }
    MemoryByteSource again(stored.data(), stored.size());
    MpegBitstream other;
    other.Open(&again, key);
    ASSERT_TRUE(other.ReadFrameBody(length));
    MpegBitRun run(other);
    pos = 0;
    while (pos < body.size() * 8 + 200) {
      // One Need covers 1 to 57 bits, which the inner loop then takes in pieces of at most 25 that
      // add up to exactly that many.
      const int need = static_cast<int>(rng() % 57) + 1;
      run.Need(need);
      for (int left = need; left > 0;) {
        const int n = std::min(left, static_cast<int>(rng() % 25) + 1);
        ASSERT_EQ(run.Get(n), NaiveBits(body, &pos, n)) << "run, round " << round << " at " << pos;
        left -= n;
      }
    }
    run.Finish();
    // The position is compared only after Finish has ended the run.
    EXPECT_EQ(other.BitPosition(), static_cast<int>(pos));
  }
}

TEST(MpegBitstream, SixteenBitsAtIndex24JoinTwoWords) {
  const uint8_t body[8] = {0x00, 0x00, 0x00, 0xAB, 0xCD, 0x00, 0x00, 0x00};
  MemoryByteSource source(body, sizeof body);
  MpegBitstream bits;
  bits.Open(&source, 0);
  ASSERT_TRUE(bits.ReadFrameBody(8));
  // 17 + 7 bits bring the position to 24, where 0xAB starts; the next 16 bits cross bit 32.
  EXPECT_EQ(bits.GetBits(17), 0u);
  EXPECT_EQ(bits.GetBits(7), 0u);
  EXPECT_EQ(bits.GetBits(16), 0xABCDu);
  EXPECT_EQ(bits.BitPosition(), 40);
}

TEST(MpegBitstream, BytesOfAnEarlierBodyNeverShowThrough) {
  std::vector<uint8_t> stream(600, 0xFF);
  stream.push_back(0x81);
  MemoryByteSource source(stream.data(), stream.size());
  MpegBitstream bits;
  bits.Open(&source, 0);
  ASSERT_TRUE(bits.ReadFrameBody(600));
  ASSERT_TRUE(bits.ReadFrameBody(1));
  EXPECT_EQ(bits.GetBits(8), 0x81u);
  for (int i = 0; i < MpegBitstream::kBufferBytes; ++i) ASSERT_EQ(bits.GetBits(8), 0u) << i;
}

TEST(MpegBitstream, RefusesBodiesTooLongOrCutShort) {
  std::vector<uint8_t> stream(4000, 0x55);
  // The source is told of 100 bytes although the vector holds 4000.
  MemoryByteSource source(stream.data(), 100);
  MpegBitstream bits;
  bits.Open(&source, 0);
  EXPECT_FALSE(bits.ReadFrameBody(MpegBitstream::kBufferBytes + 1));
  EXPECT_FALSE(bits.ReadFrameBody(-1));
  EXPECT_FALSE(bits.ReadFrameBody(101));  // only 100 bytes there
}

TEST(MpegBitstream, GetBytesGivesWhatGetBitsWould) {
  std::vector<uint8_t> body(64);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 37 + 11);
  // Skips 0 and 8 leave the position on a byte boundary, 3 and 13 do not. After 13, byte 62 starts
  // at bit 509 and joins the body's last 3 bits with 5 zeros.
  for (int skip : {0, 3, 8, 13}) {
    MemoryByteSource a(body.data(), body.size()), b(body.data(), body.size());
    MpegBitstream x, y;
    x.Open(&a, 0);
    y.Open(&b, 0);
    ASSERT_TRUE(x.ReadFrameBody(64));
    ASSERT_TRUE(y.ReadFrameBody(64));
    x.GetBits(skip);
    y.GetBits(skip);
    uint8_t got[80];
    x.GetBytes(got, 80);  // runs past the body
    for (int i = 0; i < 80; ++i) ASSERT_EQ(got[i], y.GetBits(8)) << "skip " << skip << " byte " << i;
  }
}

}  // namespace
}  // namespace tc
