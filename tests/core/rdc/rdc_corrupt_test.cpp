// Hand-made blocks at and past every bound the decoders check.
#include <gtest/gtest.h>

#include <string>

#include "core/rdc.h"
#include "tests/core/rdc/rdc_test_inputs.h"

namespace tc {
namespace {

using rdc_test::Bytes;
using rdc_test::Exact;

Bytes Ab(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Decoder {
  const char* name;
  int32_t (*decode)(const void*, int32_t, void*, int32_t);
};
const Decoder kDecoders[] = {
    {"plain", RdcDecompress},
    {"move", RdcDecompressMove},
    {"skip254", RdcDecompressSkip254},
    {"keyed 0", [](const void* in, int32_t n, void* out,
                   int32_t capacity) { return RdcDecompressKeyed(in, n, out, capacity, 0); }},
};

TEST(RdcCorruptTest, DecodersCheckEveryBound) {
  struct Case {
    const char* name;
    Bytes block;
    int32_t capacity;
    int32_t result;
    Bytes output;  // of the plain decoder, when it succeeds
  };
  const Bytes sixteen = Ab("0123456789abcdef");
  const Case cases[] = {
      {"empty block", {}, 0, 0, {}},
      {"low control bits past the input are unused", {0x00, 0x00, 'a', 'b'}, 2, 2, Ab("ab")},
      {"copy reaching the start", {0x00, 0x10, 'a', 'b', 'c', 0x30, 0x00}, 6, 6, Ab("abcabc")},
      {"copy one byte before the start", {0x00, 0x20, 'a', 'b', 0x30, 0x00}, 10, -1, {}},
      {"copy as the first item", {0x00, 0x80, 0x30, 0x00}, 10, -1, {}},
      {"distance 4098 after 4098 bytes",
       {0x00, 0xC0, 0x1F, 0xFE, 0x00, 0x2F, 0xFF, 0x00},
       4114,
       4114,
       Bytes(4114, 0)},
      {"distance 4098 after 4097 bytes",
       {0x00, 0xC0, 0x1E, 0xFE, 0x00, 0x2F, 0xFF, 0x00},
       5000,
       -1,
       {}},
      {"run filling the buffer", {0x00, 0x80, 0x0F, 'x'}, 18, 18, Bytes(18, 'x')},
      {"run one past the buffer", {0x00, 0x80, 0x0F, 'x'}, 17, -1, {}},
      {"longest run filling the buffer",
       {0x00, 0x80, 0x1F, 0xFF, 'r'},
       4114,
       4114,
       Bytes(4114, 'r')},
      {"longest run one past the buffer", {0x00, 0x80, 0x1F, 0xFF, 'r'}, 4113, -1, {}},
      {"copy one past the buffer", {0x00, 0x10, 'a', 'b', 'c', 0x30, 0x00}, 5, -1, {}},
      {"literal past the buffer", {0x00, 0x00, 'a', 'b'}, 1, -1, {}},
      {"nothing fits no buffer", {0x00, 0x00, 'a'}, 0, -1, {}},
      {"lone control byte", {0x00}, 10, -1, {}},
      {"control word and no item", {0x00, 0x00}, 10, -1, {}},
      {"second control word cut off", Cat(Cat({0x00, 0x00}, sixteen), {0x00}), 40, -1, {}},
      {"second control word and no item",
       Cat(Cat({0x00, 0x00}, sixteen), {0x00, 0x00}),
       40,
       -1,
       {}},
      {"short run cut off", {0x00, 0x80, 0x00}, 40, -1, {}},
      {"long run cut off", {0x00, 0x80, 0x10, 0x00}, 40, -1, {}},
      {"short copy cut off", {0x00, 0x10, 'a', 'b', 'c', 0x30}, 40, -1, {}},
      {"long copy cut off", {0x00, 0x10, 'a', 'b', 'c', 0x20, 0x00}, 40, -1, {}},
      // Never made by the encoder; the plain decoder repeats what it has just written.
      {"copy overlapping its output",
       {0x00, 0x10, 'a', 'b', 'c', 0x60, 0x00},
       9,
       9,
       Ab("abcabcabc")},
  };
  for (const Case& c : cases) {
    for (const Decoder& d : kDecoders) {
      SCOPED_TRACE(std::string(c.name) + " / " + d.name);
      Exact in(c.block.size()), out(static_cast<size_t>(c.capacity));
      std::copy(c.block.begin(), c.block.end(), in.data.get());
      EXPECT_EQ(d.decode(in.data.get(), static_cast<int32_t>(in.size), out.data.get(), c.capacity),
                c.result);
      if (c.result > 0 && d.decode == RdcDecompress) {
        EXPECT_EQ(out.bytes(), c.output);
      }
    }
  }
}

// Hand-made copies the encoder never makes: every distance from 3 to 17 against lengths around
// the decoder's step widths, each copy the last item so that it ends exactly at the buffer's
// end. A copy reads byte by byte forwards, so one closer than its length repeats a pattern.
TEST(RdcCorruptTest, OverlappingCopiesRepeatForwards) {
  for (int32_t distance = 3; distance <= 17; ++distance) {
    for (const int32_t n : {3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 271}) {
      SCOPED_TRACE("distance " + std::to_string(distance) + " length " + std::to_string(n));
      // `distance` literals 1, 2, ..., then the copy, behind control words of 16 items each.
      Bytes block;
      size_t control = 0;
      int items = 0;
      const auto item = [&](bool command, const Bytes& data) {
        if (items % 16 == 0) {
          control = block.size();
          block.insert(block.end(), {0x00, 0x00});
        }
        if (command) block[control + (items % 16 < 8 ? 1 : 0)] |= 0x80 >> (items % 8);
        ++items;
        block.insert(block.end(), data.begin(), data.end());
      };
      for (int32_t i = 0; i < distance; ++i) item(false, {static_cast<uint8_t>(i + 1)});
      const int d = distance - 3;
      if (n <= 15)
        item(true, {static_cast<uint8_t>((n << 4) + (d & 15)), static_cast<uint8_t>(d >> 4)});
      else
        item(true, {static_cast<uint8_t>(0x20 + (d & 15)), static_cast<uint8_t>(d >> 4),
                    static_cast<uint8_t>(n - 16)});
      Bytes want;
      for (int32_t i = 0; i < distance + n; ++i) want.push_back(static_cast<uint8_t>(i % distance + 1));

      const int32_t size = distance + n;
      Exact in(block.size()), out(static_cast<size_t>(size));
      std::copy(block.begin(), block.end(), in.data.get());
      ASSERT_EQ(RdcDecompress(in.data.get(), static_cast<int32_t>(in.size), out.data.get(), size),
                size);
      EXPECT_EQ(out.bytes(), want);
      // The keyed decoders read the same values from their window.
      Exact keyed(static_cast<size_t>(size));
      ASSERT_EQ(RdcDecompressKeyed(in.data.get(), static_cast<int32_t>(in.size), keyed.data.get(),
                                   size, 0),
                size);
      EXPECT_EQ(keyed.bytes(), want);
    }
  }
}

// Literals run together until the next command; a run longer than the buffer writes what fits
// and is refused, and nothing past the buffer or the run's end is touched.
TEST(RdcCorruptTest, LiteralRunsStopAtTheBufferAndTheInput) {
  struct Case {
    const char* name;
    Bytes block;
    int32_t capacity;
    int32_t result;
    Bytes output;  // the whole buffer afterwards, 0xCD where nothing was written
  };
  const Bytes sixteen = Ab("0123456789abcdef");
  const Case cases[] = {
      {"sixteen literals", Cat({0x00, 0x00}, sixteen), 16, 16, sixteen},
      {"sixteen literals into fifteen", Cat({0x00, 0x00}, sixteen), 15, -1,
       Ab("0123456789abcde")},
      {"literals, a run, literals", {0x00, 0x20, 'a', 'b', 0x00, 'r', 'c', 'd'}, 9, 7,
       Cat(Ab("abrrrcd"), {0xCD, 0xCD})},
      {"a group's literals then the next group's",
       Cat(Cat(Cat({0x00, 0x00}, sixteen), {0x00, 0x00}), Ab("xyz")), 20, 19,
       Cat(Cat(sixteen, Ab("xyz")), {0xCD})},
      {"run after literals one past the buffer", {0x00, 0x20, 'a', 'b', 0x00, 'r'}, 4, -1,
       Cat(Ab("ab"), {0xCD, 0xCD})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exact in(c.block.size()), out(static_cast<size_t>(c.capacity));
    std::copy(c.block.begin(), c.block.end(), in.data.get());
    EXPECT_EQ(RdcDecompress(in.data.get(), static_cast<int32_t>(in.size), out.data.get(),
                            c.capacity),
              c.result);
    EXPECT_EQ(out.bytes(), c.output);
  }
}

TEST(RdcCorruptTest, NegativeSizesAreRefused) {
  const uint8_t block[] = {0x00, 0x00, 'a'};
  uint8_t out[4];
  for (const Decoder& d : kDecoders) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(d.decode(block, -3, out, 4), -1);
    EXPECT_EQ(d.decode(block, 3, out, -1), -1);
  }
}

}  // namespace
}  // namespace tc
