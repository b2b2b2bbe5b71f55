// The sound layer: 256 slots of PCM played by number over the platform's audio device, loaded
// once at start-up from the sound table. Slots below 200 are effects, 200 to 202 the music.
// Without a device every call does nothing and the game runs silent.
#pragma once

#include <cstdint>

#include "audio/mixer.h"
#include "audio/mpeg/decoder.h"

namespace tc::plat {
class Platform;
}

namespace tc {

constexpr int kSoundSlots = 256;
constexpr int kFirstMusicSlot = 200;
constexpr int kMenuMusicSlot = 200;
constexpr int kSoundNameSize = 68;
constexpr int kSoundSlotNameSize = 256;   // the file name a slot was last loaded from
constexpr float kDefaultSoundX = 500.0f;  // the position of sounds that are not panned
constexpr float kDefaultSoundY = 500.0f;

struct SoundSlot {
  int32_t stereo;
  int32_t sampleRate;
  int32_t bufferBytes;
  int16_t* buffer;      // the slot's own copy of its PCM, played by the slot's voice; or null
  uint8_t* memoryCopy;  // a memory-only sound: bufferBytes bytes that are never played
  DecodedSoundInfo decoded;
};

struct SoundTableEntry {
  int32_t slot;
  int32_t decode;  // the file is MPEG audio to decode; else a WAVE file
  char name[kSoundNameSize];
  int32_t threeD;       // unused by the game's rows: there is no 3-D sound
  int32_t emptyBuffer;  // a silent 220,500-byte buffer instead of a file
  int32_t memoryOnly;
  int32_t spare;
};

extern const SoundTableEntry kSoundTable[kSoundSlots];

// Everything the sound layer changes while it runs.
struct SoundState {
  SoundSlot slots[kSoundSlots];
  int deviceOk = 0;  // 1 while the device is open
  int muted = 0;
  Mixer mixer;
  plat::Platform* device = nullptr;  // the platform whose device is open
  char slotNames[kSoundSlots][kSoundSlotNameSize];
};
extern SoundState gSound;

int SoundInit();  // empties every slot and opens the device: 1, or 0 without a device
// Loads every row of the table; 1 when every row loaded. `tick` runs before each row.
int LoadAllSounds(void (*tick)() = nullptr);
// Pans by x around 450, softens above y 700 (ignored is not read).
void PlaySoundAt(int slot, float x, float y, int ignored, int restart, int loop);
int PlaySoundRaw(int slot, int pan, int volume, int restart, int loop);
int StopSound(int slot);      // stops and rewinds
int IsSoundPlaying(int slot);
int StopAllSounds();          // stops without rewinding
void SoundShutdown();         // closes the device and frees the slot buffers
void ReleaseSound();          // closes the device and frees everything every slot holds

int CreateSoundBuffer(int slot, int32_t bytes, int rate, int bits, int blockAlign, int stereo,
                      int memoryOnly);
int CreateBufferFromPcm(const DecodedSoundInfo* info, int slot, int restore, int memoryOnly);
int CreateEmptySoundBuffer(int slot, int32_t bytes, int restore, int memoryOnly);
int LoadSoundSlot(const char* name, int slot, int restore, int memoryOnly);
int LoadWaveFile(const char* name, int slot, int restore, int memoryOnly);

}  // namespace tc
