// Layer III pieces, each against an independent statement of what it must compute: the bit
// reservoir against a naive bit reader, Huffman decoding against the code lists, the inverse
// MDCT against the direct formula, stereo and dequantisation on hand-built granules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "audio/mpeg/layer3_dequant.h"
#include "audio/mpeg/layer3_huffman.h"
#include "audio/mpeg/layer3_huffman_codes.h"
#include "audio/mpeg/layer3_hybrid.h"
#include "audio/mpeg/layer3_reservoir.h"
#include "audio/mpeg/layer3_scalefactors.h"

namespace tc {
namespace {

// Collects bits most significant first.
struct BitWriter {
  std::vector<uint8_t> bytes;
  // Total bits written, which is also the position a reader must reach once it has consumed
  // everything; the tests compare it with ReservoirPosition().
  int bits = 0;
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      // A new zero byte is opened only when a bit needs it, so Put(x, 0) leaves the stream
      // untouched, which GranuleBits relies on when it has no extra bits. n may be at most 32
      // because value is shifted by n - 1.
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
      ++bits;
    }
  }
};

// Loads the stream into an emptied reservoir, so reading starts at position 0. The zero bytes
// after the content give reads that run past the last written bit something defined to find; the
// granule tests ask for more of them.
void Fill(BitReservoir& res, const BitWriter& w, int padding = 8) {
  res.ResetBitReservoir();
  res.ReservoirPutBytes(w.bytes.data(), static_cast<int>(w.bytes.size()));
  for (int i = 0; i < padding; ++i) res.ReservoirPutByte(0);
}

// --- Bit reservoir -------------------------------------------------------------------------

TEST(BitReservoir, ReadsLikeANaiveReaderAcrossTheWrapAndRewinds) {
  std::mt19937 rng(7);
  std::vector<uint8_t> data(6000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  // Takes the bit position by value, so the caller advances its own counter. Bit 0 is the top bit
  // of byte 0, and n = 0 yields 0.
  auto naive = [&](int64_t bit, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit)
      v = v << 1 | ((data[static_cast<size_t>(bit / 8)] >> (7 - bit % 8)) & 1);
    return v;
  };
  BitReservoir res;
  res.ResetBitReservoir();
  size_t put = 0;
  int64_t bit = 0;     // absolute bit of the naive reader
  int64_t renorm = 0;  // bits the reservoir's counter was reduced by
  // The loop stops 200 bytes before the end of the data, so a read of up to 25 bits stays inside
  // it even after the refill has run out of bytes to put.
  while (bit < 8 * 5800) {
    // Keep the ring ahead of the reader, as the frame decode does.
    while (put < data.size() && static_cast<int64_t>(put) * 8 < bit + 2000)
      res.ReservoirPutByte(data[put++]);
    // 0 to 25 bits, so empty reads are covered too.
    const int n = static_cast<int>(rng() % 26);
    ASSERT_EQ(res.ReservoirGetBits(n), naive(bit, n)) << "at bit " << bit;
    bit += n;
    // About one read in seven is followed by a rewind of 0 to 19 bits. That can be more than the
    // read just made, so it also steps back into bits of earlier reads.
    if (rng() % 7 == 0) {
      const int back = static_cast<int>(rng() % 20);
      res.ReservoirRewindBits(back);
      bit -= back;
    }
    ASSERT_EQ(res.ReservoirPosition() + renorm, bit);
    // Taking kBytes off the counter is one full turn of the ring. renorm grows by the same number
    // of bits, so position + renorm == bit still holds on the next pass.
    if (res.ReservoirPosition() > 8 * BitReservoir::kBytes) {
      res.ReservoirRewindBytes(BitReservoir::kBytes);  // the same bits stay under the position
      renorm += 8 * BitReservoir::kBytes;
    }
  }
}

// --- Huffman -------------------------------------------------------------------------------

TEST(Layer3Huffman, CodeListsArePrefixFreeAndComplete) {
  for (int t = 0; t < 34; ++t) {
    const l3codes::CodeList* c = l3codes::kTables[t].codes;
    if (!c) continue;
    // Kraft sum: a code of length n uses up 2^-n of the code space, so lengths 1, 2, 3, 3 give 0.5
    // + 0.25 + 0.125 + 0.125 = 1. A sum below 1 means bit patterns without a meaning, above 1
    // codes that must collide. The terms are powers of two, so the sum is exact. The lengths alone
    // do not show that the codes themselves are prefix-free; the round trip below does.
    double kraft = 0;
    for (int i = 0; i < c->xSize * c->ySize; ++i) kraft += std::ldexp(1.0, -c->length[i]);
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << t;
  }
}

// Every code of every table, with linbits and signs, decodes back to its values; one long
// stream of all of them also shows that no code is a prefix of another.
TEST(Layer3Huffman, EveryCodeRoundTrips) {
  for (int t = 0; t < 34; ++t) {
    const l3codes::TableInfo& info = l3codes::kTables[t];
    if (!info.codes) continue;
    const l3codes::CodeList& c = *info.codes;
    // A list with xSize 1 is a quadruple table: its index holds the four values as bits, v
    // highest, then w, x and y. In the pair tables the index is x * ySize + y.
    const bool quad = c.xSize == 1;
    struct Expect { int x, y, v, w; };
    std::vector<Expect> expect;
    BitWriter wr;
    const int linMax = (1 << info.linbits) - 1;
    for (int i = 0; i < c.xSize * c.ySize; ++i) {
      // Each code is written twice with the signs swapped, so every non-zero value appears once
      // positive and once negative, and neighbouring values have opposite signs. An exchange of
      // two sign bits therefore shows.
      for (int variant = 0; variant < 2; ++variant) {
        wr.Put(c.code[i], c.length[i]);
        Expect e{};
        auto value = [&](int base, bool negative) {
          int v = base;
          if (info.linbits && base == 15) {
            // Escape values: 15 means that linbits more bits follow and are added. With 4 linbits
            // and i = 15, variant 0 sends 15 * 37 & 15 = 11 for a value of 26, and variant 1 sends
            // the largest extra, 15, for 30.
            const int extra = variant ? linMax : (i * 37) & linMax;
            wr.Put(static_cast<uint32_t>(extra), info.linbits);
            v += extra;
          }
          // The sign follows the value's own linbits and exists only for non-zero values. The
          // calls to value() below must therefore stay in stream order: v, w, x, y for quadruples
          // and x, y for pairs.
          if (v) wr.Put(negative ? 1 : 0, 1);
          return negative ? -v : v;
        };
        if (quad) {
          e.v = value((i >> 3) & 1, variant);
          e.w = value((i >> 2) & 1, !variant);
          e.x = value((i >> 1) & 1, variant);
          e.y = value(i & 1, !variant);
        } else {
          e.x = value(i / c.ySize, variant);
          e.y = value(i % c.ySize, !variant);
        }
        expect.push_back(e);
      }
    }
    BitReservoir res;
    Fill(res, wr);
    for (size_t k = 0; k < expect.size(); ++k) {
      // -99 is a value no table can produce, so an output the decoder leaves unwritten fails the
      // comparison.
      int x = -99, y = -99, v = -99, w = -99;
      ASSERT_EQ(HuffmanDecode(t, res, &x, &y, &v, &w), 0) << "table " << t << " code " << k;
      EXPECT_EQ(x, expect[k].x) << "table " << t << " code " << k;
      EXPECT_EQ(y, expect[k].y) << "table " << t << " code " << k;
      if (quad) {
        EXPECT_EQ(v, expect[k].v);
        EXPECT_EQ(w, expect[k].w);
      }
    }
    // The codes are read back to back, so ending at the written bit count proves that no bit was
    // left over or taken twice.
    EXPECT_EQ(res.ReservoirPosition(), wr.bits) << "table " << t;
  }
}

// The stream is all ones and the outputs start at 5, so both a stray read and an output that is
// not set to zero would be seen.
TEST(Layer3Huffman, EmptyTablesReadNothing) {
  BitWriter wr;
  wr.Put(0xFFFF, 16);
  for (int t : {0, 4, 14}) {
    BitReservoir res;
    Fill(res, wr);
    int x = 5, y = 5, v = 5, w = 5;
    EXPECT_EQ(HuffmanDecode(t, res, &x, &y, &v, &w), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(res.ReservoirPosition(), 0);
  }
}

// A granule built from codes, starting at bit 5: pairs of table 1 for the big values, then
// quadruples of table B.
struct GranuleBits {
  BitWriter wr;
  GranuleInfo g;
  // All three regions select table 1, so where the region borders fall does not affect the decoded
  // values. big_values counts pairs: 10 pairs fill 20 lines. part2_3_length is left for the test
  // to set, since the cases vary it independently of the content.
  GranuleBits(int pairs, int quads, int extraBits) {
    g.big_values = static_cast<uint32_t>(pairs);
    g.table_select[0] = g.table_select[1] = g.table_select[2] = 1;
    g.region0_count = 15;
    g.region1_count = 7;
    g.count1table_select = 1;
    wr.Put(0, 5);
    for (int i = 0; i < pairs; ++i) wr.Put(0b0010, 4);  // table 1: code 001 (x 0, y 1), sign +
    for (int i = 0; i < quads; ++i) wr.Put(0b11100, 5);  // table B: code 1110 (y 1), sign +
    wr.Put(0, extraBits);
  }
};

// The reader must stop at start + part2_3_length whatever the codes suggest. With 10 pairs and a
// length of 40 + 10 + 2 = 52 bits, the third quadruple would need bits 50 to 54 of the granule; it
// is dropped, the count is 20 + 8 = 28 and the position goes back to 5 + 52. With 288 pairs the
// 576 lines take only 1152 of the 4095 bits, and the remaining 2943 are skipped.
TEST(Layer3Huffman, GranuleEndsExactlyAtItsLength) {
  const int16_t* bands = kBandTables[3].longBand;
  struct Case {
    const char* what;
    int pairs, quads, extra;  // coded content
    int lengthBits;           // part2_3_length
    int expectCount;
  } cases[] = {
      {"exact", 10, 3, 0, 10 * 4 + 3 * 5, 20 + 12},
      {"padding is skipped", 10, 3, 7, 10 * 4 + 3 * 5 + 7, 20 + 12},
      {"a quadruple past the end is dropped", 10, 3, 0, 10 * 4 + 2 * 5 + 2, 20 + 8},
      {"no count-1 part", 4, 0, 0, 16, 8},
      {"over-long big_values stop at 576", 400, 0, 0, 4095, 576},
  };
  for (const Case& c : cases) {
    GranuleBits gb(c.pairs, c.quads, c.extra);
    gb.g.part2_3_length = static_cast<uint32_t>(c.lengthBits);
    if (c.pairs > 288) gb.g.big_values = 288;  // as the side information read bounds it
    BitReservoir res;
    Fill(res, gb.wr, 64);
    // Moves the reader to the granule's first bit, which must agree with the start of 5 passed to
    // ReadHuffmanSamples below.
    res.ReservoirGetBits(5);
    int32_t values[kSpectralRoom];
    const int count = ReadHuffmanSamples(res, gb.g, bands, 5, values);
    EXPECT_EQ(count, c.expectCount) << c.what;
    EXPECT_EQ(res.ReservoirPosition(), 5 + c.lengthBits) << c.what;
    for (int i = count; i < kSpectralRoom; ++i) ASSERT_EQ(values[i], 0) << c.what;
  }
}

TEST(Layer3Huffman, RegionCountsBeyondTheBandTableAreBounded) {
  GranuleBits gb(40, 0, 0);
  gb.g.part2_3_length = 160;
  gb.g.region0_count = 15;
  gb.g.region1_count = 7;  // 15 + 7 + 2 = 24 > 22
  gb.g.table_select[2] = 0;  // a wrongly chosen region would read table 0 and give zeros
  BitReservoir res;
  Fill(res, gb.wr);
  res.ReservoirGetBits(5);
  int32_t values[kSpectralRoom];
  EXPECT_EQ(ReadHuffmanSamples(res, gb.g, kBandTables[3].longBand, 5, values), 80);
  for (int i = 0; i < 80; i += 2) {
    ASSERT_EQ(values[i], 0) << i;
    ASSERT_EQ(values[i + 1], 1) << i;
  }
}

// --- Scale factors -------------------------------------------------------------------------

TEST(Layer3ScaleFactors, ScfsiKeepsGranuleZerosGroups) {
  GranuleInfo g;
  g.scalefac_compress = 15;  // slen1 4, slen2 3
  BitWriter wr;
  // Granule 0 sends all 21 bands: 11 * 4 + 10 * 3 = 74 bits. The values are non-zero and fit their
  // lengths, so a band that is lost or cleared shows.
  for (int b = 0; b < 11; ++b) wr.Put(static_cast<uint32_t>(b + 1), 4);
  for (int b = 11; b < 21; ++b) wr.Put(static_cast<uint32_t>((b - 11) % 7 + 1), 3);
  // Granule 1 sends only groups 1 (bands 6..10) and 3 (bands 16..20).
  for (int b = 6; b < 11; ++b) wr.Put(15, 4);
  for (int b = 16; b < 21; ++b) wr.Put(7, 3);
  BitReservoir res;
  Fill(res, wr);
  ScaleFactors sf;
  // Groups 0 (bands 0..5) and 2 (bands 11..15) are marked as shared. Granule 1 does not read them
  // and relies on what granule 0 left in sf, so both calls must get the same object. Granule 1
  // adds 5 * 4 + 5 * 3 = 35 bits, 109 in total.
  const uint32_t scfsi[4] = {1, 0, 1, 0};
  ReadLayer3ScaleFactors(res, g, scfsi, 0, &sf);
  ReadLayer3ScaleFactors(res, g, scfsi, 1, &sf);
  EXPECT_EQ(res.ReservoirPosition(), wr.bits);
  for (int b = 0; b < 6; ++b) EXPECT_EQ(sf.longSf[b], b + 1);
  for (int b = 6; b < 11; ++b) EXPECT_EQ(sf.longSf[b], 15);
  for (int b = 11; b < 16; ++b) EXPECT_EQ(sf.longSf[b], (b - 11) % 7 + 1);
  for (int b = 16; b < 21; ++b) EXPECT_EQ(sf.longSf[b], 7);
  // Band 21 has no transmitted scale factor and must read as 0.
  EXPECT_EQ(sf.longSf[21], 0);
}

// The number of bits consumed reveals which lengths and band counts were chosen. Worked for the
// first case: compress is 7 << 4 | 13 = 125, the lengths are 1, 2, 3, 1 over groups of 6, 5, 5, 5
// bands, so 6 + 10 + 15 + 5 = 36 bits. The mixed case reads 6 long factors and 9 short bands times
// 3 windows, 33 bits. For the intensity channel c is compress >> 1, so 511 gives 255.
TEST(Layer3ScaleFactors, LowerRateLayouts) {
  struct Case {
    const char* what;
    uint32_t compress;
    bool shortBlocks, mixed, intensity;
    int bitsRead;
    uint32_t preflag;
  } cases[] = {
      // c = 0..399: lengths ((c >> 4) / 5, (c >> 4) % 5, (c & 15) >> 2, c & 3), row 0
      {"long, row 0", (1 * 5 + 2) << 4 | 3 << 2 | 1, false, false, false, 6 * 1 + 5 * 2 + 5 * 3 + 5 * 1, 0},
      // c = 500..511: lengths ((c - 500) / 3, (c - 500) % 3), row 2, preflag
      {"long, row 2", 500 + 3 * 2 + 1, false, false, false, 11 * 2 + 10 * 1, 1},
      // Mixed: 6 long bands, then short bands 3..11.
      {"mixed, row 0", (1 * 5 + 1) << 4 | 1 << 2 | 1, true, true, false, 6 + 9 + 9 + 9, 0},
      {"intensity channel c = 255 reads nothing", 511, false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    GranuleInfo g;
    g.scalefac_compress = c.compress;
    g.window_switching_flag = c.shortBlocks;
    g.block_type = c.shortBlocks ? 2 : 0;
    g.mixed_block_flag = c.mixed;
    BitWriter wr;
    // With a stream of ones, any factor that is read with a length above 0 is non-zero, and one
    // that is still 0 was not read.
    for (int i = 0; i < 200; ++i) wr.Put(1, 1);
    BitReservoir res;
    Fill(res, wr);
    ScaleFactors sf;
    // Neither 0 nor 1, so the reader has to assign preflag even when the result is 0.
    uint32_t preflag = 9;
    ReadLsfScaleFactors(res, g, c.intensity, &sf, &preflag);
    EXPECT_EQ(res.ReservoirPosition(), c.bitsRead) << c.what;
    EXPECT_EQ(preflag, c.preflag) << c.what;
    if (c.mixed) {
      for (int b = 0; b < 6; ++b) EXPECT_EQ(sf.longSf[b], 1) << c.what;  // 1-bit lengths of ones
      EXPECT_EQ(sf.longSf[6], 0) << "only 6 long bands in a lower-rate mixed block";
      EXPECT_EQ(sf.shortSf[2][11], 1) << c.what;
      EXPECT_EQ(sf.shortSf[0][12], 0) << c.what;
    }
  }
}

// --- Dequantisation ------------------------------------------------------------------------

TEST(Layer3Dequant, GainScaleFactorsAndPower) {
  struct Case {
    const char* what;
    int32_t value;
    uint32_t gain, scale, preflag;
    int sf;       // long band 0's or 11's scale factor
    int band;     // long band of the value's line
    double expect;
  } cases[] = {
      {"unit", 1, 210, 0, 0, 0, 0, 1.0},
      {"-8 gives -16", -8, 210, 0, 0, 0, 0, -16.0},
      {"global gain 4 steps doubles", 1, 214, 0, 0, 0, 0, 2.0},
      {"scale factor 2 halves", 1, 210, 0, 0, 2, 0, 0.5},
      {"scalefac_scale quarters", 1, 210, 1, 0, 2, 0, 0.25},
      {"pretab of band 11 with preflag", 1, 210, 0, 1, 0, 11, std::pow(2.0, -0.5)},
      {"past the power table", 8206, 210, 0, 0, 0, 0, std::pow(8206.0, 4.0 / 3.0)},
  };
  const BandTable& bands = kBandTables[3];
  for (const Case& c : cases) {
    GranuleInfo g;
    g.global_gain = c.gain;
    g.scalefac_scale = c.scale;
    ScaleFactors sf;
    sf.longSf[c.band] = c.sf;
    int32_t values[576] = {};
    const int line = bands.longBand[c.band];
    values[line] = c.value;
    float out[576];
    // The count is line + 1, so the tested value is the last one inside it; a count taken one too
    // low would lose it.
    DequantizeSamples(values, line + 1, g, sf, c.preflag, bands, true, out);
    EXPECT_NEAR(out[line], c.expect, std::fabs(c.expect) * 1e-6) << c.what;
  }
}

TEST(Layer3Dequant, ShortWindowsTakeTheirOwnScaleFactorAndSubblockGain) {
  const BandTable& bands = kBandTables[3];
  GranuleInfo g;
  g.global_gain = 210;
  g.window_switching_flag = 1;
  g.block_type = 2;
  g.subblock_gain[1] = 1;  // window 1: x 2^-2
  ScaleFactors sf;
  sf.shortSf[2][4] = 2;  // band 4, window 2: x 2^-1
  int32_t values[576];
  for (int32_t& v : values) v = 1;
  float out[576];
  DequantizeSamples(values, 576, g, sf, 0, bands, true, out);
  // Before reordering, a short band holds its three windows one after the other: band b starts at
  // 3 * shortBand[b], and window w begins w * width lines later.
  const int start = 3 * bands.shortBand[4], width = bands.shortBand[5] - bands.shortBand[4];
  for (int i = 0; i < width; ++i) {
    EXPECT_FLOAT_EQ(out[start + i], 1.0f);
    EXPECT_FLOAT_EQ(out[start + width + i], 0.25f);
    EXPECT_FLOAT_EQ(out[start + 2 * width + i], 0.5f);
  }
}

// --- Stereo --------------------------------------------------------------------------------

struct StereoFixture {
  GranuleInfo left, right;
  ScaleFactors rightSf;
  float xr[2][576] = {};
  // The result points into this fixture, so the fixture must outlive the ProcessStereo call. Only
  // the right channel's scale factors are passed, since with intensity stereo they carry the
  // positions.
  StereoParams Params(bool ms, bool is, bool mpeg1 = true) {
    StereoParams p;
    p.midSide = ms;
    p.intensity = is;
    p.mpeg1 = mpeg1;
    p.left = &left;
    p.right = &right;
    p.rightSf = &rightSf;
    p.bands = &kBandTables[mpeg1 ? 3 : 0];
    return p;
  }
};

TEST(Layer3Stereo, MidSide) {
  StereoFixture f;
  for (int j = 0; j < 576; ++j) {
    f.xr[0][j] = static_cast<float>(j % 7) - 3.0f;
    f.xr[1][j] = static_cast<float>(j % 5) * 0.5f;
  }
  // ProcessStereo works in place, so the inputs are kept for the expected values. Periods 7 and 5
  // combine into 35 different pairs, with zeros and both signs in the mid channel.
  float m[576], s[576];
  std::copy(f.xr[0], f.xr[0] + 576, m);
  std::copy(f.xr[1], f.xr[1] + 576, s);
  ProcessStereo(f.Params(true, false), f.xr);
  for (int j = 0; j < 576; ++j) {
    EXPECT_FLOAT_EQ(f.xr[0][j], (m[j] + s[j]) * 0.70710678f);
    EXPECT_FLOAT_EQ(f.xr[1][j], (m[j] - s[j]) * 0.70710678f);
  }
}

// Intensity starts at the band after the one that holds the right channel's highest non-zero line:
// a value at lb[9] lies in band 9, so band 10 is the first. Band 21 has no position of its own and
// borrows band 20's. When band 20 itself carries right channel data there is nothing to borrow, so
// no band is intensity coded, written here as 22.
TEST(Layer3Stereo, Mpeg1IntensityPositionsAndLongBound) {
  const int16_t* lb = kBandTables[3].longBand;
  struct Case {
    const char* what;
    int rightTopLine;  // highest non-zero line of the right channel, -1: all zero
    int firstBand;     // first intensity band expected
  } cases[] = {
      {"right channel empty: from band 0", -1, 0},
      {"value in band 0", 1, 1},
      {"value at a band's first line", lb[9], 10},
      {"value in band 20: only band 21 follows band 20, which is not coded", lb[20] + 3, 22},
  };
  for (const Case& c : cases) {
    StereoFixture f;
    for (int b = 0; b < 21; ++b) f.rightSf.longSf[b] = b % 2 ? 6 : 0;  // left only / right only
    for (int j = 0; j < 576; ++j) f.xr[0][j] = 1.0f;
    if (c.rightTopLine >= 0) f.xr[1][c.rightTopLine] = 0.5f;
    ProcessStereo(f.Params(false, true), f.xr);
    for (int b = 0; b < 22; ++b) {
      const bool coded = b >= c.firstBand && b <= 21;
      const int q = f.rightSf.longSf[b == 21 ? 20 : b];  // band 21 takes band 20's position
      for (int j = lb[b]; j < lb[b + 1]; ++j) {
        // Only the left channel is compared here, because the right one still holds the 0.5 that
        // set the bound.
        if (!coded) {
          EXPECT_FLOAT_EQ(f.xr[0][j], 1.0f) << c.what << " line " << j;
          continue;
        }
        // Position 6 corresponds to tan(pi / 2), which floating point reaches only nearly, hence
        // an absolute tolerance; a comparison in units of the last place against 0 would reject a
        // tiny remainder.
        if (q == 6) {
          EXPECT_NEAR(f.xr[0][j], 1.0f, 1e-6) << c.what << " line " << j;
          EXPECT_NEAR(f.xr[1][j], 0.0f, 1e-6) << c.what << " line " << j;
        } else {
          EXPECT_FLOAT_EQ(f.xr[0][j], 0.0f) << c.what << " line " << j;
          EXPECT_FLOAT_EQ(f.xr[1][j], 1.0f) << c.what << " line " << j;
        }
      }
    }
  }
}

// With the right channel empty, every band lies in the intensity range, yet 7 is the illegal
// position, and 9 gives tan(9 * pi / 12) = -1 and so a zero in ratio / (1 + ratio). Both must be
// treated as mid/side: with side 0, each channel gets 2 / sqrt(2).
TEST(Layer3Stereo, IllegalAndDamagedPositionsFallBackToMidSide) {
  StereoFixture f;
  for (int b = 0; b < 21; ++b) f.rightSf.longSf[b] = b < 10 ? 7 : 9;  // 9 would divide by zero
  for (int j = 0; j < 576; ++j) f.xr[0][j] = 2.0f;
  ProcessStereo(f.Params(true, true), f.xr);
  for (int j = 0; j < 576; ++j) {
    ASSERT_FLOAT_EQ(f.xr[0][j], 2.0f * 0.70710678f) << j;
    ASSERT_FLOAT_EQ(f.xr[1][j], 2.0f * 0.70710678f) << j;
  }
}

TEST(Layer3Stereo, ShortBlocksBoundPerWindow) {
  const int16_t* sb = kBandTables[3].shortBand;
  StereoFixture f;
  f.left.window_switching_flag = f.right.window_switching_flag = 1;
  f.left.block_type = f.right.block_type = 2;
  for (int w = 0; w < 3; ++w)
    for (int b = 0; b < 12; ++b) f.rightSf.shortSf[w][b] = 0;  // position 0: all to the right
  for (int j = 0; j < 576; ++j) f.xr[0][j] = 1.0f;
  // Index of line i of window w in short band b, in the layout before reordering.
  auto line = [&](int b, int w, int i) { return 3 * sb[b] + w * (sb[b + 1] - sb[b]) + i; };
  f.xr[1][line(5, 0, 2)] = 0.5f;   // window 0: intensity from band 6
  f.xr[1][line(12, 1, 0)] = 0.5f;  // window 1: none
  // window 2 empty: intensity from band 0
  ProcessStereo(f.Params(false, true), f.xr);
  for (int w = 0; w < 3; ++w) {
    // First intensity band of each window. 13 is past the last band, 12, so window 1 keeps its
    // left channel. Position 0 clears the left channel, which makes 0 the mark of an intensity
    // band.
    const int first = w == 0 ? 6 : w == 1 ? 13 : 0;
    for (int b = 0; b < 13; ++b)
      for (int i = 0; i < sb[b + 1] - sb[b]; ++i)
        EXPECT_FLOAT_EQ(f.xr[0][line(b, w, i)], b >= first ? 0.0f : 1.0f)
            << "window " << w << " band " << b;
  }
}

TEST(Layer3Stereo, MixedBlocksFallBackToTheLongPartOnlyWhenTheShortPartIsEmpty) {
  const int16_t* lb = kBandTables[3].longBand;
  for (bool shortValue : {false, true}) {
    StereoFixture f;
    f.left.window_switching_flag = f.right.window_switching_flag = 1;
    f.left.block_type = f.right.block_type = 2;
    f.left.mixed_block_flag = f.right.mixed_block_flag = 1;
    for (int j = 0; j < 576; ++j) f.xr[0][j] = 1.0f;
    f.xr[1][lb[3] + 1] = 0.5f;  // long band 3
    if (shortValue) f.xr[1][500] = 0.5f;
    ProcessStereo(f.Params(false, true), f.xr);
    for (int b = 0; b < 8; ++b)
      for (int j = lb[b]; j < lb[b + 1]; ++j)
        EXPECT_FLOAT_EQ(f.xr[0][j], (!shortValue && b >= 4) ? 0.0f : 1.0f)
            << "short value " << shortValue << " band " << b;
  }
}

TEST(Layer3Stereo, LowerRateIntensityUsesTheSecondChannelsScale) {
  float f0, f1;
  // Odd positions attenuate the left channel by (pos + 1) / 2 steps, even ones the right channel
  // by pos / 2 steps. A step is 2^(-1/4) for scale 0 and 2^(-1/2) for scale 1, so position 3 gives
  // 2^(-2/4) on the left and position 4 with scale 1 gives 2^(-2/2) on the right.
  LsfIntensityRatios(3, 0, &f0, &f1);
  EXPECT_FLOAT_EQ(f0, std::pow(2.0f, -0.5f));
  EXPECT_FLOAT_EQ(f1, 1.0f);
  LsfIntensityRatios(4, 1, &f0, &f1);
  EXPECT_FLOAT_EQ(f0, 1.0f);
  EXPECT_FLOAT_EQ(f1, 0.5f);

  StereoFixture f;
  f.left.scalefac_compress = 0;   // scale 0 here would give 2^(-1/2)
  f.right.scalefac_compress = 1;  // the intensity scale comes from the second channel
  for (int b = 0; b < 21; ++b) f.rightSf.longSf[b] = 3;
  for (int j = 0; j < 576; ++j) f.xr[0][j] = 1.0f;
  ProcessStereo(f.Params(false, true, false), f.xr);
  EXPECT_FLOAT_EQ(f.xr[0][100], 0.5f);  // scale 1: 2^(-2/2)
  EXPECT_FLOAT_EQ(f.xr[1][100], 1.0f);
}

// --- Hybrid synthesis ----------------------------------------------------------------------

TEST(Layer3Hybrid, InverseMdctMatchesTheDirectFormula) {
  const double pi = 3.14159265358979323846;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  // Type 1 is a long sine rise over 18 samples, 6 ones, a short sine fall over 6 samples and 6
  // zeros. Type 2 does not come here; its short window is applied in the sum below.
  auto longWindow = [&](int type, int i) {
    const double w0 = std::sin(pi / 36 * (i + 0.5));
    if (type == 0) return w0;
    const int k = type == 3 ? 35 - i : i;  // type 3 mirrors type 1
    if (k < 18) return std::sin(pi / 36 * (k + 0.5));
    if (k < 24) return 1.0;
    if (k < 30) return std::sin(pi / 12 * (k - 18 + 0.5));
    return 0.0;
  };
  for (int type = 0; type < 4; ++type) {
    for (int trial = 0; trial < 20; ++trial) {
      float in[18];
      for (float& v : in) v = dist(rng);
      double expect[36] = {};
      if (type != 2) {
        for (int i = 0; i < 36; ++i) {
          double s = 0;
          for (int k = 0; k < 18; ++k) s += in[k] * std::cos(pi / 72 * (2 * i + 19) * (2 * k + 1));
          expect[i] = longWindow(type, i) * s;
        }
      } else {
        // The three windows are interleaved in the input, window u using in[u], in[u + 3] and so
        // on. Their 12 outputs start at 6, 12 and 18, so neighbours overlap by 6 and have to be
        // added, while out[0..5] and out[30..35] stay 0.
        for (int u = 0; u < 3; ++u)
          for (int i = 0; i < 12; ++i) {
            double s = 0;
            for (int k = 0; k < 6; ++k)
              s += in[u + 3 * k] * std::cos(pi / 24 * (2 * i + 7) * (2 * k + 1));
            expect[6 + 6 * u + i] += std::sin(pi / 12 * (i + 0.5)) * s;
          }
      }
      float out[36];
      InverseMdct(in, out, type);
      for (int i = 0; i < 36; ++i) ASSERT_NEAR(out[i], expect[i], 1e-5) << "type " << type;
    }
  }
}

// The windowed transform by its defining sums in double precision (block type 2: the three
// short windows added at out[6 + 6u + i]).
void DirectImdct(const float in[18], int type, double out[36]) {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 36; ++i) out[i] = 0.0;
  if (type == 2) {
    for (int u = 0; u < 3; ++u)
      for (int i = 0; i < 12; ++i) {
        double s = 0;
        for (int k = 0; k < 6; ++k)
          s += in[u + 3 * k] * std::cos(pi / 24 * (2 * i + 7) * (2 * k + 1));
        out[6 + 6 * u + i] += std::sin(pi / 12 * (i + 0.5)) * s;
      }
    return;
  }
  for (int i = 0; i < 36; ++i) {
    // Only the window is mirrored for type 3; the cosine below keeps using i.
    const int j = type == 3 ? 35 - i : i;  // type 3 mirrors type 1
    double w = std::sin(pi / 36 * (j + 0.5));
    if (type != 0 && j >= 18) w = j < 24 ? 1.0 : j < 30 ? std::sin(pi / 12 * (j - 18 + 0.5)) : 0.0;
    double s = 0;
    for (int k = 0; k < 18; ++k) s += in[k] * std::cos(pi / 72 * (2 * i + 19) * (2 * k + 1));
    out[i] = w * s;
  }
}

// Errors relative to the block's largest output, over inputs of very different sizes and
// with single spectral lines (which the factorisation's scaled stages see alone).
TEST(Layer3Hybrid, FastInverseMdctWithinRelativeErrorOfTheSums) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int type = 0; type < 4; ++type)
    for (int trial = 0; trial < 60; ++trial) {
      float in[18] = {};
      // Scales run from 2^-10 to 2^19. Trials 0 to 17 set a single spectral line each, the later
      // ones fill all 18.
      const float scale = std::ldexp(1.0f, trial % 30 - 10);
      if (trial < 18) in[trial] = scale;
      else
        for (float& v : in) v = dist(rng) * scale;
      double expect[36], peak = 0;
      DirectImdct(in, type, expect);
      for (double e : expect) peak = std::fmax(peak, std::fabs(e));
      float out[36];
      InverseMdct(in, out, type);
      // The bound follows the block's peak, since one absolute tolerance would be meaningless for
      // 2^-10 and unreachable in float for 2^19.
      for (int i = 0; i < 36; ++i)
        ASSERT_NEAR(out[i], expect[i], 1e-5 * peak) << "type " << type << " trial " << trial;
    }
}

// The whole granule (four subbands at a time where they share a block type) against the
// sums per subband, with overlap-add, frequency inversion and mixed blocks.
TEST(Layer3Hybrid, SynthesisMatchesTheSumsPerSubband) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  struct Case { int type; bool mixed; int subbands; };
  // 30, 7 and 5 subbands are not multiples of four, so the path for a leftover group runs too.
  // Lines above the count are zero, and there the output is just the old overlap.
  const Case cases[] = {{0, false, 32}, {1, false, 32}, {2, false, 32}, {3, false, 30},
                        {2, true, 32},  {1, true, 7},   {3, true, 32},  {0, false, 5}};
  for (const Case& c : cases) {
    GranuleInfo g;
    g.window_switching_flag = c.type != 0 || c.mixed;
    g.block_type = static_cast<uint32_t>(c.type);
    g.mixed_block_flag = c.mixed;
    float x[576] = {}, overlap[576];
    for (int i = 0; i < 18 * c.subbands; ++i) x[i] = dist(rng);
    for (float& v : overlap) v = dist(rng);
    double expect[576], expectOverlap[576];
    for (int sb = 0; sb < 32; ++sb) {
      double out[36];
      // In a mixed block the two lowest subbands use the normal window, whatever the block type.
      // The sums are taken before HybridSynthesis because it overwrites both x and overlap.
      DirectImdct(x + 18 * sb, c.mixed && sb < 2 ? 0 : c.type, out);
      for (int i = 0; i < 18; ++i) {
        const double v = out[i] + overlap[18 * sb + i];
        // Frequency inversion negates the odd samples of odd subbands, after the overlap was
        // added. The half saved for the next granule is stored without it.
        expect[18 * sb + i] = (sb & 1) && (i & 1) ? -v : v;
        expectOverlap[18 * sb + i] = out[18 + i];
      }
    }
    HybridSynthesis(g, x, overlap, c.subbands);
    for (int i = 0; i < 576; ++i) {
      ASSERT_NEAR(x[i], expect[i], 2e-5) << "type " << c.type << " line " << i;
      ASSERT_NEAR(overlap[i], expectOverlap[i], 2e-5) << "type " << c.type << " line " << i;
    }
  }
}

// Each input line holds its own index, so a misplaced line is identified by its value. For a band
// with s = 4 and n = 4, line f = 1 of window 2 moves from 12 + 8 + 1 = 21 to 3 * 5 + 2 = 17. In a
// mixed block the first 36 lines are long and are copied, and the short bands begin at 3.
TEST(Layer3Hybrid, ReorderPutsEachWindowsLinesSideBySide) {
  const BandTable& bands = kBandTables[4];
  float in[576], out[576];
  for (int i = 0; i < 576; ++i) in[i] = static_cast<float>(i);
  for (bool mixed : {false, true}) {
    GranuleInfo g;
    g.window_switching_flag = 1;
    g.block_type = 2;
    g.mixed_block_flag = mixed;
    ReorderShortBlocks(in, g, bands, true, out);
    for (int i = 0; i < (mixed ? 36 : 0); ++i) ASSERT_EQ(out[i], in[i]);
    for (int b = mixed ? 3 : 0; b < 13; ++b) {
      const int s = bands.shortBand[b], n = bands.shortBand[b + 1] - s;
      for (int w = 0; w < 3; ++w)
        for (int f = 0; f < n; ++f)
          ASSERT_EQ(out[3 * (s + f) + w], in[3 * s + w * n + f]) << "band " << b;
    }
  }
}

TEST(Layer3Hybrid, AliasReductionSkipsShortBlocksOnly) {
  auto touched = [](const GranuleInfo& g) {
    float x[576] = {};
    // A butterfly at the border below subband sb mixes its first line into the last line of the
    // subband beneath, so a non-zero x[18 * sb - 1] shows that this border was processed. There
    // are 31 borders; a mixed block keeps only the one between the two long subbands.
    for (int sb = 0; sb < 32; ++sb) x[18 * sb] = 1.0f;  // first line of every subband
    AntialiasSubbands(g, x);
    int changed = 0;
    for (int sb = 1; sb < 32; ++sb) changed += x[18 * sb - 1] != 0.0f;
    return changed;
  };
  GranuleInfo g;
  EXPECT_EQ(touched(g), 31);
  g.window_switching_flag = 1;
  g.block_type = 2;
  EXPECT_EQ(touched(g), 0);
  g.mixed_block_flag = 1;
  EXPECT_EQ(touched(g), 1);
}

// Skipping the transforms of empty subbands must give what the full computation gives, and
// silence stays silence.
TEST(Layer3Hybrid, SkippedSubbandsAndSilence) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int type : {0, 1, 2, 3}) {
    GranuleInfo g;
    g.window_switching_flag = type != 0;
    g.block_type = static_cast<uint32_t>(type);
    float overlapA[576], overlapB[576];
    // The overlap is random in all 32 subbands, so with a count of 5 the upper 27 must still
    // output what was saved and then clear it; leaving them out altogether would fail here.
    for (int i = 0; i < 576; ++i) overlapA[i] = overlapB[i] = dist(rng);
    for (int granule = 0; granule < 2; ++granule) {
      float a[576] = {}, b[576] = {};
      // The second granule is silent: it outputs the overlap of the first and leaves an overlap of
      // zeros, which the call after the loop depends on.
      for (int i = 0; i < 5 * 18; ++i) a[i] = b[i] = granule ? 0.0f : dist(rng);
      HybridSynthesis(g, a, overlapA, 32);
      HybridSynthesis(g, b, overlapB, 5);
      for (int i = 0; i < 576; ++i) {
        ASSERT_FLOAT_EQ(a[i], b[i]) << "type " << type;
        ASSERT_FLOAT_EQ(overlapA[i], overlapB[i]) << "type " << type;
      }
    }
    float x[576] = {};
    HybridSynthesis(g, x, overlapA, 32);  // the third zero granule: the overlap is spent
    // Comparing with == also accepts -0.0, which frequency inversion can make out of a zero.
    for (int i = 0; i < 576; ++i) ASSERT_EQ(x[i], 0.0f);
    for (int i = 0; i < 576; ++i) ASSERT_EQ(overlapA[i], 0.0f);
  }
}

}  // namespace
}  // namespace tc
