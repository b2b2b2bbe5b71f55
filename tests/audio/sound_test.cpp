// Playing slots through the headless mixer: pan and volume from a screen position and the
// settings, the play rules, the ends of one-shots and loops, and the requests that must do
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/sound.h"
#include "tests/audio/sound_fixture.h"

namespace tc::test {
namespace {

constexpr int16_t kLevel = 10000;  // the constant a test sound holds

// One row is a play request plus what it should sound like. The expected pan and volume are the
// values after clamping, and they are read only when `plays` is true; the other rows expect plain
// silence.
struct PositionCase {
  const char* what;
  int slot;
  float x, y;
  uint32_t soundOn, soundLevel, musicOn, musicLevel;
  bool plays;
  int pan, volume;  // hundredths of a decibel the mix must show
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The audible rows with a finite position fit one pattern: pan is four per unit of x from the
// centre at 450, so x 500 gives 200 and x 0 gives -1800. Volume loses one per 100 units of y above
// 700 and 600 per level step, so level 8 at y 0 gives -4800 - 7 = -4807. Both ends clamp at 10000
// in size.
const PositionCase kPositionCases[] = {
    {"default position", 0, 500, 500, 1, 0, 1, 0, true, 200, -2},
    {"left edge", 0, 0, 500, 1, 0, 1, 0, true, -1800, -2},
    {"right edge", 0, 900, 500, 1, 0, 1, 0, true, 1800, -2},
    {"centre, below the reference height", 0, 450, 800, 1, 0, 1, 0, true, 0, 0},
    {"top of the screen", 0, 450, 0, 1, 0, 1, 0, true, 0, -7},
    {"sound level 3", 0, 450, 700, 1, 3, 1, 0, true, 0, -1800},
    {"sound level 8 at the top", 0, 450, 0, 1, 8, 1, 0, true, 0, -4807},
    {"far left: pan clamped, right silent", 0, -3000, 700, 1, 0, 1, 0, true, -10000, 0},
    {"effects ignore the music switch", 0, 450, 700, 1, 0, 0, 9, true, 0, 0},
    {"sound level 9", 0, 500, 500, 1, 9, 1, 0, false, 0, 0},
    {"sound level above 9", 0, 500, 500, 1, 20, 1, 0, false, 0, 0},
    {"sounds off", 0, 500, 500, 0, 0, 1, 0, false, 0, 0},
    {"music follows its own level", 201, 450, 700, 0, 9, 1, 1, true, 0, -600},
    {"music off", 201, 500, 500, 1, 0, 0, 0, false, 0, 0},
    {"music level 9", 201, 500, 500, 1, 0, 1, 9, false, 0, 0},
    {"not-a-number position plays centred and loud", 0, kNaN, kNaN, 1, 0, 1, 0, true, 0, 0},
    {"far above the screen: silent but playing", 0, 450, -1e30f, 1, 0, 1, 0, true, 0, -10000},
};

TEST_F(SoundTest, PositionAndSettingsGiveThePanAndVolumeHeard) {
  ASSERT_EQ(Install(0, Constant(22050, kLevel), 22050, 1), 1);
  ASSERT_EQ(Install(201, Constant(22050, kLevel), 22050, 1), 1);
  for (const PositionCase& c : kPositionCases) {
    SCOPED_TRACE(c.what);
    SetLevels(c.soundOn, c.soundLevel, c.musicOn, c.musicLevel);
    PlaySoundAt(c.slot, c.x, c.y, 0, 0, 0);
    EXPECT_EQ(IsSoundPlaying(c.slot), c.plays ? 1 : 0);
    Mix mix = Run(64);
    // Pan only weakens the side it points away from, on top of the volume. For pan 200 and volume
    // -2 the left gets -202, about 7925 of 10000, and the right gets -2, about 9977.
    const double left = c.plays ? kLevel * Gain(c.volume + std::min(0, -c.pan)) : 0;
    const double right = c.plays ? kLevel * Gain(c.volume + std::min(0, c.pan)) : 0;
    // The source is constant, so the first and last mixed frames must match: the gain holds from
    // the first frame on, without a fade.
    for (size_t f : {size_t{0}, size_t{63}}) {
      EXPECT_NEAR(mix.Left(f), left, 1.0) << "frame " << f;
      EXPECT_NEAR(mix.Right(f), right, 1.0) << "frame " << f;
    }
    // Needed between rows: a slot that is still playing ignores a new play without restart, so the
    // next row would be heard with this row's pan and volume.
    StopSound(c.slot);
  }
}

TEST_F(SoundTest, PlaySoundRawClampsPanAndVolume) {
  ASSERT_EQ(Install(3, Constant(22050, kLevel), 22050, 1), 1);
  struct Raw {
    int pan, volume;
    double left, right;
  };
  // Left and right are gains on `kLevel`. In the third row both sides take -600 from the volume
  // and the right takes another -600 from the pan, so about 5012 and 2512 are expected.
  const Raw cases[] = {
      {0, 500, 1.0, 1.0},                       // no gain above 0 dB
      {20000, 0, 0.0, 1.0},                     // pan past the right end
      {-600, -600, Gain(-600), Gain(-1200)},    // panned left: the right side gets both
      {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0.0, 0.0},
  };
  for (const Raw& r : cases) {
    SCOPED_TRACE(::testing::Message() << "pan " << r.pan << " volume " << r.volume);
    EXPECT_EQ(PlaySoundRaw(3, r.pan, r.volume, 0, 0), 1);
    Mix mix = Run(8);
    EXPECT_NEAR(mix.Left(7), kLevel * r.left, 1.0);
    EXPECT_NEAR(mix.Right(7), kLevel * r.right, 1.0);
    StopSound(3);
  }
}

TEST_F(SoundTest, OneShotPlaysOutOnceThenIdlesAndReplaysFromItsStart) {
  ASSERT_EQ(Install(1, Ramp(1000), 22050, 1), 1);
  ASSERT_EQ(PlaySoundRaw(1, 0, 0, 0, 0), 1);
  Mix first = Run(1200);
  // The sound has the device's own rate and full gain, so each ramp value comes through unchanged
  // and equals its frame number. A skipped or doubled frame shows up at once.
  for (size_t f = 0; f < 1000; ++f) ASSERT_EQ(first.Left(f), static_cast<int16_t>(f)) << f;
  for (size_t f = 1000; f < 1200; ++f) ASSERT_EQ(first.Left(f), 0) << f;
  EXPECT_EQ(IsSoundPlaying(1), 0);

  // Without restart: an idle slot starts again, and from frame 0.
  ASSERT_EQ(PlaySoundRaw(1, 0, 0, 0, 0), 1);
  Mix again = Run(10);
  for (size_t f = 0; f < 10; ++f) EXPECT_EQ(again.Left(f), static_cast<int16_t>(f));
}

TEST_F(SoundTest, OneShotEndingExactlyAtABlockEndIsIdle) {
  ASSERT_EQ(Install(1, Constant(256, kLevel), 22050, 1), 1);
  PlaySoundRaw(1, 0, 0, 0, 0);
  // Runs exactly as many frames as the sound holds. The slot must go idle with its last frame, not
  // when a later mix finds nothing left to read.
  Run(256);
  EXPECT_EQ(IsSoundPlaying(1), 0);
}

TEST_F(SoundTest, LoopRunsOnAcrossItsEnd) {
  ASSERT_EQ(Install(2, Ramp(100), 22050, 1), 1);
  PlaySoundRaw(2, 0, 0, 0, 1);
  Mix mix = Run(350);
  // 350 frames are three and a half passes over 100, so frame 100 must be 0 again, with no gap at
  // the seam.
  for (size_t f = 0; f < 350; ++f) ASSERT_EQ(mix.Left(f), static_cast<int16_t>(f % 100)) << f;
  EXPECT_EQ(IsSoundPlaying(2), 1);
  // An hour later it still plays; the sink kept only its first minute.
  Platform().AdvanceUs(3'600'000'000ull);
  EXPECT_EQ(IsSoundPlaying(2), 1);
  // Two samples per frame give 2,646,000. The clock was moved directly here, so the frame count
  // kept by `Run` is behind and `Run` cannot be used again in this test.
  EXPECT_EQ(Platform().TakeAudio().size(), size_t{60} * 22050 * 2);
}

TEST_F(SoundTest, HeadlessDeviceMixesOnlyOutsideItsLock) {
  ASSERT_EQ(Install(2, Ramp(100), 22050, 1), 1);
  PlaySoundRaw(2, 0, 0, 0, 0);
  Platform().LockAudio();
  Platform().AdvanceUs(1'000'000);
  EXPECT_EQ(Platform().AudioFramesMixed(), 0u);
  Platform().UnlockAudio();
  EXPECT_EQ(Platform().AudioFramesMixed(), 22050u);
  // Samples are interleaved, so index 2 * 99 is the left side of frame 99. Its value 99 shows that
  // the sound began at the first frame mixed after the unlock, with nothing lost while the lock
  // was held.
  EXPECT_EQ(Platform().TakeAudio()[2 * 99], 99);
}

TEST_F(SoundTest, PlayingSlotIsNeitherRestartedNorRepannedWithoutRestart) {
  ASSERT_EQ(Install(5, Ramp(1000, 10), 22050, 1), 1);
  PlaySoundRaw(5, -10000, 0, 0, 0);  // left only
  Run(100);
  // This request differs from the first in pan and volume, so any part of it taking effect would
  // show: a new pan would silence the left side, and a restart would give 0 instead of 1000.
  PlaySoundRaw(5, 10000, -3000, 0, 0);
  Mix mix = Run(1);
  EXPECT_EQ(mix.Left(0), 1000);  // frame 100, still left only and loud
  EXPECT_EQ(mix.Right(0), 0);
}

TEST_F(SoundTest, RestartRewindsAndPlaysALoopOnlyOnceMore) {
  ASSERT_EQ(Install(200, Ramp(100), 22050, 1), 1);
  PlaySoundRaw(200, 0, 0, 0, 1);
  Run(150);
  // The last two arguments are restart and loop. The slot is at frame 50 of its second pass;
  // restart sends it back to 0 and wins over the loop flag, so one pass of 100 frames follows and
  // then silence.
  PlaySoundRaw(200, 0, 0, 1, 1);
  Mix mix = Run(120);
  EXPECT_EQ(mix.Left(0), 0);
  EXPECT_EQ(mix.Left(99), 99);
  EXPECT_EQ(mix.Left(100), 0);
  // This is the frame that tells silence from a loop: a loop would also give 0 at frame 100, but
  // 19 here.
  EXPECT_EQ(mix.Left(119), 0);
  EXPECT_EQ(IsSoundPlaying(200), 0);
}

TEST_F(SoundTest, StopRewindsButStopAllKeepsThePlace) {
  ASSERT_EQ(Install(6, Ramp(1000), 22050, 1), 1);
  ASSERT_EQ(Install(7, Ramp(1000), 22050, 1), 1);
  PlaySoundRaw(6, 0, 0, 0, 0);
  PlaySoundRaw(7, 0, 0, 0, 0);
  Run(50);
  // Order matters: slot 6 is stopped alone and goes back to 0, then the general stop finds only
  // slot 7 playing and leaves it at frame 50.
  ASSERT_EQ(StopSound(6), 1);
  ASSERT_EQ(StopAllSounds(), 1);
  EXPECT_EQ(IsSoundPlaying(6), 0);
  EXPECT_EQ(IsSoundPlaying(7), 0);
  EXPECT_EQ(Run(10).Left(9), 0);  // nothing plays while stopped

  PlaySoundRaw(6, -10000, 0, 0, 0);  // left: from its start
  PlaySoundRaw(7, 10000, 0, 0, 0);   // right: where it stopped
  // Hard left and hard right keep the two slots apart, so a single frame shows both positions.
  Mix mix = Run(1);
  EXPECT_EQ(mix.Left(0), 0);
  EXPECT_EQ(mix.Right(0), 50);
}

TEST_F(SoundTest, SlotsWithTheSameSoundPlayIndependentlyAndSumSaturated) {
  for (int slot = 10; slot <= 13; ++slot) ASSERT_EQ(Install(slot, Ramp(1000, 20), 22050, 1), 1);
  PlaySoundRaw(10, 0, 0, 0, 0);
  Run(100);
  PlaySoundRaw(11, 0, 0, 0, 0);
  Mix mix = Run(1);
  // Slot 10 is at frame 100 and gives 2000, while slot 11 has just started and gives 0. A shared
  // position would give 4000 or 0.
  EXPECT_EQ(mix.Left(0), 100 * 20 + 0);

  ASSERT_EQ(Install(20, Constant(100, 30000), 22050, 1), 1);
  ASSERT_EQ(Install(21, Constant(100, 30000), 22050, 1), 1);
  ASSERT_EQ(Install(22, Constant(100, -30000), 22050, 1), 1);
  ASSERT_EQ(Install(23, Constant(100, -30000), 22050, 1), 1);
  // Silences the two ramps still playing, which would otherwise add to the sums below.
  StopAllSounds();
  PlaySoundRaw(20, -10000, 0, 0, 0);
  PlaySoundRaw(21, -10000, 0, 0, 0);
  PlaySoundRaw(22, 10000, 0, 0, 0);
  PlaySoundRaw(23, 10000, 0, 0, 0);
  Mix loud = Run(1);
  // 30000 + 30000 is clamped to the 16-bit limit; wrapping around would give -5536 instead.
  EXPECT_EQ(loud.Left(0), 32767);
  EXPECT_EQ(loud.Right(0), -32768);
}

TEST_F(SoundTest, OtherRatesAreResampledLinearly) {
  // 11,025 Hz: twice as long, every other frame halfway between two source frames.
  ASSERT_EQ(Install(30, Ramp(100, 100), 11025, 1), 1);
  PlaySoundRaw(30, 0, 0, 0, 0);
  Mix slow = Run(200);
  EXPECT_EQ(slow.Left(0), 0);
  EXPECT_EQ(slow.Left(1), 50);
  EXPECT_EQ(slow.Left(2), 100);
  // Output frame 101 falls at source position 50.5, halfway between 5000 and 5100.
  EXPECT_EQ(slow.Left(101), 5050);
  EXPECT_EQ(IsSoundPlaying(30), 0);

  // 44,100 Hz stereo: half as long, each side its own channel.
  std::vector<int16_t> stereo;
  for (int i = 0; i < 100; ++i) {
    stereo.push_back(static_cast<int16_t>(i));
    stereo.push_back(static_cast<int16_t>(-i));
  }
  ASSERT_EQ(Install(31, stereo, 44100, 2), 1);
  PlaySoundRaw(31, 0, 0, 0, 0);
  Mix fast = Run(51);
  // At twice the device rate, output frame 10 reads source frame 20. The 100 source frames last 50
  // output frames, so frame 50 is the first silent one.
  EXPECT_EQ(fast.Left(10), 20);
  EXPECT_EQ(fast.Right(10), -20);
  EXPECT_EQ(fast.Left(50), 0);
  EXPECT_EQ(IsSoundPlaying(31), 0);
}

TEST_F(SoundTest, RequestsOutsideTheSlotsOrForEmptySlotsDoNothing) {
  for (int slot : {256, -1, 100000, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(PlaySoundRaw(slot, 0, 0, 1, 1), 0);
    PlaySoundAt(slot, 500, 500, 0, 1, 1);
    EXPECT_EQ(StopSound(slot), 0);
    EXPECT_EQ(IsSoundPlaying(slot), 0);
    EXPECT_EQ(Install(slot, Constant(10, 1), 22050, 1), 0);
    EXPECT_EQ(CreateEmptySoundBuffer(slot, 100, 0, 0), 0);
    EXPECT_EQ(LoadSoundSlot("x.wav", slot, 0, 0), 0);
  }
  // A fruit voice has no row: asked for, it is silently done.
  EXPECT_EQ(PlaySoundRaw(110, 0, 0, 0, 0), 1);
  EXPECT_EQ(IsSoundPlaying(110), 0);
  // A result of 1 means there was nothing to do, unlike the 0 for a slot number outside the range.
  EXPECT_EQ(StopSound(110), 1);
  EXPECT_EQ(Run(16).Left(15), 0);
}

TEST_F(SoundTest, RefusesPcmItCannotPlay) {
  std::vector<int16_t> pcm = Constant(10, 1);
  DecodedSoundInfo info{};
  info.sampleRate = 22050;
  info.channels = 1;
  info.pcm = pcm.data();
  info.pcmBytes = 0;
  EXPECT_EQ(CreateBufferFromPcm(&info, 0, 0, 0), 0);
  info.pcmBytes = -20;
  EXPECT_EQ(CreateBufferFromPcm(&info, 0, 0, 0), 0);
  // Each bad field is put back to a good value before the next one is broken, so every refusal has
  // a single cause. 20 bytes are the ten 16-bit samples of `pcm`.
  info.pcmBytes = 20;
  info.sampleRate = 0;
  EXPECT_EQ(CreateBufferFromPcm(&info, 0, 0, 0), 0);
  info.sampleRate = 22050;
  info.pcm = nullptr;
  EXPECT_EQ(CreateBufferFromPcm(&info, 0, 0, 0), 0);
  EXPECT_EQ(CreateBufferFromPcm(nullptr, 0, 0, 0), 0);
  EXPECT_EQ(CreateSoundBuffer(0, 100, 22050, 8, 1, 0, 0), 0);
  EXPECT_EQ(gSound.slots[0].buffer, nullptr);
}

TEST_F(SoundTest, RestoreWithLongerPcmFillsOnlyTheBuffer) {
  ASSERT_EQ(Install(8, Constant(100, 1), 22050, 1), 1);
  std::vector<int16_t> longer = Constant(5000, 7);
  DecodedSoundInfo info{};
  info.sampleRate = 22050;
  info.channels = 1;
  info.pcmBytes = static_cast<int32_t>(longer.size() * 2);
  info.pcm = longer.data();
  // The third argument asks for a restore into the existing buffer. Its size stays at 100 frames *
  // 2 bytes = 200, so only the first 200 of the 10,000 bytes offered are used.
  ASSERT_EQ(CreateBufferFromPcm(&info, 8, 1, 0), 1);
  EXPECT_EQ(gSound.slots[8].bufferBytes, 200);
  PlaySoundRaw(8, 0, 0, 0, 0);
  Mix mix = Run(101);
  EXPECT_EQ(mix.Left(99), 7);
  EXPECT_EQ(mix.Left(100), 0);

  // Shorter PCM: the rest of the buffer is silence, not the old sound.
  std::vector<int16_t> shorter = Constant(10, 3);
  info.pcmBytes = 20;
  info.pcm = shorter.data();
  ASSERT_EQ(CreateBufferFromPcm(&info, 8, 1, 0), 1);
  PlaySoundRaw(8, 0, 0, 0, 0);
  mix = Run(20);
  EXPECT_EQ(mix.Left(9), 3);
  EXPECT_EQ(mix.Left(10), 0);
  // Nothing to restore in a slot without a buffer.
  EXPECT_EQ(CreateBufferFromPcm(&info, 9, 1, 0), 0);
}

TEST_F(SoundTest, EmptyBufferPlaysFiveSecondsOfSilence) {
  ASSERT_EQ(CreateEmptySoundBuffer(40, 220500, 0, 0), 1);
  PlaySoundRaw(40, 0, 0, 0, 0);
  // 220,500 bytes are 110,250 mono 16-bit frames, five seconds at 22,050 Hz. Stopping one frame
  // short shows that the slot counts as playing up to its very last frame.
  EXPECT_EQ(Run(110249).Left(110248), 0);
  EXPECT_EQ(IsSoundPlaying(40), 1);
  Run(1);
  EXPECT_EQ(IsSoundPlaying(40), 0);
}

TEST_F(SoundTest, MemoryOnlySoundIsKeptButNeverPlays) {
  ASSERT_EQ(CreateSoundBuffer(41, 200, 22050, 16, 2, 0, 1), 1);
  EXPECT_NE(gSound.slots[41].memoryCopy, nullptr);
  EXPECT_EQ(gSound.slots[41].buffer, nullptr);
  // Only `memoryCopy` is filled, and playing needs `buffer`, so the request reports 1 and starts
  // nothing.
  EXPECT_EQ(PlaySoundRaw(41, 0, 0, 0, 0), 1);
  EXPECT_EQ(IsSoundPlaying(41), 0);
}

TEST_F(SoundTest, MutedLayerIsSilentlyDone) {
  ASSERT_EQ(Install(0, Constant(100, kLevel), 22050, 1), 1);
  gSound.muted = 1;
  EXPECT_EQ(PlaySoundRaw(0, 0, 0, 0, 0), 1);
  // Slot 300 is out of range, yet the answer is 1: muting is decided before the slot number is
  // looked at.
  EXPECT_EQ(PlaySoundRaw(300, 0, 0, 0, 0), 1);
  EXPECT_EQ(IsSoundPlaying(0), 0);
  // Unmuted before the mix runs, so the silence proves that the play was dropped and not merely
  // held back until the sound returned.
  gSound.muted = 0;
  EXPECT_EQ(Run(4).Left(3), 0);
}

TEST_F(SoundTest, WithoutADeviceEverythingIsSilentAndNothingBreaks) {
  plat::HeadlessFaults faults;
  faults.noAudio = true;
  // `SetUp` has already opened a working device, so the fault needs a new platform and a new
  // `SoundInit`.
  Start(faults);
  EXPECT_EQ(InitResult(), 0);
  EXPECT_EQ(gSound.deviceOk, 0);
  EXPECT_EQ(Install(0, Constant(100, kLevel), 22050, 1), 0);
  EXPECT_EQ(CreateEmptySoundBuffer(1, 100, 0, 0), 0);
  EXPECT_EQ(PlaySoundRaw(0, 0, 0, 1, 1), 1);
  EXPECT_EQ(PlaySoundRaw(999, 0, 0, 1, 1), 1);
  PlaySoundAt(0, 500, 500, 0, 0, 0);
  EXPECT_EQ(IsSoundPlaying(0), 0);
  EXPECT_EQ(StopSound(0), 1);
  EXPECT_EQ(StopAllSounds(), 1);
  EXPECT_FALSE(Platform().AudioOpen());
  SoundShutdown();
  SoundShutdown();

  // No platform at all.
  plat::SetCurrent(nullptr);
  EXPECT_EQ(SoundInit(), 0);
  EXPECT_EQ(PlaySoundRaw(0, 0, 0, 0, 0), 1);
}

TEST_F(SoundTest, PlatformThatWentAwayWithItsDeviceOpenIsNeverCalledAgain) {
  SoundShutdown();
  {
    plat::HeadlessPlatform other{plat::HeadlessConfig{}};
    plat::SetCurrent(&other);
    ASSERT_EQ(SoundInit(), 1);
    ASSERT_EQ(Install(0, Constant(100, kLevel), 22050, 1), 1);
    // The current platform is switched before `other` is destroyed at the closing brace, but
    // without a `SoundShutdown`. The sound layer is left with a device opened on a platform that
    // no longer exists.
    plat::SetCurrent(&Platform());
  }
  EXPECT_EQ(PlaySoundRaw(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(IsSoundPlaying(0), 0);
  EXPECT_EQ(gSound.deviceOk, 0);
  // The lost device must not block a new start: the layer opens again, now on the fixture's own
  // platform.
  ASSERT_EQ(SoundInit(), 1);
  EXPECT_TRUE(Platform().AudioOpen());
}

TEST_F(SoundTest, ShutdownClosesTheDeviceAndFreesTheBuffers) {
  ASSERT_EQ(InitResult(), 1);
  ASSERT_EQ(Install(0, Constant(100, kLevel), 22050, 1), 1);
  // Looped, so the slot is still active when the shutdown frees its buffer.
  PlaySoundRaw(0, 0, 0, 0, 1);
  SoundShutdown();
  EXPECT_FALSE(Platform().AudioOpen());
  EXPECT_EQ(gSound.slots[0].buffer, nullptr);
  EXPECT_EQ(IsSoundPlaying(0), 0);
  EXPECT_EQ(PlaySoundRaw(0, 0, 0, 0, 0), 1);
}

}  // namespace
}  // namespace tc::test
