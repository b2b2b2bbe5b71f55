// The object renderer and the engine's start-up. The sprite objects and the dirty-rectangle
// renderer land with the graphics engine; until then a frame is an empty page flipped to the
// screen, so the loop, the page ring and the presentation run for real.
#pragma once

namespace tc {

int InitGraphics();   // 1 or 0 (start-up only degrades on 0)
void RenderFrame();   // draws the frame into the back page and flips
int CreateDib();      // the windowed output bitmap; 1 or 0
void FreeDib();
void TouchSpriteFrames();  // a pass over the sprite frame memory after activation

}  // namespace tc
