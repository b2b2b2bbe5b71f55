#include "game/rules/game_host.h"

namespace tc {

GameHostState gGameHost;

namespace {

SilentGameHost gSilentHost;  // keeps no state: every call does nothing

}  // namespace

void SetGameHost(GameHost* host) { gGameHost.host = host; }
GameHost& CurrentGameHost() { return gGameHost.host != nullptr ? *gGameHost.host : gSilentHost; }

}  // namespace tc
