/*
 * Steps three separate sources of random numbers: a linear congruential generator, the C library's
 * rand, and four shift registers. The first and register A both yield 15-bit numbers, and the
 * templates turn either into an integer, a scaled float or a symmetric float. All state but the C
 * library's lives in gGameRandom, so each draw moves the sequence for later callers.
 */
#include "core/random.h"

#include <bit>
#include <cstdlib>

namespace tc {

GameRandomState gGameRandom;

namespace {

constexpr uint32_t kSeedOffset = 127226930u;
constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
constexpr float kInv32767 = 1.0f / 32767.0f;

enum { kA, kB, kC, kD };

// Parity of the tapped bits, given as a mask.
uint32_t Parity(uint32_t value, uint32_t taps) {
  return static_cast<uint32_t>(std::popcount(value & taps)) & 1u;
}

constexpr uint32_t Bit(int n) { return 1u << n; }

// The derived draws, shared by both 15-bit sources.
template <int32_t (*Next15)()>
int32_t IntBelow(int32_t n) {
  if (n < 1) return 0;
  // The remainder leans slightly to low results: for n = 10, the 32768 draws give 0..7 3277 times
  // each but 8 and 9 only 3276 times.
  return static_cast<int32_t>(static_cast<uint32_t>(Next15()) % static_cast<uint32_t>(n));
}

template <int32_t (*Next15)()>
float Scaled(float max) {
  return static_cast<float>(Next15()) * max * kInv32767;
}

template <int32_t (*Next15)()>
float Spread(float x) {
  // High draws give low results: for x = 2, a draw of 0 gives 2 and one of 32767 about -2.
  return x - static_cast<float>(Next15()) * (2.0f * x) * kInv32767;
}

}  // namespace

int32_t Lcg::Next15() {
  state = state * kMultiplier + kIncrement;
  // The lowest state bits repeat after short periods, so they are dropped. From state 0 the step
  // gives 2531011, and the result is 38.
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

void SeedRandom(uint32_t tickCount) { gGameRandom.random.state = tickCount + kSeedOffset; }
int32_t RandomNext15() { return gGameRandom.random.Next15(); }

int32_t RandomInt(int32_t n) { return IntBelow<RandomNext15>(n); }
float RandomFloat(float max) { return Scaled<RandomNext15>(max); }
float RandomSpread(float x) { return Spread<RandomNext15>(x); }
uint32_t GetRandomState() { return gGameRandom.random.state; }
void SetRandomState(uint32_t state) { gGameRandom.random.state = state; }

uint32_t SeedCrtRandom(uint32_t tickCount) {
  std::srand(tickCount);
  return tickCount;
}

int32_t CrtRandomInt(int32_t n) {
  if (n < 1) return 0;
  return std::rand() % n;
}

void SeedLfsrRandom(uint32_t tickCount) {
  for (int i = 0; i < 4; ++i) {
    const uint32_t state = tickCount ^ kLfsrSeedXor[i];
    gGameRandom.lfsr[i] = state != 0 ? state : kLfsrSeedXor[i];
  }
}

int32_t LfsrBit() {
  uint32_t& a = gGameRandom.lfsr[kA];
  constexpr uint32_t kTaps = Bit(31) | Bit(6) | Bit(4) | Bit(2) | Bit(1) | Bit(0);
  // Bit 0 is tapped, so a lone 1 about to be shifted out returns as bit 31 and A never reaches 0.
  a = Parity(a, kTaps) << 31 | a >> 1;
  return static_cast<int32_t>(a & 1u);
}

int32_t LfsrBits15() {
  int32_t bits = 0;
  for (int i = 0; i < 15; ++i) bits |= LfsrBit() << i;
  return bits;
}

int32_t LfsrRandomInt(int32_t n) { return IntBelow<LfsrBits15>(n); }
float LfsrRandomFloat(float max) { return Scaled<LfsrBits15>(max); }
float LfsrRandomSpread(float x) { return Spread<LfsrBits15>(x); }

int32_t LfsrSelectBit() {
  uint32_t& b = gGameRandom.lfsr[kB];
  uint32_t& c = gGameRandom.lfsr[kC];
  uint32_t& d = gGameRandom.lfsr[kD];
  b = Parity(b, Bit(31) | Bit(6) | Bit(4) | Bit(2) | Bit(0)) << 31 | b >> 1;
  c = Parity(c, Bit(30) | Bit(2)) << 30 | c >> 1;
  d = Parity(d, Bit(28) | Bit(1)) << 28 | d >> 1;
  // All three registers have stepped by now, whichever bit is given.
  return static_cast<int32_t>((b & 1u) != 0 ? c & 1u : d & 1u);
}

}  // namespace tc
