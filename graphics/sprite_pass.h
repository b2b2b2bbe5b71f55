// What every load-time pass over a sprite shares: raw frames to work on, each frame's pixels
// present (the pass stops at the first that has none, the sprite left unpacked), and the sprite
// packed again in the mode it came in (that result is returned).
#pragma once

#include "graphics/frame_storage.h"
#include "graphics/prepared_frames.h"
#include "graphics/sprite.h"

namespace tc {

template <class FramePass>
int RunSpritePass(Sprite* sprite, FramePass&& pass) {
  if (sprite == nullptr || sprite->frames == nullptr) return 0;
  ForgetPreparedFrames(*sprite);  // they would show the pixels as they were
  const int32_t mode = sprite->storageMode;
  if (mode != formats::kSpriteStorageRaw && !UnpackAllFrames(*sprite)) return 0;
  for (int32_t i = 0; i < sprite->frameCount; ++i) {
    SpriteFrame& frame = sprite->frames[i];
    if (frame.pixels == nullptr || !pass(frame, i)) return 0;
  }
  return mode != formats::kSpriteStorageRaw ? SetSpriteStorage(*sprite, mode) : 1;
}

}  // namespace tc
