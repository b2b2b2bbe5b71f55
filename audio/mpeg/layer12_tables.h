// The requantisation tables of layers I and II.
#pragma once

#include <cstdint>

namespace tc {

// One quantisation class of layer II: a code of `bits` bits gives three samples (grouped
// classes, through `group`, whose 2^bits triples are zero past the valid codes) or one sample
// code x mul + add (= C x (code x 2^(1 - bits) - 1 + D)).
struct Layer2Class {
  int32_t bits;
  const float* group;  // null for ungrouped classes
  float mul, add;
  float factor, c, d;  // the standard's values, for tests
};

struct Layer12Tables {
  float scale[64];  // scale factors 2 x 2^(-i/3) for i = 0..62, 0.0 for 63
  // Layer I by allocation a: sample x factor + offset is the value of an (a + 1)-bit code; 0 and
  // the forbidden 15 give 0.0 (silence).
  float l1Factor[16], l1Offset[16];
  // Triples of the grouped classes of 3, 5 and 9 steps for every 5-, 7- and 10-bit code.
  float group3[32 * 3], group5[128 * 3], group9[1024 * 3];
  Layer12Tables();
};
extern const Layer12Tables kLayer12Tables;

// Layer II allocation of subband sb: field width in bits, and the class of each allocation
// value (entry 0 is null). version and t (FrameHeader::PerChannelIndex) pick the table.
struct Layer2Allocation {
  int32_t width;
  const Layer2Class* const* classes;
};
Layer2Allocation Layer2AllocationFor(int version, uint32_t t, int sb);

}  // namespace tc
