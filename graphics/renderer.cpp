#include "graphics/renderer.h"

#include "graphics/video/video.h"

namespace tc {

int InitGraphics() { return 1; }

void RenderFrame() {
  if (!LockBackBuffer()) return;
  if (gRedrawFrames > 0) --gRedrawFrames;
  UnlockAndFlip();
}

int CreateDib() { return 1; }
void FreeDib() {}
void TouchSpriteFrames() {}

}  // namespace tc
