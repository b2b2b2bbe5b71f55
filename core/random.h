// Random numbers. The game's chances all come from the program's own linear congruential
// generator (RandomInt and friends). The C library's generator and the four shift registers are
// seeded at start-up; nothing in the game reads them. None of this is thread-safe.
#pragma once

#include <cstdint>

namespace tc {

// --- A linear congruential generator: state = state * 214013 + 2531011 (mod 2^32). The game's
// draws below step one instance; a user that needs a stream of its own (the sound decoder's
// dither) keeps another, so it never moves the game's sequence.
struct Lcg {
  uint32_t state = 0;
  int32_t Next15();  // steps; bits 16..30 of the new state, 0..32767
};

// --- The program's generator, one Lcg.
void SeedRandom(uint32_t tickCount);  // state = tickCount + 127226930
int32_t RandomNext15();               // steps; bits 16..30 of the new state, 0..32767
// 0..n-1 (remainder of RandomNext15 by n); 0 without a step when n < 1. For n > 32768 the
// values 32768..n-1 never occur.
int32_t RandomInt(int32_t n);
float RandomFloat(float max);  // 0..max inclusive: RandomNext15() * max * (1 / 32767)
float RandomSpread(float x);   // -x..x: x - RandomNext15() * 2x * (1 / 32767)
uint32_t GetRandomState();
void SetRandomState(uint32_t state);

// --- The C library's generator.
uint32_t SeedCrtRandom(uint32_t tickCount);  // srand(tickCount); gives tickCount back
int32_t CrtRandomInt(int32_t n);             // rand() mod n; 0 when n < 1

// --- Four shift registers A, B, C, D. Each is seeded with tickCount XOR its constant below;
// a register that would start at 0 (where it would stay for ever) takes the constant alone.
inline constexpr uint32_t kLfsrSeedXor[4] = {0x2F6B1C93u, 0x9D4E7A15u, 0x5C3A8E61u, 0xE17B24D9u};
void SeedLfsrRandom(uint32_t tickCount);
int32_t LfsrBit();     // steps A; taps 31, 6, 4, 2, 1, 0; bit 0 of the new A
int32_t LfsrBits15();  // fifteen LfsrBit results, the first in bit 0
int32_t LfsrRandomInt(int32_t n);  // as RandomInt, RandomFloat, RandomSpread on LfsrBits15
float LfsrRandomFloat(float max);
float LfsrRandomSpread(float x);
// Steps B (taps 31, 6, 4, 2, 0), C (30, 2 into bit 30) and D (28, 1 into bit 28); gives bit 0
// of C when bit 0 of B is 1, else bit 0 of D.
int32_t LfsrSelectBit();

// The game's generators: the program's generator and the four registers, A to D.
struct GameRandomState {
  Lcg random;  // the program's generator
  uint32_t lfsr[4] = {kLfsrSeedXor[0], kLfsrSeedXor[1], kLfsrSeedXor[2], kLfsrSeedXor[3]};
};
extern GameRandomState gGameRandom;

}  // namespace tc
