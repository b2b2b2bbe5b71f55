/*
 * Mixes PCM voices into 16-bit stereo and works out level and balance for sounds placed in space.
 * The setters turn volume and pan into two linear gains at once, so mixing only has to multiply.
 * Mix clears a float accumulator, lets AddVoice add each playing voice at its own rate and
 * position, then rounds and saturates the sum. PlaceSound3D touches no voice: its caller has to
 * carry the attenuation and pan over to SetVolume and SetPan.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace tc {
namespace {

// Bounds the accumulator on the stack to 512 floats, so a request of any length is mixed without
// allocating.
constexpr int kChunkFrames = 256;
constexpr float kFracScale = 1.0f / 4294967296.0f;  // 2^-32

// Sums one voice into the accumulator; stops a one-shot at its end. Channel count as a template
// argument keeps the inner loop free of the branch.
template <uint32_t Channels>
void AddFrames(const int16_t* pcm, uint32_t frames, uint64_t step, bool loop, float gainLeft,
               float gainRight, uint64_t* position, bool* playing, float* acc, int count) {
  // Relies on `frames` being above 0 and the position lying below `end`. SetSound and the wrap
  // below keep both true, so `at` stays inside the PCM.
  const uint64_t end = static_cast<uint64_t>(frames) << 32;
  uint64_t pos = *position;
  for (int i = 0; i < count; ++i) {
    // The upper half is the source frame, the lower half the way to the next one. A sound at
    // 11,025 Hz steps by 0.5, so output frame 3 lies at 1.5: halfway between source frames 1 and
    // 2.
    const uint32_t at = static_cast<uint32_t>(pos >> 32);
    const float frac = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
    // Past the last frame a loop interpolates towards its start, a one-shot holds its last frame.
    const uint32_t next = at + 1 < frames ? at + 1 : (loop ? 0 : at);
    const int16_t* a = pcm + static_cast<size_t>(at) * Channels;
    const int16_t* b = pcm + static_cast<size_t>(next) * Channels;
    const float left = a[0] + (b[0] - a[0]) * frac;
    const float right = Channels == 2 ? a[1] + (b[1] - a[1]) * frac : left;
    acc[2 * i] += left * gainLeft;
    acc[2 * i + 1] += right * gainRight;
    pos += step;
    // A one-shot that ends inside a chunk adds nothing more, so the rest of the chunk holds only
    // the other voices.
    if (pos >= end) {
      if (!loop) {
        *playing = false;
        *position = 0;
        return;
      }
      // A remainder, not one subtraction, because a step can be longer than the sound: at 192,000
      // Hz it is about 8.7 frames, and a loop of 4 frames goes from 0 to 8.7 and wraps to 0.7.
      pos %= end;
    }
  }
  *position = pos;
}

// Nearest, halves away from zero; branch-free so the output loop vectorises.
int16_t Saturate(float v) {
  // Clamped before the cast, which would be undefined for a sum outside the integer's range.
  // Adding the half afterwards is harmless, as 32767.5 truncates to 32767; 2.5 gives 3 and -2.5
  // gives -3.
  v = std::clamp(v, -32768.0f, 32767.0f);
  return static_cast<int16_t>(static_cast<int32_t>(v + std::copysign(0.5f, v)));
}

}  // namespace

// -602 gives about 0.5 and -2000 gives 0.1. Values above 0 count as 0, so a gain never exceeds 1.
double GainOfHundredths(int32_t hundredths) {
  if (hundredths <= kSilentHundredths) return 0.0;
  return std::pow(10.0, std::min(hundredths, 0) / 2000.0);
}

Placement3D PlaceSound3D(const Listener3D& listener, const float source[3]) {
  double v[3], front[3], top[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = static_cast<double>(source[i]) - listener.position[i];
    front[i] = listener.front[i];
    top[i] = listener.top[i];
  }
  Placement3D p;
  const double distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (std::isnan(distance)) return p;  // no position at all: centred and at full level

  const double metres = distance * static_cast<double>(listener.distanceFactor);
  // Within one metre there is no loss. With the default rolloff of 0.01 a source 101 metres away
  // gives 1 / (1 + 0.01 * 100) = 0.5, or -602.
  if (metres > 1.0) {
    const double rolloff = std::max(0.0, static_cast<double>(listener.rolloff));
    const double hundredths = 2000.0 * std::log10(1.0 / (1.0 + rolloff * (metres - 1.0)));
    p.attenuation = hundredths > kSilentHundredths ? static_cast<int32_t>(std::lround(hundredths))
                                                   : kSilentHundredths;
  }

  // Right is top x front, square to the front whatever the top's tilt.
  const double right[3] = {top[1] * front[2] - top[2] * front[1],
                           top[2] * front[0] - top[0] * front[2],
                           top[0] * front[1] - top[1] * front[0]};
  const double scale =
      std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]) * distance;
  // The scale is 0 when the source sits on the listener or front and top are parallel; the pan
  // then stays centred. For the default listener, right is (1, 0, 0), so a source at (3, 0, 4) has
  // side 3 / 5 = 0.6 and pan 1200.
  if (scale > 0.0 && std::isfinite(scale)) {
    const double side = (v[0] * right[0] + v[1] * right[1] + v[2] * right[2]) / scale;
    if (std::isfinite(side))
      p.pan = static_cast<int32_t>(std::lround(kSidePan3D * std::clamp(side, -1.0, 1.0)));
  }
  return p;
}

// Null for a number out of range, which the public calls turn into no action, false or 0.
Mixer::Voice* Mixer::Find(int voice) {
  return voice >= 0 && voice < kMixerVoices ? &voices_[static_cast<size_t>(voice)] : nullptr;
}

const Mixer::Voice* Mixer::Find(int voice) const {
  return voice >= 0 && voice < kMixerVoices ? &voices_[static_cast<size_t>(voice)] : nullptr;
}

bool Mixer::SetSound(int voice, const int16_t* pcm, uint32_t frames, int channels, int rate) {
  Voice* v = Find(voice);
  if (v == nullptr) return false;
  // Volume and pan belong to the voice and outlive its sound. The rest is cleared before the
  // arguments are checked, so a refused sound still leaves the voice empty.
  const int32_t volume = v->volume, pan = v->pan;
  *v = Voice{};
  v->volume = volume;
  v->pan = pan;
  UpdateGains(v);
  if (pcm == nullptr || frames == 0 || (channels != 1 && channels != 2) || rate <= 0 ||
      rate > kMixerMaxRate)
    return false;
  v->pcm = pcm;
  v->frames = frames;
  v->channels = static_cast<uint32_t>(channels);
  // A sound at the output rate steps by exactly 1.0, one at twice that rate by 2.0.
  v->step = (static_cast<uint64_t>(rate) << 32) / plat::kAudioRate;
  return true;
}

// Takes SetSound's refusal path on purpose, which keeps volume and pan; EmptyAll puts those back
// to their defaults too.
void Mixer::Empty(int voice) { SetSound(voice, nullptr, 0, 1, 0); }

void Mixer::EmptyAll() { voices_.fill(Voice{}); }

// An empty voice is refused, so a playing voice always has PCM to read. On a voice already playing
// this changes only the looping.
void Mixer::Play(int voice, bool loop) {
  Voice* v = Find(voice);
  if (v == nullptr || v->pcm == nullptr) return;
  v->playing = true;
  v->loop = loop;
}

void Mixer::Stop(int voice) {
  if (Voice* v = Find(voice)) v->playing = false;
}

void Mixer::Rewind(int voice) {
  if (Voice* v = Find(voice)) v->position = 0;
}

bool Mixer::IsPlaying(int voice) const {
  const Voice* v = Find(voice);
  return v != nullptr && v->playing;
}

uint32_t Mixer::PositionFrames(int voice) const {
  const Voice* v = Find(voice);
  return v != nullptr ? static_cast<uint32_t>(v->position >> 32) : 0;
}

void Mixer::SetVolume(int voice, int32_t hundredths) {
  if (Voice* v = Find(voice)) {
    v->volume = std::clamp(hundredths, kSilentHundredths, 0);
    UpdateGains(v);
  }
}

void Mixer::SetPan(int voice, int32_t hundredths) {
  if (Voice* v = Find(voice)) {
    v->pan = std::clamp(hundredths, kSilentHundredths, -kSilentHundredths);
    UpdateGains(v);
  }
}

// A pan to one side attenuates only the other side.
void Mixer::UpdateGains(Voice* v) {
  // With volume -500 and pan 2000 the left side gets -2500, a gain of about 0.056, and the right
  // keeps -500, about 0.56.
  v->gainLeft = static_cast<float>(GainOfHundredths(v->volume + std::min(0, -v->pan)));
  v->gainRight = static_cast<float>(GainOfHundredths(v->volume + std::min(0, v->pan)));
}

// Follows the same end and wrap rules as AddFrames in a single step, so voices stand where an
// audible mix would have left them.
void Mixer::Skip(Voice* v, int frames) {
  const uint64_t end = static_cast<uint64_t>(v->frames) << 32;
  // The product needs more than 64 bits: the largest step is above 2^35, and the frame count can
  // come close to 2^31.
  unsigned __int128 pos = v->position + static_cast<unsigned __int128>(v->step) *
                                            static_cast<uint64_t>(frames);
  if (pos >= end) {
    if (!v->loop) {
      v->playing = false;
      v->position = 0;
      return;
    }
    pos %= end;
  }
  v->position = static_cast<uint64_t>(pos);
}

void Mixer::AddVoice(Voice* v, float* acc, int frames) {
  if (v->channels == 2)
    AddFrames<2>(v->pcm, v->frames, v->step, v->loop, v->gainLeft, v->gainRight, &v->position,
                 &v->playing, acc, frames);
  else
    AddFrames<1>(v->pcm, v->frames, v->step, v->loop, v->gainLeft, v->gainRight, &v->position,
                 &v->playing, acc, frames);
}

void Mixer::Mix(int16_t* out, int frames) {
  if (frames <= 0) return;
  if (out == nullptr) {
    for (Voice& v : voices_)
      if (v.playing) Skip(&v, frames);
    return;
  }
  float acc[kChunkFrames * 2];
  // 600 frames are mixed as 256, 256 and 88.
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, kChunkFrames);
    std::fill_n(acc, n * 2, 0.0f);
    for (Voice& v : voices_)
      if (v.playing) AddVoice(&v, acc, n);
    int16_t* dst = out + static_cast<size_t>(done) * 2;
    for (int i = 0; i < n * 2; ++i) dst[i] = Saturate(acc[i]);
    done += n;
  }
}

}  // namespace tc
