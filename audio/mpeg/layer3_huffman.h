// Layer III Huffman decoding: value pairs with linbits and signs, count-1 quadruples, and the
// spectral values of one granule and channel read from the bit reservoir.
#pragma once

#include <cstdint>

#include "audio/mpeg/layer3_reservoir.h"
#include "audio/mpeg/layer3_sideinfo.h"

namespace tc {

// Room for one quadruple past the 576 lines, so the count-1 part never writes out of bounds.
inline constexpr int kSpectralRoom = 576 + 4;

// One code of table 0..33 (32 and 33 the quadruple tables): pair tables set x and y (linbits
// added, signed), quadruple tables v, w, x and y (signed). 0 when a code was found, 1 when not
// (then the values are 0). Tables 0, 4 and 14 read nothing and give zeros.
int HuffmanDecode(int table, BitReservoir& res, int* x, int* y, int* v, int* w);

// The spectral values of one granule and channel: big values through the region tables, then
// quadruples up to part2Start + part2_3_length bits; the position ends exactly there. longBands
// are the rate's 23 long band boundaries. Values past the returned count are 0.
int ReadHuffmanSamples(BitReservoir& res, const GranuleInfo& g, const int16_t* longBands,
                       int32_t part2Start, int32_t values[kSpectralRoom]);
// The same read giving each value v as sign(v) x |v|^(4/3) (PowerTable), the dequantiser's
// lines before their band's factor.
int ReadHuffmanPowers(BitReservoir& res, const GranuleInfo& g, const int16_t* longBands,
                      int32_t part2Start, float powers[kSpectralRoom]);

}  // namespace tc
