#include "core/rdc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tc {
namespace {

constexpr int32_t kMaxRun = 4114;
constexpr int32_t kMaxCopy = 271;
constexpr int32_t kMaxDistance = 4098;
constexpr int32_t kRawLimit = 18;
constexpr int kHashBits = 12;
constexpr int32_t kNoPosition = -1;  // position 0 is a real candidate

uint32_t Hash3(const uint8_t* p) {
  return ((((p[0] & 15u) << 8) | p[1]) ^ ((p[0] >> 4) | (uint32_t{p[2]} << 4))) &
         ((1u << kHashBits) - 1);
}

// Collects items behind their control words.
class BlockWriter {
 public:
  explicit BlockWriter(uint8_t* out) : out_(out) {}

  // Before each item. False when a new control word would leave too little room for its group
  // below the input's length: the caller then stores the input raw.
  bool BeginItem(int64_t length) {
    if (items_ < 16) return true;
    StoreControl();
    controlPos_ = pos_;
    // Worst group: the word and 16 three-byte commands.
    if (int64_t{pos_} + 2 > length - 48) return false;
    pos_ += 2;
    items_ = 0;
    control_ = 0;
    return true;
  }
  void Literal(uint8_t c) {
    Bit(0);
    out_[pos_++] = c;
  }
  void Command(uint8_t b0, uint8_t b1) {
    Bit(1);
    out_[pos_++] = b0;
    out_[pos_++] = b1;
  }
  void Command(uint8_t b0, uint8_t b1, uint8_t b2) {
    Command(b0, b1);
    out_[pos_++] = b2;
  }
  int32_t Finish() {
    control_ <<= 16 - items_;
    StoreControl();
    return pos_;
  }

 private:
  void Bit(uint32_t bit) {
    control_ = (control_ << 1) | bit;
    ++items_;
  }
  void StoreControl() {
    out_[controlPos_] = static_cast<uint8_t>(control_);
    out_[controlPos_ + 1] = static_cast<uint8_t>(control_ >> 8);
  }

  uint8_t* out_;
  int32_t controlPos_ = 0;
  int32_t pos_ = 2;
  int items_ = 0;
  uint32_t control_ = 0;
};

// The word compares below find the first differing byte from the lowest set bit.
static_assert(std::endian::native == std::endian::little);

// How many of the n bytes from p equal c, counted from the first until one differs; eight
// bytes a step.
int32_t EqualBytes(const uint8_t* p, uint8_t c, int32_t n) {
  if (n == 0 || p[0] != c) return 0;  // the common case among literals
  const uint64_t pattern = uint64_t{c} * 0x0101010101010101u;
  int32_t i = 1;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    if (v != pattern) return i + std::countr_zero(v ^ pattern) / 8;
  }
  while (i < n && p[i] == c) ++i;
  return i;
}

// How many of the n bytes from a and b agree, from the first until a pair differs.
int32_t CommonBytes(const uint8_t* a, const uint8_t* b, int32_t n) {
  if (n == 0 || a[0] != b[0]) return 0;
  int32_t i = 1;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + std::countr_zero(x ^ y) / 8;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

int32_t StoreRaw(const uint8_t* in, int32_t length, uint8_t* out) {
  if (length > 0) std::memcpy(out, in, static_cast<size_t>(length));
  return -length;
}

// Byte moves of a few sizes through fixed-size memcpy, which compilers turn into single loads and
// stores without any alignment demand.
template <class T>
inline T LoadAs(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
inline void StoreAs(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

struct Bytes16 {
  uint8_t b[16];
};

// Copies n bytes (0..16) between ranges that do not overlap. Both ends are covered by a pair of
// possibly overlapping moves, so nothing outside [d, d + n) is written and nothing outside
// [s, s + n) read.
inline void CopySmall(uint8_t* d, const uint8_t* s, int32_t n) {
  if (n >= 8) {
    const uint64_t a = LoadAs<uint64_t>(s), b = LoadAs<uint64_t>(s + n - 8);
    StoreAs(d, a);
    StoreAs(d + n - 8, b);
  } else if (n >= 4) {
    const uint32_t a = LoadAs<uint32_t>(s), b = LoadAs<uint32_t>(s + n - 4);
    StoreAs(d, a);
    StoreAs(d + n - 4, b);
  } else if (n >= 2) {
    const uint16_t a = LoadAs<uint16_t>(s), b = LoadAs<uint16_t>(s + n - 2);
    StoreAs(d, a);
    StoreAs(d + n - 2, b);
  } else if (n == 1) {
    d[0] = s[0];
  }
}

// Copies n > 16 bytes forwards in 16-byte steps, the last step ending exactly at d + n. Equal to
// a byte-by-byte forward copy whenever d - s >= 16 or the ranges do not overlap: every step then
// reads only bytes that earlier steps have finished.
inline void CopyWide(uint8_t* d, const uint8_t* s, int32_t n) {
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) StoreAs(d + i, LoadAs<Bytes16>(s + i));
  if (i < n) StoreAs(d + n - 16, LoadAs<Bytes16>(s + n - 16));
}

// Writes n >= 3 copies of v.
inline void FillBytes(uint8_t* d, uint8_t v, int32_t n) {
  if (n > 256) {
    std::memset(d, v, static_cast<size_t>(n));
    return;
  }
  const uint64_t eight = uint64_t{v} * 0x0101010101010101u;
  if (n >= 8) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) StoreAs(d + i, eight);
    if (i < n) StoreAs(d + n - 8, eight);
  } else if (n >= 4) {
    StoreAs(d, static_cast<uint32_t>(eight));
    StoreAs(d + n - 4, static_cast<uint32_t>(eight));
  } else {
    StoreAs(d, static_cast<uint16_t>(eight));
    d[n - 1] = v;
  }
}

// Output policies of the one decoding loop. The loop has checked every bound before a call.
struct PlainOutput {
  uint8_t* out;
  void Literals(int32_t pos, const uint8_t* src, int32_t n) { CopySmall(out + pos, src, n); }
  void Fill(int32_t pos, uint8_t v, int32_t n) { FillBytes(out + pos, v, n); }
  // A copy reads the output byte by byte forwards, so one that overlaps what it writes repeats
  // its last distance bytes; only a distance below both the length and the step width needs
  // the byte loop for that.
  void Copy(int32_t pos, int32_t distance, int32_t n) {
    uint8_t* const d = out + pos;
    const uint8_t* const s = d - distance;
    if (n <= 16 && distance >= n) {
      CopySmall(d, s, n);
    } else if (n > 16 && distance >= 16) {
      CopyWide(d, s, n);
    } else {
      for (int32_t i = 0; i < n; ++i) d[i] = s[i];
    }
  }
};

struct MoveOutput : PlainOutput {
  void Fill(int32_t pos, uint8_t v, int32_t n) {
    std::memset(out + pos, v, static_cast<size_t>(n));
  }
  void Copy(int32_t pos, int32_t distance, int32_t n) {
    std::memmove(out + pos, out + pos - distance, static_cast<size_t>(n));
  }
};

// Keyed bytes are not written, so copies read the decoded values from a window of the last
// output instead of the picture underneath.
struct KeyedOutput {
  static constexpr int32_t kWindow = 8192;  // a power of two above the longest distance
  static_assert(kWindow > kMaxDistance);
  uint8_t* out;
  uint8_t key;
  std::array<uint8_t, kWindow> window{};

  void Put(int32_t pos, uint8_t v) {
    window[pos & (kWindow - 1)] = v;
    if (v != key) out[pos] = v;
  }
  void Literals(int32_t pos, const uint8_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Put(pos + i, src[i]);
  }
  void Fill(int32_t pos, uint8_t v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Put(pos + i, v);
  }
  void Copy(int32_t pos, int32_t distance, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Put(pos + i, window[(pos - distance + i) & (kWindow - 1)]);
  }
};

// The control word stands in the top 16 bits of `control` and is shifted left as its items are
// taken, so the literals that follow one another are counted by its leading zeros and moved
// together.
template <class Output>
int32_t Decode(const void* inData, int32_t length, int32_t capacity, Output& o) {
  if (length < 0 || capacity < 0) return -1;
  if (length == 0) return 0;
  if (inData == nullptr) return -1;
  const uint8_t* ip = static_cast<const uint8_t*>(inData);
  const uint8_t* const end = ip + length;
  uint32_t control = 0;
  int bits = 0;
  int32_t pos = 0;
  while (ip < end) {
    if (bits == 0) {
      if (end - ip < 3) return -1;  // a control word and at least one item
      control = (ip[0] | (uint32_t{ip[1]} << 8)) << 16;
      ip += 2;
      bits = 16;
    }
    if ((control & 0x80000000u) == 0) {
      // A literal run ends at the next command, the group's end or the input's end; the bytes
      // that fit are written before a run too long for the buffer is refused.
      int32_t n = std::min(std::countl_zero(control), bits);
      if (n > end - ip) n = static_cast<int32_t>(end - ip);
      const bool fits = n <= capacity - pos;
      if (!fits) n = capacity - pos;
      o.Literals(pos, ip, n);
      if (!fits) return -1;
      ip += n;
      pos += n;
      control <<= n;
      bits -= n;
      continue;
    }
    control <<= 1;
    --bits;
    const int h = ip[0] >> 4;
    const int32_t l = ip[0] & 15;
    const std::ptrdiff_t size = (h == 1 || h == 2) ? 3 : 2;
    if (end - ip < size) return -1;
    int32_t n;
    if (h <= 1) {
      n = h == 0 ? l + 3 : l + 16 * ip[1] + 19;
      const uint8_t v = ip[size - 1];
      if (n > capacity - pos) return -1;
      o.Fill(pos, v, n);
    } else {
      const int32_t distance = l + 3 + 16 * ip[1];
      n = h == 2 ? ip[2] + 16 : h;
      if (distance > pos || n > capacity - pos) return -1;
      o.Copy(pos, distance, n);
    }
    ip += size;
    pos += n;
  }
  return pos;
}

// Little-endian i32 of a chunk stream.
void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                              (uint32_t{p[3]} << 24));
}

// The byte count of a chunk length, or -1 when it is beyond the chunk limit.
int32_t ChunkBytes(int32_t length) {
  const int64_t n = length < 0 ? -int64_t{length} : int64_t{length};
  return n > kRdcChunkBytes ? -1 : static_cast<int32_t>(n);
}

// Expands one chunk (length already checked) into out, which holds room bytes.
int32_t ExpandChunk(int32_t length, const uint8_t* data, uint8_t* out, int32_t room) {
  const int32_t n = ChunkBytes(length);
  if (length > 0) {
    const int32_t capacity = room < kRdcChunkBytes ? room : kRdcChunkBytes;
    return RdcDecompress(data, n, out, capacity);
  }
  if (n > room) return -1;
  if (n > 0) std::memcpy(out, data, static_cast<size_t>(n));
  return n;
}

bool WriteAll(FILE* f, const void* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }
bool ReadAll(FILE* f, void* p, size_t n) { return std::fread(p, 1, n, f) == n; }

// Writes the stream of in into out; false on any read or write error.
bool CompressStream(FILE* in, FILE* out) {
  std::vector<uint8_t> raw(kRdcChunkBytes), packed(kRdcChunkBytes);
  uint8_t header[4];
  for (;;) {
    const size_t got = std::fread(raw.data(), 1, raw.size(), in);
    if (std::ferror(in)) return false;  // a read error is not the end of the file
    if (got == 0) break;
    const int32_t result = RdcCompress(raw.data(), static_cast<int32_t>(got), packed.data());
    PutI32(header, result);
    if (!WriteAll(out, header, 4) ||
        !WriteAll(out, packed.data(), static_cast<size_t>(ChunkBytes(result))))
      return false;
    if (got < raw.size()) break;
  }
  PutI32(header, 0);
  return WriteAll(out, header, 4);
}

// Expands the stream of in into out; false on a short read or write or a bad chunk.
bool ExpandStream(FILE* in, FILE* out) {
  std::vector<uint8_t> data(kRdcChunkBytes), expanded(kRdcChunkBytes);
  for (;;) {
    uint8_t header[4];
    if (!ReadAll(in, header, 4)) return false;
    const int32_t length = GetI32(header);
    if (length == 0) return true;
    const int32_t n = ChunkBytes(length);
    if (n < 0 || !ReadAll(in, data.data(), static_cast<size_t>(n))) return false;
    const int32_t written = ExpandChunk(length, data.data(), expanded.data(), kRdcChunkBytes);
    if (written < 0 || !WriteAll(out, expanded.data(), static_cast<size_t>(written)))
      return false;
  }
}

// Runs one of the stream copies from inPath to outPath. The output replaces an old one only
// when it is whole: a failed copy leaves the old file as it was.
template <class Body>
int StreamFile(const char* inPath, const char* outPath, Body body) {
  std::unique_ptr<FILE, int (*)(FILE*)> in(plat::OpenFileForReading(inPath), &std::fclose);
  if (!in) return 0;
  std::string why;
  const bool ok = plat::ReplaceFile(
      outPath, [&](FILE* out) { return body(in.get(), out); }, &why, 0644);
  return ok ? 1 : 0;
}

}  // namespace

int32_t RdcCompress(const void* inData, int32_t length, void* outData) {
  const uint8_t* in = static_cast<const uint8_t*>(inData);
  uint8_t* out = static_cast<uint8_t*>(outData);
  if (length <= 0) return 0;
  if (length <= kRawLimit) return StoreRaw(in, length, out);

  // A slot holds a position once its bit is set; the bits are cheaper to clear than the slots.
  std::array<int32_t, 1 << kHashBits> table;
  std::array<uint64_t, (1 << kHashBits) / 64> filled{};
  BlockWriter w(out);
  int32_t p = 0;
  while (p < length) {
    if (!w.BeginItem(length)) return StoreRaw(in, length, out);
    const uint8_t c = in[p];
    const int32_t run = 1 + EqualBytes(in + p + 1, c, std::min(kMaxRun, length - p) - 1);
    if (run >= 3) {
      if (run <= 18) {
        w.Command(static_cast<uint8_t>(run - 3), c);
      } else {
        const int32_t r = run - 19;
        w.Command(static_cast<uint8_t>(16 + (r & 15)), static_cast<uint8_t>(r >> 4), c);
      }
      p += run;
      continue;
    }
    if (length - p >= 3) {
      const uint32_t h = Hash3(in + p);
      uint64_t& bits = filled[h / 64];
      const uint64_t bit = uint64_t{1} << (h % 64);
      const int32_t candidate = (bits & bit) != 0 ? table[h] : kNoPosition;
      table[h] = p;
      bits |= bit;
      if (candidate != kNoPosition && p - candidate <= kMaxDistance) {
        // Stopping where the candidate reaches p keeps copies from overlapping their output.
        const int32_t n = CommonBytes(in + candidate, in + p,
                                      std::min({kMaxCopy, p - candidate, length - p}));
        if (n >= 3) {
          const int32_t d = p - candidate - 3;
          const uint8_t low = static_cast<uint8_t>(d & 15), high = static_cast<uint8_t>(d >> 4);
          if (n <= 15)
            w.Command(static_cast<uint8_t>((n << 4) + low), high);
          else
            w.Command(static_cast<uint8_t>(0x20 + low), high, static_cast<uint8_t>(n - 16));
          p += n;
          continue;
        }
      }
    }
    w.Literal(c);
    ++p;
  }
  return w.Finish();
}

int32_t RdcDecompress(const void* in, int32_t length, void* out, int32_t capacity) {
  PlainOutput o{static_cast<uint8_t*>(out)};
  return Decode(in, length, capacity, o);
}

int32_t RdcDecompressMove(const void* in, int32_t length, void* out, int32_t capacity) {
  MoveOutput o{{static_cast<uint8_t*>(out)}};
  return Decode(in, length, capacity, o);
}

int32_t RdcDecompressSkip254(const void* in, int32_t length, void* out, int32_t capacity) {
  KeyedOutput o{static_cast<uint8_t*>(out), 254};
  return Decode(in, length, capacity, o);
}

int32_t RdcDecompressKeyed(const void* in, int32_t length, void* out, int32_t capacity,
                           uint8_t key) {
  if (key == 254) return RdcDecompressSkip254(in, length, out, capacity);
  KeyedOutput o{static_cast<uint8_t*>(out), key};
  return Decode(in, length, capacity, o);
}

int RdcCompressFile(const char* inPath, const char* outPath) {
  return StreamFile(inPath, outPath, CompressStream);
}

int RdcDecompressFile(const char* inPath, const char* outPath) {
  return StreamFile(inPath, outPath, ExpandStream);
}

int32_t RdcDecompressChunks(const void* inData, int32_t length, void* outData, int32_t capacity) {
  if (length < 0 || capacity < 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(inData);
  uint8_t* out = static_cast<uint8_t*>(outData);
  int32_t at = 0, total = 0;
  for (;;) {
    if (length - at < 4) return 0;
    const int32_t chunk = GetI32(in + at);
    at += 4;
    if (chunk == 0) return total;
    const int32_t n = ChunkBytes(chunk);
    if (n < 0 || n > length - at) return 0;
    const int32_t written = ExpandChunk(chunk, in + at, out + total, capacity - total);
    if (written < 0) return 0;
    at += n;
    total += written;
  }
}

}  // namespace tc
