#include "game/screens/screen_flags.h"

namespace tc {

ScreenFlagsState gScreenFlags;

}  // namespace tc
