// The data container of the game's text resources: a 20-byte "CDATA" header (magic, mode, key,
// CRC-32 of the stored payload) and the payload XORed with a key stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tc {

uint8_t CDataStreamByte(uint32_t position, uint32_t key);
uint8_t CDataConstantByte(uint32_t position, uint32_t key);

// The unscrambled payload in a new MemAlloc buffer (owned by the caller) and its length;
// nullptr (size untouched) when anything fails, so a damaged container is never partly used.
void* LoadCDataFile(const char* path, int32_t* size);
// The same for a container already in memory (its bytes as stored, header included).
void* ParseCDataBuffer(const void* bytes, size_t length, int32_t* size);
// 1 when the bytes begin with the container magic, sound or not: a file that does not is plain
// text, one that does but is refused is a damaged container.
int HasCDataMagic(const void* bytes, size_t length);
// Writes the contents of inPath as a container (atomically, the same bytes for the same input);
// 1 or 0. An empty input is refused: its container could never be read back.
int SaveCDataFile(const char* inPath, const char* outPath, uint32_t key, int constantKey);

}  // namespace tc
