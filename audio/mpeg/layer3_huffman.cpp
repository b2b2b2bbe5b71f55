#include "audio/mpeg/layer3_huffman.h"

#include <array>
#include <cstdlib>

#include "audio/mpeg/layer3_huffman_codes.h"

namespace tc {

namespace {

// Multi-level lookup tables, generated at compile time from the code lists. An entry is either
// a leaf (bit 15 clear: bits 8..12 the bits its code uses at this level, 0 for "no code"; bits
// 0..7 the symbol x << 4 | y, or the quadruple) or a link to a sub-table (bit 15 set: bits
// 11..14 the sub-table's index bits, bits 0..10 its offset).
constexpr int kFirstBits = 8;
constexpr int kSubBits = 5;
constexpr int kCapacity = 2048;

struct Lookup {
  std::array<uint16_t, kCapacity> entry{};
  int size = 0;
  int firstBits = 0;
};

constexpr int BuildLevel(Lookup& t, const l3codes::CodeList& c, uint32_t prefix, int prefixLen,
                         int bits) {
  const int start = t.size;
  t.size += 1 << bits;
  const int n = c.xSize * c.ySize;
  const int reach = prefixLen + bits;
  for (uint32_t idx = 0; idx < (1u << bits); ++idx) {
    const uint32_t path = (prefix << bits) | idx;  // reach bits
    int leaf = -1, leafLen = 0, deepest = 0;
    for (int s = 0; s < n; ++s) {
      const int len = c.length[s];
      const uint32_t code = c.code[s];
      if (len <= prefixLen) continue;
      if (len <= reach) {
        if (code == (path >> (reach - len))) { leaf = s; leafLen = len; }
      } else if ((code >> (len - reach)) == path && len > deepest) {
        deepest = len;
      }
    }
    uint16_t e = 0;
    if (leaf >= 0) {
      const int sym = c.xSize == 1 ? leaf : (leaf / c.ySize) << 4 | (leaf % c.ySize);
      e = static_cast<uint16_t>((leafLen - prefixLen) << 8 | sym);
    } else if (deepest > 0) {
      const int sub = deepest - reach < kSubBits ? deepest - reach : kSubBits;
      const int off = BuildLevel(t, c, path, reach, sub);
      e = static_cast<uint16_t>(0x8000 | sub << 11 | off);
    }
    t.entry[start + idx] = e;
  }
  return start;
}

constexpr Lookup Build(const l3codes::CodeList& c) {
  Lookup t;
  int longest = 0;
  for (int s = 0; s < c.xSize * c.ySize; ++s)
    if (c.length[s] > longest) longest = c.length[s];
  t.firstBits = longest < kFirstBits ? longest : kFirstBits;
  BuildLevel(t, c, 0, 0, t.firstBits);
  return t;
}

// Trims a generated table to its size.
template <const l3codes::CodeList& C>
struct Trimmed {
  static constexpr Lookup kFull = Build(C);
  static_assert(kFull.size <= kCapacity && kFull.size < 2048);
  static constexpr std::array<uint16_t, kFull.size> Make() {
    std::array<uint16_t, kFull.size> a{};
    for (int i = 0; i < kFull.size; ++i) a[i] = kFull.entry[i];
    return a;
  }
  static constexpr std::array<uint16_t, kFull.size> kEntries = Make();
  static constexpr int kFirstBits = kFull.firstBits;
};

struct DecodeTable {
  const uint16_t* entries;  // nullptr: the empty table
  int firstBits;
  int linbits;
  bool quad;
};

template <const l3codes::CodeList& C>
constexpr DecodeTable Table(int linbits) {
  return {Trimmed<C>::kEntries.data(), Trimmed<C>::kFirstBits, linbits, C.xSize == 1};
}

constexpr DecodeTable kEmpty{nullptr, 0, 0, false};
using namespace l3codes;
const DecodeTable kDecode[34] = {
    kEmpty,                    Table<kPair1>(0),          Table<kPair2>(0),
    Table<kPair3>(0),          kEmpty,                    Table<kPair5>(0),
    Table<kPair6>(0),          Table<kPair7>(0),          Table<kPair8>(0),
    Table<kPair9>(0),          Table<kPair10>(0),         Table<kPair11>(0),
    Table<kPair12>(0),         Table<kPair13>(0),         kEmpty,
    Table<kPair15>(0),         Table<kPair16>(1),         Table<kPair16>(2),
    Table<kPair16>(3),         Table<kPair16>(4),         Table<kPair16>(6),
    Table<kPair16>(8),         Table<kPair16>(10),        Table<kPair16>(13),
    Table<kPair24>(4),         Table<kPair24>(5),         Table<kPair24>(6),
    Table<kPair24>(7),         Table<kPair24>(8),         Table<kPair24>(9),
    Table<kPair24>(11),        Table<kPair24>(13),        Table<kQuadA>(0),
    Table<kQuadB>(0),
};

// The entry of the code that starts at the top of w (at least 25 valid bits, enough for the
// longest code), and the bits it spans in *used (the level bits for "no code").
inline uint16_t FindEntry(const DecodeTable& t, uint32_t w, int* used) {
  int bits = t.firstBits;
  int taken = 0;
  uint16_t e = t.entries[w >> (32 - bits)];
  while (e & 0x8000) {
    taken += bits;
    bits = (e >> 11) & 15;
    e = t.entries[(e & 0x7FF) + ((w << taken) >> (32 - bits))];
  }
  const int len = (e >> 8) & 31;
  *used = taken + (len == 0 ? bits : len);
  return e;
}

inline int Signed(BitReservoir& res, int magnitude) {
  if (magnitude == 0) return 0;
  return res.ReservoirGetBit() ? -magnitude : magnitude;
}

// The sign of a non-zero magnitude from bit `at` of w, which then moves on.
inline int SignedFrom(uint32_t w, int* at, int magnitude) {
  if (magnitude == 0) return 0;
  const bool negative = ((w << *at) >> 31) != 0;
  ++*at;
  return negative ? -magnitude : magnitude;
}

// x, y of a pair table: linbits (for a value of 15) before the sign. One look at the reservoir
// serves the code and both signs (at most 19 + 2 bits) unless linbits follow.
inline bool DecodePair(const DecodeTable& t, BitReservoir& res, int* x, int* y) {
  if (!t.entries) {
    *x = *y = 0;
    return true;
  }
  const uint32_t w = res.Peek32();
  int used = 0;
  const uint16_t e = FindEntry(t, w, &used);
  if (((e >> 8) & 31) == 0) {
    res.SkipBits(used);
    *x = *y = 0;
    return false;
  }
  int a = (e >> 4) & 15, b = e & 15;
  if (t.linbits == 0 || (a != 15 && b != 15)) {
    *x = SignedFrom(w, &used, a);
    *y = SignedFrom(w, &used, b);
    res.SkipBits(used);
    return true;
  }
  res.SkipBits(used);
  if (a == 15) a += static_cast<int>(res.ReservoirGetBits(t.linbits));
  a = Signed(res, a);
  if (b == 15) b += static_cast<int>(res.ReservoirGetBits(t.linbits));
  b = Signed(res, b);
  *x = a;
  *y = b;
  return true;
}

// A quadruple: its code (at most 6 bits) and four signs from one look at the reservoir.
inline bool DecodeQuad(const DecodeTable& t, BitReservoir& res, int32_t* out) {
  const uint32_t w = res.Peek32();
  int used = 0;
  const uint16_t e = FindEntry(t, w, &used);
  if (((e >> 8) & 31) == 0) {
    res.SkipBits(used);
    out[0] = out[1] = out[2] = out[3] = 0;
    return false;
  }
  const int sym = e & 0xFF;
  out[0] = SignedFrom(w, &used, (sym >> 3) & 1);
  out[1] = SignedFrom(w, &used, (sym >> 2) & 1);
  out[2] = SignedFrom(w, &used, (sym >> 1) & 1);
  out[3] = SignedFrom(w, &used, sym & 1);
  res.SkipBits(used);
  return true;
}

}  // namespace

int HuffmanDecode(int table, BitReservoir& res, int* x, int* y, int* v, int* w) {
  if (table < 0 || table > 33) {
    *x = *y = *v = *w = 0;
    return 1;
  }
  const DecodeTable& t = kDecode[table];
  if (t.quad) {
    int32_t q[4];
    const bool ok = DecodeQuad(t, res, q);
    *v = q[0];
    *w = q[1];
    *x = q[2];
    *y = q[3];
    return ok ? 0 : 1;
  }
  *v = *w = 0;
  return DecodePair(t, res, x, y) ? 0 : 1;
}

int ReadHuffmanSamples(BitReservoir& res, const GranuleInfo& g, const int16_t* longBands,
                       int32_t part2Start, int32_t values[kSpectralRoom]) {
  const int32_t end = part2Start + static_cast<int32_t>(g.part2_3_length);
  int region1, region2;
  if (g.ShortBlocks()) {
    region1 = 36;
    region2 = 576;
  } else {
    // Counts from a damaged stream could point past the band table: bound them at its end.
    const uint32_t r1 = g.region0_count + 1;
    const uint32_t r2 = g.region0_count + g.region1_count + 2;
    region1 = longBands[r1 < 22 ? r1 : 22];
    region2 = longBands[r2 < 22 ? r2 : 22];
  }
  const int bigEnd = 2 * static_cast<int>(g.big_values < 288 ? g.big_values : 288);
  if (region1 > bigEnd) region1 = bigEnd;
  if (region2 > bigEnd) region2 = bigEnd;
  if (region1 > region2) region1 = region2;

  int i = 0;
  const int bounds[3] = {region1, region2, bigEnd};
  for (int r = 0; r < 3; ++r) {
    const DecodeTable& t = kDecode[g.table_select[r] & 31];
    if (!t.entries) {
      for (; i < bounds[r]; ++i) values[i] = 0;
      continue;
    }
    for (; i < bounds[r]; i += 2) {
      int x, y;
      DecodePair(t, res, &x, &y);
      values[i] = x;
      values[i + 1] = y;
    }
  }

  const DecodeTable& quad = kDecode[32 + (g.count1table_select & 1)];
  bool overran = false;
  while (i < 576 && res.ReservoirPosition() < end) {
    DecodeQuad(quad, res, values + i);
    i += 4;
    if (res.ReservoirPosition() > end) overran = true;
  }
  // A quadruple that runs past the granule's bits is not part of it.
  if (overran) i -= 4;
  if (i > 576) i = 576;
  res.SetPosition(end);
  for (int j = i; j < kSpectralRoom; ++j) values[j] = 0;
  return i;
}

}  // namespace tc
