#include "graphics/frame_storage.h"

#include <cstddef>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/memory.h"
#include "core/rdc.h"
#include "graphics/sprite_format.h"

namespace tc {
namespace {

using formats::kSpriteDeltaKey;
using formats::kSpriteStorageDelta;
using formats::kSpriteStoragePacked;
using formats::kSpriteStorageRaw;

struct MemFreeDeleter {
  void operator()(uint8_t* p) const { MemFree(p); }
};
using Buffer = std::unique_ptr<uint8_t, MemFreeDeleter>;

// Zero-filled, so a short or refused decode never leaves stale heap bytes on screen.
uint8_t* AllocZeroed(size_t size) {
  auto* p = static_cast<uint8_t*>(MemAlloc(size));
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

int64_t LargestFrame(const Sprite& s) {
  int64_t largest = 0;
  for (int32_t i = 0; i < s.frameCount; ++i)
    if (s.frames[i].unpackedSize > largest) largest = s.frames[i].unpackedSize;
  return largest;
}

// Allocates whichever decode buffers are missing (the delta buffer only when asked); false
// when the sprite has no pixels at all or memory is short.
bool EnsureDecodeBuffers(Sprite& s, bool delta) {
  const int64_t largest = LargestFrame(s);
  if (largest < 1) return false;
  const size_t size = static_cast<size_t>(largest) + kDecodeSlack;
  if (s.decodeBuffer == nullptr) {
    s.decodeBuffer = AllocZeroed(size);
    s.lastDecoded = -1;
    if (s.decodeBuffer == nullptr) return false;
  }
  if (delta && s.deltaBuffer == nullptr) {
    s.deltaBuffer = AllocZeroed(size);
    if (s.deltaBuffer == nullptr) return false;
  }
  return true;
}

void ReleaseDecodeBuffers(Sprite& s) {
  MemFree(s.decodeBuffer);
  MemFree(s.deltaBuffer);
  s.decodeBuffer = nullptr;
  s.deltaBuffer = nullptr;
  s.lastDecoded = -1;
}

bool IsRawFrame(const Sprite& s, const SpriteFrame& fr) {
  return s.storageMode == kSpriteStorageRaw || fr.rawFlag != 0;
}

// A stored frame must unpack to exactly its size: anything else is a damaged block.
bool UnpackFrame(const SpriteFrame& fr, uint8_t* out) {
  return RdcDecompress(fr.pixels, fr.storedSize, out, fr.unpackedSize) == fr.unpackedSize;
}

// A raw frame's bytes, checked to hold the whole frame.
bool CopyRawFrame(const SpriteFrame& fr, uint8_t* out) {
  if (fr.storedSize != fr.unpackedSize || (fr.unpackedSize > 0 && fr.pixels == nullptr))
    return false;
  if (fr.unpackedSize > 0) std::memcpy(out, fr.pixels, static_cast<size_t>(fr.unpackedSize));
  return true;
}

// Lays the next frame of a delta chain over the running frame in decodeBuffer.
bool ApplyDeltaFrame(Sprite& s, int32_t i) {
  const SpriteFrame& fr = s.frames[i];
  if (fr.rawFlag != 0) return CopyRawFrame(fr, s.decodeBuffer);
  if (i == 0) return UnpackFrame(fr, s.decodeBuffer);
  if (!UnpackFrame(fr, s.deltaBuffer)) return false;
  CopySkipKey(s.deltaBuffer, s.decodeBuffer, fr.unpackedSize, fr.deltaKey);
  return true;
}

// The frame's stored bytes become a copy of n bytes of src.
bool StoreFrameBytes(SpriteFrame& fr, const uint8_t* src, int32_t n) {
  auto* p = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(n)));
  if (p == nullptr) return false;
  if (n > 0) std::memcpy(p, src, static_cast<size_t>(n));
  MemFree(fr.pixels);
  fr.pixels = p;
  fr.storedSize = n;
  return true;
}

void KeepRaw(SpriteFrame& fr) {
  fr.rawFlag = 1;
  fr.storedSize = fr.unpackedSize;
}

int Fail(Sprite& s) {
  FreeSprite(&s);
  return 0;
}

int PackFrames(Sprite& s) {
  for (int32_t i = 0; i < s.frameCount; ++i) {
    SpriteFrame& fr = s.frames[i];
    // An empty frame has nothing to pack and stays raw.
    const int32_t n =
        fr.unpackedSize > 0 ? RdcCompress(fr.pixels, fr.unpackedSize, s.decodeBuffer) : -1;
    if (n < 0) {
      KeepRaw(fr);
      continue;
    }
    if (!StoreFrameBytes(fr, s.decodeBuffer, n)) return Fail(s);
    fr.rawFlag = 0;
  }
  s.lastDecoded = -1;
  s.storageMode = kSpriteStoragePacked;
  return 1;
}

// delta[j] = the delta key where px[j] equals before[j], else px[j], for n bytes; true when a
// changed byte is the delta key itself (it would read back as unchanged).
bool DeltaBytes(const uint8_t* px, const uint8_t* before, uint8_t* delta, int32_t n) {
  int32_t j = 0;
  bool hidden = false;
#if defined(__SSE2__)
  const __m128i key = _mm_set1_epi8(static_cast<char>(kSpriteDeltaKey));
  __m128i hiddenBytes = _mm_setzero_si128();
  for (; j + 16 <= n; j += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + j));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + j));
    const __m128i same = _mm_cmpeq_epi8(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(delta + j),
                     _mm_or_si128(_mm_and_si128(same, key), _mm_andnot_si128(same, a)));
    hiddenBytes = _mm_or_si128(hiddenBytes, _mm_andnot_si128(same, _mm_cmpeq_epi8(a, key)));
  }
  hidden = _mm_movemask_epi8(hiddenBytes) != 0;
#endif
  for (; j < n; ++j) {
    const bool same = px[j] == before[j];
    delta[j] = same ? kSpriteDeltaKey : px[j];
    hidden |= !same && px[j] == kSpriteDeltaKey;
  }
  return hidden;
}

// Each frame after the first keeps only the pixels that differ from the true previous frame,
// whose raw bytes are held until the next frame is compared with them. A changed pixel that
// equals the delta key would read back as unchanged, so such a frame stays raw; a raw frame
// restarts the chain in the decoder, which keeps later deltas valid.
int PackDeltaFrames(Sprite& s) {
  const int32_t n = s.frames[0].unpackedSize;
  const Buffer delta(static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(n))));
  const Buffer packed(static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(n))));
  if (!delta || !packed) return 0;
  Buffer previousOwned;              // the raw bytes of a packed previous frame
  const uint8_t* previous = nullptr;  // the previous frame's raw bytes
  for (int32_t i = 0; i < s.frameCount; ++i) {
    SpriteFrame& fr = s.frames[i];
    const uint8_t* px = fr.pixels;
    const bool hidden = i > 0 && DeltaBytes(px, previous, delta.get(), n);
    const uint8_t* source = i == 0 ? px : delta.get();
    const int32_t length = hidden ? -1 : RdcCompress(source, n, packed.get());
    if (length < 0) {
      KeepRaw(fr);
      previousOwned.reset();
      previous = px;
      continue;
    }
    Buffer raw(fr.pixels);
    fr.pixels = nullptr;
    if (!StoreFrameBytes(fr, packed.get(), length)) {
      fr.pixels = raw.release();
      return Fail(s);
    }
    fr.rawFlag = 0;
    fr.deltaKey = kSpriteDeltaKey;
    previousOwned = std::move(raw);
    previous = px;
  }
  s.lastDecoded = -1;
  s.storageMode = kSpriteStorageDelta;
  return 1;
}

bool HasFrames(const Sprite& s) { return s.frameCount >= 1 && s.frames != nullptr; }

}  // namespace

void CopySkipKey(const uint8_t* src, uint8_t* dst, int32_t count, uint8_t key) {
  // Eight bytes a step without a branch: a byte of x = src ^ key is non-zero where the source
  // byte is taken; (x & 0x7F) + 0x7F sets the top bit of exactly those bytes (no carry leaves a
  // byte), and spreading that bit over its byte gives the mask.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kTop = 0x8080808080808080ull;
  const uint64_t keys = key * 0x0101010101010101ull;
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t s, d;
    std::memcpy(&s, src + i, 8);
    std::memcpy(&d, dst + i, 8);
    const uint64_t x = s ^ keys;
    const uint64_t take = ((((x & kLow7) + kLow7) | x) & kTop) >> 7;
    const uint64_t mask = take * 0xFF;
    d = (s & mask) | (d & ~mask);
    std::memcpy(dst + i, &d, 8);
  }
  for (; i < count; ++i)
    if (src[i] != key) dst[i] = src[i];
}

int UnpackAllFrames(Sprite& s) {
  if (!HasFrames(s)) return 0;
  if (s.storageMode == kSpriteStorageRaw) return 1;
  const bool delta = s.storageMode == kSpriteStorageDelta;
  if (!delta && s.storageMode != kSpriteStoragePacked) return 0;
  if (!EnsureDecodeBuffers(s, delta)) return 0;
  for (int32_t i = 0; i < s.frameCount; ++i) {
    SpriteFrame& fr = s.frames[i];
    if (delta) {
      if (!ApplyDeltaFrame(s, i)) return Fail(s);
      if (fr.rawFlag != 0) continue;
    } else {
      if (fr.rawFlag != 0) continue;
      if (!UnpackFrame(fr, s.decodeBuffer)) return Fail(s);
    }
    if (!StoreFrameBytes(fr, s.decodeBuffer, fr.unpackedSize)) return Fail(s);
  }
  s.storageMode = kSpriteStorageRaw;
  ReleaseDecodeBuffers(s);
  return 1;
}

int SetSpriteStorage(Sprite& s, int32_t mode) {
  if (!HasFrames(s)) return 0;
  if (mode != kSpriteStorageRaw && mode != kSpriteStoragePacked && mode != kSpriteStorageDelta)
    return 0;
  if (s.storageMode == mode) return 1;
  if (s.storageMode != kSpriteStorageRaw && !UnpackAllFrames(s)) return 0;
  if (mode == kSpriteStorageRaw) return 1;
  // Raw frames must hold their whole picture before they are read for packing.
  for (int32_t i = 0; i < s.frameCount; ++i) {
    const SpriteFrame& fr = s.frames[i];
    if (fr.unpackedSize < 0 || fr.storedSize != fr.unpackedSize ||
        (fr.unpackedSize > 0 && fr.pixels == nullptr))
      return 0;
  }
  if (mode == kSpriteStorageDelta) {
    if (s.frameCount < 2) return 0;
    const SpriteFrame& first = s.frames[0];
    for (int32_t i = 1; i < s.frameCount; ++i) {
      const SpriteFrame& fr = s.frames[i];
      if (fr.width != first.width || fr.height != first.height ||
          fr.unpackedSize != first.unpackedSize)
        return 0;
    }
  }
  if (!EnsureDecodeBuffers(s, false)) return 0;
  return mode == kSpriteStoragePacked ? PackFrames(s) : PackDeltaFrames(s);
}

int DecodeSpriteFrame(Sprite& s, int32_t f) {
  if (f < 0 || !HasFrames(s) || f >= s.frameCount) return 0;
  if (IsRawFrame(s, s.frames[f])) return 1;
  if (s.decodeBuffer != nullptr && f == s.lastDecoded) return 1;
  const bool delta = s.storageMode == kSpriteStorageDelta;
  if (!delta && s.storageMode != kSpriteStoragePacked) return 0;
  if (!EnsureDecodeBuffers(s, delta)) return 0;
  bool ok;
  if (delta) {
    // The walk continues the chain when f lies ahead of the cached frame, else starts over;
    // either way it can begin at the last raw frame up to f, which replaces the whole picture.
    int32_t first = s.lastDecoded >= 0 && f > s.lastDecoded ? s.lastDecoded + 1 : 0;
    for (int32_t i = f; i > first; --i)
      if (s.frames[i].rawFlag != 0) {
        first = i;
        break;
      }
    ok = true;
    for (int32_t i = first; ok && i <= f; ++i) ok = ApplyDeltaFrame(s, i);
  } else {
    ok = UnpackFrame(s.frames[f], s.decodeBuffer);
  }
  s.lastDecoded = ok ? f : -1;
  return ok ? 1 : 0;
}

const uint8_t* FramePixels(const Sprite& s, int32_t f) {
  const SpriteFrame& fr = s.frames[f];
  return IsRawFrame(s, fr) ? fr.pixels : s.decodeBuffer;
}

int GetSpritePixel(Sprite& s, int32_t f, int32_t dx, int32_t dy) {
  if (!DecodeSpriteFrame(s, f)) return -1;
  const SpriteFrame& fr = s.frames[f];
  const int64_t px = int64_t{dx} + fr.hotX, py = int64_t{dy} + fr.hotY;
  if (px < 0 || py < 0 || px >= fr.width || py >= fr.height) return -1;
  const int64_t at = py * fr.width + px;
  const uint8_t* pixels = FramePixels(s, f);
  if (pixels == nullptr || at >= fr.unpackedSize) return -1;
  return pixels[at];
}

}  // namespace tc
