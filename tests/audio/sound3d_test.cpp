// Positioned sounds through the headless mixer: the gain and pan a place around the listener
// gives, the rules of the 3-D play calls, and sounds joined from memory copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/sound.h"
#include "tests/audio/sound_fixture.h"

namespace tc::test {
namespace {

constexpr int16_t kLevel = 10000;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The heard level of each side of a constant kLevel sound, as ExpectHeard checks it.
struct Heard {
  double left, right;
};
// Pan lowers one side and never raises the other: (-2, 2000) puts the left at -2 - 2000 = -2002
// hundredths and leaves the right at -2.
Heard HeardAt(int volume, int pan) {
  return {kLevel * Gain(volume + std::min(0, -pan)), kLevel * Gain(volume + std::min(0, pan))};
}

class Sound3DTest : public SoundTest {
 protected:
  // The flag is what makes slots created later placeable, so it must be on before a test installs
  // its sounds.
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(gSound.create3DBuffers, 1);
  }

  // The last frame of the next `frames` frames, both sides.
  void ExpectHeard(Heard want, int frames = 8) {
    Mix mix = Run(static_cast<uint64_t>(frames));
    EXPECT_NEAR(mix.Left(static_cast<size_t>(frames - 1)), want.left, 1.0);
    EXPECT_NEAR(mix.Right(static_cast<size_t>(frames - 1)), want.right, 1.0);
  }

  // A memory-only sound, as the parts of a joined sound are kept.
  static int InstallMemory(int slot, std::vector<int16_t> pcm, int rate, int channels) {
    DecodedSoundInfo info{};
    info.sampleRate = rate;
    info.channels = channels;
    info.pcmBytes = static_cast<int32_t>(pcm.size() * sizeof(int16_t));
    info.pcm = pcm.data();
    return CreateBufferFromPcm(&info, slot, 0, 1);
  }
};

// Pan is 2,000 times the sideways share of the direction: (1000, 0, 1000) gives 2000 / sqrt 2 =
// 1414. Its distance is 1,414 units or 4.36 m, so 1/(1 + 0.001 x 3.36) = -0.03 dB. Within one
// metre nothing is lost. The side axis comes from front and top together: a tilted top still
// yields it, while parallel vectors do not and leave the sound centred.
struct PlaceCase {
  const char* what;
  float position[3], front[3], top[3];  // the listener
  float source[3];
  int pan, attenuation;  // hundredths of a decibel
};

// With the listener's factor of 0.0030816642 m a unit and rolloff 0.001: 1,000 units away is
// 3.08 m, 1/(1 + 0.001 x 2.08) = -0.02 dB; 10^6 units -12.21 dB; 10^9 units -69.78 dB.
const PlaceCase kPlaces[] = {
    {"at the listener", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, 0, 0},
    {"right", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1000, 0, 0}, 2000, -2},
    {"left", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1000, 0, 0}, -2000, -2},
    {"front", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1000}, 0, -2},
    {"behind", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, -1000}, 0, -2},
    {"above", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1000, 0}, 0, -2},
    {"front right", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1000, 0, 1000}, 1414, -3},
    {"right, within a metre", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {300, 0, 0}, 2000, 0},
    {"far right", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1e6f, 0, 0}, 2000, -1221},
    {"very far ahead", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1e9f}, 0, -6978},
    {"infinitely far: silent", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {kInf, 0, 0}, 0, -10000},
    {"not a number: centred, full", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {kNaN, 0, 0}, 0, 0},
    {"listener moved and turned to +x: ahead", {500, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1500, 0, 0},
     0, -2},
    {"turned to +x: -z is right", {500, 0, 0}, {1, 0, 0}, {0, 1, 0}, {500, 0, -1000}, 2000, -2},
    {"turned to +x: +z is left", {500, 0, 0}, {1, 0, 0}, {0, 1, 0}, {500, 0, 1000}, -2000, -2},
    {"upside down: +x is left", {0, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1000, 0, 0}, -2000, -2},
    {"top tilted forward: still square", {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1000, 0, 0}, 2000,
     -2},
    {"front and top parallel: no side", {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1000, 0, 0}, 0, -2},
};

TEST_F(Sound3DTest, PlaceAroundTheListenerGivesTheGainAndPanHeard) {
  ASSERT_EQ(Install(60, Constant(22050, kLevel), 22050, 1), 1);
  ASSERT_EQ(gSound.slots[60].threeD, 1);
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE(c.what);
    SetSoundListener(c.position, c.front, c.top);
    ASSERT_EQ(PlaySound3DAt(60, c.source[0], c.source[1], c.source[2], 10, 0), 1);
    EXPECT_EQ(IsSoundPlaying(60), 1);
    ExpectHeard(HeardAt(c.attenuation, c.pan));
    // Needed before the next place, because a 3-D play call on a slot that is still playing
    // changes nothing.
    StopSound(60);
  }
}

TEST_F(Sound3DTest, DeviceStartsWithItsOwnDistanceLawUntilTheListenerIsSet) {
  // One unit a metre and rolloff 0.01: 1,000 m is 1/(1 + 0.01 x 999) = -20.82 dB.
  ASSERT_EQ(Install(60, Constant(22050, kLevel), 22050, 1), 1);
  // No SetSoundListener call comes first, yet +x already counts as right: the right side is at
  // -2082, the left at -4082.
  ASSERT_EQ(PlaySound3DAt(60, 1000, 0, 0, 10, 0), 1);
  ExpectHeard(HeardAt(-2082, 2000));
}

TEST_F(Sound3DTest, LevelsAndTheRulesOfPlaying) {
  ASSERT_EQ(Install(60, Ramp(2000, 5), 22050, 1), 1);
  ASSERT_EQ(Install(61, Constant(22050, kLevel), 22050, 1), 1);
  const float origin[3] = {0, 0, 0}, front[3] = {0, 0, 1}, top[3] = {0, 1, 0};
  SetSoundListener(origin, front, top);
  struct Level {
    int level, volume;
  };
  // Each level below 10 costs 400 hundredths: level 5 gives (5 - 10) x 400 = -2000. Above 10 the
  // volume stays at 0, and the last row checks that a hugely negative level gives silence instead
  // of wrapping round to something loud.
  for (const Level& l : {Level{10, 0}, Level{5, -2000}, Level{1, -3600}, Level{11, 0},
                         Level{INT_MAX, 0}, Level{INT_MIN + 1, 0}}) {
    SCOPED_TRACE(l.level);
    ASSERT_EQ(PlaySound3DAt(61, 0, 0, 0, l.level, 0), 1);
    ExpectHeard(l.level >= 1 ? HeardAt(l.volume, 0) : Heard{0, 0});
    StopSound(61);
  }
  EXPECT_EQ(PlaySound3DAt(61, 0, 0, 0, 0, 0), 1);  // level 0: done, silently
  EXPECT_EQ(IsSoundPlaying(61), 0);

  // A playing slot is neither restarted nor moved; a loop runs on.
  ASSERT_EQ(PlaySound3DAt(60, -1000, 0, 0, 10, 1), 1);
  Run(100);
  ASSERT_EQ(PlaySound3DAt(60, 1000, 0, 0, 10, 1), 1);
  // 100 + 2,000 frames pass the end of the 2,000-frame ramp, so a slot still playing afterwards
  // has looped. Had the second call restarted it, the first value heard would be 0 and not 500
  // before gain.
  Mix mix = Run(2000);
  EXPECT_NEAR(mix.Left(0), 100 * 5 * Gain(-2), 1.0);  // frame 100, still on the left
  EXPECT_NEAR(mix.Right(0), 100 * 5 * Gain(-2002), 1.0);
  EXPECT_EQ(IsSoundPlaying(60), 1);
}

TEST_F(Sound3DTest, RequestsThatCannotBePlacedAndThoseSilentlyDone) {
  // The flag counts when a slot is made, so turning it off for slot 62 alone leaves one ordinary
  // slot beside the placeable ones.
  gSound.create3DBuffers = 0;
  ASSERT_EQ(Install(62, Constant(100, kLevel), 22050, 1), 1);  // made without 3-D
  gSound.create3DBuffers = 1;
  ASSERT_EQ(Install(63, Constant(100, kLevel), 22050, 1), 1);
  const float at[3] = {0, 0, 0};
  EXPECT_EQ(gSound.slots[62].threeD, 0);
  EXPECT_EQ(PlaySound3D(62, at, 10, 0), 0);
  EXPECT_EQ(PlaySoundRaw(62, 0, 0, 0, 0), 1);  // still an ordinary slot
  EXPECT_EQ(IsSoundPlaying(62), 1);
  StopSound(62);
  EXPECT_EQ(PlaySound3D(63, nullptr, 10, 0), 0);
  for (int slot : {256, -1, INT_MIN}) EXPECT_EQ(PlaySound3D(slot, at, 10, 0), 0) << slot;
  EXPECT_EQ(PlaySound3D(64, at, 10, 0), 1);  // an empty slot
  ASSERT_EQ(CreateSoundBuffer(65, 200, 22050, 16, 2, 0, 1), 1);
  EXPECT_EQ(gSound.slots[65].threeD, 0);  // a memory copy has no voice to place
  // Mute comes before the check of the slot number: 300 returns 1 here, though 256 was refused
  // above. Nothing is held back for later either, so unmuting leaves silence.
  gSound.muted = 1;
  EXPECT_EQ(PlaySound3D(63, at, 10, 0), 1);
  EXPECT_EQ(PlaySound3D(300, at, 10, 0), 1);
  EXPECT_EQ(IsSoundPlaying(63), 0);
  gSound.muted = 0;
  EXPECT_EQ(Run(4).Left(3), 0);

  // A listener with a null vector is refused whole.
  const float front[3] = {1, 0, 0};
  SetSoundListener(at, front, nullptr);
  EXPECT_EQ(gSound.listener.front[0], 0.0f);
  EXPECT_EQ(gSound.listener.front[2], 1.0f);
}

TEST_F(Sound3DTest, ListenerMovesPlacedSlotsAtOnceButNotOnesPlayedFlat) {
  ASSERT_EQ(Install(60, Constant(22050, kLevel), 22050, 1), 1);
  ASSERT_EQ(Install(61, Constant(22050, kLevel), 22050, 1), 1);
  const float origin[3] = {0, 0, 0}, front[3] = {0, 0, 1}, top[3] = {0, 1, 0};
  SetSoundListener(origin, front, top);
  // Looping keeps the slot sounding across the listener change, and the second check then hears a
  // new pan with no play call between.
  ASSERT_EQ(PlaySound3DAt(60, 1000, 0, 0, 10, 1), 1);
  ExpectHeard(HeardAt(-2, 2000));
  const float turned[3] = {0, 0, -1};  // facing -z: +x is now left
  SetSoundListener(origin, turned, top);
  ExpectHeard(HeardAt(-2, -2000));
  StopSound(60);

  // Played flat, a 3-D slot keeps the pan it was given when the listener moves.
  ASSERT_EQ(PlaySoundRaw(61, -600, 0, 0, 1), 1);
  // This turn would swap the sides of a placed slot. One played with a plain pan of -600 stays
  // full on the left and 600 hundredths lower on the right.
  SetSoundListener(origin, front, top);
  ExpectHeard(HeardAt(0, -600));
}

TEST_F(Sound3DTest, WithoutADeviceTheListenerIsKeptAndNothingPlays) {
  plat::HeadlessFaults faults;
  faults.noAudio = true;
  // Starts the sound layer again with no audio device. Play calls then report 1, even for slots
  // that hold nothing, so callers do not see a missing device as a failed sound.
  Start(faults);
  const float position[3] = {1, 2, 3}, front[3] = {1, 0, 0}, top[3] = {0, 1, 0};
  SetSoundListener(position, front, top);
  EXPECT_EQ(gSound.listener.position[2], 3.0f);
  EXPECT_EQ(gSound.listener.front[0], 1.0f);
  EXPECT_EQ(PlaySound3D(0, position, 10, 0), 1);
  EXPECT_EQ(PlayJoinedSound3D(0, 1, 0, 0, 0, 10, 0), 1);
  EXPECT_EQ(IsSoundPlaying(0), 0);
}

TEST_F(Sound3DTest, DefaultPanAndTheExtendedPositionCall) {
  ASSERT_EQ(Install(66, Ramp(1000, 20), 22050, 1), 1);
  // The level word goes in as the volume too: level 3 gives 3 - 1,800 hundredths, centred.
  SetLevels(1, 3, 1, 0);
  ASSERT_EQ(PlaySoundDefaultPan(66), 1);
  Run(100);
  // Unlike the 3-D calls, this one starts a playing slot again: after 100 frames the next value
  // heard is 0, and frame 50 of the ramp is 50 x 20 = 1000 before gain.
  ASSERT_EQ(PlaySoundDefaultPan(66), 1);  // restarts
  Mix mix = Run(51);
  EXPECT_EQ(mix.Left(0), 0);
  EXPECT_NEAR(mix.Left(50), 1000 * Gain(-1797), 1.0);
  EXPECT_NEAR(mix.Right(50), 1000 * Gain(-1797), 1.0);
  SetLevels(1, 9, 1, 0);
  StopSound(66);
  EXPECT_EQ(PlaySoundDefaultPan(66), 1);
  EXPECT_EQ(IsSoundPlaying(66), 0);
  SetLevels(1, 0, 1, 0);

  ASSERT_EQ(Install(67, Constant(100, kLevel), 22050, 1), 1);
  PlaySoundAtEx(67, 0, 500, 7, 8, 0, 1);  // the left edge, looping
  // 250 frames pass the end of the 100-frame sound twice, so hearing frame 249 shows the loop.
  // Position 0 puts the right side 1,800 hundredths below the left.
  Mix edge = Run(250);
  EXPECT_NEAR(edge.Left(249), kLevel * Gain(-2), 1.0);
  EXPECT_NEAR(edge.Right(249), kLevel * Gain(-1802), 1.0);
  EXPECT_EQ(IsSoundPlaying(67), 1);
  PlaySoundAtEx(300, 0, 500, 0, 0, 1, 1);  // out of range: nothing
}

// --- joined sounds ---------------------------------------------------------------------------

// A hand-made record over bytes of its own; its stated length may exceed them (never touched).
struct Record {
  std::vector<uint8_t> bytes;
  SoundSlot slot{};
  Record(int32_t stated, int stereo, int rate, uint8_t fill, bool memory = true) {
    // Storage is held to between 1 and 256 bytes, so a stated length near INT32_MAX needs no 2 GB
    // and a negative one still has an address. This works only because such joins must be refused
    // before a byte is touched.
    bytes.assign(static_cast<size_t>(std::clamp(stated, 1, 256)), fill);
    slot.bufferBytes = stated;
    slot.stereo = stereo;
    slot.sampleRate = rate;
    // The slot points into this object's own vector, so a copied Record would still refer to the
    // first one's bytes.
    slot.memoryCopy = memory ? bytes.data() : nullptr;
  }
};

struct JoinCase {
  const char* what;
  int32_t aBytes;
  int aStereo, aRate;
  int32_t bBytes;
  int bStereo, bRate;
  int32_t destBytes;
  bool aMemory, bMemory, destMemory;
  int joined;
};

// 6 + 4 = 10 bytes miss a room of 9 by one. A 16-bit frame is 2 bytes in mono and 4 in stereo, so
// a first part of 5 or 6 bytes respectively would put the second out of step. INT32_MAX - 1 is
// even and passes that frame rule, but adding 4 in 32 bits would wrap to a negative total that
// seems to fit.
const JoinCase kJoins[] = {
    {"mono into room to spare", 6, 0, 22050, 4, 0, 22050, 16, true, true, true, 1},
    {"stereo exactly filling", 8, 1, 44100, 8, 1, 44100, 16, true, true, true, 1},
    {"empty second part", 6, 0, 22050, 0, 0, 22050, 6, true, true, true, 1},
    {"one byte short", 6, 0, 22050, 4, 0, 22050, 9, true, true, true, 0},
    {"channels differ", 8, 1, 22050, 4, 0, 22050, 16, true, true, true, 0},
    {"rates differ", 6, 0, 22050, 4, 0, 11025, 16, true, true, true, 0},
    {"first part ends inside a frame", 5, 0, 22050, 4, 0, 22050, 16, true, true, true, 0},
    {"stereo first part of half a frame", 6, 1, 22050, 4, 1, 22050, 16, true, true, true, 0},
    {"first part without memory copy", 6, 0, 22050, 4, 0, 22050, 16, false, true, true, 0},
    {"second part without memory copy", 6, 0, 22050, 4, 0, 22050, 16, true, false, true, 0},
    {"destination without memory copy", 6, 0, 22050, 4, 0, 22050, 16, true, true, false, 0},
    {"lengths overflow 32 bits", INT32_MAX - 1, 0, 22050, 4, 0, 22050, INT32_MAX, true, true,
     true, 0},
    {"both at the largest length", INT32_MAX - 1, 0, 22050, INT32_MAX, 0, 22050, INT32_MAX, true,
     true, true, 0},
    {"negative length", -4, 0, 22050, 4, 0, 22050, 16, true, true, true, 0},
};

TEST(JoinSoundData, JoinsWhatFitsAndRefusesTheRest) {
  for (const JoinCase& c : kJoins) {
    SCOPED_TRACE(c.what);
    Record a(c.aBytes, c.aStereo, c.aRate, 0xA1, c.aMemory);
    Record b(c.bBytes, c.bStereo, c.bRate, 0xB2, c.bMemory);
    Record dest(c.destBytes, 1, 8000, 0xEE, c.destMemory);
    const std::vector<uint8_t> before = dest.bytes;
    ASSERT_EQ(JoinSoundData(&dest.slot, &a.slot, &b.slot), c.joined);
    if (!c.joined) {
      EXPECT_EQ(dest.bytes, before);
      EXPECT_EQ(dest.slot.stereo, 1);
      continue;
    }
    // Both parts, then zeros to the end of the room: 6 of 0xA1, 4 of 0xB2 and 6 zeros in the first
    // row. bufferBytes keeps the size of the room, not the length joined.
    std::vector<uint8_t> want(a.bytes.begin(), a.bytes.begin() + c.aBytes);
    want.insert(want.end(), b.bytes.begin(), b.bytes.begin() + c.bBytes);
    want.resize(dest.bytes.size(), 0);
    EXPECT_EQ(dest.bytes, want);
    EXPECT_EQ(dest.slot.bufferBytes, c.destBytes);
    EXPECT_EQ(dest.slot.stereo, c.aStereo);
    EXPECT_EQ(dest.slot.sampleRate, c.aRate);
  }
}

TEST(JoinSoundData, RefusesADestinationThatIsOneOfItsParts) {
  Record a(6, 0, 22050, 0xA1), dest(16, 0, 22050, 0xEE);
  // Writing over a part while joining would spoil it, so shared storage is refused, and by the
  // address of the bytes: the alias below is a different record with the same memoryCopy. One
  // source given twice is allowed: 6 + 6 bytes of 0xA1, then zeros from byte 12.
  EXPECT_EQ(JoinSoundData(&a.slot, &a.slot, &dest.slot), 0);
  EXPECT_EQ(JoinSoundData(&dest.slot, &a.slot, &dest.slot), 0);
  SoundSlot alias = dest.slot;  // another record over the same bytes
  EXPECT_EQ(JoinSoundData(&alias, &a.slot, &dest.slot), 0);
  EXPECT_EQ(dest.bytes, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(JoinSoundData(nullptr, &a.slot, &a.slot), 0);
  EXPECT_EQ(JoinSoundData(&dest.slot, &a.slot, &a.slot), 1);  // one sound twice
  EXPECT_EQ(dest.bytes[11], 0xA1);
  EXPECT_EQ(dest.bytes[12], 0);
}

TEST_F(Sound3DTest, CopyIntoASlotPlaysWhatFitsThenSilence) {
  ASSERT_EQ(Install(68, Constant(100, 1), 22050, 1), 1);
  std::vector<int16_t> ramp = Ramp(60, 3);
  Record source(120, 0, 22050, 0);
  std::memcpy(source.bytes.data(), ramp.data(), 120);  // 60 frames; the slot holds 100
  // The slot held 1 in all 100 frames, so the 0 at frame 60 shows that the copy clears what the 60
  // new frames do not cover.
  ASSERT_EQ(CopySoundDataToBuffer(&gSound.slots[68], &source.slot), 1);
  PlaySoundRaw(68, 0, 0, 0, 0);
  Mix mix = Run(100);
  EXPECT_EQ(mix.Left(59), 59 * 3);
  EXPECT_EQ(mix.Left(60), 0);

  Record stereo(120, 1, 22050, 0), fast(120, 0, 44100, 0), none(120, 0, 22050, 0, false);
  EXPECT_EQ(CopySoundDataToBuffer(&gSound.slots[68], &stereo.slot), 0);
  EXPECT_EQ(CopySoundDataToBuffer(&gSound.slots[68], &fast.slot), 0);
  EXPECT_EQ(CopySoundDataToBuffer(&gSound.slots[68], &none.slot), 0);
  EXPECT_EQ(CopySoundDataToBuffer(&gSound.slots[69], &source.slot), 0);  // no storage
  SoundSlot outside = gSound.slots[68];  // a record outside the table has no voice
  EXPECT_EQ(CopySoundDataToBuffer(&outside, &source.slot), 0);
  // Length, rate and channels agree with slot 68 here, which leaves the shared buffer as the
  // reason for the refusal.
  SoundSlot self{};
  self.memoryCopy = reinterpret_cast<uint8_t*>(gSound.slots[68].buffer);
  self.bufferBytes = 200;
  self.sampleRate = 22050;
  EXPECT_EQ(CopySoundDataToBuffer(&gSound.slots[68], &self), 0);
}

class JoinedPlayTest : public Sound3DTest {
 protected:
  void SetUp() override {
    Sound3DTest::SetUp();
    ASSERT_EQ(InstallMemory(70, Ramp(100, 2), 22050, 1), 1);
    ASSERT_EQ(InstallMemory(71, Constant(50, -7), 22050, 1), 1);
    ASSERT_EQ(InstallMemory(72, Constant(50, 9, 2), 22050, 2), 1);  // stereo
    // Joined sounds play in slots 251 to 254, tried in that order. These are mono, so a stereo
    // join cannot go into them.
    for (int slot = 251; slot <= 254; ++slot)
      ASSERT_EQ(CreateEmptySoundBuffer(slot, 1000, 0, 0), 1);  // 500 frames, placeable
    const float origin[3] = {0, 0, 0}, front[3] = {0, 0, 1}, top[3] = {0, 1, 0};
    SetSoundListener(origin, front, top);
  }
};

TEST_F(JoinedPlayTest, PlaysBothPartsInTheFirstIdleSlotPlaced) {
  ASSERT_EQ(PlayJoinedSound3D(70, 71, 0, 0, 0, 10, 0), 1);
  EXPECT_EQ(IsSoundPlaying(251), 1);
  // The scratch record follows the current pair: (100 + 50) frames x 2 bytes = 300 here, and (50 +
  // 50) x 2 = 200 for the pair further down.
  EXPECT_EQ(gSound.joinScratch.bufferBytes, 300);  // sized to the two parts
  Mix mix = Run(500);
  EXPECT_EQ(mix.Left(99), 99 * 2);
  EXPECT_EQ(mix.Left(100), -7);
  EXPECT_EQ(mix.Right(149), -7);
  EXPECT_EQ(mix.Left(150), 0);
  EXPECT_EQ(IsSoundPlaying(251), 0);

  // Busy slots are passed over; placed as asked; a fifth at once finds none.
  const float right[3] = {1000, 0, 0};
  // Looping keeps each slot busy, so the next call has to move on to the following one. The four
  // copies of -7 then add up to -28 in the mix before gain.
  for (int slot = 251; slot <= 254; ++slot) {
    ASSERT_EQ(PlayJoinedSound3DAt(71, 71, right, 10, 1), 1) << slot;
    EXPECT_EQ(IsSoundPlaying(slot), 1);
  }
  EXPECT_EQ(gSound.joinScratch.bufferBytes, 200);
  Mix placed = Run(1);
  EXPECT_NEAR(placed.Left(0), 4 * -7 * Gain(-2002), 1.0);
  EXPECT_NEAR(placed.Right(0), 4 * -7 * Gain(-2), 1.0);
  EXPECT_EQ(PlayJoinedSound3D(70, 71, 0, 0, 0, 10, 0), 0);
  EXPECT_EQ(PlayJoinedSound3DAt(70, 71, nullptr, 10, 0), 0);
}

TEST_F(JoinedPlayTest, LongerThanTheSlotIsCutAndRefusedJoinsStartNothing) {
  ASSERT_EQ(InstallMemory(73, Ramp(480, 1), 22050, 1), 1);
  ASSERT_EQ(PlayJoinedSound3D(73, 70, 0, 0, 0, 10, 0), 1);  // 580 frames into 500
  Mix mix = Run(501);
  EXPECT_EQ(mix.Left(479), 479);
  // Frame 499 is the second part's frame 499 - 480 = 19, the last that fits; the other 80 are
  // dropped.
  EXPECT_EQ(mix.Left(499), 19 * 2);
  EXPECT_EQ(mix.Left(500), 0);

  EXPECT_EQ(PlayJoinedSound3D(70, 72, 0, 0, 0, 10, 0), 0);  // mono with stereo
  EXPECT_EQ(PlayJoinedSound3D(72, 72, 0, 0, 0, 10, 0), 0);  // stereo into mono slots
  EXPECT_EQ(PlayJoinedSound3D(70, 251, 0, 0, 0, 10, 0), 0);  // a part without memory copy
  EXPECT_EQ(PlayJoinedSound3D(70, 256, 0, 0, 0, 10, 0), 0);
  EXPECT_EQ(PlayJoinedSound3D(-1, 70, 0, 0, 0, 10, 0), 0);
  for (int slot = 251; slot <= 254; ++slot) EXPECT_EQ(IsSoundPlaying(slot), 0) << slot;
}

TEST_F(Sound3DTest, JoinedPlayNeedsASlotWithABuffer) {
  ASSERT_EQ(InstallMemory(70, Ramp(100, 2), 22050, 1), 1);
  // This fixture makes none of the slots 251 to 254, so there is nowhere to play. Slot 252 then
  // gets memory but no voice, which does not make it usable either.
  EXPECT_EQ(PlayJoinedSound3D(70, 70, 0, 0, 0, 10, 0), 0);
  ASSERT_EQ(CreateSoundBuffer(252, 1000, 22050, 16, 2, 0, 1), 1);  // memory only: not played
  EXPECT_EQ(PlayJoinedSound3D(70, 70, 0, 0, 0, 10, 0), 0);
  EXPECT_EQ(gSound.slots[252].memoryCopy[0], 0);
}

}  // namespace
}  // namespace tc::test
