#include "audio/mpeg/layer3_huffman.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "audio/mpeg/layer3_dequant.h"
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

// Pairs whose code and signs fit in the next 8 bits, looked up whole: entry bits 0..3 and 4..7
// the magnitudes of x and y, 8 and 9 their signs (1 negative), 10..13 the bits taken, 15 set
// for such an entry (0: decode through the code tables). A value of 15 is left to them when
// the list's tables have linbits.
constexpr int kWholeBits = 8;
using WholeLookup = std::array<uint16_t, 1 << kWholeBits>;

constexpr WholeLookup BuildWhole(const l3codes::CodeList& c, bool linbits) {
  WholeLookup q{};
  if (c.xSize == 1) return q;  // the quadruple tables have their own
  for (uint32_t w = 0; w < (1u << kWholeBits); ++w)
    for (int s = 0; s < c.xSize * c.ySize; ++s) {
      const int len = c.length[s];
      if (len > kWholeBits || (w >> (kWholeBits - len)) != c.code[s]) continue;
      const int x = s / c.ySize, y = s % c.ySize;
      if (linbits && (x == 15 || y == 15)) break;
      if (len + (x != 0) + (y != 0) > kWholeBits) break;
      int at = len, xs = 0, ys = 0;
      if (x != 0) xs = static_cast<int>((w >> (kWholeBits - 1 - at++)) & 1);
      if (y != 0) ys = static_cast<int>((w >> (kWholeBits - 1 - at++)) & 1);
      q[w] = static_cast<uint16_t>(0x8000 | at << 10 | ys << 9 | xs << 8 | y << 4 | x);
      break;
    }
  return q;
}

template <const l3codes::CodeList& C, bool kLinbits>
struct Whole {
  static constexpr WholeLookup kEntries = BuildWhole(C, kLinbits);
};

struct DecodeTable {
  const uint16_t* entries;  // nullptr: the empty table
  int firstBits;
  int linbits;
  bool quad;
  const uint16_t* whole;  // WholeLookup entries
};

template <const l3codes::CodeList& C>
constexpr DecodeTable Table(int linbits) {
  const uint16_t* whole =
      linbits ? Whole<C, true>::kEntries.data() : Whole<C, false>::kEntries.data();
  return {Trimmed<C>::kEntries.data(), Trimmed<C>::kFirstBits, linbits, C.xSize == 1, whole};
}

constexpr DecodeTable kEmpty{nullptr, 0, 0, false, nullptr};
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

// The reservoir's read position held locally, with the bits from it on at the top of a
// register, so that a code, its linbits and its signs come from one look.
class BitCache {
 public:
  explicit BitCache(const BitReservoir& res) : res_(res), pos_(res.ReservoirPosition()) {
    Refill();
  }
  // At least n (<= 57) valid bits at the top of Bits().
  void Need(int n) {
    if (valid_ < n) Refill();
  }
  uint64_t Bits() const { return bits_; }
  void Skip(int n) {
    bits_ <<= n;
    valid_ -= n;
    pos_ += n;
  }
  int32_t Position() const { return pos_; }

 private:
  void Refill() {
    bits_ = res_.Peek64At(pos_);
    valid_ = 64 - (pos_ & 7);
  }
  const BitReservoir& res_;
  int32_t pos_;
  uint64_t bits_ = 0;
  int valid_ = 0;
};

// The entry of the code that starts at the top of w (enough valid bits for the longest code),
// and the bits it spans in *used (the level bits for "no code").
inline uint16_t FindEntry(const DecodeTable& t, uint64_t w, int* used) {
  int bits = t.firstBits;
  int taken = 0;
  uint16_t e = t.entries[w >> (64 - bits)];
  while (e & 0x8000) {
    taken += bits;
    bits = (e >> 11) & 15;
    e = t.entries[(e & 0x7FF) + ((w << taken) >> (64 - bits))];
  }
  const int len = (e >> 8) & 31;
  *used = taken + (len == 0 ? bits : len);
  return e;
}

// Where decoded values go: as integers, or as sign x |v|^(4/3) (the dequantiser's lines before
// their band's factor). Put takes a magnitude and its sign bit (1: negative).
struct IntegerValues {
  int32_t* out;
  void Put(int i, int magnitude, int negative) const {
    out[i] = (magnitude ^ -negative) + negative;
  }
  // A quadruple: bits 0..3 of q the magnitudes (0 or 1) of values i .. i + 3, 4..7 their signs.
  void PutQuad(int i, int q) const {
    for (int k = 0; k < 4; ++k) Put(i + k, (q >> k) & 1, (q >> (4 + k)) & 1);
  }
  void Clear(int from, int to) const {
    for (int j = from; j < to; ++j) out[j] = 0;
  }
};

// Every quadruple of powers 0, 1 or -1, by magnitudes (bits 0..3) and signs (bits 4..7).
using UnitQuads = std::array<std::array<float, 4>, 256>;
constexpr UnitQuads MakeUnitQuads() {
  UnitQuads t{};
  for (int q = 0; q < 256; ++q)
    for (int k = 0; k < 4; ++k)
      t[q][k] = ((q >> k) & 1) == 0 ? 0.0f : ((q >> (4 + k)) & 1) ? -1.0f : 1.0f;
  return t;
}
constexpr UnitQuads kUnitQuads = MakeUnitQuads();

struct PowerValues {
  float* out;
  const float* pow43;
  // The sign bit put onto the power: the same bits as negating it.
  void Put(int i, int magnitude, int negative) const {
    uint32_t bits;
    std::memcpy(&bits, pow43 + magnitude, sizeof bits);
    bits ^= static_cast<uint32_t>(negative) << 31;
    std::memcpy(out + i, &bits, sizeof bits);
  }
  // A quadruple as IntegerValues::PutQuad takes it: its four powers are 0, 1 or -1, stored
  // together from a table of every combination.
  void PutQuad(int i, int q) const { std::memcpy(out + i, kUnitQuads[q].data(), 16); }
  void Clear(int from, int to) const {
    for (int j = from; j < to; ++j) out[j] = 0.0f;
  }
};

// The sign bit at bit `at` of w when the magnitude is not zero (at then moves on past it), else
// 0, without a branch on the data.
inline int SignAt(uint64_t w, int* at, int magnitude) {
  const int present = magnitude != 0;
  const int negative = static_cast<int>((w << *at) >> 63) & present;
  *at += present;
  return negative;
}

// Bits for a pair: the longest code (19) and two signs, and two linbits fields where the table
// has them (up to 13 bits each).
constexpr int kPairBits = 19 + 2;

// The pair of a pair table into values i, i + 1: linbits (for a value of 15, kLinbits only for
// tables that have them) before each sign. False (the values 0) when the bits are no code of
// the table.
template <bool kLinbits, typename Values>
inline bool DecodePair(const DecodeTable& t, BitCache& c, const Values& v, int i) {
  c.Need(kLinbits ? kPairBits + 2 * t.linbits : kPairBits);
  const uint64_t w = c.Bits();
  const int whole = t.whole[w >> (64 - kWholeBits)];
  if (whole & 0x8000) {
    v.Put(i, whole & 15, (whole >> 8) & 1);
    v.Put(i + 1, (whole >> 4) & 15, (whole >> 9) & 1);
    c.Skip((whole >> 10) & 15);
    return true;
  }
  int used = 0;
  const uint16_t e = FindEntry(t, w, &used);
  if (((e >> 8) & 31) == 0) {
    c.Skip(used);
    v.Put(i, 0, 0);
    v.Put(i + 1, 0, 0);
    return false;
  }
  int a = (e >> 4) & 15, b = e & 15;
  if (kLinbits && a == 15) {
    a += static_cast<int>((w << used) >> (64 - t.linbits));
    used += t.linbits;
  }
  v.Put(i, a, SignAt(w, &used, a));
  if (kLinbits && b == 15) {
    b += static_cast<int>((w << used) >> (64 - t.linbits));
    used += t.linbits;
  }
  v.Put(i + 1, b, SignAt(w, &used, b));
  c.Skip(used);
  return true;
}

// The quadruple tables looked up with their signs: a code has at most 6 bits and four signs
// follow, so the next 10 bits decide all. Entry bits 0..3: the bits taken, 4..7: the
// magnitudes of v, w, x, y, 8..11: their signs (1 negative).
constexpr int kQuadBits = 10;
using QuadLookup = std::array<uint16_t, 1 << kQuadBits>;

constexpr QuadLookup BuildQuad(const l3codes::CodeList& c) {
  QuadLookup q{};
  for (uint32_t w = 0; w < (1u << kQuadBits); ++w)
    for (int s = 0; s < 16; ++s) {
      const int len = c.length[s];
      if ((w >> (kQuadBits - len)) != c.code[s]) continue;
      int at = len, mags = 0, signs = 0;
      for (int k = 0; k < 4; ++k) {
        if (((s >> (3 - k)) & 1) == 0) continue;
        mags |= 1 << k;
        signs |= static_cast<int>((w >> (kQuadBits - 1 - at)) & 1) << k;
        ++at;
      }
      q[w] = static_cast<uint16_t>(at | mags << 4 | signs << 8);
      break;
    }
  return q;
}

// Both codes are complete, so every entry holds a code.
constexpr bool EveryEntryFound(const QuadLookup& q) {
  for (uint16_t e : q)
    if ((e & 15) == 0) return false;
  return true;
}

constexpr QuadLookup kQuads[2] = {BuildQuad(l3codes::kQuadA), BuildQuad(l3codes::kQuadB)};
static_assert(EveryEntryFound(kQuads[0]) && EveryEntryFound(kQuads[1]));

// A quadruple of table 32 + which into values i .. i + 3.
template <typename Values>
inline void DecodeQuad(int which, BitCache& c, const Values& v, int i) {
  c.Need(kQuadBits);
  const int e = kQuads[which][c.Bits() >> (64 - kQuadBits)];
  v.PutQuad(i, (e >> 4) & 0xFF);
  c.Skip(e & 15);
}

// Pairs into values [from, to) (to - from even).
template <bool kLinbits, typename Values>
void DecodePairs(const DecodeTable& t, BitCache& c, int from, int to, const Values& v) {
  for (int i = from; i < to; i += 2) DecodePair<kLinbits>(t, c, v, i);
}

template <typename Values>
int ReadValues(BitReservoir& res, const GranuleInfo& g, const int16_t* longBands,
               int32_t part2Start, const Values& values) {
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
  BitCache c(res);
  for (int r = 0; r < 3; ++r) {
    const DecodeTable& t = kDecode[g.table_select[r] & 31];
    if (i >= bounds[r]) continue;
    if (!t.entries) {
      values.Clear(i, bounds[r]);
      i = bounds[r];
      continue;
    }
    if (t.linbits) DecodePairs<true>(t, c, i, bounds[r], values);
    else DecodePairs<false>(t, c, i, bounds[r], values);
    i += (bounds[r] - i + 1) & ~1;
  }

  const int quad = static_cast<int>(g.count1table_select & 1);
  bool overran = false;
  while (i < 576 && c.Position() < end) {
    DecodeQuad(quad, c, values, i);
    i += 4;
    if (c.Position() > end) overran = true;
  }
  // A quadruple that runs past the granule's bits is not part of it.
  if (overran) i -= 4;
  if (i > 576) i = 576;
  res.SetPosition(end);
  values.Clear(i, kSpectralRoom);
  return i;
}

}  // namespace

int HuffmanDecode(int table, BitReservoir& res, int* x, int* y, int* v, int* w) {
  if (table < 0 || table > 33) {
    *x = *y = *v = *w = 0;
    return 1;
  }
  const DecodeTable& t = kDecode[table];
  BitCache c(res);
  int32_t q[4] = {0, 0, 0, 0};
  const IntegerValues out{q};
  bool ok = true;
  if (t.quad) DecodeQuad(table - 32, c, out, 0);
  else if (t.linbits) ok = DecodePair<true>(t, c, out, 2);
  else if (t.entries) ok = DecodePair<false>(t, c, out, 2);
  res.SetPosition(c.Position());
  *v = q[0];
  *w = q[1];
  *x = q[2];
  *y = q[3];
  return ok ? 0 : 1;
}

int ReadHuffmanSamples(BitReservoir& res, const GranuleInfo& g, const int16_t* longBands,
                       int32_t part2Start, int32_t values[kSpectralRoom]) {
  return ReadValues(res, g, longBands, part2Start, IntegerValues{values});
}

int ReadHuffmanPowers(BitReservoir& res, const GranuleInfo& g, const int16_t* longBands,
                      int32_t part2Start, float powers[kSpectralRoom]) {
  return ReadValues(res, g, longBands, part2Start, PowerValues{powers, PowerTable()});
}

}  // namespace tc
