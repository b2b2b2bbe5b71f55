/*
 * Builds, caches and looks up the cubes that turn a colour into a game palette index. The fast
 * builders compare at 6-bit precision and the slower one, through FindNearestPaletteIndex, at 8
 * bits, so their cubes can differ in some cells. The live and the saved cube are shared state in
 * gPalette: lookups read the live one, and RestoreInverseColourTable copies the saved one over it,
 * which needs both to be allocated.
 */
#include "graphics/palette/inverse_colour_table.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/memory.h"
#include "graphics/palette/game_palette.h"

namespace tc {

namespace {

constexpr int kLevels = 32;

// Packs three 5-bit levels with blue lowest: (31, 16, 0) gives 31744 + 512 = 32256. Levels above
// 31 would spill into the neighbouring channel.
int CellOf(int r5, int g5, int b5) { return r5 * 1024 + g5 * 32 + b5; }

// A zero-filled cube, so that a lookup before the first build reads defined bytes.
bool EnsureTable(uint8_t** table) {
  if (*table != nullptr) return true;
  *table = static_cast<uint8_t*>(MemAlloc(kInverseTableBytes));
  if (*table == nullptr) return false;
  std::memset(*table, 0, kInverseTableBytes);
  return true;
}

}  // namespace

int AllocInverseColourTables() {
  if (!EnsureTable(&gPalette.inverseColourTable)) return 0;
  return EnsureTable(&gPalette.savedInverseColourTable) ? 1 : 0;
}

void BuildInverseColourTableFastPortable(const uint8_t* palette, uint8_t* table) {
  if (palette == nullptr || table == nullptr) return;
  // dist[channel][level][entry]: the entry's 6-bit channel against the 5-bit level doubled.
  uint8_t dist[3][kLevels][256];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < kLevels; ++v)
      for (int k = 0; k < 256; ++k)
        dist[c][v][k] = static_cast<uint8_t>(std::abs((palette[k * 3 + c] >> 2) - 2 * v));

  for (int r5 = 0; r5 < kLevels; ++r5)
    for (int g5 = 0; g5 < kLevels; ++g5)
      for (int b5 = 0; b5 < kLevels; ++b5) {
        int best = kFirstGameColour;
        int bestSum = 1 << 30;
        for (int k = kFirstGameColour; k <= kLastGameColour; ++k) {
          int sum = dist[0][r5][k] + dist[1][g5][k] + dist[2][b5][k];
          // Strictly less keeps the lowest index on ties; the vector version has to choose the
          // same one.
          if (sum < bestSum) {
            bestSum = sum;
            best = k;
          }
        }
        table[CellOf(r5, g5, b5)] = static_cast<uint8_t>(best);
      }
}

#if defined(__SSE2__)

// Sixteen game colours at a time. A distance is at most 63, so a cell's sums (at most 189) fit
// in a byte; the lanes past the last game colour hold 255 and the saturating sums there never
// reach a real one. The smallest sum is found first, then the first lane that holds it, which
// is the first minimum in entry order.
void BuildInverseColourTableFast(const uint8_t* palette, uint8_t* table) {
  if (palette == nullptr || table == nullptr) return;
  // 236 colours need 15 vectors, 240 lanes, of which the last four are padding.
  constexpr int kVectors = (kGameColourCount + 15) / 16;
  alignas(16) uint8_t dist[3][kLevels][kVectors * 16];
  std::memset(dist, 255, sizeof dist);
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < kLevels; ++v)
      for (int j = 0; j < kGameColourCount; ++j)
        dist[c][v][j] = static_cast<uint8_t>(
            std::abs((palette[(kFirstGameColour + j) * 3 + c] >> 2) - 2 * v));

  __m128i rg[kVectors], sums[kVectors];
  for (int r5 = 0; r5 < kLevels; ++r5)
    for (int g5 = 0; g5 < kLevels; ++g5) {
      // The red and green sums stay the same for all 32 blue levels, so they are formed once
      // outside that loop.
      for (int i = 0; i < kVectors; ++i)
        rg[i] = _mm_adds_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(dist[0][r5]) + i),
                              _mm_load_si128(reinterpret_cast<const __m128i*>(dist[1][g5]) + i));
      for (int b5 = 0; b5 < kLevels; ++b5) {
        const auto* blue = reinterpret_cast<const __m128i*>(dist[2][b5]);
        __m128i least = _mm_set1_epi8(static_cast<char>(255));
        for (int i = 0; i < kVectors; ++i) {
          sums[i] = _mm_adds_epu8(rg[i], _mm_load_si128(blue + i));
          least = _mm_min_epu8(least, sums[i]);
        }
        // Folds the sixteen lanes onto byte 0 by halves. The shifts bring zeros in at the top,
        // which spoil upper lanes but never reach byte 0, the only one read afterwards.
        least = _mm_min_epu8(least, _mm_srli_si128(least, 8));
        least = _mm_min_epu8(least, _mm_srli_si128(least, 4));
        least = _mm_min_epu8(least, _mm_srli_si128(least, 2));
        least = _mm_min_epu8(least, _mm_srli_si128(least, 1));
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(_mm_cvtsi128_si32(least) & 255));
        int best = 0;
        for (int i = 0; i < kVectors; ++i) {
          const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(sums[i], wanted));
          if (hits != 0) {
            // Bit n of the mask is lane n, so the lowest set bit is the first match: vector 2,
            // lane 5 gives 37, stored as index 47.
            best = i * 16 + std::countr_zero(static_cast<unsigned>(hits));
            break;
          }
        }
        table[CellOf(r5, g5, b5)] = static_cast<uint8_t>(kFirstGameColour + best);
      }
    }
}

#else

void BuildInverseColourTableFast(const uint8_t* palette, uint8_t* table) {
  BuildInverseColourTableFastPortable(palette, table);
}

#endif

void BuildInverseColourTableCached(const uint8_t* palette, uint8_t* table) {
  if (palette == nullptr || table == nullptr) return;
  // All 768 bytes are compared, so palettes that differ only in system entries take separate cache
  // entries although their cubes are equal.
  for (const CachedCube& c : gPalette.cachedCubes)
    if (c.cube != nullptr && std::memcmp(c.palette, palette, kPaletteBytes) == 0) {
      std::memcpy(table, c.cube, kInverseTableBytes);
      return;
    }
  const int32_t slot = gPalette.nextCachedCube;
  CachedCube& entry = gPalette.cachedCubes[slot];
  if (entry.cube == nullptr) entry.cube = static_cast<uint8_t*>(MemAlloc(kInverseTableBytes));
  // With no memory the entry stays free and nextCachedCube does not move, so the next new palette
  // tries the same entry again.
  if (entry.cube == nullptr) {
    BuildInverseColourTableFast(palette, table);
    return;
  }
  BuildInverseColourTableFast(palette, entry.cube);
  std::memcpy(entry.palette, palette, kPaletteBytes);
  // Advances only after a build; a hit does not renew an entry, so the fifth distinct palette
  // replaces the first even if that was just used.
  gPalette.nextCachedCube = (slot + 1) % kCachedCubes;
  std::memcpy(table, entry.cube, kInverseTableBytes);
}

int RestoreInverseColourTable() {
  if (gPalette.inverseColourTable == nullptr || gPalette.savedInverseColourTable == nullptr)
    return 0;
  std::memcpy(gPalette.inverseColourTable, gPalette.savedInverseColourTable, kInverseTableBytes);
  return 1;
}

uint8_t LookupInverseColourTable(int r, int g, int b) {
  if (gPalette.inverseColourTable == nullptr) return 0;
  // The masks keep the cell inside the cube for values beyond 0..255, which wrap: 256 lands on
  // level 0.
  return gPalette.inverseColourTable[CellOf((r >> 3) & 31, (g >> 3) & 31, (b >> 3) & 31)];
}

int FindNearestPaletteIndex(int r, int g, int b, const uint8_t* palette) {
  int best = kFirstGameColour;
  int bestSum = 1 << 30;
  for (int k = kFirstGameColour; k <= kLastGameColour; ++k) {
    const uint8_t* p = palette + k * 3;
    int sum = std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b);
    if (sum < bestSum) {
      bestSum = sum;
      best = k;
      // No later entry can beat 0, and ties go to the first, so stopping here does not change the
      // result.
      if (sum == 0) break;
    }
  }
  return best;
}

void BuildInverseColourTableInto(const uint8_t* palette, uint8_t* table) {
  if (palette == nullptr || table == nullptr) return;
  // Takes the cell number apart again, the reverse of CellOf: 32256 gives levels 31, 16 and 0,
  // looked up as the colour (248, 128, 0).
  for (int i = 0; i < kInverseTableBytes; ++i)
    table[i] = static_cast<uint8_t>(
        FindNearestPaletteIndex((i >> 10) * 8, ((i >> 5) & 31) * 8, (i & 31) * 8, palette));
}

int BuildInverseColourTable(const uint8_t* palette) {
  if (palette == nullptr || !EnsureTable(&gPalette.inverseColourTable)) return 0;
  BuildInverseColourTableInto(palette, gPalette.inverseColourTable);
  return 1;
}

int LoadInverseColourTable(const char* path) {
  if (!EnsureTable(&gPalette.inverseColourTable)) return 0;
  return LoadFileBytes(path, gPalette.inverseColourTable, kInverseTableBytes);
}

}  // namespace tc
