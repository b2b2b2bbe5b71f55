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
