// The SDL audio device under SDL's own stand-in drivers: "disk" writes what the device plays
// into a file, "dummy" throws it away, and a driver that does not exist means no device.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "core/score_file.h"
#include "platform/platform.h"

namespace tc::test {
namespace {

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under xvfb-run the real X server is used; elsewhere no display is needed.
    if (getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    platform_ = plat::CreateSdlPlatform(plat::SdlOptions{true}, &error);
    ASSERT_NE(platform_, nullptr) << error;
  }
  // The sound layer works through the current platform, so it is shut down first, then the global
  // pointer is cleared, then the object goes. The driver variable is unset so that the next test
  // picks its own.
  void TearDown() override {
    SoundShutdown();
    plat::SetCurrent(nullptr);
    platform_.reset();
    unsetenv("SDL_AUDIODRIVER");
  }

  // Polls for up to 300 x 10 ms = 3 s and asks once more at the end, so the result is the state on
  // return rather than a timeout flag.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }

  std::unique_ptr<plat::Platform> platform_;
};

// Atomic because SDL calls the mix on a thread of its own while the test reads the count.
struct Counter {
  std::atomic<int> frames{0};
};

void CountFrames(void* user, int16_t* out, int frames) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 1234;
  static_cast<Counter*>(user)->frames += frames;
}

TEST_F(SdlAudioTest, DummyDriverOpensAndCallsTheMix) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Counter counter;
  ASSERT_TRUE(platform_->OpenAudio(&CountFrames, &counter));
  EXPECT_FALSE(platform_->OpenAudio(&CountFrames, &counter));  // one device at a time
  EXPECT_TRUE(WaitFor([&] { return counter.frames > 0; }));
  platform_->LockAudio();
  // Read once the lock is held, so a mix already under way has finished and been counted.
  const int held = counter.frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(counter.frames, held);  // no mix while locked
  platform_->UnlockAudio();
  platform_->CloseAudio();
  platform_->CloseAudio();
  const int closed = counter.frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(counter.frames, closed);
}

TEST_F(SdlAudioTest, NoDeviceMeansASilentGame) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Counter counter;
  EXPECT_FALSE(platform_->OpenAudio(&CountFrames, &counter));
  // Lock, unlock and close have to work with no device open. Further down, a play call still
  // reports 1 though nothing sounds.
  platform_->LockAudio();
  platform_->UnlockAudio();
  platform_->CloseAudio();
  plat::SetCurrent(platform_.get());
  EXPECT_EQ(SoundInit(), 0);
  EXPECT_EQ(PlaySoundRaw(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(IsSoundPlaying(0), 0);
}

TEST_F(SdlAudioTest, DiskDriverRecordsASlotPlayedThroughTheSoundLayer) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("tc_sdl_audio_" + std::to_string(getpid()) + ".raw"))
          .string();
  // SDL reads these variables when the device opens, so they are set before SoundInit.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  plat::SetCurrent(platform_.get());
  ASSERT_EQ(SoundInit(), 1);
  gScoreFile.settings[kSettingSoundOn] = 1;
  // Setting 0 means no attenuation; with any, the samples would not reach the file as 0x2345.
  gScoreFile.settings[kSettingSoundVolume] = 0;

  std::vector<int16_t> pcm(2205, 0x2345);  // 0.1 s
  DecodedSoundInfo info{};
  info.sampleRate = 22050;
  info.channels = 1;
  info.pcmBytes = static_cast<int32_t>(pcm.size() * 2);
  info.pcm = pcm.data();
  ASSERT_EQ(CreateBufferFromPcm(&info, 3, 0, 0), 1);
  ASSERT_EQ(PlaySoundRaw(3, 0, 0, 0, 0), 1);
  EXPECT_TRUE(WaitFor([] { return IsSoundPlaying(3) == 0; }));
  // Closes the device before the file is read, so that what it wrote is complete.
  SoundShutdown();

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(file);
  size_t loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                     static_cast<uint8_t>(bytes[i + 1]) << 8);
    if (v == 0x2345) ++loud;
  }
  // The mono sound goes to both channels: 2 x 2,205 = 4,410 matching samples. Silence around it is
  // not counted, while a part played twice or lost would change the sum.
  EXPECT_EQ(loud, 2 * pcm.size());  // every frame on both sides, once
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
}

}  // namespace
}  // namespace tc::test
