#include "game/screens/tips.h"

#include <cstdint>

#include "core/format_constants.h"
#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace tc {

TipsState gTips;

namespace {

constexpr const char* kTipTexts[kTipCount] = {
    "Line up 5 fruits in combination with coins or bonus to collect them",
    "Click fruit on the playfield and select free position to move it there",
    "Collect all coins on the playfield to solve the puzzle",
    "Coins and bonuses cannot be moved!",
    "Star bonus increases the value of the coins",
    "Flash bonus destroys all stones",
    "Magic Stick bonus converts stones into coins",
    "Time bonus increases time to resolve puzzle",
    "Hammer bonus lets you destroy one stone",
    "Click the stone to destroy it",
    "Use Joker in a combo as any fruit",
    "Collect the specified value of money to solve the puzzle",
};
// A saved game may name any tip of the table (or none), and no other.
static_assert(kTipCount == formats::kGameStateTips - 1);

constexpr int32_t kPauseMs = 500;               // the line stands this long before it moves
constexpr double kScrollPerMs = -80.0 * 0.001;  // layout pixels per millisecond
constexpr float kLineWidth = 1024.0f;           // the layer's width
constexpr double kLayoutHeight = 768.0, kLineHeight = 30.0;
constexpr int32_t kTextX = 511;  // the centre of the text on the layer
constexpr int kMostCycleSteps = 20;

// The cycle: step n asks for kCycle[n - 1].tip when its test holds, else goes on to step n + 1;
// the step after the last starts the cycle again without asking (the shown tip runs once more).
enum class When : uint8_t { kAlways, kNever, kGoal, kBonusOnBoard, kHammerHeld };
struct CycleStep {
  int32_t tip;
  When when;
  int32_t value;  // kGoal: the goal type; kBonusOnBoard: the bonus
};
constexpr CycleStep kCycle[] = {
    {1, When::kAlways, 0},
    {2, When::kAlways, 0},
    {3, When::kGoal, kGoalCoins},
    {4, When::kNever, 0},  // tip 4 only follows a click on a coin
    {5, When::kBonusOnBoard, kBonusStar},
    {6, When::kBonusOnBoard, kBonusFlash},
    {7, When::kBonusOnBoard, kBonusMagicStick},
    {8, When::kBonusOnBoard, kBonusWatch},
    {9, When::kBonusOnBoard, kBonusHammer},
    {10, When::kHammerHeld, 0},
    {12, When::kGoal, kGoalMoney},
};
constexpr int32_t kCycleLength = static_cast<int32_t>(sizeof kCycle / sizeof kCycle[0]);

bool Applies(const CycleStep& step) {
  const GameState& g = gGameState;
  switch (step.when) {
    case When::kAlways: return true;
    case When::kNever: return false;
    case When::kGoal: return g.GoalType == step.value;
    case When::kBonusOnBoard: return CountCoinsOfValue(step.value) > 0;
    case When::kHammerHeld: return g.Hammers > 0;
  }
  return false;
}

// The layer moves only on a scaled display, where the line is wider than the screen; its y puts
// it on the bottom edge in layout pixels.
void PlaceLine(TextLayer* layer) {
  const DisplayInfo& d = gVideo.displayInfo;
  if (!d.Scaled) return;
  layer->x = static_cast<int32_t>(static_cast<double>(gTips.scroll) + 0.5);
  layer->y = static_cast<int32_t>(kLayoutHeight - kLineHeight * d.InvScale + 1.5);
}

void ShowLine(TextLayer* layer, bool tipsOn) {
  if (tipsOn)
    ShowTextLayer(layer);
  else
    HideTextLayer(layer);
}

void StartTip(TextLayer* layer, int32_t tip, bool tipsOn) {
  GameState& g = gGameState;
  g.TipTimer = g.MaxQTipDelay;
  g.ShownTip = tip;
  ClearTextLayer(layer);
  gTips.pauseMs = kPauseMs;
  gTips.scroll = 0.0f;
  PlaceLine(layer);
  if (const char* text = TipText(tip)) DrawTextToLayer(layer, kTextX, 0, text, kAlignCentre, 1, 1);
  ShowLine(layer, tipsOn);
}

}  // namespace

const char* TipText(int32_t tip) {
  return tip >= 1 && tip <= kTipCount ? kTipTexts[tip - 1] : nullptr;
}

void SetTip(int32_t tip, int32_t restart) {
  gGameState.WantedTip = tip;
  if (restart) gGameState.TipTimer = 0;
}

void NextTip() {
  for (int i = 0; i < kMostCycleSteps; ++i) {
    ++gTips.cycle;
    if (gTips.cycle > kCycleLength || gTips.cycle < 1) {
      gTips.cycle = 0;
      return;
    }
    const CycleStep& step = kCycle[gTips.cycle - 1];
    if (Applies(step)) {
      // At once: the next tip follows as the line runs out.
      SetTip(step.tip, 1);
      return;
    }
  }
}

void UpdateTip() {
  GameState& g = gGameState;
  TextLayer* layer = &gText.hintTextLayer;
  const bool tipsOn = gScoreFile.settings[kSettingQuickTips] != 0;
  const int32_t wanted = tipsOn ? g.WantedTip : 0;
  if (!tipsOn) HideTextLayer(layer);

  // Another tip is wanted: it waits for the running delay, then starts.
  if (wanted != g.ShownTip || g.TipTimer == 0) {
    if (g.TipTimer > g.FrameDeltaMs) {
      g.TipTimer -= g.FrameDeltaMs;
      return;
    }
    StartTip(layer, wanted, tipsOn);
    return;
  }
  if (gTips.pauseMs > g.FrameDeltaMs) {
    gTips.pauseMs -= g.FrameDeltaMs;
    return;
  }
  gTips.pauseMs = 0;
  gTips.scroll = static_cast<float>(gTips.scroll + g.FrameDeltaExact * kScrollPerMs);
  if (gTips.scroll < -kLineWidth * gVideo.displayInfo.InvScale) {
    gTips.scroll = kLineWidth;  // a tip shown again enters from the right
    NextTip();
  }
  PlaceLine(layer);
  ShowLine(layer, tipsOn);
}

}  // namespace tc
