// The sound layer over the headless platform: its device mixes into memory as the virtual clock
// moves, so a test plays slots and reads back exactly what would have been heard.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sound.h"
#include "core/score_file.h"
#include "platform/headless/headless.h"

namespace tc::test {

// Interleaved stereo frames of the mix.
struct Mix {
  std::vector<int16_t> samples;
  size_t Frames() const { return samples.size() / 2; }
  int16_t Left(size_t frame) const { return samples[frame * 2]; }
  int16_t Right(size_t frame) const { return samples[frame * 2 + 1]; }
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(plat::HeadlessFaults{}); }

  void TearDown() override {
    SoundShutdown();
    plat::SetCurrent(nullptr);
  }

  // A fresh device (and fresh slots) with every sound switched on at the loudest level.
  void Start(const plat::HeadlessFaults& faults) {
    SoundShutdown();
    plat::HeadlessConfig config;
    config.faults = faults;
    platform_ = std::make_unique<plat::HeadlessPlatform>(config);
    plat::SetCurrent(platform_.get());
    SetLevels(1, 0, 1, 0);
    gSound.muted = 0;
    initResult_ = SoundInit();
    mixedFrames_ = 0;
  }

  static void SetLevels(uint32_t soundOn, uint32_t soundLevel, uint32_t musicOn,
                        uint32_t musicLevel) {
    gScoreFile.settings[kSettingSoundOn] = soundOn;
    gScoreFile.settings[kSettingSoundVolume] = soundLevel;
    gScoreFile.settings[kSettingMusicOn] = musicOn;
    gScoreFile.settings[kSettingMusicVolume] = musicLevel;
  }

  // Puts PCM into a slot the way a decoded file gets there.
  static int Install(int slot, std::vector<int16_t> pcm, int rate, int channels) {
    DecodedSoundInfo info{};
    info.sampleRate = rate;
    info.channels = channels;
    info.pcmBytes = static_cast<int32_t>(pcm.size() * sizeof(int16_t));
    info.pcm = pcm.data();
    return CreateBufferFromPcm(&info, slot, 0, 0);
  }

  // Moves the clock on by exactly `frames` output frames and gives what was mixed meanwhile.
  Mix Run(uint64_t frames) {
    mixedFrames_ += frames;
    const uint64_t dueUs = (mixedFrames_ * 1'000'000 + plat::kAudioRate - 1) / plat::kAudioRate;
    platform_->AdvanceUs(dueUs - platform_->NowUs());
    EXPECT_EQ(platform_->AudioFramesMixed(), mixedFrames_);
    return Mix{platform_->TakeAudio()};
  }

  plat::HeadlessPlatform& Platform() { return *platform_; }
  int InitResult() const { return initResult_; }

 private:
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  int initResult_ = 0;
  uint64_t mixedFrames_ = 0;
};

inline std::vector<int16_t> Constant(size_t frames, int16_t value, int channels = 1) {
  return std::vector<int16_t>(frames * static_cast<size_t>(channels), value);
}

// 0, 1, 2, ... (times `scale`): each frame tells where in the sound the mix is.
inline std::vector<int16_t> Ramp(size_t frames, int16_t scale = 1) {
  std::vector<int16_t> v(frames);
  for (size_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(i * scale);
  return v;
}

// Expected gain of one side for an attenuation in hundredths of a decibel.
inline double Gain(int hundredths) {
  return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
}

}  // namespace tc::test
