// Layer III scale factors: the band boundary tables of the six sampling frequencies, and the
// readers of MPEG-1 and of the lower sampling frequencies.
#pragma once

#include <cstdint>

#include "audio/mpeg/layer3_reservoir.h"
#include "audio/mpeg/layer3_sideinfo.h"

namespace tc {

// Band boundaries (line numbers) of one rate: long[22] = 576, short[13] = 192.
struct BandTable {
  int16_t longBand[23];
  int16_t shortBand[14];
};
// Index: the sampling-frequency index, + 3 for MPEG-1 (0..2 lower rates, 3..5 MPEG-1).
extern const BandTable kBandTables[6];

// Long bands before line 36 in a mixed block: 8 for MPEG-1, 6 at the lower rates.
inline int MixedLongBands(bool mpeg1) { return mpeg1 ? 8 : 6; }

struct ScaleFactors {
  int32_t longSf[23] = {};
  int32_t shortSf[3][13] = {};
};

// MPEG-1: granule 1 keeps granule 0's long-block values of the groups whose scfsi bit is set.
void ReadLayer3ScaleFactors(BitReservoir& res, const GranuleInfo& g, const uint32_t scfsi[4],
                            int granule, ScaleFactors* sf);

// Lower sampling frequencies. intensityChannel: the second channel of an intensity-stereo
// frame, whose lengths come from the other half of the scalefac_compress table. Sets *preflag.
void ReadLsfScaleFactors(BitReservoir& res, const GranuleInfo& g, bool intensityChannel,
                         ScaleFactors* sf, uint32_t* preflag);

}  // namespace tc
