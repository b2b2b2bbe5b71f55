// The sound layer. Sound lands with the audio work; until then the program runs silent.
#pragma once

namespace tc {

void SoundShutdown();

}  // namespace tc
