// RDC, the game's byte-oriented compression: literals, byte runs and back-references, announced
// by 16-bit little-endian control words read from bit 15 down. A chunk stream holds a whole file
// as independently compressed chunks of at most kRdcChunkBytes each.
#pragma once

#include <cstdint>

namespace tc {

constexpr int32_t kRdcChunkBytes = 16384;

// The RDC block of in, written to out, and its length; or -length when the data does not pay
// for packing (18 bytes or fewer, or incompressible): then out holds a plain copy. out must hold
// length bytes; the block is never longer than the input.
int32_t RdcCompress(const void* in, int32_t length, void* out);

// The decoders expand one block into out, which holds capacity bytes, and return the number of
// bytes produced, or -1 on a corrupt block: a copy reaching before the output's start, output
// past capacity, or a command or control word cut off by the end of the input. Nothing is
// written past capacity and nothing read past length (after a refusal out may hold part of the
// block). The capacity is what keeps a damaged block inside the buffer: callers pass the
// unpacked size they expect.
int32_t RdcDecompress(const void* in, int32_t length, void* out, int32_t capacity);
// The same through block fills and memmove: equal to RdcDecompress on every block the encoder
// makes, whose copies never overlap their own output. (A hand-made overlapping copy moves what
// the buffer held.)
int32_t RdcDecompressMove(const void* in, int32_t length, void* out, int32_t capacity);
// Decode onto an existing picture: every byte whose decoded value is the key (254 for Skip254)
// is left as it was, and the output position still advances over it.
int32_t RdcDecompressSkip254(const void* in, int32_t length, void* out, int32_t capacity);
int32_t RdcDecompressKeyed(const void* in, int32_t length, void* out, int32_t capacity,
                           uint8_t key);

// A file to a chunk stream and back; 1 or 0. A failed expansion removes the partial output.
int RdcCompressFile(const char* inPath, const char* outPath);
int RdcDecompressFile(const char* inPath, const char* outPath);
// A chunk stream in memory into out (capacity bytes): the total written, or 0 on any error
// (truncated stream, chunk length beyond ±kRdcChunkBytes, corrupt block, output too large).
int32_t RdcDecompressChunks(const void* in, int32_t length, void* out, int32_t capacity);

}  // namespace tc
