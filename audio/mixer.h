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

// The listener of positioned sounds; the model that places a source around it is described
// with the sound layer's 3-D calls (audio/sound.h).
struct Listener3D {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float front[3] = {0.0f, 0.0f, 1.0f};
  float top[3] = {0.0f, 1.0f, 0.0f};
  float distanceFactor = 1.0f;  // metres per unit of position
  float rolloff = 0.01f;        // 1: the inverse-distance law; 0: no loss with distance
};

// What a voice's volume and pan become for a source at a position, in hundredths of a decibel.
struct Placement3D {
  int32_t attenuation = 0;  // kSilentHundredths..0, added to the voice's volume
  int32_t pan = 0;          // -kSidePan3D (left) .. kSidePan3D (right)
};
constexpr int32_t kSidePan3D = 2000;  // a source straight to one side: the other ear 20 dB down

Placement3D PlaceSound3D(const Listener3D& listener, const float source[3]);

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
