// The data container. Header, little-endian: magic (8 bytes, "CDATA" and zeros), u32 mode,
// u32 key, u32 CRC-32 of the payload as stored; then the payload, XORed with the key stream of
// the mode. The CRC covers the scrambled bytes, so a container is checked before it is opened.
#include "core/cdata.h"

#include <cstring>
#include <vector>

#include "core/crc32.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"

namespace tc {
namespace {

namespace fmt = tc::formats;

constexpr size_t kHeaderSize = fmt::kCDataHeaderSize;
constexpr size_t kMagicCompared = sizeof fmt::kCDataMagic;  // the magic and its terminator
constexpr size_t kModeOffset = 8;
constexpr size_t kKeyOffset = 12;
constexpr size_t kCrcOffset = 16;
// Lengths travel as int32_t.
constexpr uint64_t kMaxPayload = 0x7FFFFFFF;

struct Header {
  uint32_t mode = 0;
  uint32_t key = 0;
  uint32_t crc = 0;
};

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool ParseHeader(const uint8_t* bytes, Header* h) {
  if (!HasCDataMagic(bytes, kHeaderSize)) return false;
  h->mode = GetU32(bytes + kModeOffset);
  h->key = GetU32(bytes + kKeyOffset);
  h->crc = GetU32(bytes + kCrcOffset);
  return h->mode == fmt::kCDataModeStream || h->mode == fmt::kCDataModeConstant;
}

// XOR is its own inverse: the same step scrambles and unscrambles.
void ApplyKeyStream(uint8_t* bytes, size_t length, uint32_t mode, uint32_t key) {
  if (mode == fmt::kCDataModeConstant) {
    const uint8_t k = CDataConstantByte(0, key);
    for (size_t i = 0; i < length; ++i) bytes[i] ^= k;
  } else {
    for (size_t i = 0; i < length; ++i) bytes[i] ^= CDataStreamByte(static_cast<uint32_t>(i), key);
  }
}

// Checks the stored payload against the header and unscrambles it in place; on refusal the
// buffer is freed. Gives the buffer or nullptr.
void* OpenPayload(uint8_t* payload, size_t length, const Header& h, int32_t* size) {
  if (Crc32(payload, length, 0) != h.crc) {
    MemFree(payload);
    return nullptr;
  }
  ApplyKeyStream(payload, length, h.mode, h.key);
  *size = static_cast<int32_t>(length);
  return payload;
}

}  // namespace

uint8_t CDataStreamByte(uint32_t position, uint32_t key) {
  return static_cast<uint8_t>(position ^ (key >> fmt::kCDataStreamShifts[position % 4]));
}

uint8_t CDataConstantByte(uint32_t /*position*/, uint32_t key) { return static_cast<uint8_t>(key); }

int HasCDataMagic(const void* bytes, size_t length) {
  if (bytes == nullptr || length < kMagicCompared) return 0;
  return std::memcmp(bytes, fmt::kCDataMagic, kMagicCompared) == 0 ? 1 : 0;
}

void* ParseCDataBuffer(const void* bytes, size_t length, int32_t* size) {
  if (bytes == nullptr || size == nullptr || length <= kHeaderSize) return nullptr;
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  Header h;
  const size_t payloadLength = length - kHeaderSize;
  if (!ParseHeader(in, &h) || payloadLength > kMaxPayload) return nullptr;
  uint8_t* payload = static_cast<uint8_t*>(MemAlloc(payloadLength));
  if (payload == nullptr) return nullptr;
  std::memcpy(payload, in + kHeaderSize, payloadLength);
  return OpenPayload(payload, payloadLength, h, size);
}

void* LoadCDataFile(const char* path, int32_t* size) {
  if (path == nullptr || size == nullptr) return nullptr;
  MFileHandle file;
  if (!MFileOpen(path, "rb", &file)) return nullptr;
  uint8_t* payload = nullptr;
  size_t payloadLength = 0;
  Header h;
  uint8_t header[kHeaderSize];
  const int64_t length = MFileLength(&file);
  if (length > static_cast<int64_t>(kHeaderSize) &&
      static_cast<uint64_t>(length) - kHeaderSize <= kMaxPayload &&
      MFileRead(header, 1, kHeaderSize, &file) == kHeaderSize && ParseHeader(header, &h)) {
    payloadLength = static_cast<size_t>(length) - kHeaderSize;
    payload = static_cast<uint8_t*>(MemAlloc(payloadLength));
    if (payload != nullptr && MFileRead(payload, 1, payloadLength, &file) != payloadLength) {
      MemFree(payload);
      payload = nullptr;
    }
  }
  MFileClose(&file);
  return payload != nullptr ? OpenPayload(payload, payloadLength, h, size) : nullptr;
}

int SaveCDataFile(const char* inPath, const char* outPath, uint32_t key, int constantKey) {
  if (outPath == nullptr || outPath[0] == '\0') return 0;
  int32_t plainLength = 0;
  void* plain = LoadFileToMemory(inPath, &plainLength);
  if (plain == nullptr) return 0;
  const size_t length = static_cast<size_t>(plainLength);
  if (length == 0) {
    MemFree(plain);
    return 0;
  }
  std::vector<uint8_t> out(kHeaderSize + length, 0);
  std::memcpy(out.data() + kHeaderSize, plain, length);
  MemFree(plain);

  const uint32_t mode = constantKey ? fmt::kCDataModeConstant : fmt::kCDataModeStream;
  uint8_t* payload = out.data() + kHeaderSize;
  ApplyKeyStream(payload, length, mode, key);
  std::memcpy(out.data(), fmt::kCDataMagic, kMagicCompared);
  PutU32(out.data() + kModeOffset, mode);
  PutU32(out.data() + kKeyOffset, key);
  PutU32(out.data() + kCrcOffset, Crc32(payload, length, 0));
  return WriteFileAtomically(outPath, out.data(), out.size());
}

}  // namespace tc
