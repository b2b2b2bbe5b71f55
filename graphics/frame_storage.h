// How a sprite's frames are held in memory: raw, each frame RDC-packed, or as delta frames (only
// the pixels that changed against the previous frame, the rest marked with the delta key, then
// packed). A one-frame decode cache per sprite gives the renderer the pixels of the frame an
// object shows and continues a delta chain from the frame decoded last.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

namespace tc {

// Slack behind the largest frame in every decode buffer.
inline constexpr int32_t kDecodeSlack = 1024;

// dst[i] = src[i] for each of count bytes whose source byte is not key.
void CopySkipKey(const uint8_t* src, uint8_t* dst, int32_t count, uint8_t key);

// A packed or delta sprite to raw frames (storageMode 0); 1 or 0. A frame that does not unpack
// to exactly its unpackedSize, or an allocation failure part-way, releases the whole sprite.
int UnpackAllFrames(Sprite& sprite);

// Packs the frames in mode 1 (packed) or 2 (delta), or unpacks them for mode 0; 1 or 0. A frame
// whose packing gains nothing stays raw with rawFlag 1, and so does a delta frame that changes a
// pixel to the delta key itself. Mode 2 needs >= 2 frames of one width and height, else the
// sprite is left raw and the result is 0. A failure part-way releases the whole sprite.
int SetSpriteStorage(Sprite& sprite, int32_t mode);

// Makes frame f available by FramePixels; 1 or 0. Decodes nothing for raw sprites, raw frames
// or the frame already in the cache; a delta frame continues from the frame decoded last when
// f lies ahead of it, else replays from the last raw frame (or frame 0) up to f.
int DecodeSpriteFrame(Sprite& sprite, int32_t f);

// The pixels of frame f: its own bytes when the sprite is raw or the frame is, else the decode
// buffer (valid after DecodeSpriteFrame(sprite, f)). f must be a valid frame index.
const uint8_t* FramePixels(const Sprite& sprite, int32_t f);

// The palette index of frame f at (dx, dy) from its hot spot, decoding it first; -1 when the
// frame cannot be decoded or the point lies outside it.
int GetSpritePixel(Sprite& sprite, int32_t f, int32_t dx, int32_t dy);

}  // namespace tc
