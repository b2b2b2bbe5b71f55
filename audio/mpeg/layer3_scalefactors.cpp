/*
 * Holds the band boundaries for six sampling rates and reads one channel's scale factors from the
 * bit reservoir into a ScaleFactors. Both readers turn scalefac_compress into bit lengths, then
 * take the values from low bands to high, window by window within a short band. The reservoir must
 * already stand at the first scale factor, and is left just past the last one.
 */
#include "audio/mpeg/layer3_scalefactors.h"

namespace tc {

// Short boundaries count lines of a single window, so they end at 192 = 576 / 3. In every row
// short band 3 starts at 12, and 3 x 12 = 36 is also a long boundary, which lets the two parts of
// a mixed block meet without a gap.
const BandTable kBandTables[6] = {
    // 22,050 Hz
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464,
      522, 576},
     {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192}},
    // 24,000 Hz
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464,
      540, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192}},
    // 16,000 Hz
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464,
      522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    // 44,100 Hz
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342,
      418, 576},
     {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192}},
    // 48,000 Hz
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330,
      384, 576},
     {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192}},
    // 32,000 Hz
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448,
      550, 576},
     {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192}},
};

namespace {

// Bit lengths for the lower and upper bands. Index 11 gives 3 and 1, so a long block takes 11 x 3
// + 10 x 1 = 43 bits.
constexpr uint8_t kSlen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
constexpr uint8_t kSlen2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};

// Scale factor bands per partition at the lower rates, by [row][block kind][partition]; block
// kind 0 long, 1 short, 2 mixed (counted in bands for long, in band x window for short).
constexpr uint8_t kLsfBandsPerPartition[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

}  // namespace

void ReadLayer3ScaleFactors(BitReservoir& res, const GranuleInfo& g, const uint32_t scfsi[4],
                            int granule, ScaleFactors* sf) {
  const int slen1 = kSlen1[g.scalefac_compress & 15];
  const int slen2 = kSlen2[g.scalefac_compress & 15];
  // Short blocks ignore scfsi and read every value anew.
  if (g.ShortBlocks()) {
    int band = 0;
    if (g.mixed_block_flag) {
      for (; band < 8; ++band) sf->longSf[band] = static_cast<int32_t>(res.ReservoirGetBits(slen1));
      band = 3;
    }
    for (; band < 6; ++band)
      for (int w = 0; w < 3; ++w) sf->shortSf[w][band] = static_cast<int32_t>(res.ReservoirGetBits(slen1));
    for (; band < 12; ++band)
      for (int w = 0; w < 3; ++w) sf->shortSf[w][band] = static_cast<int32_t>(res.ReservoirGetBits(slen2));
    for (int w = 0; w < 3; ++w) sf->shortSf[w][12] = 0;
    return;
  }
  static constexpr int kGroupStart[5] = {0, 6, 11, 16, 21};
  for (int group = 0; group < 4; ++group) {
    // Needs the same sf that granule 0 filled for this channel; a skipped group takes no bits from
    // the reservoir.
    if (granule == 1 && scfsi[group]) continue;  // granule 0's values stand
    const int len = group < 2 ? slen1 : slen2;
    for (int band = kGroupStart[group]; band < kGroupStart[group + 1]; ++band)
      sf->longSf[band] = static_cast<int32_t>(res.ReservoirGetBits(len));
  }
  // No value is sent for the last long band, so a stale one must not remain.
  sf->longSf[21] = sf->longSf[22] = 0;
}

void ReadLsfScaleFactors(BitReservoir& res, const GranuleInfo& g, bool intensityChannel,
                         ScaleFactors* sf, uint32_t* preflag) {
  const int kind = g.ShortBlocks() ? (g.mixed_block_flag ? 2 : 1) : 0;
  int slen[4] = {0, 0, 0, 0};
  int row = 0;
  *preflag = 0;
  if (intensityChannel) {
    // The lowest bit plays no part in the lengths. c = 100 gives 100 / 36 = 2, then 28 / 6 = 4 and
    // 28 % 6 = 4.
    const int c = static_cast<int>(g.scalefac_compress >> 1);
    if (c < 180) {
      slen[0] = c / 36;
      slen[1] = (c % 36) / 6;
      slen[2] = (c % 36) % 6;
      row = 3;
    } else if (c < 244) {
      // slen[3] stays 0, so the last partition reads no bits and its factors become 0.
      slen[0] = ((c - 180) & 63) >> 4;
      slen[1] = ((c - 180) & 15) >> 2;
      slen[2] = (c - 180) & 3;
      row = 4;
    } else if (c < 255) {
      slen[0] = (c - 244) / 3;
      slen[1] = (c - 244) % 3;
      row = 5;
    } else {
      row = 5;  // c = 255 has no lengths: the scale factors are 0
    }
  } else {
    const int c = static_cast<int>(g.scalefac_compress & 511);
    if (c < 400) {
      // Two base-5 digits and two 2-bit fields: c = 399 gives 4, 4, 3, 3.
      slen[0] = (c >> 4) / 5;
      slen[1] = (c >> 4) % 5;
      slen[2] = (c & 15) >> 2;
      slen[3] = c & 3;
      row = 0;
    } else if (c < 500) {
      slen[0] = ((c - 400) >> 2) / 5;
      slen[1] = ((c - 400) >> 2) % 5;
      slen[2] = (c - 400) & 3;
      row = 1;
    } else {
      slen[0] = (c - 500) / 3;
      slen[1] = (c - 500) % 3;
      row = 2;
      *preflag = 1;
    }
  }

  int32_t buffer[54] = {};  // at most 45 values are read
  int n = 0;
  for (int part = 0; part < 4; ++part)
    for (int b = 0; b < kLsfBandsPerPartition[row][kind][part]; ++b)
      buffer[n++] = static_cast<int32_t>(res.ReservoirGetBits(slen[part]));

  // Each table row adds up to 21 long, 36 short or 33 mixed values, which is what the loops below
  // hand out.
  int k = 0;
  if (kind == 0) {
    for (int band = 0; band < 21; ++band) sf->longSf[band] = buffer[k++];
    sf->longSf[21] = sf->longSf[22] = 0;
    return;
  }
  int band = 0;
  if (kind == 2) {
    for (int b = 0; b < MixedLongBands(false); ++b) sf->longSf[b] = buffer[k++];
    band = 3;
  }
  for (; band < 12; ++band)
    for (int w = 0; w < 3; ++w) sf->shortSf[w][band] = buffer[k++];
  for (int w = 0; w < 3; ++w) sf->shortSf[w][12] = 0;
}

}  // namespace tc
