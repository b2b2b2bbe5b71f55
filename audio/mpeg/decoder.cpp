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
  // Halves go up, also below zero: -2.5 becomes 499998.0 and so -2, while 2.5 becomes 500003.0 and
  // so 3.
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
    // The two draws less 1 lie between -1 and 1, most often near 0, so amplitude 1 moves a value
    // by at most one 16-bit step before rounding.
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
  // CloseMpegStream left end_ true, so a stream whose first frame cannot be read yields nothing
  // from DecodeNextFrame.
  end_ = false;
  layerInPlace_ = header_.layer;
  // Holds for the whole stream, because the sync pattern refuses later headers that differ in
  // this.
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
  // The sync pattern leaves the layer free, so it can change in mid-stream; leaving layer III
  // drops its decoder, and a return starts with a new one.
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
  // Doubling ends because the block starts with at least 64 values. A block of 1,000 values asked
  // for 2,500 goes to 4,000.
  int64_t values = static_cast<int64_t>(out->pcmBytes) / 2;
  while (values < needed) values *= 2;
  // pcmBytes is a signed 32-bit count. When this or the allocation fails, out is untouched and its
  // old block stays valid.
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

namespace {

// The PCM block of one stream, filled frame by frame: the stream's information, the block sized
// from its estimate, each frame's floats scaled (or halved) and rounded or dithered into it, the
// block grown when the stream outruns the estimate and its unreached tail zeroed at the end.
class PcmBlockWriter {
 public:
  PcmBlockWriter(DecodedSoundInfo* out, DecodeCounts* counts, int halfRate, double dither)
      : out_(out), counts_(counts), halfRate_(halfRate), dither_(dither) {}

  // false (the record zero) when no block of the estimated size can be had.
  bool Start(const StreamInfo& info) {
    out_->sampleRate = halfRate_ ? info.sampleRate / 2 : info.sampleRate;
    out_->channels = info.channels;
    out_->mode = info.mode;
    out_->layer = info.layer;
    out_->version = info.version;
    out_->bitrateIndex = info.bitrateIndex;
    out_->frameBytes = info.frameBytes;
    out_->durationMs = info.durationMs;
    const double estimate = static_cast<double>(out_->sampleRate) * out_->durationMs *
                            static_cast<double>(out_->channels) * 0.001;
    if (!(estimate < 1e9)) {  // no block of that size; nothing plausible is this long
      *out_ = DecodedSoundInfo{};
      return false;
    }
    out_->pcmBytes = 2 * static_cast<int32_t>(std::trunc(estimate)) + 128;
    out_->pcm = static_cast<int16_t*>(MemAlloc(static_cast<size_t>(out_->pcmBytes)));
    if (out_->pcm == nullptr) {
      *out_ = DecodedSoundInfo{};
      return false;
    }
    return true;
  }

  // One frame of `bytes` bytes of floats (changed in place); false when the block cannot grow
  // (its tail is zeroed then).
  bool Add(float* frame, int bytes) {
    int count = bytes / 4;
    if (!halfRate_ && dither_ == 0.0) {
      // Plain rounding: scaled and rounded straight into the block.
      if (!Room(count)) return false;
      RoundFloatsToPcm16(out_->pcm + written_, frame, count, 32768.0f);
      Advance(count);
      return true;
    }
    if (!halfRate_) {
      for (int i = 0; i < count; ++i) frame[i] *= 32768.0f;
    } else if (out_->channels == 2) {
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
    DitherToPcm16(pcm16_, frame, count, out_->channels == 2, dither_);
    if (!Room(count)) return false;
    std::memcpy(out_->pcm + written_, pcm16_, static_cast<size_t>(count) * 2);
    Advance(count);
    return true;
  }

  bool Plain() const { return !halfRate_ && dither_ == 0.0; }

  // Plain rounding of the session's next frame, from the filters' output straight into the
  // block while a whole frame fits, else through the scratch (the block grows as it would for
  // it): 1 added, 0 no frame left, -1 the block cannot grow (its tail is zeroed then).
  int AddNextPlainFrame(DecoderSession* session) {
    const bool fits = written_ + DecoderSession::kMaxFrameValues <= out_->pcmBytes / 2;
    int16_t* dst = fits ? out_->pcm + written_ : pcm16_;
    const int count = session->DecodeNextFramePcm16(dst, 32768.0f);
    if (count <= 0) return 0;
    if (!Room(count)) return -1;
    if (!fits) std::memcpy(out_->pcm + written_, pcm16_, static_cast<size_t>(count) * 2);
    Advance(count);
    return 1;
  }

  // What the sound does not reach is zeroed when it ends, so nothing is written twice.
  void Finish() {
    std::memset(out_->pcm + written_, 0, static_cast<size_t>(out_->pcmBytes - 2 * written_));
  }

 private:
  bool Room(int count) {
    if (written_ + count <= out_->pcmBytes / 2 || GrowPcm(out_, written_ + count)) return true;
    Finish();
    return false;
  }
  void Advance(int count) {
    written_ += count;
    counts_->frames += 1;
    counts_->values = written_;
  }

  DecodedSoundInfo* out_;
  DecodeCounts* counts_;
  int halfRate_;
  double dither_;
  int64_t written_ = 0;
  int16_t pcm16_[DecoderSession::kMaxFrameValues];
};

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
  auto block = std::make_unique<PcmBlockWriter>(out, counts, halfRate, ditherAmplitude);
  if (!block->Start(info)) return 0;

  if (block->Plain()) {
    for (;;) {
      const int added = block->AddNextPlainFrame(session.get());
      if (added < 0) return 0;
      if (added == 0) break;
    }
    block->Finish();
    return 1;
  }
  static_assert(DecoderSession::kMaxFrameValues % 4 == 0);
  float frame[DecoderSession::kMaxFrameValues];
  for (;;) {
    const int bytes = session->DecodeNextFrame(frame);
    if (bytes <= 0) break;
    if (!block->Add(frame, bytes)) return 0;
  }
  block->Finish();
  return 1;
}

void FreeDecodedFrames(DecodedFrames* frames) {
  if (frames == nullptr) return;
  MemFree(frames->values);
  MemFree(frames->frameBytes);
  *frames = DecodedFrames{};
}

namespace {

// Room for `more` of T behind `used` in a MemAlloc'ed array of `*capacity`, doubling.
template <class T>
bool Reserve(T** array, int64_t* capacity, int64_t used, int64_t more) {
  if (used + more <= *capacity) return true;
  int64_t grown = *capacity > 0 ? *capacity : 4096;
  while (grown < used + more) grown *= 2;
  auto* p = static_cast<T*>(MemAlloc(static_cast<size_t>(grown) * sizeof(T)));
  if (p == nullptr) return false;
  if (used > 0) std::memcpy(p, *array, static_cast<size_t>(used) * sizeof(T));
  MemFree(*array);
  *array = p;
  *capacity = grown;
  return true;
}

}  // namespace

int DecodeStreamFrames(MpegByteSource* source, uint8_t key, DecodedFrames* out) {
  FreeDecodedFrames(out);
  auto session = std::make_unique<DecoderSession>();
  if (!session->OpenMpegStream(source, key)) return 1;
  out->opened = 1;
  session->GetStreamInfo(&out->info);
  int64_t valueCapacity = 0, frameCapacity = 0;
  auto frame = std::make_unique<float[]>(DecoderSession::kMaxFrameValues);
  for (;;) {
    const int bytes = session->DecodeNextFrame(frame.get());
    if (bytes <= 0) break;
    const int count = bytes / 4;
    if (!Reserve(&out->values, &valueCapacity, out->valueCount, count) ||
        !Reserve(&out->frameBytes, &frameCapacity, out->frameCount, 1)) {
      FreeDecodedFrames(out);
      return 0;
    }
    std::memcpy(out->values + out->valueCount, frame.get(), static_cast<size_t>(bytes));
    out->valueCount += count;
    out->frameBytes[out->frameCount++] = bytes;
  }
  return 1;
}

int PcmFromDecodedFrames(const DecodedFrames& frames, DecodedSoundInfo* out, int halfRate,
                         double ditherAmplitude, DecodeCounts* counts) {
  *out = DecodedSoundInfo{};
  DecodeCounts local;
  if (counts == nullptr) counts = &local;
  *counts = DecodeCounts{};
  if (!frames.opened) return 0;
  auto block = std::make_unique<PcmBlockWriter>(out, counts, halfRate, ditherAmplitude);
  if (!block->Start(frames.info)) return 0;
  float frame[DecoderSession::kMaxFrameValues];
  const float* at = frames.values;
  for (int64_t i = 0; i < frames.frameCount; ++i) {
    const int bytes = frames.frameBytes[i];
    std::memcpy(frame, at, static_cast<size_t>(bytes));
    at += bytes / 4;
    if (!block->Add(frame, bytes)) return 0;
  }
  block->Finish();
  return 1;
}

int DecodeWacToPcm(const char* name, DecodedSoundInfo* out, int halfRate) {
  *out = DecodedSoundInfo{};
  if (name == nullptr) return 0;
  FileByteSource file;
  if (!file.Open(name)) return 0;
  // The session inside this call ends before file does, so the source outlives its reader; file
  // then closes itself on return.
  return DecodeStreamToPcm(&file, formats::kSoundKeyByte, out, halfRate, 1.0);
}

}  // namespace tc
