/*
 * Holds the table of game sounds and runs their life from load to play: PCM is decoded or read
 * from a wave file, copied into a slot's storage, handed to the mixer voice of the same number and
 * played flat or placed in 3D. All state sits in gSound, whose mixer the platform's audio callback
 * reads, so voices are changed under the device lock and a voice is emptied before its PCM is
 * written or freed. SoundInit comes first, since no storage can be created without an open device.
 * Most play calls answer 1 when there is simply nothing to hear (muted, no device, no buffer) and
 * keep 0 for a request that cannot be met.
 */
#include "audio/sound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/mixer.h"
#include "audio/sound_decodes.h"
#include "audio/wave.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/score_file.h"
#include "platform/platform.h"

namespace tc {

// Every row decodes a .wac file; the four ball-step slots share one file.
const SoundTableEntry kSoundTable[kSoundSlots] = {
    {0, 1, "RES\\WAVE\\menuclick.wac", 0, 0, 0, 0},
    {1, 1, "RES\\WAVE\\addscore.wac", 0, 0, 0, 0},
    {2, 1, "RES\\WAVE\\flight_away.wac", 0, 0, 0, 0},
    {3, 1, "RES\\WAVE\\correctmove.wac", 0, 0, 0, 0},
    {4, 1, "RES\\WAVE\\emptyclick.wac", 0, 0, 0, 0},
    {5, 1, "RES\\WAVE\\newlevel.wac", 0, 0, 0, 0},
    {6, 1, "RES\\WAVE\\wrongmove.wac", 0, 0, 0, 0},
    {7, 1, "RES\\WAVE\\selpiece.wac", 0, 0, 0, 0},
    {8, 1, "RES\\WAVE\\gameover.wac", 0, 0, 0, 0},
    {10, 1, "RES\\WAVE\\ball_steps.wac", 0, 0, 0, 0},
    {11, 1, "RES\\WAVE\\ball_steps.wac", 0, 0, 0, 0},
    {12, 1, "RES\\WAVE\\ball_steps.wac", 0, 0, 0, 0},
    {13, 1, "RES\\WAVE\\ball_steps.wac", 0, 0, 0, 0},
    {15, 1, "RES\\WAVE\\hammer.wac", 0, 0, 0, 0},
    {16, 1, "RES\\WAVE\\lightnin.wac", 0, 0, 0, 0},
    {201, 1, "RES\\WAVE\\COUNTRY.WAC", 0, 0, 0, 0},
    {202, 1, "RES\\WAVE\\ONWARDS.WAC", 0, 0, 0, 0},
    {200, 1, "RES\\WAVE\\SCENES.WAC", 0, 0, 0, 0},
    {-1, 0, "", 0, 0, 0, 0},
};

// The one state of the module. Its mixer is also reached through the pointer given to OpenAudio,
// so it has to outlive the open device.
SoundState gSound;

namespace {

constexpr float kPanCentreX = 450.0f;     // half the 900-wide screen
constexpr float kVolumeReferenceY = 700.0f;
constexpr double kPanPerPixel = 4.0;
constexpr double kVolumePerPixel = -0.01;
constexpr int64_t kHundredthsPerLevel = 600;
// Silence at this level comes from the early return in PlaySoundRaw, not from the sum: the highest
// level that still plays is 8, which takes off 8 x 600 = 4800.
constexpr uint32_t kSilentLevel = 9;
constexpr int kEmptySoundRate = 22050;
constexpr int32_t kEmptySoundBytes = 220500;  // 5 s of 16-bit mono
constexpr float kListenerDistanceFactor = 0.0030816642f;
constexpr float kListenerRolloff = 0.001f;
// Runs the other way from the settings' levels: here a higher level is louder, and 10 takes
// nothing off.
constexpr int kTopLevel3D = 10;
constexpr int64_t kHundredthsPerLevel3D = 400;
// These slots are indexed without a range check, so both ends must stay below kSoundSlots. Their
// number is also how many joined sounds can play at once.
constexpr int kFirstJoinSlot = 251;
constexpr int kLastJoinSlot = 254;

// The open device while its platform is still the current one. A platform that went away with
// the device still open (a start-up that stopped half way) is never called again.
plat::Platform* Device() {
  if (gSound.device != nullptr && gSound.device != plat::Current()) {
    gSound.device = nullptr;
    gSound.deviceOk = 0;
  }
  return gSound.device;
}

// Device() has to run first, as it may clear deviceOk when the platform has changed.
bool DeviceOk() { return Device() != nullptr && gSound.deviceOk; }

// Goes through Device(), so a platform that is no longer current is not called; the two fields are
// cleared either way.
void CloseDevice() {
  if (plat::Platform* device = Device()) device->CloseAudio();
  gSound.device = nullptr;
  gSound.deviceOk = 0;
}

// Voice changes and queries: short, and never around a copy of PCM.
class DeviceLock {
 public:
  // Keeps the device it locked, so the unlock reaches the same one whatever Device() would answer
  // later. With no device it locks nothing and the code under it still runs.
  DeviceLock() : device_(Device()) {
    if (device_ != nullptr) device_->LockAudio();
  }
  ~DeviceLock() {
    if (device_ != nullptr) device_->UnlockAudio();
  }
  // A copy would unlock the same device twice.
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  plat::Platform* device_;
};

// The callback given to OpenAudio; user is the address of gSound.mixer passed along with it.
void MixInto(void* user, int16_t* out, int frames) { static_cast<Mixer*>(user)->Mix(out, frames); }

bool InRange(int slot) { return slot >= 0 && slot < kSoundSlots; }

// Bytes of one frame of 16-bit samples.
int BlockOf(const SoundSlot& s) { return s.stereo ? 4 : 2; }

// A slot has its PCM in one of two places: buffer, which a voice can play, or memoryCopy, which
// only serves as a source for joining.
bool HasStorage(const SoundSlot& s) { return s.buffer != nullptr || s.memoryCopy != nullptr; }

// Takes the slot's voice away before its PCM goes.
void ReleaseBuffer(int slot) {
  SoundSlot& s = gSound.slots[slot];
  {
    // The inner block ends the lock before the memory is freed; by then the voice no longer refers
    // to it. The slot's decoded PCM is not touched, so it can still fill the next buffer.
    DeviceLock lock;
    gSound.mixer.Empty(slot);
  }
  MemFree(s.buffer);
  MemFree(s.memoryCopy);
  s.buffer = nullptr;
  s.memoryCopy = nullptr;
  s.threeD = 0;
  s.placed = 0;
}

// The sample width needs no check, as CreateSoundBuffer accepts 16 bits only.
bool SameFormat(const SoundSlot& a, const SoundSlot& b) {
  return a.stereo == b.stereo && a.sampleRate == b.sampleRate;
}

// The slot's voice at its placed volume and the listener's view of its position. Under the lock.
void Place(int slot) {
  const SoundSlot& s = gSound.slots[slot];
  const Placement3D p = PlaceSound3D(gSound.listener, s.position3D);
  // Added in 64 bits and then clamped, so two large attenuations cannot wrap round to a loud
  // value. A volume3D of -1200 with an attenuation of -500 gives -1700.
  gSound.mixer.SetVolume(slot, static_cast<int32_t>(std::clamp<int64_t>(
                                   int64_t{s.volume3D} + p.attenuation, kSilentHundredths, 0)));
  gSound.mixer.SetPan(slot, p.pan);
}

// Hands the slot's filled buffer to its voice.
void Publish(int slot) {
  const SoundSlot& s = gSound.slots[slot];
  // A memory-only slot ends here, which lets FillFromMemory call this for both kinds of storage.
  if (s.buffer == nullptr) return;
  // 220500 bytes of mono are 110250 frames; of stereo, 55125.
  const uint32_t frames = static_cast<uint32_t>(s.bufferBytes / BlockOf(s));
  DeviceLock lock;
  gSound.mixer.SetSound(slot, s.buffer, frames, s.stereo ? 2 : 1, s.sampleRate);
}

// Copies PCM into the slot's storage: what fits, the rest of the storage silent.
int FillFromMemory(int slot, const void* pcm, int64_t bytes) {
  SoundSlot& s = gSound.slots[slot];
  if (pcm == nullptr || bytes < 0 || !HasStorage(s)) return 0;
  if (s.buffer != nullptr) {
    DeviceLock lock;
    gSound.mixer.Empty(slot);  // the mix must not read what is being written
  }
  uint8_t* dst = s.buffer != nullptr ? reinterpret_cast<uint8_t*>(s.buffer) : s.memoryCopy;
  // Longer input is cut without counting as a failure. 1000 bytes into a storage of 4000 leave
  // 3000 bytes of silence, and 0 bytes silence the whole of it.
  const size_t n = static_cast<size_t>(std::min<int64_t>(bytes, s.bufferBytes));
  std::memcpy(dst, pcm, n);
  std::memset(dst + n, 0, static_cast<size_t>(s.bufferBytes) - n);
  Publish(slot);
  return 1;
}

int32_t TruncToInt(double v) {
  // NaN would pass through the clamp, and converting it or a value beyond int32 is undefined; the
  // limits of a thousand million fit.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

namespace {

// Every slot emptied and the device closed; the decodes running ahead go on.
void EmptySlots() {
  // The device closes first, because the mixer is emptied and the PCM freed below without the
  // lock.
  CloseDevice();
  gSound.mixer.EmptyAll();
  for (SoundSlot& s : gSound.slots) {
    MemFree(s.buffer);
    MemFree(s.memoryCopy);
    MemFree(s.decoded.pcm);
    s = SoundSlot{};
  }
  // The scratch only ever holds a memoryCopy, so there is no buffer to free.
  MemFree(gSound.joinScratch.memoryCopy);
  gSound.joinScratch = SoundSlot{};
  std::memset(gSound.slotNames, 0, sizeof gSound.slotNames);
}

}  // namespace

void ReleaseSound() {
  // Unlike SoundInit, which leaves running decodes alone so that LoadAllSounds can still take
  // their results.
  FinishSoundDecodes();
  EmptySlots();
}

int SoundInit() {
  // A repeated call therefore starts from blank slots, and a failed one leaves no device: plays
  // then answer 1 without a sound and CreateSoundBuffer refuses.
  EmptySlots();
  plat::Platform* platform = plat::Current();
  if (platform == nullptr || !platform->OpenAudio(&MixInto, &gSound.mixer)) return 0;
  gSound.device = platform;
  gSound.deviceOk = 1;
  gSound.listener = Listener3D{};
  return 1;
}

// A row that fails turns the result to 0 but does not stop the load, so the other sounds are still
// there to play.
int LoadAllSounds(void (*tick)()) {
  int ok = 1;
  for (int index = 0; index < kSoundSlots; ++index) {
    const SoundTableEntry& row = kSoundTable[index];
    // Tested before the slot number, so the closing row with slot -1 is skipped and not counted as
    // a failure.
    if (row.name[0] == '\0') continue;
    // Read by CreateSoundBuffer further down the call, which is how a row decides whether its
    // buffer may be played in 3D. It goes back to 1 after the loop for buffers made later.
    gSound.create3DBuffers = row.threeD;
    if (tick != nullptr) tick();
    if (!InRange(row.slot)) {
      ok = 0;
      continue;
    }
    if (row.decode) {
      DecodedSoundInfo& info = gSound.slots[row.slot].decoded;
      MemFree(info.pcm);  // a slot's file is decoded again only when the table is loaded again
      info = DecodedSoundInfo{};
      int decoded = 0;
      // A result decoded ahead is looked up by table index, not by slot; when there is none, the
      // file is decoded here and the load waits for it.
      if (!TakeSoundDecode(index, &info, &decoded)) decoded = DecodeWacToPcm(row.name, &info, 0);
      if (!decoded) ok = 0;
      // Whatever was decoded still plays.
      CreateBufferFromPcm(&info, row.slot, 0, row.memoryOnly);
      // The music starts as soon as its own row is ready, while later rows are still loading. It
      // is asked to play once, without a loop.
      if (row.slot == kMenuMusicSlot)
        PlaySoundAt(kMenuMusicSlot, kDefaultSoundX, kDefaultSoundY, 0, 0, 0);
    } else if (row.emptyBuffer) {
      if (!CreateEmptySoundBuffer(row.slot, kEmptySoundBytes, 0, row.memoryOnly)) ok = 0;
    } else if (!LoadSoundSlot(row.name, row.slot, 0, row.memoryOnly)) {
      ok = 0;
    }
  }
  gSound.create3DBuffers = 1;
  // Ends what is left of the decodes that no row took.
  FinishSoundDecodes();
  return ok;
}

void PlaySoundAt(int slot, float x, float y, int, int restart, int loop) {
  if (!InRange(slot)) return;
  // x = 900 gives (900 - 450) x 4 = 1800, x = 450 the centre.
  const int32_t pan = TruncToInt((x - kPanCentreX) * kPanPerPixel);
  // y = 0 gives -0.01 x 700 = -7. Below the reference line the product turns positive and is held
  // at 0, as a volume here can only attenuate.
  const int32_t volume = std::min(TruncToInt(kVolumePerPixel * (kVolumeReferenceY - y)), 0);
  PlaySoundRaw(slot, pan, volume, restart, loop);
}

void PlaySoundAtEx(int slot, float x, float y, int, int, int restart, int loop) {
  PlaySoundAt(slot, x, y, 0, restart, loop);
}

int PlaySoundDefaultPan(int slot) {
  // Held within int: a level this high is silent anyway, and the volume is clamped to 0.
  const uint32_t level = gScoreFile.settings[kSettingSoundVolume];
  return PlaySoundRaw(slot, gSound.defaultPan, static_cast<int>(std::min<uint32_t>(level, 10000)),
                      1, 0);
}

int PlaySoundRaw(int slot, int pan, int volume, int restart, int loop) {
  // Comes before the range check, so even a bad slot answers 1 while muted or without a device.
  if (gSound.muted || !DeviceOk()) return 1;
  if (!InRange(slot)) return 0;
  // Slots from kFirstMusicSlot up follow the music switch and level, the others those of the sound
  // effects.
  const bool music = slot >= kFirstMusicSlot;
  const uint32_t on = gScoreFile.settings[music ? kSettingMusicOn : kSettingSoundOn];
  const uint32_t level = gScoreFile.settings[music ? kSettingMusicVolume : kSettingSoundVolume];
  if (on == 0 || level >= kSilentLevel) return 1;
  const int32_t panned = std::clamp(pan, -10000, 10000);
  // A volume of -7 at level 2 becomes -7 - 1200 = -1207. The sum is 64-bit so that a volume near
  // the lowest int cannot wrap.
  const int32_t attenuated = static_cast<int32_t>(
      std::clamp<int64_t>(volume - static_cast<int64_t>(level) * kHundredthsPerLevel, -10000, 0));
  SoundSlot& s = gSound.slots[slot];
  if (s.buffer == nullptr) return 1;
  DeviceLock lock;
  // A voice that is already playing is left wholly alone unless restart is set; not even its pan
  // or volume changes.
  if (!gSound.mixer.IsPlaying(slot)) {
    // No longer a 3D sound: otherwise the next SetSoundListener would overwrite this pan and
    // volume.
    s.placed = 0;
    gSound.mixer.SetPan(slot, panned);
    gSound.mixer.SetVolume(slot, attenuated);
    gSound.mixer.Play(slot, loop != 0);
  } else if (restart) {
    // A restarted loop plays once more, without its loop.
    s.placed = 0;
    gSound.mixer.Stop(slot);
    gSound.mixer.Rewind(slot);
    gSound.mixer.SetPan(slot, panned);
    gSound.mixer.SetVolume(slot, attenuated);
    gSound.mixer.Play(slot, false);
  }
  return 1;
}

int StopSound(int slot) {
  if (gSound.muted || !DeviceOk()) return 1;
  if (!InRange(slot)) return 0;
  if (gSound.slots[slot].buffer == nullptr) return 1;
  DeviceLock lock;
  if (gSound.mixer.IsPlaying(slot)) {
    gSound.mixer.Stop(slot);
    // The next play then starts from the beginning.
    gSound.mixer.Rewind(slot);
  }
  return 1;
}

int IsSoundPlaying(int slot) {
  if (gSound.muted || !DeviceOk() || !InRange(slot) || gSound.slots[slot].buffer == nullptr)
    return 0;
  DeviceLock lock;
  return gSound.mixer.IsPlaying(slot) ? 1 : 0;
}

// Neither the mute flag nor a missing device stops this, and the voices are not rewound as
// StopSound does.
int StopAllSounds() {
  DeviceLock lock;
  for (int slot = 0; slot < kSoundSlots; ++slot)
    if (gSound.slots[slot].buffer != nullptr) gSound.mixer.Stop(slot);
  return 1;
}

void SoundShutdown() {
  StopAllSounds();
  // Closing the device and emptying the voices must both precede the frees below, or a mix could
  // read freed PCM.
  CloseDevice();
  gSound.mixer.EmptyAll();
  // Memory copies and decoded PCM stay for the rest of the process.
  for (SoundSlot& s : gSound.slots) {
    MemFree(s.buffer);
    s.buffer = nullptr;
    s.threeD = 0;
    s.placed = 0;
  }
}

int CreateSoundBuffer(int slot, int32_t bytes, int rate, int bits, int blockAlign, int stereo,
                      int memoryOnly) {
  // An open device is needed even for a memory-only slot, which has no voice.
  if (!DeviceOk() || !InRange(slot)) return 0;
  // The voices play 16-bit mono or stereo only.
  if (bytes <= 0 || bits != 16 || blockAlign != (stereo ? 4 : 2) || rate <= 0 ||
      rate > kMixerMaxRate)
    return 0;
  // Only now, with the arguments accepted, is the old storage given up: a refused call leaves the
  // slot as it was, but a failed allocation below leaves it without storage.
  ReleaseBuffer(slot);
  SoundSlot& s = gSound.slots[slot];
  s.stereo = stereo ? 1 : 0;
  s.sampleRate = rate;
  s.bufferBytes = bytes;
  uint8_t* block = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bytes)));
  if (block == nullptr) return 0;
  // The voice is not told of the buffer here; that is left to Publish, once it is filled.
  std::memset(block, 0, static_cast<size_t>(bytes));
  if (memoryOnly) {
    s.memoryCopy = block;
  } else {
    s.buffer = reinterpret_cast<int16_t*>(block);
    // PlaySound3D refuses a slot without this flag.
    s.threeD = gSound.create3DBuffers ? 1 : 0;
  }
  return 1;
}

int CreateBufferFromPcm(const DecodedSoundInfo* info, int slot, int restore, int memoryOnly) {
  if (!InRange(slot) || info == nullptr || info->pcm == nullptr || info->pcmBytes <= 0) return 0;
  const int stereo = info->channels > 1 ? 1 : 0;
  // A restore refills the storage that is there and keeps its size and format; otherwise the slot
  // is rebuilt to fit the PCM. info may be the slot's own decoded record, since rebuilding frees
  // only the storage.
  if (restore) {
    if (!HasStorage(gSound.slots[slot])) return 0;
  } else if (!CreateSoundBuffer(slot, info->pcmBytes, info->sampleRate, 16, stereo ? 4 : 2, stereo,
                                memoryOnly)) {
    return 0;
  }
  return FillFromMemory(slot, info->pcm, info->pcmBytes);
}

int CreateEmptySoundBuffer(int slot, int32_t bytes, int restore, int memoryOnly) {
  if (!InRange(slot)) return 0;
  // Nothing to refill, so a restore only tells whether the storage still exists.
  if (restore) return HasStorage(gSound.slots[slot]) ? 1 : 0;
  if (!CreateSoundBuffer(slot, bytes, kEmptySoundRate, 16, 2, 0, memoryOnly)) return 0;
  Publish(slot);  // silence from the start: nothing is written into it later
  return 1;
}

int LoadSoundSlot(const char* name, int slot, int restore, int memoryOnly) {
  if (!InRange(slot)) return 0;
  char* stored = gSound.slotNames[slot];
  if (!restore) {
    if (name == nullptr) return 0;
    // The name is kept, cut to fit with its terminator, because a later restore loads from this
    // copy and ignores the name argument.
    const size_t n = std::min(std::strlen(name), static_cast<size_t>(kSoundSlotNameSize - 1));
    std::memcpy(stored, name, n);
    stored[n] = '\0';
  }
  const SoundSlot& s = gSound.slots[slot];
  // Runs before the wave load, so a wave file that loads replaces the decoded PCM.
  if (s.decoded.pcm != nullptr) CreateBufferFromPcm(&s.decoded, slot, restore, memoryOnly);
  return LoadWaveFile(stored, slot, restore, memoryOnly);
}

int LoadWaveFile(const char* name, int slot, int restore, int memoryOnly) {
  if (!InRange(slot) || name == nullptr) return 0;
  int32_t size = 0;
  uint8_t* file = static_cast<uint8_t*>(LoadFileToMemory(name, &size));
  if (file == nullptr) return 0;
  WaveInfo wave;
  int ok = 0;
  if (ParseWave(file, static_cast<size_t>(size), &wave) == WaveResult::Ok) {
    const WaveFormat& f = wave.format;
    const int stereo = f.channels > 1 ? 1 : 0;
    const int32_t bytes = static_cast<int32_t>(wave.dataBytes);  // within the file's int32 size
    const bool buffered = restore ? HasStorage(gSound.slots[slot])
                                  : CreateSoundBuffer(slot, bytes, static_cast<int>(f.rate), f.bits,
                                                      f.blockAlign, stereo, memoryOnly) != 0;
    // The PCM is copied out of the file image, which is why the image can be freed right after, on
    // success and failure alike.
    if (buffered) ok = FillFromMemory(slot, file + wave.dataOffset, bytes);
  }
  MemFree(file);
  return ok;
}

void SetSoundListener(const float position[3], const float front[3], const float top[3]) {
  if (position == nullptr || front == nullptr || top == nullptr) return;
  Listener3D& l = gSound.listener;
  std::copy_n(position, 3, l.position);
  std::copy_n(front, 3, l.front);
  std::copy_n(top, 3, l.top);
  if (!DeviceOk()) return;
  l.distanceFactor = kListenerDistanceFactor;
  l.rolloff = kListenerRolloff;
  // One lock around the whole loop, so no mix hears some sounds from the old place and some from
  // the new.
  DeviceLock lock;
  // placed marks the slots last started by PlaySound3D; sounds with a plain pan are left as they
  // are.
  for (int slot = 0; slot < kSoundSlots; ++slot)
    if (gSound.slots[slot].placed) Place(slot);
}

// Only level sets the loudness here; the on switches and volume levels of the settings are not
// consulted.
int PlaySound3D(int slot, const float position[3], int level, int loop) {
  if (gSound.muted || !DeviceOk()) return 1;
  if (!InRange(slot) || position == nullptr) return 0;
  if (level < 1) return 1;
  SoundSlot& s = gSound.slots[slot];
  if (s.buffer == nullptr) return 1;
  if (!s.threeD) return 0;
  DeviceLock lock;
  // A playing sound is neither moved nor restarted, and its stored position and volume stay.
  if (gSound.mixer.IsPlaying(slot)) return 1;
  std::copy_n(position, 3, s.position3D);
  // Level 10 gives 0, level 7 gives -3 x 400 = -1200, and level 12 would give +800 and is held at
  // 0.
  s.volume3D = static_cast<int32_t>(std::clamp<int64_t>(
      -(kTopLevel3D - int64_t{level}) * kHundredthsPerLevel3D, kSilentHundredths, 0));
  s.placed = 1;
  Place(slot);
  gSound.mixer.Play(slot, loop != 0);
  return 1;
}

int PlaySound3DAt(int slot, float x, float y, float z, int level, int loop) {
  gSound.position3D[0] = x;
  gSound.position3D[1] = y;
  gSound.position3D[2] = z;
  return PlaySound3D(slot, gSound.position3D, level, loop);
}

// Works on memory copies alone. Every check comes before the first write, so a refusal leaves the
// destination unchanged.
int JoinSoundData(SoundSlot* destination, const SoundSlot* a, const SoundSlot* b) {
  if (destination == nullptr || a == nullptr || b == nullptr) return 0;
  if (destination->memoryCopy == nullptr || a->memoryCopy == nullptr || b->memoryCopy == nullptr)
    return 0;
  // Zeroing the destination first would wipe a source that is the destination.
  if (destination->memoryCopy == a->memoryCopy || destination->memoryCopy == b->memoryCopy)
    return 0;
  if (a->bufferBytes < 0 || b->bufferBytes < 0 || !SameFormat(*a, *b)) return 0;
  // b must start on a frame of its own, or every sample of it is heard split in two.
  if (a->bufferBytes % BlockOf(*a) != 0) return 0;
  if (int64_t{a->bufferBytes} + b->bufferBytes > destination->bufferBytes) return 0;
  // Sources of 1000 and 600 bytes in a destination of 2000 leave the last 400 silent.
  std::memset(destination->memoryCopy, 0, static_cast<size_t>(destination->bufferBytes));
  std::memcpy(destination->memoryCopy, a->memoryCopy, static_cast<size_t>(a->bufferBytes));
  std::memcpy(destination->memoryCopy + a->bufferBytes, b->memoryCopy,
              static_cast<size_t>(b->bufferBytes));
  // Takes on the sources' format, which CopySoundDataToBuffer compares with that of the slot to be
  // played.
  destination->stereo = a->stereo;
  destination->sampleRate = a->sampleRate;
  return 1;
}

int CopySoundDataToBuffer(SoundSlot* destination, const SoundSlot* source) {
  if (destination == nullptr || source == nullptr || source->memoryCopy == nullptr ||
      source->bufferBytes < 0)
    return 0;
  // Only a slot of the table has a voice that must let go of its PCM while it is written.
  const std::ptrdiff_t slot = destination - gSound.slots;
  if (slot < 0 || slot >= kSoundSlots || !HasStorage(*destination)) return 0;
  if (!SameFormat(*destination, *source)) return 0;
  // memcpy must not be given overlapping blocks. The source pointer is known not to be null here,
  // so a destination's null pointer cannot match it.
  if (reinterpret_cast<const uint8_t*>(destination->buffer) == source->memoryCopy ||
      destination->memoryCopy == source->memoryCopy)
    return 0;
  // A source longer than the slot's storage is cut to fit, a shorter one padded with silence.
  return FillFromMemory(static_cast<int>(slot), source->memoryCopy, source->bufferBytes);
}

namespace {

// The scratch holds exactly `bytes` bytes afterwards, or nothing when they cannot be had.
bool SizeJoinScratch(int64_t bytes) {
  SoundSlot& scratch = gSound.joinScratch;
  // Kept between calls: 3000 + 5000 bytes can reuse the scratch of an earlier 8000. The size must
  // match exactly because the copy into the voice's slot takes the whole scratch; JoinSoundData
  // clears the old contents.
  if (scratch.memoryCopy != nullptr && scratch.bufferBytes == bytes) return true;
  MemFree(scratch.memoryCopy);
  scratch = SoundSlot{};
  if (bytes <= 0 || bytes > INT32_MAX) return false;
  scratch.memoryCopy = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bytes)));
  if (scratch.memoryCopy == nullptr) return false;
  scratch.bufferBytes = static_cast<int32_t>(bytes);
  return true;
}

}  // namespace

// Joins a and b in the scratch, copies the result into a free join slot and plays that slot in 3D.
// Both sources must be memory-only slots of one format, and the join slots must already have 3D
// buffers of that format, as none is created here.
int PlayJoinedSound3D(int a, int b, float x, float y, float z, int level, int loop) {
  if (gSound.muted || !DeviceOk()) return 1;
  if (!InRange(a) || !InRange(b)) return 0;
  int slot = -1;
  {
    // Held only for the search, since the copy that follows takes the lock itself and must not run
    // under it.
    DeviceLock lock;
    for (int k = kFirstJoinSlot; k <= kLastJoinSlot && slot < 0; ++k)
      if (gSound.slots[k].buffer != nullptr && !gSound.mixer.IsPlaying(k)) slot = k;
  }
  // All join slots are busy or without a buffer; a playing one is not cut off to make room.
  if (slot < 0) return 0;
  const SoundSlot& first = gSound.slots[a];
  const SoundSlot& second = gSound.slots[b];
  if (!SizeJoinScratch(int64_t{first.bufferBytes} + second.bufferBytes)) return 0;
  if (!JoinSoundData(&gSound.joinScratch, &first, &second)) return 0;
  if (!CopySoundDataToBuffer(&gSound.slots[slot], &gSound.joinScratch)) return 0;
  return PlaySound3DAt(slot, x, y, z, level, loop);
}

int PlayJoinedSound3DAt(int a, int b, const float position[3], int level, int loop) {
  // Checked here because the coordinates are read before the call, so a null position answers 0
  // even while muted.
  if (position == nullptr) return 0;
  return PlayJoinedSound3D(a, b, position[0], position[1], position[2], level, loop);
}

}  // namespace tc
