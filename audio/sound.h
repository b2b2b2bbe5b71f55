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
  int32_t threeD;       // the buffer was made while create3DBuffers was set: it may be placed
  int32_t placed;       // last started by PlaySound3D: it follows the listener
  int32_t volume3D;     // the volume it was placed with, before the distance
  float position3D[3];  // where it was placed
};

struct SoundTableEntry {
  int32_t slot;
  int32_t decode;  // the file is MPEG audio to decode; else a WAVE file
  char name[kSoundNameSize];
  int32_t threeD;       // the slot's buffer may be placed in 3-D (none of the game's rows)
  int32_t emptyBuffer;  // a silent 220,500-byte buffer instead of a file
  int32_t memoryOnly;
  int32_t spare;
};

extern const SoundTableEntry kSoundTable[kSoundSlots];

struct SoundDecodeJobs;  // the table's decodes running ahead (sound_decodes.h)

// Everything the sound layer changes while it runs.
struct SoundState {
  SoundSlot slots[kSoundSlots];
  int deviceOk = 0;  // 1 while the device is open
  int muted = 0;
  Mixer mixer;
  plat::Platform* device = nullptr;  // the platform whose device is open
  char slotNames[kSoundSlots][kSoundSlotNameSize];
  int create3DBuffers = 1;     // buffers made now may be placed; each table row sets it
  Listener3D listener;         // where positioned sounds are heard from
  float position3D[3] = {};    // the position PlaySound3DAt passes on
  int32_t defaultPan = 0;      // of PlaySoundDefaultPan
  SoundSlot joinScratch = {};  // the two sounds of PlayJoinedSound3D, joined
  SoundDecodeJobs* decodeJobs = nullptr;  // StartSoundDecodes's, until LoadAllSounds ends
};
extern SoundState gSound;

int SoundInit();  // empties every slot and opens the device: 1, or 0 without a device
// Loads every row of the table; 1 when every row loaded. `tick` runs before each row. The rows
// decoded ahead (StartSoundDecodes) are taken from there; the decodes are finished afterwards.
int LoadAllSounds(void (*tick)() = nullptr);
// Pans by x around 450, softens above y 700 (ignored is not read).
void PlaySoundAt(int slot, float x, float y, int ignored, int restart, int loop);
void PlaySoundAtEx(int slot, float x, float y, int ignored, int ignored2, int restart, int loop);
int PlaySoundRaw(int slot, int pan, int volume, int restart, int loop);
// The stored default pan, the settings' sound level word as the volume, restarted, once.
int PlaySoundDefaultPan(int slot);
int StopSound(int slot);      // stops and rewinds
int IsSoundPlaying(int slot);
int StopAllSounds();          // stops without rewinding
void SoundShutdown();         // closes the device and frees the slot buffers
// Closes the device, finishes the decodes running ahead and frees everything every slot holds.
void ReleaseSound();

int CreateSoundBuffer(int slot, int32_t bytes, int rate, int bits, int blockAlign, int stereo,
                      int memoryOnly);
int CreateBufferFromPcm(const DecodedSoundInfo* info, int slot, int restore, int memoryOnly);
int CreateEmptySoundBuffer(int slot, int32_t bytes, int restore, int memoryOnly);
int LoadSoundSlot(const char* name, int slot, int restore, int memoryOnly);
int LoadWaveFile(const char* name, int slot, int restore, int memoryOnly);

// Positioned sounds. A buffer made while create3DBuffers is set (as each row's 3-D flag says
// while the table loads, at any other time) can be placed around the listener, and it still
// plays by PlaySoundRaw too. The mixer places a source this way, in hundredths of a decibel:
// - distance: positions are in the caller's units, metres = units x the distance factor.
//   Within a metre of the listener the sound is at full level; further away its gain is
//   1 / (1 + rolloff x (metres - 1)), the inverse-distance law softened by the rolloff. The
//   device starts with a factor of 1 and a rolloff of 0.01; SetSoundListener makes them
//   0.0030816642 (about 324 units a metre) and 0.001.
// - pan: right is top x front (with the start orientation, front +z and top +y, +x is right).
//   The pan is kSidePan3D times the cosine between the source's direction and right: straight
//   to one side the other ear hears it 20 dB lower; ahead, behind, above and below it is
//   centred (the model does not tell them apart), and so is a source at the listener or any
//   source when front and top are parallel.
// - a position that is not a number plays centred at full level; one infinitely far is silent.
// Moving the listener moves every placed slot at once.
//
// Stores the listener's position, front and top (none may be null); with the device open the
// distance factor and rolloff above too.
void SetSoundListener(const float position[3], const float front[3], const float top[3]);
// Starts a placed slot that is not playing at level 1 (-36 dB) .. 10 (full); the settings are
// not asked. 1 when done (also muted, without a device, for level 0 and below, an empty slot or
// one already playing); 0 for a slot out of range, no position, or a slot that cannot be placed.
int PlaySound3D(int slot, const float position[3], int level, int loop);
int PlaySound3DAt(int slot, float x, float y, float z, int level, int loop);

// Memory copies joined: a's bytes then b's into destination, whose remaining bytes are zeroed.
// 0 (destination untouched) unless all three have memory copies, a and b have one format, a
// holds whole frames, the two fit the destination, and the destination is neither of them.
// The destination takes a's format.
int JoinSoundData(SoundSlot* destination, const SoundSlot* a, const SoundSlot* b);
// The source's memory copy into a slot of the table (buffer or memory copy): what fits, the rest
// zero. 0 for another record, a destination without storage, a source without a memory copy or
// of another format, or the same storage.
int CopySoundDataToBuffer(SoundSlot* destination, const SoundSlot* source);
// The memory copies of slots a and b joined into the first idle slot of 251..254 that has a
// buffer, placed there with PlaySound3DAt; 0 when there is no such slot or the join is refused.
int PlayJoinedSound3D(int a, int b, float x, float y, float z, int level, int loop);
int PlayJoinedSound3DAt(int a, int b, const float position[3], int level, int loop);

}  // namespace tc
