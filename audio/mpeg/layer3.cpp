#include "audio/mpeg/layer3.h"

#include <cstring>

#include "audio/mpeg/layer3_dequant.h"
#include "audio/mpeg/layer3_hybrid.h"

namespace tc {

bool Layer3Decoder::InitLayer3Decoder(MpegBitstream* bits, const FrameHeader* header,
                                      PolyphaseSynthesis* filter0, PolyphaseSynthesis* filter1,
                                      FrameOutputBuffer* output, WhichChannels which) {
  bits_ = bits;
  header_ = header;
  filters_[0] = filter0;
  filters_[1] = filter1;
  output_ = output;
  which_ = which;
  channels_ = header->mode == 3 ? 1 : 2;
  mpeg1_ = header->version == 1;
  granules_ = mpeg1_ ? 2 : 1;
  // Rows 0 to 2 are the lower sampling frequencies and 3 to 5 MPEG-1: sampling index 1 in MPEG-1
  // gives 4.
  rateIndex_ = (header->samplingIndex % 3) + (mpeg1_ ? 3 : 0);
  firstChannel_ = 0;
  lastChannel_ = 0;
  if (channels_ == 2) {
    if (which == WhichChannels::kSecond) firstChannel_ = lastChannel_ = 1;
    else if (which == WhichChannels::kBoth) lastChannel_ = 1;
  }
  side_ = Layer3SideInfo{};
  for (ScaleFactors& s : sf_) s = ScaleFactors{};
  nonZero_[0] = nonZero_[1] = 576;
  ResetLayer3Decoder();
  return true;
}

void Layer3Decoder::ResetLayer3Decoder() {
  frameStart_ = 0;
  std::memset(overlap_, 0, sizeof overlap_);
  reservoir_.ResetBitReservoir();
}

bool Layer3Decoder::DecodeLayer3Frame() {
  int slots = header_->mainDataSlots;
  if (slots < 0) slots = 0;
  if (slots > MpegBitstream::kBufferBytes) slots = MpegBitstream::kBufferBytes;

  // A false result is acted on only after the reservoir has taken the bytes, because later frames
  // may have main data in them.
  const bool playable = ReadLayer3SideInfo(*bits_, mpeg1_, channels_, &side_);
  bits_->GetBytes(mainData_, slots);
  reservoir_.ReservoirPutBytes(mainData_, slots);

  // Where the last main data ended, rounded up to a byte, and how far this frame's begins
  // after it: the bytes between are ancillary data of earlier frames.
  const int32_t mainDataEnd = (reservoir_.ReservoirPosition() + 7) >> 3;
  // Must be computed before frameStart_ grows, as main_data_begin counts back from this frame's
  // first byte. With frameStart_ 500, mainDataEnd 380 and main_data_begin 100, 20 bytes are
  // skipped; with 150 the result is -30 and the frame is dropped.
  const int32_t discard = frameStart_ - mainDataEnd - static_cast<int32_t>(side_.main_data_begin);
  frameStart_ += slots;
  if (discard < 0) return false;  // the main data began before what the reservoir holds
  reservoir_.SetPosition(mainDataEnd * 8);
  // Both counters drop by the same amount, so they stay small and their difference, on which
  // discard rests, is kept.
  if (mainDataEnd > BitReservoir::kBytes) {
    frameStart_ -= BitReservoir::kBytes;
    reservoir_.ReservoirRewindBytes(BitReservoir::kBytes);
  }
  if (!playable) return false;
  reservoir_.SkipBits(8 * discard);

  for (int gr = 0; gr < granules_; ++gr) DecodeGranule(gr);
  output_->NotifyFrameDone(1);
  return true;
}

void Layer3Decoder::DecodeGranule(int gr) {
  const BandTable& bands = kBandTables[rateIndex_];
  const bool jointStereo = channels_ == 2 && header_->mode == 1;
  const bool intensity = jointStereo && (header_->modeExtension & 1);
  for (int ch = 0; ch < channels_; ++ch) {
    const GranuleInfo& g = side_.gr[gr][ch];
    const int32_t part2Start = reservoir_.ReservoirPosition();
    if (mpeg1_) {
      ReadLayer3ScaleFactors(reservoir_, g, side_.scfsi[ch], gr, &sf_[ch]);
      preflag_[ch] = g.preflag;
    } else {
      ReadLsfScaleFactors(reservoir_, g, intensity && ch == 1, &sf_[ch], &preflag_[ch]);
    }
    nonZero_[ch] = ReadHuffmanPowers(reservoir_, g, bands.longBand, part2Start, powers_);
    DequantizePowers(powers_, nonZero_[ch], g, sf_[ch], preflag_[ch], bands, mpeg1_, xr_[ch]);
  }

  if (channels_ == 2) {
    StereoParams p;
    p.midSide = jointStereo && (header_->modeExtension & 2);
    p.intensity = intensity;
    p.mpeg1 = mpeg1_;
    p.left = &side_.gr[gr][0];
    p.right = &side_.gr[gr][1];
    p.rightSf = &sf_[1];
    p.bands = &bands;
    if (p.midSide || p.intensity) ProcessStereo(p, xr_);
    if (which_ == WhichChannels::kDownmix)
      for (int j = 0; j < 576; ++j) xr_[0][j] = (xr_[0][j] + xr_[1][j]) * 0.5f;
  }
  for (int ch = firstChannel_; ch <= lastChannel_; ++ch) SynthesiseChannel(gr, ch);
}

namespace {

// The number of lines of x[0 .. end) up to the last one that is not zero (0 when all are),
// passing over zeros four at a time by their bits (either sign of zero is zero).
int NonZeroLines(const float* x, int end) {
  for (; end >= 4; end -= 4) {
    uint64_t a, b;
    std::memcpy(&a, x + end - 4, 8);
    std::memcpy(&b, x + end - 2, 8);
    if (((a | b) & 0x7FFFFFFF7FFFFFFFull) != 0) break;
  }
  while (end > 0 && x[end - 1] == 0.0f) --end;
  return end;
}

}  // namespace

void Layer3Decoder::SynthesiseChannel(int gr, int ch) {
  const GranuleInfo& g = side_.gr[gr][ch];
  // Long blocks are transformed in place; lines from the highest count the Huffman data gave
  // on are zero in both channels (the stereo step keeps zeros zero). Short blocks are put into
  // the transform's order first, which moves lines within their band.
  float* x = xr_[ch];
  int end = nonZero_[0];
  if (channels_ == 2 && nonZero_[1] > end) end = nonZero_[1];
  if (g.ShortBlocks()) {
    ReorderShortBlocks(xr_[ch], g, kBandTables[rateIndex_], mpeg1_, work_);
    x = work_;
    end = 576;
  }
  if (end > 576) end = 576;
  // Subbands above the last non-zero line (and the one alias reduction spreads it into) hold
  // zeros: their transforms are skipped.
  const int last = NonZeroLines(x, end) - 1;
  int subbands = last < 0 ? 0 : last / 18 + 2;
  if (subbands > 32) subbands = 32;
  AntialiasSubbands(g, x, subbands);
  HybridSynthesis(g, x, overlap_[ch], subbands);

  PolyphaseSynthesis* filter =
      (ch != 0 && which_ != WhichChannels::kSecond) ? filters_[1] : filters_[0];
  filter->SynthesizeSteps(x, 18, 18, output_);  // subband sb's 18 values at 18 sb
}

}  // namespace tc
