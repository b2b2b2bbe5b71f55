#include "audio/mpeg/layer12_tables.h"

#include <cmath>

namespace tc {

namespace {

// Splits a code into three base-n digits, lowest first, and centres each on zero. For n = 3, code
// 5 has digits 2, 1, 0 and gives 2/3, 0, -2/3. Codes from n^3 up keep the zeros of the
// constructor's initialiser list.
void Group(float* t, int n) {
  for (int v = 0; v < n * n * n; ++v) {
    const int digits[3] = {v % n, (v / n) % n, v / (n * n)};
    for (int i = 0; i < 3; ++i)
      t[3 * v + i] = static_cast<float>(2 * digits[i] - (n - 1)) / static_cast<float>(n);
  }
}

}  // namespace

Layer12Tables::Layer12Tables() : group3{}, group5{}, group9{} {
  for (int i = 0; i < 63; ++i) scale[i] = static_cast<float>(2.0 * std::pow(2.0, -i / 3.0));
  scale[63] = 0.0f;
  l1Factor[0] = l1Offset[0] = l1Factor[15] = l1Offset[15] = 0.0f;
  // For a = 2 the codes have 3 bits: factor 2/7 and offset -6/7, so codes 0, 3 and 6 give -6/7, 0
  // and 6/7.
  for (int a = 1; a < 15; ++a) {
    const double steps = std::ldexp(1.0, a + 1);  // 2^nb
    l1Factor[a] = static_cast<float>(2.0 / (steps - 1.0));
    l1Offset[a] = static_cast<float>((std::ldexp(1.0, -a) - 1.0) * steps / (steps - 1.0));
  }
  Group(group3, 3);
  Group(group5, 5);
  Group(group9, 9);
}
const Layer12Tables kLayer12Tables;

namespace {

// Folds the offset D and the scaling by C into one multiply and one add. For 3 bits with C = 8/7
// and D = 1/4, mul is 2/7 and add is -6/7.
constexpr Layer2Class Ungrouped(int bits, float c, float d) {
  const float factor = 1.0f / static_cast<float>(1 << (bits - 1));
  return Layer2Class{bits, nullptr, c * factor, c * (d - 1.0f), factor, c, d};
}

// The quantisation classes by their number of steps.
const Layer2Class k3{5, kLayer12Tables.group3, 0, 0, 0, 4.0f / 3.0f, 0.5f};
const Layer2Class k5{7, kLayer12Tables.group5, 0, 0, 0, 1.6f, 0.5f};
const Layer2Class k7 = Ungrouped(3, 8.0f / 7.0f, 0.25f);
// Three 9-step samples have 729 combinations, which fit 10 bits where separate 4-bit codes would
// take 12.
const Layer2Class k9{10, kLayer12Tables.group9, 0, 0, 0, 16.0f / 9.0f, 0.5f};
const Layer2Class k15 = Ungrouped(4, 16.0f / 15.0f, 0.125f);
const Layer2Class k31 = Ungrouped(5, 32.0f / 31.0f, 0.0625f);
const Layer2Class k63 = Ungrouped(6, 64.0f / 63.0f, 0.03125f);
const Layer2Class k127 = Ungrouped(7, 128.0f / 127.0f, 0.015625f);
const Layer2Class k255 = Ungrouped(8, 256.0f / 255.0f, 0.0078125f);
const Layer2Class k511 = Ungrouped(9, 512.0f / 511.0f, 0.00390625f);
const Layer2Class k1023 = Ungrouped(10, 1024.0f / 1023.0f, 0.001953125f);
const Layer2Class k2047 = Ungrouped(11, 2048.0f / 2047.0f, 0.0009765625f);
const Layer2Class k4095 = Ungrouped(12, 4096.0f / 4095.0f, 0.00048828125f);
const Layer2Class k8191 = Ungrouped(13, 8192.0f / 8191.0f, 0.000244140625f);
const Layer2Class k16383 = Ungrouped(14, 16384.0f / 16383.0f, 0.0001220703125f);
const Layer2Class k32767 = Ungrouped(15, 32768.0f / 32767.0f, 0.00006103515625f);
const Layer2Class k65535 = Ungrouped(16, 65536.0f / 65535.0f, 0.000030517578125f);

// Classes by allocation value. MPEG-1 at higher bitrates (four subband ranges):
const Layer2Class* const kHigh0[16] = {nullptr, &k3,   &k7,    &k15,   &k31,   &k63,
                                       &k127,   &k255, &k511,  &k1023, &k2047, &k4095,
                                       &k8191,  &k16383, &k32767, &k65535};
const Layer2Class* const kHigh1[16] = {nullptr, &k3,   &k5,    &k7,    &k9,    &k15,
                                       &k31,    &k63,  &k127,  &k255,  &k511,  &k1023,
                                       &k2047,  &k4095, &k8191, &k65535};
// A list needs 2^width entries, here 8 for 3 bits, since ReadAllocation indexes it with the raw
// field.
const Layer2Class* const kHigh2[8] = {nullptr, &k3, &k5, &k7, &k9, &k15, &k31, &k65535};
const Layer2Class* const kHigh3[4] = {nullptr, &k3, &k5, &k65535};
// MPEG-1 at the lowest bitrates per channel:
const Layer2Class* const kLow0[16] = {nullptr, &k3,   &k5,    &k9,    &k15,   &k31,
                                      &k63,    &k127, &k255,  &k511,  &k1023, &k2047,
                                      &k4095,  &k8191, &k16383, &k32767};
const Layer2Class* const kLow1[8] = {nullptr, &k3, &k5, &k9, &k15, &k31, &k63, &k127};
// The lower sampling frequencies (ISO/IEC 13818-3):
const Layer2Class* const kLsf0[16] = {nullptr, &k3,   &k5,    &k7,    &k9,    &k15,
                                      &k31,    &k63,  &k127,  &k255,  &k511,  &k1023,
                                      &k2047,  &k4095, &k8191, &k16383};
const Layer2Class* const kLsf1[8] = {nullptr, &k3, &k5, &k9, &k15, &k31, &k63, &k127};
const Layer2Class* const kLsf2[4] = {nullptr, &k3, &k5, &k9};

}  // namespace


Layer2Allocation Layer2AllocationFor(int version, uint32_t t, int sb) {
  if (version == 0) {
    if (sb < 4) return {4, kLsf0};
    if (sb < 11) return {3, kLsf1};
    return {2, kLsf2};
  }
  // With two channels, bitrate index 6 gives t = 2 and lands here; index 7 gives 3 and takes the
  // lists below.
  if (t == 1 || t == 2) return sb < 2 ? Layer2Allocation{4, kLow0} : Layer2Allocation{3, kLow1};
  if (sb < 3) return {4, kHigh0};
  if (sb < 11) return {4, kHigh1};
  if (sb < 23) return {3, kHigh2};
  return {2, kHigh3};
}

}  // namespace tc
