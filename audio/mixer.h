// The voices of the sound layer and their mix into the device's 22,050 Hz stereo output.
// Each voice plays 16-bit PCM that somebody else owns, resampled linearly, with a volume and a
// pan in hundredths of a decibel. Voice changes come from the game thread under the device lock;
// Mix runs on the device's side and neither allocates nor waits.
#pragma once

#include <array>
#include <cstdint>

namespace tc {

constexpr int kMixerVoices = 256;
constexpr int kMixerMaxRate = 192000;  // highest source rate a voice takes
constexpr int32_t kSilentHundredths = -10000;

// Gain of one side for an attenuation in hundredths of a decibel: 10^(h/2000); 0 at or below
// kSilentHundredths.
double GainOfHundredths(int32_t hundredths);

class Mixer {
 public:
  // Gives the voice its sound: `frames` frames of `channels` (1 or 2) interleaved samples at
  // `rate` Hz. The voice stops and rewinds. False (and the voice emptied) for a shape it cannot
  // play. The PCM must stay in place until the voice is emptied or given another sound.
  bool SetSound(int voice, const int16_t* pcm, uint32_t frames, int channels, int rate);
  void Empty(int voice);
  void EmptyAll();

  // Starts from the current position; a one-shot that reaches its end stops at position 0.
  void Play(int voice, bool loop);
  void Stop(int voice);    // keeps the position
  void Rewind(int voice);  // position 0
  bool IsPlaying(int voice) const;
  uint32_t PositionFrames(int voice) const;
  void SetVolume(int voice, int32_t hundredths);  // -10,000..0
  void SetPan(int voice, int32_t hundredths);     // -10,000 (left only) .. 10,000 (right only)

  // Writes `frames` stereo frames of every playing voice's sum, saturated; out == nullptr only
  // moves the voices on.
  void Mix(int16_t* out, int frames);

 private:
  struct Voice {
    const int16_t* pcm = nullptr;
    uint32_t frames = 0;
    uint32_t channels = 1;
    uint64_t step = 0;      // source frames per output frame, 32.32 fixed point
    uint64_t position = 0;  // 32.32 fixed point
    bool playing = false;
    bool loop = false;
    int32_t volume = 0;
    int32_t pan = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
  };

  Voice* Find(int voice);
  const Voice* Find(int voice) const;
  static void UpdateGains(Voice* v);
  static void Skip(Voice* v, int frames);
  static void AddVoice(Voice* v, float* acc, int frames);

  std::array<Voice, kMixerVoices> voices_{};
};

}  // namespace tc
