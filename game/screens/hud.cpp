/*
 * Draws the play display from gGameState and copies full-screen pictures behind the screens. The
 * draw functions place numbered sprite objects on every call, and gHud keeps what must last
 * between frames: the step timers and the text already drawn in the goal line's layer.
 * DrawLevelNumber also runs DrawGoalText and DrawLives, while the score digits and the gauge have
 * their own calls. DrawLives and DrawArcadeTimeBar advance timers by the frame time, so a second
 * call in one frame would speed up their animation.
 */
#include "game/screens/hud.h"

#include <cstdio>
#include <cstring>

#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_objects.h"
#include "game/ui/button_menu.h"
#include "graphics/objects.h"
#include "graphics/pictures/image.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace tc {

HudState gHud;

namespace {

constexpr int32_t kDigitWidth = 38;  // every digit; placed by half widths
constexpr int32_t kScoreX = 977, kScoreY = 700, kScoreLayer = 310;
constexpr int32_t kLevelX = 837, kLevelY = 52, kLevelLayer = 110;
constexpr int32_t kHeartDX = 50, kHeartY = -20, kHeartLayer = 110;
constexpr int32_t kMaxHeart = 4;  // hearts 0..4 at most
constexpr int32_t kGaugeSprite = 441, kWaterSprite = 442, kYellowWaterSprite = 443,
                  kRedWaterSprite = 444, kSurfaceSprite = 445;
constexpr int32_t kGaugeLayer = 101, kWaterLayer = 100, kSurfaceLayer = 102;
constexpr float kLowWater = 20.0f, kHalfWater = 50.0f;
constexpr int32_t kWaterStepMs = 100, kWaterLastFrame = 4;
constexpr int32_t kMoneyBlinkMs = 300, kSurfaceBlinkMs = 400;

// A number on `count` digit objects from the units digit at x leftwards; leading zeros hidden.
void DrawDigits(int32_t value, int32_t firstObject, int32_t count, int32_t x, int32_t y,
                int32_t layer, uint32_t* timers) {
  // Value 47 with x 977 puts the 7 at 977 and the 4 at 939, two half widths of 19 further left. A
  // value with more digits than objects loses its highest ones.
  int32_t v = value;
  int32_t previousHalf = 0;
  for (int32_t i = 0; i < count; ++i) {
    SpriteObject* o = Object(firstObject + i);
    AttachSprite(SpriteSlot(kDigitSprite), o);
    x -= previousHalf;
    // Once the rest is 0 every higher digit is hidden; the units digit stays, so 0 and negative
    // values show a single 0.
    if (v <= 0 && i > 0) {
      HideObject(o);
      continue;
    }
    const int32_t d = v > 0 ? v % 10 : 0;
    const int32_t half = kDigitWidth / 2;
    if (i > 0) x -= half;
    PlaceObject(o, x, y, layer + i);
    // The timer runs only while the frame is off its target. A roll from 1 to 2 goes from frame 0
    // to frame 3.
    if (o->frame != DigitFrame(d)) {
      timers[i] += FrameMs();
      if (timers[i] > kDigitStepMs) {
        timers[i] = 0;
        NextFrame(o);
      }
    }
    previousHalf = half;
    v /= 10;
  }
}

int32_t GoalLayerX() {
  switch (gVideo.displayInfo.Width) {
    case 1024: return 400;
    case 800: return 375;
    default: return 350;
  }
}

}  // namespace

void DrawScoreDigits() {
  DrawDigits(gGameState.ShownScore, kScoreDigitObject, kScoreDigits, kScoreX, kScoreY, kScoreLayer,
             gHud.scoreDigitTimers);
}

void DrawLevelNumber() {
  DrawGoalText();
  DrawLives();
  const int32_t n = gGameState.LevelIndex + 1;
  // Half a digit to the right for each extra digit keeps the number centred on 837: level 12 has
  // its 2 at 856 and its 1 at 818.
  const int32_t x = kLevelX + (n >= 10 ? kDigitWidth / 2 : 0) + (n >= 100 ? kDigitWidth / 2 : 0);
  DrawDigits(n, kLevelDigitObject, kLevelDigits, x, kLevelY, kLevelLayer, gHud.levelDigitTimers);
}

void DrawLives() {
  GameState& g = gGameState;
  int32_t count = g.Lives, frame = 0;
  // The timer counts down from kLifeLostAnimMs, and the elapsed share picks frames 0 to 9. A frame
  // that would use up the rest sets it to 0, and the broken heart is no longer counted.
  if (g.LifeLostTimer != 0) {
    if (g.LifeLostTimer > g.FrameDeltaMs) {
      g.LifeLostTimer -= g.FrameDeltaMs;
      ++count;  // the lost heart still shows while it breaks
      frame = static_cast<int32_t>((kLifeLostAnimMs - g.LifeLostTimer) * 10.0 / kLifeLostAnimMs);
    } else {
      g.LifeLostTimer = 0;
    }
  }
  // Hearts are numbered from 0 to last inclusive, so 2 lives show three hearts and a count of -1
  // shows none.
  const int32_t last = count < kMaxHeart ? count : kMaxHeart;
  for (int32_t i = 0; i < kHearts; ++i) {
    SpriteObject* o = Object(kHeartObject + i);
    AttachSprite(SpriteSlot(kHeartSprite), o);
    if (i > last) {
      HideObject(o);
      continue;
    }
    PlaceObject(o, kHeartDX * i, kHeartY, kHeartLayer);
    SetObjectFrame(o, i == last ? frame : 0);
  }
}

void DrawGoalText() {
  const GameState& g = gGameState;
  TextLayer* layer = &gText.goalTextLayer;
  char text[sizeof gHud.goalText] = "";
  // A money goal blinks, off one 300 ms period in three, until the first pick.
  const bool blinkOff = g.GoalType == kGoalMoney && !gPieces.goalTextSteady &&
                        (static_cast<uint32_t>(g.NowMs) / kMoneyBlinkMs) % 3 == 0;
  // An empty text means a hidden line: in the blink gap, under the menu, once the money goal is
  // met, and for other goal types.
  if (!blinkOff && !gScreenFlags.menuShown) {
    if (g.GoalType == kGoalCoins)
      std::snprintf(text, sizeof text, "COINS TO GO : %d", CountCoinsOnBoardAndRemoval());
    else if (g.GoalType == kGoalMoney && g.Money < g.GoalTarget)
      std::snprintf(text, sizeof text, "MONEY TO GO : %lld",
                    static_cast<long long>(g.GoalTarget) - g.Money);
  }
  if (text[0] == '\0') {
    HideTextLayer(layer);
    return;
  }
  // The line is drawn again only when its text changed (or the layer was made anew): redrawing
  // the pixels marks the layer's box on screen in every frame.
  if (gHud.goalTextPixels != layer->pixels || std::strcmp(text, gHud.goalText) != 0) {
    ClearTextLayer(layer);
    DrawTextToLayer(layer, 2, 0, text, kAlignLeft, 1, 0);
    // The copy is kept while the line is hidden, so a blink costs a hide and a show without
    // drawing the same text again.
    std::memcpy(gHud.goalText, text, sizeof text);
    gHud.goalTextPixels = layer->pixels;
  }
  layer->x = GoalLayerX();
  ShowTextLayer(layer);
}

void DrawArcadeTimeBar() {
  const GameState& g = gGameState;
  SpriteObject* frameObject = Object(kGaugeFrameObject);
  AttachSprite(SpriteSlot(kGaugeSprite), frameObject);
  PlaceObject(frameObject, 0, 0, kGaugeLayer);
  SpriteObject* water = Object(kWaterObject);
  SpriteObject* surface = Object(kWaterSurfaceObject);
  const float shown = g.ShownBarPercent;
  if (g.GameMode != kGameTimed) {
    AttachSprite(SpriteSlot(kWaterSprite), water);
    HideObject(surface);
  } else {
    AttachSprite(SpriteSlot(kSurfaceSprite), surface);
    PlaceObject(surface, 0, 0, kSurfaceLayer);
    if ((!gPieces.moveMade || shown < kLowWater) &&
        (static_cast<uint32_t>(g.NowMs) / kSurfaceBlinkMs) % 2 == 0)
      HideObject(surface);
    // The lower bound is tested first: 19.9 gives red, 20 yellow and 50 the plain water.
    const int32_t sprite = shown < kLowWater    ? kRedWaterSprite
                           : shown < kHalfWater ? kYellowWaterSprite
                                                : kWaterSprite;
    AttachSprite(SpriteSlot(sprite), water);
  }
  // Single precision, truncated toward zero: full water (100 %) stands at -29.
  const float y = 60.0f + -0.9f * shown + 0.5f;
  PlaceObject(water, 0, static_cast<int32_t>(y), kWaterLayer);
  gHud.waterStepTimer += g.FrameDeltaMs;
  if (gHud.waterStepTimer > kWaterStepMs) {
    gHud.waterStepTimer = 0;
    if (water->frame >= kWaterLastFrame + 1)
      SetObjectFrame(water, kWaterLastFrame);
    else
      NextFrame(water);
  }
}

int32_t ShowBackdrop(const ImageBuffer* picture) {
  // Both requests come before the checks, so they hold even when the picture is refused and the
  // old background stays.
  gGameState.ReplaceCellSprites = 1;
  ResetButtonMenu();  // the field's buttons are drawn again over whatever comes
  const DisplayInfo& d = gVideo.displayInfo;
  // The copy below is one block without row steps, so size and bytes per pixel must match exactly;
  // otherwise it could run past a buffer or shear the picture.
  if (d.BackgroundBuffer == nullptr || picture == nullptr || picture->Pixels == nullptr ||
      picture->Width != d.Width || picture->Height != d.Height ||
      BytesPerPixelOfMode(picture->Format) != d.BytesPerPixel)
    return 0;
  gVideo.redrawFrames = 3;
  const size_t bytes = static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height) *
                       static_cast<size_t>(d.BytesPerPixel);
  std::memcpy(d.BackgroundBuffer, picture->Pixels, bytes);
  if (d.ComposeBuffer != nullptr) std::memcpy(d.ComposeBuffer, picture->Pixels, bytes);
  return 1;
}

}  // namespace tc
