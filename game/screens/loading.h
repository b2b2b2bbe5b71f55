// Resource loading at start-up and the loading screen.
#pragma once

namespace tc {

int LoadResources();  // 0: start-up ends (the message has been printed)
void TickLoadingScreen();
void FinishLoadingScreen();

}  // namespace tc
