// The dialogs in their smallest form, until they are wired in: they answer at once; and the
// pictures behind the menu screens.
#include "game/screens/hud.h"
#include "game/screens/input.h"
#include "game/screens/loading.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "game/screens/widgets.h"

namespace tc {

const ImageBuffer* MenuBackdropPicture() { return BackdropPicture(kMenuBackdrop); }
const ImageBuffer* FlyerPicture() { return BackdropPicture(kFlyerBackdrop); }

int32_t ConfirmNewGame() { return 2; }
void ShowAbout() {}
void ShowOptionsDialog(int) {}

}  // namespace tc
