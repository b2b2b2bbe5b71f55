// Layer III dequantisation (global gain, scale factors, |x|^(4/3)) and the joint-stereo step
// (mid/side, intensity for MPEG-1 and the lower sampling frequencies).
#pragma once

#include <cstdint>

#include "audio/mpeg/layer3_scalefactors.h"
#include "audio/mpeg/layer3_sideinfo.h"

namespace tc {

// values[0 .. count) (the rest are 0) into out[576]: sign x 2^((global_gain - 210) / 4) x
// |v|^(4/3) x 2^(-i/2), i from the band's scale factor, pretab (with preflag), scalefac_scale
// and the subblock gain of short windows.
void DequantizeSamples(const int32_t* values, int count, const GranuleInfo& g,
                       const ScaleFactors& sf, uint32_t preflag, const BandTable& bands,
                       bool mpeg1, float out[576]);

// The same from powers[0 .. count): sign(v) x |v|^(4/3) of each value (ReadHuffmanPowers).
void DequantizePowers(const float* powers, int count, const GranuleInfo& g,
                      const ScaleFactors& sf, uint32_t preflag, const BandTable& bands,
                      bool mpeg1, float out[576]);

// |v|^(4/3) for every magnitude a stream can code, 0 .. 15 + 8191.
const float* PowerTable();

struct StereoParams {
  bool midSide = false;
  bool intensity = false;
  bool mpeg1 = true;
  const GranuleInfo* left = nullptr;   // the first channel's granule (its blocks decide)
  const GranuleInfo* right = nullptr;  // the second channel's granule
  const ScaleFactors* rightSf = nullptr;  // the intensity positions
  const BandTable* bands = nullptr;
};

// Turns the two dequantised channels xr[0], xr[1] in place into left and right.
void ProcessStereo(const StereoParams& p, float xr[2][576]);

// The two factors of a lower-rate intensity position (scale 0: 2^(-1/4) steps, 1: 2^(-1/2)).
void LsfIntensityRatios(int position, int scale, float* factor0, float* factor1);

// The largest 2^(-i/2) index the table holds; larger indexes are clamped to it.
inline constexpr int kMaxScaleIndex = 127;

}  // namespace tc
