#include "audio/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/mixer.h"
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

SoundState gSound;

namespace {

constexpr float kPanCentreX = 450.0f;     // half the 900-wide screen
constexpr float kVolumeReferenceY = 700.0f;
constexpr double kPanPerPixel = 4.0;
constexpr double kVolumePerPixel = -0.01;
constexpr int64_t kHundredthsPerLevel = 600;
constexpr uint32_t kSilentLevel = 9;
constexpr int kEmptySoundRate = 22050;
constexpr int32_t kEmptySoundBytes = 220500;  // 5 s of 16-bit mono

// The open device while its platform is still the current one. A platform that went away with
// the device still open (a start-up that stopped half way) is never called again.
plat::Platform* Device() {
  if (gSound.device != nullptr && gSound.device != plat::Current()) {
    gSound.device = nullptr;
    gSound.deviceOk = 0;
  }
  return gSound.device;
}

bool DeviceOk() { return Device() != nullptr && gSound.deviceOk; }

void CloseDevice() {
  if (plat::Platform* device = Device()) device->CloseAudio();
  gSound.device = nullptr;
  gSound.deviceOk = 0;
}

// Voice changes and queries: short, and never around a copy of PCM.
class DeviceLock {
 public:
  DeviceLock() : device_(Device()) {
    if (device_ != nullptr) device_->LockAudio();
  }
  ~DeviceLock() {
    if (device_ != nullptr) device_->UnlockAudio();
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  plat::Platform* device_;
};

void MixInto(void* user, int16_t* out, int frames) { static_cast<Mixer*>(user)->Mix(out, frames); }

bool InRange(int slot) { return slot >= 0 && slot < kSoundSlots; }

int BlockOf(const SoundSlot& s) { return s.stereo ? 4 : 2; }

bool HasStorage(const SoundSlot& s) { return s.buffer != nullptr || s.memoryCopy != nullptr; }

// Takes the slot's voice away before its PCM goes.
void ReleaseBuffer(int slot) {
  SoundSlot& s = gSound.slots[slot];
  {
    DeviceLock lock;
    gSound.mixer.Empty(slot);
  }
  MemFree(s.buffer);
  MemFree(s.memoryCopy);
  s.buffer = nullptr;
  s.memoryCopy = nullptr;
}

// Hands the slot's filled buffer to its voice.
void Publish(int slot) {
  const SoundSlot& s = gSound.slots[slot];
  if (s.buffer == nullptr) return;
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
  const size_t n = static_cast<size_t>(std::min<int64_t>(bytes, s.bufferBytes));
  std::memcpy(dst, pcm, n);
  std::memset(dst + n, 0, static_cast<size_t>(s.bufferBytes) - n);
  Publish(slot);
  return 1;
}

int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

void ReleaseSound() {
  CloseDevice();
  gSound.mixer.EmptyAll();
  for (SoundSlot& s : gSound.slots) {
    MemFree(s.buffer);
    MemFree(s.memoryCopy);
    MemFree(s.decoded.pcm);
    s = SoundSlot{};
  }
  std::memset(gSound.slotNames, 0, sizeof gSound.slotNames);
}

int SoundInit() {
  ReleaseSound();
  plat::Platform* platform = plat::Current();
  if (platform == nullptr || !platform->OpenAudio(&MixInto, &gSound.mixer)) return 0;
  gSound.device = platform;
  gSound.deviceOk = 1;
  return 1;
}

int LoadAllSounds(void (*tick)()) {
  int ok = 1;
  for (const SoundTableEntry& row : kSoundTable) {
    if (row.name[0] == '\0') continue;
    if (tick != nullptr) tick();
    if (!InRange(row.slot)) {
      ok = 0;
      continue;
    }
    if (row.decode) {
      DecodedSoundInfo& info = gSound.slots[row.slot].decoded;
      MemFree(info.pcm);  // a slot's file is decoded again only when the table is loaded again
      info = DecodedSoundInfo{};
      if (!DecodeWacToPcm(row.name, &info, 0)) ok = 0;
      // Whatever was decoded still plays.
      CreateBufferFromPcm(&info, row.slot, 0, row.memoryOnly);
      if (row.slot == kMenuMusicSlot)
        PlaySoundAt(kMenuMusicSlot, kDefaultSoundX, kDefaultSoundY, 0, 0, 0);
    } else if (row.emptyBuffer) {
      if (!CreateEmptySoundBuffer(row.slot, kEmptySoundBytes, 0, row.memoryOnly)) ok = 0;
    } else if (!LoadSoundSlot(row.name, row.slot, 0, row.memoryOnly)) {
      ok = 0;
    }
  }
  return ok;
}

void PlaySoundAt(int slot, float x, float y, int, int restart, int loop) {
  if (!InRange(slot)) return;
  const int32_t pan = TruncToInt((x - kPanCentreX) * kPanPerPixel);
  const int32_t volume = std::min(TruncToInt(kVolumePerPixel * (kVolumeReferenceY - y)), 0);
  PlaySoundRaw(slot, pan, volume, restart, loop);
}

int PlaySoundRaw(int slot, int pan, int volume, int restart, int loop) {
  if (gSound.muted || !DeviceOk()) return 1;
  if (!InRange(slot)) return 0;
  const bool music = slot >= kFirstMusicSlot;
  const uint32_t on = gScoreFile.settings[music ? kSettingMusicOn : kSettingSoundOn];
  const uint32_t level = gScoreFile.settings[music ? kSettingMusicVolume : kSettingSoundVolume];
  if (on == 0 || level >= kSilentLevel) return 1;
  const int32_t panned = std::clamp(pan, -10000, 10000);
  const int32_t attenuated = static_cast<int32_t>(
      std::clamp<int64_t>(volume - static_cast<int64_t>(level) * kHundredthsPerLevel, -10000, 0));
  if (gSound.slots[slot].buffer == nullptr) return 1;
  DeviceLock lock;
  if (!gSound.mixer.IsPlaying(slot)) {
    gSound.mixer.SetPan(slot, panned);
    gSound.mixer.SetVolume(slot, attenuated);
    gSound.mixer.Play(slot, loop != 0);
  } else if (restart) {
    // A restarted loop plays once more, without its loop.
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

int StopAllSounds() {
  DeviceLock lock;
  for (int slot = 0; slot < kSoundSlots; ++slot)
    if (gSound.slots[slot].buffer != nullptr) gSound.mixer.Stop(slot);
  return 1;
}

void SoundShutdown() {
  StopAllSounds();
  CloseDevice();
  gSound.mixer.EmptyAll();
  // Memory copies and decoded PCM stay for the rest of the process.
  for (SoundSlot& s : gSound.slots) {
    MemFree(s.buffer);
    s.buffer = nullptr;
  }
}

int CreateSoundBuffer(int slot, int32_t bytes, int rate, int bits, int blockAlign, int stereo,
                      int memoryOnly) {
  if (!DeviceOk() || !InRange(slot)) return 0;
  // The voices play 16-bit mono or stereo only.
  if (bytes <= 0 || bits != 16 || blockAlign != (stereo ? 4 : 2) || rate <= 0 ||
      rate > kMixerMaxRate)
    return 0;
  ReleaseBuffer(slot);
  SoundSlot& s = gSound.slots[slot];
  s.stereo = stereo ? 1 : 0;
  s.sampleRate = rate;
  s.bufferBytes = bytes;
  uint8_t* block = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bytes)));
  if (block == nullptr) return 0;
  std::memset(block, 0, static_cast<size_t>(bytes));
  if (memoryOnly)
    s.memoryCopy = block;
  else
    s.buffer = reinterpret_cast<int16_t*>(block);
  return 1;
}

int CreateBufferFromPcm(const DecodedSoundInfo* info, int slot, int restore, int memoryOnly) {
  if (!InRange(slot) || info == nullptr || info->pcm == nullptr || info->pcmBytes <= 0) return 0;
  const int stereo = info->channels > 1 ? 1 : 0;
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
    const size_t n = std::min(std::strlen(name), static_cast<size_t>(kSoundSlotNameSize - 1));
    std::memcpy(stored, name, n);
    stored[n] = '\0';
  }
  const SoundSlot& s = gSound.slots[slot];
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
    if (buffered) ok = FillFromMemory(slot, file + wave.dataOffset, bytes);
  }
  MemFree(file);
  return ok;
}

}  // namespace tc
