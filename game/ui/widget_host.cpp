#include "game/ui/widget_host.h"

#include "game/rules/game_host.h"
#include "platform/platform.h"

namespace tc {

WidgetHostState gWidgetHost;

uint32_t WidgetFrameMs() { return gWidgetHost.uiFrameMs != nullptr ? gWidgetHost.uiFrameMs() : 0; }

void PlayWidgetClick() {
  GameHost& host = CurrentGameHost();
  int32_t x = 0, y = 0;
  host.DefaultSoundPosition(&x, &y);
  host.PlaySoundAt(kWidgetClickSound, x, y, 0, 0, 0);
}

bool PolledCursor(int32_t* x, int32_t* y) {
  plat::Platform* p = plat::Current();
  if (p == nullptr) return false;
  int wx = 0, wy = 0;
  p->GetCursor(&wx, &wy);
  // As a mouse message would carry it: two unsigned 16-bit words.
  const auto word = [](int v) { return v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v; };
  *x = word(wx);
  *y = word(wy);
  return true;
}

int32_t PictureBlinkFrame(uint32_t* timer, uint32_t period, uint32_t ms) {
  *timer += ms;
  if (*timer < period) return 1;
  if (*timer / 2 >= period) {  // twice the period or more, without overflowing the product
    *timer = 0;
    return 1;
  }
  return 2;
}

int32_t SpriteBlinkFrame(uint32_t* timer, uint32_t period, uint32_t ms) {
  *timer += ms;
  return (*timer / period) % 2 == 1 ? 3 : 2;
}

}  // namespace tc
