#include "audio/mpeg/layer12.h"

#include "audio/mpeg/layer12_tables.h"

namespace tc {

namespace {

// Feeds the register in reading order, which the checksum depends on; a null crc means an
// unprotected frame and plain reading.
uint32_t ReadChecked(MpegBitstream& bits, int n, FrameCrc* crc) {
  const uint32_t v = bits.GetBits(n);
  if (crc != nullptr) crc->CrcAddBits(v, n);
  return v;
}

bool IsIntensity(BandKind k) {
  return k == BandKind::kLayer1Intensity || k == BandKind::kLayer2Intensity;
}

// Channels with their own allocation and samples.
int CodedChannels(BandKind k) {
  return (k == BandKind::kLayer1Stereo || k == BandKind::kLayer2Stereo) ? 2 : 1;
}

}  // namespace

BandKind Layer12Decoder::KindOf(int layer, int mode, int subband, int intensityBound) {
  // The sum relies on the order of BandKind: three kinds per layer, each as mono, stereo,
  // intensity. Layer 2 in mode 1 with bound 4 gives 3 + 2 = kLayer2Intensity for subband 8 and 3 +
  // 1 = kLayer2Stereo for subband 3. Dual channel (mode 2) counts as stereo.
  const int base = layer == 1 ? 0 : 3;
  int k = 1;
  if (mode == 3) k = 0;
  else if (mode == 1 && subband >= intensityBound) k = 2;
  return static_cast<BandKind>(base + k);
}

void Layer12Decoder::ReadAllocation(MpegBitstream& bits, const FrameHeader& h, FrameCrc* crc,
                                    int channels) {
  const uint32_t t = h.PerChannelIndex();
  for (int sb = 0; sb < bandCount_; ++sb) {
    SubbandState& b = bands_[sb];
    b.kind = KindOf(h.layer, channels == 1 ? 3 : h.mode, sb, h.intensityBound);
    // Clears what the previous frame left, so a channel without its own allocation field reads as
    // empty.
    b.allocation[0] = b.allocation[1] = 0;
    b.cls[0] = b.cls[1] = nullptr;
    const int coded = CodedChannels(b.kind);
    if (h.layer == 1) {
      for (int c = 0; c < coded; ++c) {
        const int a = static_cast<int>(ReadChecked(bits, 4, crc));
        b.allocation[c] = static_cast<uint8_t>(a);
        // 15 is forbidden: its 16-bit samples are read and give silence.
        b.bits[c] = a + 1;
        b.mul[c] = kLayer12Tables.l1Factor[a];
        b.add[c] = kLayer12Tables.l1Offset[a];
      }
    } else {
      const Layer2Allocation al = Layer2AllocationFor(h.version, t, sb);
      for (int c = 0; c < coded; ++c) {
        const int a = static_cast<int>(ReadChecked(bits, al.width, crc));
        b.allocation[c] = static_cast<uint8_t>(a);
        b.cls[c] = al.classes[a];
      }
    }
    // The copy makes the selection and scale factor loops treat channel 1 as present, since its
    // own scale factors are in the stream.
    if (IsIntensity(b.kind)) {
      b.allocation[1] = b.allocation[0];
      b.cls[1] = b.cls[0];
    }
  }
}

void Layer12Decoder::ReadScaleFactorSelection(MpegBitstream& bits, FrameCrc* crc) {
  for (int sb = 0; sb < bandCount_; ++sb) {
    SubbandState& b = bands_[sb];
    // Intensity bands take two selections despite their single allocation. A channel with
    // allocation 0 has no selection bits, so reading any would shift all that follows.
    const int n = b.kind == BandKind::kLayer2Mono ? 1 : 2;
    for (int c = 0; c < n; ++c)
      b.scfsi[c] = b.allocation[c] ? static_cast<uint8_t>(ReadChecked(bits, 2, crc)) : 0;
  }
}

void Layer12Decoder::ReadScaleFactors(MpegBitstream& bits, int layer) {
  const float* table = kLayer12Tables.scale;
  for (int sb = 0; sb < bandCount_; ++sb) {
    SubbandState& b = bands_[sb];
    const int n = (b.kind == BandKind::kLayer1Mono || b.kind == BandKind::kLayer2Mono) ? 1 : 2;
    for (int c = 0; c < n; ++c) {
      // The old scale values stay in place here, harmless because the sample loops skip allocation
      // 0 too.
      if (b.allocation[c] == 0) continue;
      float* s = b.scale[c];
      if (layer == 1) {
        s[0] = table[bits.GetBits(6)];
        continue;
      }
      // The selection tells which of the frame's three parts share a scale factor: 0 reads three
      // (18 bits), 1 and 3 read two (12 bits), 2 reads one (6 bits).
      switch (b.scfsi[c]) {
        case 0:
          s[0] = table[bits.GetBits(6)];
          s[1] = table[bits.GetBits(6)];
          s[2] = table[bits.GetBits(6)];
          break;
        case 1:
          s[0] = s[1] = table[bits.GetBits(6)];
          s[2] = table[bits.GetBits(6)];
          break;
        case 2:
          s[0] = s[1] = s[2] = table[bits.GetBits(6)];
          break;
        default:
          s[0] = table[bits.GetBits(6)];
          s[1] = s[2] = table[bits.GetBits(6)];
          break;
      }
    }
  }
}

void Layer12Decoder::DecodeLayer1(MpegBitstream& bits, PolyphaseSynthesis* filters,
                                  int channels, FrameOutputBuffer* out) {
  // The frame's 12 scaled inputs per channel and subband, synthesised together at the end.
  // Bands without samples stay zero, since the allocation holds for the whole frame.
  alignas(16) float in[2][32][12] = {};
  MpegBitRun run(bits);
  for (int period = 0; period < 12; ++period) {
    for (int sb = 0; sb < bandCount_; ++sb) {
      const SubbandState& b = bands_[sb];
      // Covers the worst case of this subband, two channels with 16-bit codes, so the Get calls
      // below need no further check.
      run.Need(2 * 16);
      if (b.kind == BandKind::kLayer1Intensity) {
        if (b.allocation[0] == 0) continue;
        const float s = static_cast<float>(run.Get(b.bits[0])) * b.mul[0] + b.add[0];
        in[0][sb][period] = s * b.scale[0][0];
        in[1][sb][period] = s * b.scale[1][0];
        continue;
      }
      for (int c = 0; c < CodedChannels(b.kind); ++c) {
        if (b.allocation[c] == 0) continue;
        const float s = static_cast<float>(run.Get(b.bits[c])) * b.mul[c] + b.add[c];
        in[c][sb][period] = s * b.scale[c][0];
      }
    }
  }
  run.Finish();
  // Subband sb's 12 values start at 12 x sb from in[c][0].
  for (int c = 0; c < channels; ++c) filters[c].SynthesizeSteps(in[c][0], 12, 12, out);
}

namespace {

// One granule of one channel: three samples of a subband (codes of at most 16 bits).
inline void ReadGranule(MpegBitRun& bits, const Layer2Class* cls, float* s) {
  bits.Need(3 * 16);
  if (cls->group != nullptr) {
    // One code stands for all three samples: code 5 picks the floats at 15, 16 and 17 of the
    // table.
    const float* g = cls->group + 3 * bits.Get(cls->bits);
    s[0] = g[0];
    s[1] = g[1];
    s[2] = g[2];
    return;
  }
  for (int i = 0; i < 3; ++i) s[i] = static_cast<float>(bits.Get(cls->bits)) * cls->mul + cls->add;
}

}  // namespace

void Layer12Decoder::DecodeLayer2(MpegBitstream& bits, PolyphaseSynthesis* filters,
                                  int channels, FrameOutputBuffer* out) {
  // The frame's 36 scaled inputs per channel and subband (three per granule), synthesised
  // together at the end so the filters take full batches of steps. Bands without samples stay
  // zero, since the allocation holds for the whole frame.
  constexpr int kSteps = 36;
  alignas(16) float in[2][32][kSteps] = {};
  MpegBitRun run(bits);
  for (int granule = 0; granule < 12; ++granule) {
    // Each scale factor serves four granules: granule 5 uses scale[1] and fills steps 15 to 17.
    const int part = granule / 4;
    for (int sb = 0; sb < bandCount_; ++sb) {
      const SubbandState& b = bands_[sb];
      const int coded = CodedChannels(b.kind);
      for (int c = 0; c < coded; ++c) {
        // An empty band has no sample bits in the stream, so nothing may be read for it.
        if (b.cls[c] == nullptr) continue;
        float g[3];
        ReadGranule(run, b.cls[c], g);
        const float scale = b.scale[c][part];
        float* dst = in[c][sb] + 3 * granule;
        for (int i = 0; i < 3; ++i) dst[i] = g[i] * scale;
        // An intensity band's one set of samples serves the second channel at its own scale.
        if (coded == 1 && channels == 2 && IsIntensity(b.kind)) {
          const float scale1 = b.scale[1][part];
          float* dst1 = in[1][sb] + 3 * granule;
          for (int i = 0; i < 3; ++i) dst1[i] = g[i] * scale1;
        }
      }
    }
  }
  run.Finish();
  for (int c = 0; c < channels; ++c) filters[c].SynthesizeSteps(in[c][0], kSteps, kSteps, out);
}

bool Layer12Decoder::DecodeFrame(MpegBitstream& bits, FrameHeader& header, FrameCrc* checksum,
                                 PolyphaseSynthesis* filters, int channels,
                                 FrameOutputBuffer* out) {
  bandCount_ = header.subbandCount;
  // bands_ and the sample arrays have room for 32 subbands.
  if (bandCount_ > 32) bandCount_ = 32;
  ReadAllocation(bits, header, checksum, channels);
  if (header.layer == 2) ReadScaleFactorSelection(bits, checksum);
  // The comparison uses the register inside header, so checksum must point to header.crc. It has
  // to come before ReadScaleFactors, whose bits are not added to the register. On a mismatch the
  // filters keep their state and no finished frame is reported.
  if (checksum != nullptr && !header.CrcMatches()) return false;
  ReadScaleFactors(bits, header.layer);
  if (header.layer == 1)
    DecodeLayer1(bits, filters, channels, out);
  else
    DecodeLayer2(bits, filters, channels, out);
  out->NotifyFrameDone(1);
  return true;
}

}  // namespace tc
