// The encoder's choices at its limits, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "core/rdc.h"
#include "tests/core/rdc/rdc_test_inputs.h"

namespace tc {
namespace {

using rdc_test::Bytes;
using rdc_test::Exact;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Bytes Fill(size_t n, uint8_t v) { return Bytes(n, v); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Whole groups of literals: a zero control word before every 16 bytes.
Bytes LiteralGroups(const Bytes& literals) {
  Bytes block;
  // The length must be a multiple of 16, because each pass copies a full 16 bytes.
  for (size_t i = 0; i < literals.size(); i += 16) {
    block.insert(block.end(), {0, 0});
    block.insert(block.end(), literals.begin() + i, literals.begin() + i + 16);
  }
  return block;
}

TEST(RdcEncodeTest, EdgeBlocksAreExact) {
  const Bytes pattern = Text("ABCDEFGH");
  const Bytes noise = rdc_test::Noise(300, 5);  // no run or repeat of 3 bytes
  struct Case {
    const char* name;
    Bytes input;
    Bytes block;
  };
  // A control word is stored low byte first, and its top bit belongs to the first item; a set bit
  // marks a command. Short runs store length - 3, so 0x0F is 18. Long runs store length - 19 with
  // the low four bits in the first byte: 0x17 0xFE is 7 + 254 * 16 + 19 = 4090. Copies store
  // distance - 3 the same way, so 0x8F 0xFF copies 8 bytes from 4098 back. In 0x29 0x12 0xFF the
  // distance is 300 and the length 16 + 255 = 271.
  const Case cases[] = {
      {"run of 18 is a short run", Cat({Fill(18, 'x'), Text("y")}), {0x00, 0x80, 0x0F, 'x', 'y'}},
      {"run of 19 is a long run", Fill(19, 'x'), {0x00, 0x80, 0x10, 0x00, 'x'}},
      {"run of 4115 is the longest run and one literal",
       Fill(4115, 'z'),
       {0x00, 0x80, 0x1F, 0xFF, 'z', 'z'}},
      {"distance 4098 is copied", Cat({pattern, Fill(4090, 0), pattern}),
       Cat({{0xC0, 0x00}, pattern, {0x17, 0xFE, 0x00, 0x8F, 0xFF}})},
      {"distance 4099 is not", Cat({pattern, Fill(4091, 0), pattern}),
       Cat({{0x80, 0x00}, pattern, {0x18, 0xFE, 0x00}, Text("ABCDEFG"), {0x00, 0x00}, Text("H")})},
      // 300 literals, then the same 300 bytes as the longest copy and the rest.
      {"copies stop at 271 bytes", Cat({noise, noise}),
       Cat({LiteralGroups(Bytes(noise.begin(), noise.begin() + 288)),
            {0x0C, 0x00},
            Bytes(noise.begin() + 288, noise.end()),
            {0x29, 0x12, 0xFF, 0x29, 0x12, 0x0D}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output gets no more room than the input, which is all the encoder may use.
    Exact out(c.input.size());
    const int32_t n =
        RdcCompress(c.input.data(), static_cast<int32_t>(c.input.size()), out.data.get());
    ASSERT_GT(n, 0);
    EXPECT_EQ(Bytes(out.data.get(), out.data.get() + n), c.block);
  }
}

// A negative result means the input was copied unchanged, with its length negated. Inputs under 19
// bytes take this path even when a run would shrink them, as the 18 equal bytes show. Empty input
// gives 0.
TEST(RdcEncodeTest, ShortOrIncompressibleInputIsStoredRaw) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {7}},
      {"18 equal bytes", Fill(18, 0)},
      {"noise", rdc_test::Noise(1000, 1)},
      {"noise of a full chunk", rdc_test::Noise(kRdcChunkBytes, 2)},
      // 16 literals fill the first group; the next control word would not leave 48 bytes.
      {"19 bytes without a repeat", Text("abcdefghijklmnopqrs")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exact out(c.input.size());
    const int32_t length = static_cast<int32_t>(c.input.size());
    EXPECT_EQ(RdcCompress(c.input.data(), length, out.data.get()), -length);
    EXPECT_EQ(out.bytes(), c.input);
  }
}

}  // namespace
}  // namespace tc
