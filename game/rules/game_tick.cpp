// The turn steps, the arcade timer and the end-of-turn check of the per-frame step.
#include "game/rules/game_tick.h"

#include <cmath>
#include <cstdint>

#include "core/random.h"
#include "core/score_file.h"
#include "game/rules/bonus_phase.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"

namespace tc {

GameTickState gGameTick;
namespace {

constexpr uint32_t kTimerDifficulties = 4;  // one clock speed per difficulty, 0..3
constexpr float kLowestTime = -1.2f;
constexpr float kGaugePercentPerSecond = 50.0f;
constexpr float kGaugeSnap = 0.1f;
constexpr float kGaugeFull = 99.9f;

// The blow: the sound, the explosion, and every cell of the stone whose head was aimed at.
void LandHammer() {
  // HeadRow and HeadCol are what tie the parts of one stone together, so a single scan can clear
  // the aimed stone and also learn whether another one remains.
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  PlayCellSound(kSoundHammer, g.ClickedRow, g.ClickedCol);
  host.SpawnEffect(RandomInt(2), g.HammerX, g.HammerY + kHammerBlowDY, kBonusEffectDepth, 0);
  bool stoneLeft = false;
  ForEachValidCell([&](int32_t r, int32_t c) {
    Cell& cell = g.Board[r][c];
    if (!IsStoneCell(cell)) return;
    if (cell.HeadRow != g.HammerStoneRow || cell.HeadCol != g.HammerStoneCol) {
      stoneLeft = true;
      return;
    }
    // The field element under the cell belongs to the board position, not to the stone.
    const int32_t fieldVariant = cell.FieldVariant;
    cell = Cell{};
    cell.FieldVariant = fieldVariant;
  });
  // Frame 0 ends the strike, so RunHammer stops stepping it. If hammers remain, the next RunHammer
  // shows the object again.
  --g.Hammers;
  g.HammerStrikeFrame = 0;
  host.HideObject(kHammerObject);
  host.DrawFieldBackground();
  // With no stone left to hit, spare hammers are dropped: landing one of 3 on the last stone
  // leaves 2, then 0.
  if (g.Hammers > 0 && !stoneLeft) g.Hammers = 0;
}

}  // namespace

void RunHammer() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  if (g.Hammers <= 0) {
    host.HideObject(kHammerObject);
    return;
  }
  host.ShowObject(kHammerObject, kHammerSprite, g.HammerX, g.HammerY + kHammerDY, kHammerLayer);
  if (g.HammerStrikeFrame > 0) {
    // A negative delta counts as 0; cast to unsigned it would become a huge value and end the step
    // at once.
    gGameTick.hammerStrikeTimer += static_cast<uint32_t>(g.FrameDeltaMs > 0 ? g.FrameDeltaMs : 0);
    // At most one frame is stepped per call and the surplus time is dropped. With 16 ms frames the
    // timer reads 64, then 80, so a step takes five calls.
    if (gGameTick.hammerStrikeTimer > kHammerStepMs) {
      gGameTick.hammerStrikeTimer = 0;
      ++g.HammerStrikeFrame;
      if (g.HammerStrikeFrame >= kHammerLandsFrame) LandHammer();
    }
  }
  host.SetObjectFrame(kHammerObject, g.HammerStrikeFrame);
}

// The order matters: TurnState is read again after the bonus phase, and a completed level returns
// before the walk can advance.
int32_t RunTurnSteps() {
  GameState& g = gGameState;
  if (g.TurnState == kTurnNewPieces) FinishAppearing();
  if (g.RemovalPending && RunBonusPhase()) return 1;
  if (g.TurnState == kTurnWalk) AdvanceWalk();
  return 0;
}

void RunArcadeTimer() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  const float s = static_cast<float>(g.FrameDeltaExact * 0.001);
  if (g.GameMode == kGameTimed) {
    if (g.TurnState != kTurnWalk && gPieces.moveMade && !host.MenuShown()) {
      // A reference, so an out-of-range difficulty is corrected in the settings themselves, not
      // just for this frame.
      uint32_t& difficulty = gScoreFile.settings[kSettingDifficulty];
      if (difficulty >= kTimerDifficulties) difficulty = kTimerDifficulties - 1;
      float k = g.ArcadeSubTimeK[difficulty];
      // Written as a negated test so that NaN, like zero or a negative speed, falls back to 1.
      if (!(k > 0.0f)) k = 1.0f;
      g.ArcadeTime -= k * g.ArcadeTimeK * s;
      if (!(g.ArcadeTime >= kLowestTime)) g.ArcadeTime = kLowestTime;
    }
    g.BarPercent = ArcadeBarPercent();
  }
  // Runs in untimed games too. A 20 ms frame moves the gauge by 1 percent, and the clamps keep it
  // from overshooting and swinging around its target.
  if (std::fabs(g.BarPercent - g.ShownBarPercent) > kGaugeSnap) {
    const float step = kGaugePercentPerSecond * s;
    if (g.ShownBarPercent < g.BarPercent) {
      g.ShownBarPercent += step;
      if (!(g.ShownBarPercent < g.BarPercent)) g.ShownBarPercent = g.BarPercent;
    } else {
      g.ShownBarPercent -= step;
      if (!(g.ShownBarPercent > g.BarPercent)) g.ShownBarPercent = g.BarPercent;
    }
  }
  if (g.GameMode != kGameTimed && g.BarPercent >= kGaugeFull) {
    host.SetObjectFrame(kGaugeObject, 0);
    g.BarPercent = GoalBarPercent();
  }
}

void RunEndOfTurnCheck() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  if (g.TurnState == kTurnGameOver) {
    if (!host.MenuShown()) host.FinishGame();
    return;
  }
  if (g.RemovalPending || g.TurnState == kTurnNewPieces) return;
  EndOfTurn();
  // EndOfTurn may itself end the game, so the state is tested again. Under a menu the handover
  // waits for a later frame, which finds the same state above.
  if (g.TurnState == kTurnGameOver && !host.MenuShown()) host.FinishGame();
}

}  // namespace tc
