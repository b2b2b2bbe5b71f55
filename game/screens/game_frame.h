// The game tick: one frame of play after the screens' own frame.
#pragma once

namespace tc {

void UpdateGameFrame();

}  // namespace tc
