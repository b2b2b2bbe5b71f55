// The later widgets in their smallest form: the panels show the menu backdrop.
#include "game/screens/hud.h"
#include "game/screens/input.h"
#include "game/screens/loading.h"
#include "game/screens/scenes.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/screen_objects.h"
#include "game/screens/widgets.h"

namespace tc {

// Null is a possible result, so users of either picture must allow for it.
const ImageBuffer* MenuBackdropPicture() { return BackdropPicture(kMenuBackdrop); }
const ImageBuffer* FlyerPicture() { return BackdropPicture(kFlyerBackdrop); }

// The panel number is not used, so each panel opens with the same picture. Objects are hidden
// first so that none is left standing over the backdrop.
void OpenButtonPanel(int32_t) {
  HideAllObjects();
  ShowBackdrop(MenuBackdropPicture());
}
void HideButtonPanel(int32_t) {}
void DrawButtonPanel(int32_t) {}
void UpdateDifficultyButton() {}
void SetDifficultyButtonY(int32_t) {}

// Reports success with nothing to load.
int32_t LoadButtonMenu() { return 1; }
void UpdateButtonMenu(uint32_t) {}
void HideButtonMenu() {}

// Both answer 0 to every message and change no state.
intptr_t DispatchPanelMouse(uint32_t, uintptr_t, intptr_t) { return 0; }
intptr_t DispatchUiMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace tc
