#include "audio/mpeg/decoder.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "audio/mpeg/layer3.h"
#include "audio/mpeg/pcm16.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "core/random.h"

namespace tc {

MpegDecoderState gMpegDecoder;

double RandomUnit() {
  const int32_t r = gMpegDecoder.dither.Next15();
  return static_cast<double>(r) * static_cast<double>(static_cast<float>(1.0 / 32767.0));
}

void SeedRandomUnit(uint32_t seed) { gMpegDecoder.dither.state = seed; }

namespace {

// trunc(x + 500000.5) - 500000 clipped to 16 bits. x is first held to +-40,000 (a NaN of a broken
// frame to 0), so the sum is positive and the conversion truncates; the result is the same.
inline int16_t RoundHalfUp(double x) {
  x = x > -40000.0 ? x : (x != x ? 0.0 : -40000.0);
  x = x < 40000.0 ? x : 40000.0;
  int32_t v = static_cast<int32_t>(x + 500000.5) - 500000;
  v = v < -32768 ? -32768 : v;
  v = v > 32767 ? 32767 : v;
  return static_cast<int16_t>(v);
}

}  // namespace

void DitherToPcm16(int16_t* dst, const float* src, int count, int /*stereo*/, double amplitude) {
  // The stereo flag of the original walk (two values at a time) changes nothing in the result.
  if (amplitude == 0.0) {
    RoundFloatsToPcm16(dst, src, count, 1.0f);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const double u1 = static_cast<double>(static_cast<float>(RandomUnit()));
    const double u2 = RandomUnit();
    dst[i] = RoundHalfUp(static_cast<double>(src[i]) + (u1 + u2 - 1.0) * amplitude);
  }
}

DecoderSession::DecoderSession() = default;

DecoderSession::~DecoderSession() { CloseMpegStream(); }

void DecoderSession::ReleaseLayer3() {
  delete layer3_;
  layer3_ = nullptr;
}

bool DecoderSession::MakeLayer3() {
  if (layer3_ == nullptr) layer3_ = new (std::nothrow) Layer3Decoder;
  if (layer3_ == nullptr) return false;
  return layer3_->InitLayer3Decoder(&bits_, &header_, &filters_[0],
                                    singleChannel_ ? nullptr : &filters_[1], &output_, which_);
}

bool DecoderSession::OpenMpegStream(MpegByteSource* source, uint8_t key) {
  CloseMpegStream();
  open_ = true;
  bits_.Open(source, key);
  streamLength_ = bits_.Length();
  header_.InitFrameHeader();
  if (!header_.ReadFrameHeader(bits_, &checksum_)) return false;
  end_ = false;
  layerInPlace_ = header_.layer;
  singleChannel_ = header_.mode == 3;
  filters_[0].InitSynthesis(0, 32768.0f);
  if (!singleChannel_) filters_[1].InitSynthesis(1, 32768.0f);
  which_ = singleChannel_ ? WhichChannels::kFirst : WhichChannels::kBoth;
  output_.InitFrameOutputBuffer(singleChannel_ ? 1 : 2);
  return layerInPlace_ != 3 || MakeLayer3();
}

bool DecoderSession::GetStreamInfo(StreamInfo* info) {
  if (!open_ || !header_.synced) return false;
  *info = StreamInfo{};
  info->sampleRate = header_.SampleRate();
  info->channels = header_.Channels();
  info->mode = header_.mode;
  info->layer = header_.layer;
  info->version = header_.version;
  info->bitrateIndex = header_.bitrateIndex;
  info->frameBytes = header_.frameLength;
  info->durationMs = header_.TotalDurationMs(streamLength_);
  info->checksumPresent = header_.ChecksumPresent();
  info->copyright = header_.copyright;
  info->original = header_.original;
  std::strcpy(info->title, "Unknown");
  std::strcpy(info->artist, "Unknown");
  return true;
}

bool DecoderSession::DecodeFrame() {
  if (header_.layer != layerInPlace_) {
    if (layerInPlace_ == 3) ReleaseLayer3();
    layerInPlace_ = header_.layer;
    if (layerInPlace_ == 3 && !MakeLayer3()) return false;
  }
  if (header_.layer == 3) return layer3_ != nullptr && layer3_->DecodeLayer3Frame();
  const int channels = singleChannel_ ? 1 : 2;
  return layer12_.DecodeFrame(bits_, header_, checksum_, filters_, channels, &output_);
}

template <typename Take>
int DecoderSession::NextFrame(Take take) {
  while (open_ && !end_) {
    const bool yielded = DecodeFrame();
    if (!header_.ReadFrameHeader(bits_, &checksum_)) end_ = true;
    const int taken = take(output_);
    // A frame that yields nothing is passed over; the sound goes on with the next one.
    if (yielded && taken > 0) return taken;
  }
  return 0;
}

int DecoderSession::DecodeNextFrame(float* dst) {
  return NextFrame([dst](FrameOutputBuffer& out) {
    int bytes = 0;
    const float* data = out.TakeOutputSamples(&bytes);
    if (bytes > 0) std::memcpy(dst, data, static_cast<size_t>(bytes));
    return bytes;
  });
}

int DecoderSession::DecodeNextFramePcm16(int16_t* dst, float scale) {
  return NextFrame(
      [dst, scale](FrameOutputBuffer& out) { return out.TakeRoundedSamples(dst, scale); });
}

void DecoderSession::CloseMpegStream() {
  ReleaseLayer3();
  open_ = false;
  end_ = true;
  checksum_ = nullptr;
}

namespace {

// Room for at least `needed` values: the block grows (doubling), the new part zero.
bool GrowPcm(DecodedSoundInfo* out, int64_t needed) {
  int64_t values = static_cast<int64_t>(out->pcmBytes) / 2;
  while (values < needed) values *= 2;
  if (values * 2 > 0x7FFFFFFFll) return false;
  auto* grown = static_cast<int16_t*>(MemAlloc(static_cast<size_t>(values) * 2));
  if (grown == nullptr) return false;
  std::memcpy(grown, out->pcm, static_cast<size_t>(out->pcmBytes));
  std::memset(reinterpret_cast<uint8_t*>(grown) + out->pcmBytes, 0,
              static_cast<size_t>(values * 2 - out->pcmBytes));
  MemFree(out->pcm);
  out->pcm = grown;
  out->pcmBytes = static_cast<int32_t>(values * 2);
  return true;
}

}  // namespace

int DecodeStreamToPcm(MpegByteSource* source, uint8_t key, DecodedSoundInfo* out, int halfRate,
                      double ditherAmplitude, DecodeCounts* counts) {
  *out = DecodedSoundInfo{};
  DecodeCounts local;
  if (counts == nullptr) counts = &local;
  *counts = DecodeCounts{};
  auto session = std::make_unique<DecoderSession>();
  if (!session->OpenMpegStream(source, key)) return 0;
  StreamInfo info{};
  session->GetStreamInfo(&info);
  out->sampleRate = halfRate ? info.sampleRate / 2 : info.sampleRate;
  out->channels = info.channels;
  out->mode = info.mode;
  out->layer = info.layer;
  out->version = info.version;
  out->bitrateIndex = info.bitrateIndex;
  out->frameBytes = info.frameBytes;
  out->durationMs = info.durationMs;
  const double estimate = static_cast<double>(out->sampleRate) * out->durationMs *
                          static_cast<double>(out->channels) * 0.001;
  if (!(estimate < 1e9)) {  // no block of that size; nothing plausible is this long
    *out = DecodedSoundInfo{};
    return 0;
  }
  out->pcmBytes = 2 * static_cast<int32_t>(std::trunc(estimate)) + 128;
  out->pcm = static_cast<int16_t*>(MemAlloc(static_cast<size_t>(out->pcmBytes)));
  if (out->pcm == nullptr) {
    *out = DecodedSoundInfo{};
    return 0;
  }

  static_assert(DecoderSession::kMaxFrameValues % 4 == 0);
  float frame[DecoderSession::kMaxFrameValues];
  int16_t pcm16[DecoderSession::kMaxFrameValues];
  int64_t written = 0;
  // The block is written in order; what the sound does not reach is zeroed when it ends, so
  // nothing is written twice.
  const auto zeroTail = [&] {
    std::memset(out->pcm + written, 0, static_cast<size_t>(out->pcmBytes - 2 * written));
  };
  const bool plain = !halfRate && ditherAmplitude == 0.0;
  for (;;) {
    if (plain) {
      // Plain rounding: scaled and rounded from the filters' output straight into the block
      // while a whole frame fits, else through pcm16 (the block grows as it would for it).
      const bool fits = written + DecoderSession::kMaxFrameValues <= out->pcmBytes / 2;
      int16_t* dst = fits ? out->pcm + written : pcm16;
      const int count = session->DecodeNextFramePcm16(dst, 32768.0f);
      if (count <= 0) break;
      if (written + count > out->pcmBytes / 2 && !GrowPcm(out, written + count)) {
        zeroTail();
        return 0;
      }
      if (!fits) std::memcpy(out->pcm + written, pcm16, static_cast<size_t>(count) * 2);
      written += count;
      counts->frames += 1;
      counts->values = written;
      continue;
    }
    const int bytes = session->DecodeNextFrame(frame);
    if (bytes <= 0) break;
    int count = bytes / 4;
    if (!halfRate) {
      for (int i = 0; i < count; ++i) frame[i] *= 32768.0f;
    } else if (out->channels == 2) {
      count /= 2;
      for (int i = 0; i < count / 2; ++i) {
        const float l = (frame[4 * i] + frame[4 * i + 2]) * 32768.0f;
        const float r = (frame[4 * i + 1] + frame[4 * i + 3]) * 32768.0f;
        frame[2 * i] = l;
        frame[2 * i + 1] = r;
      }
    } else {
      count /= 2;
      for (int i = 0; i < count; ++i) frame[i] = (frame[2 * i] + frame[2 * i + 1]) * 32768.0f;
    }
    DitherToPcm16(pcm16, frame, count, out->channels == 2, ditherAmplitude);
    if (written + count > out->pcmBytes / 2 && !GrowPcm(out, written + count)) {
      zeroTail();
      return 0;
    }
    std::memcpy(out->pcm + written, pcm16, static_cast<size_t>(count) * 2);
    written += count;
    counts->frames += 1;
    counts->values = written;
  }
  zeroTail();
  return 1;
}

int DecodeWacToPcm(const char* name, DecodedSoundInfo* out, int halfRate) {
  *out = DecodedSoundInfo{};
  if (name == nullptr) return 0;
  FileByteSource file;
  if (!file.Open(name)) return 0;
  return DecodeStreamToPcm(&file, formats::kSoundKeyByte, out, halfRate, 1.0);
}

}  // namespace tc
