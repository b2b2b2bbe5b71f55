#include "audio/sound.h"

namespace tc {

void SoundShutdown() {}

}  // namespace tc
