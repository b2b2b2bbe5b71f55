// The per-frame animation pass: the hero, the sparkle of coins and bonuses, the chains of the
// Board fruits, the removal chain on the RemovalGrid and the preview's drop.
#include <cmath>
#include <cstdint>

#include "game/board/board.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/hero.h"
#include "game/rules/lines.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"

namespace tc {
namespace {

constexpr float kCoinSparkleSeconds = 0.025f, kBonusSparkleSeconds = 0.07f;
constexpr int32_t kCoinSparkleLast = 15, kBonusSparkleLast = 1;

struct SparkleSteps {
  bool coins, bonuses;
};

// The clock advanced by s; true (and restarted) once it is past its period.
bool Tick(float* timer, float s, float period) {
  *timer += s;
  if (!(*timer > period)) return false;
  *timer = 0.0f;
  return true;
}

void StepSparkle(Cell* cell, int32_t last) {
  cell->Sparkle = cell->Sparkle >= last ? 0 : cell->Sparkle + 1;
}

// x, else y: y when the colour lacks x.
void StartEither(Cell* cell, int32_t x, int32_t y) {
  if (!StartCellAnimation(cell, x)) StartCellAnimation(cell, y);
}

bool StartQueued(Cell* cell) {
  if (cell->QueuedAnim == 0) return false;
  StartCellAnimation(cell, cell->QueuedAnim);
  cell->QueuedAnim = 0;
  return true;
}

// Calls fn(r, c) for every valid cell, columns outer and rows inner.
template <class Fn>
void ForEachValidCellByColumn(Fn&& fn) {
  const GameState& g = gGameState;
  for (int32_t c = 0; c < g.PlaneW && c < kGridSize; ++c) {
    const RowSpan s = ValidRows(c);
    for (int32_t r = s.first; r < s.end; ++r) fn(r, c);
  }
}

// The next animation of a Board fruit whose animation has just ended.
void ChainBoardFruit(Cell* cell, bool selected, bool hovered) {
  GameState& g = gGameState;
  const bool leaveHover = cell->QueuedAnim != 0 || !hovered;
  switch (cell->AnimId) {
    case kAnimWindUp:
      // Only a wind-up that is still the turn's starts the walk: one left over under a game
      // that has ended meanwhile must not bring the game back.
      if (g.TurnState == kTurnWindUp) g.TurnState = kTurnWalk;
      break;
    case kAnimAppear: StartCellAnimation(cell, kAnimLanding); break;
    case kAnimLanding:
    case kAnimDeselect:
    case kAnimHoverEnd: StartCellAnimation(cell, kAnimRest); break;
    case kAnimRest:
      if (!StartQueued(cell)) StartCellAnimation(cell, hovered ? kAnimHoverStart : kAnimRest);
      break;
    case kAnimPick: StartCellAnimation(cell, selected ? kAnimSelected : kAnimDeselect); break;
    case kAnimSelected:
    case kAnimSelectedLoop3:
      if (!StartQueued(cell))
        StartCellAnimation(cell, selected ? kAnimSelectedLoop : kAnimDeselect);
      break;
    case kAnimSelectedLoop:
      if (StartQueued(cell)) break;
      if (selected)
        StartEither(cell, kAnimSelectedLoop2, kAnimSelectedLoop);
      else
        StartCellAnimation(cell, kAnimDeselect);
      break;
    case kAnimSelectedLoop2:
      if (StartQueued(cell)) break;
      if (selected)
        StartEither(cell, kAnimSelectedLoop3, kAnimSelectedLoop);
      else
        StartCellAnimation(cell, kAnimDeselect);
      break;
    case kAnimHoverStart:
    case kAnimHoverLoop4:
      StartCellAnimation(cell, leaveHover ? kAnimHoverEnd : kAnimHoverLoop);
      break;
    case kAnimHoverLoop:
    case kAnimHoverLoop2:
    case kAnimHoverLoop3:
      if (leaveHover)
        StartCellAnimation(cell, kAnimHoverEnd);
      else
        StartEither(cell, cell->AnimId + 1, kAnimHoverLoop);
      break;
    case kAnimRefused: StartEither(cell, kAnimRefused2, kAnimSelectedLoop); break;
    case kAnimRefused2: StartEither(cell, kAnimRefused3, kAnimSelectedLoop); break;
    case kAnimRefused3: StartCellAnimation(cell, kAnimSelectedLoop); break;
    default: break;
  }
}

// Ids the Board advances; the others (the preview's, the removal's, the walk's) stand still.
bool AdvancedOnBoard(int32_t id) {
  switch (id) {
    case kAnimWindUp:
    case kAnimAppear:
    case kAnimLanding:
    case kAnimRest:
    case kAnimPick:
    case kAnimSelected:
    case kAnimSelectedLoop:
    case kAnimSelectedLoop2:
    case kAnimSelectedLoop3:
    case kAnimDeselect:
    case kAnimHoverStart:
    case kAnimHoverLoop:
    case kAnimHoverLoop2:
    case kAnimHoverLoop3:
    case kAnimHoverLoop4:
    case kAnimHoverEnd:
    case kAnimRefused:
    case kAnimRefused2:
    case kAnimRefused3: return true;
    default: return false;
  }
}

void AnimateBoardCells(float s, SparkleSteps steps) {
  GameState& g = gGameState;
  ForEachValidCellByColumn([&](int32_t r, int32_t c) {
    Cell& cell = g.Board[r][c];
    if (cell.Kind == kCellCoin) {
      if (cell.Value < kBonusFlash) {
        if (steps.coins) StepSparkle(&cell, kCoinSparkleLast);
      } else if (steps.bonuses) {
        StepSparkle(&cell, kBonusSparkleLast);
      }
      return;
    }
    if (cell.Kind != kCellFruit || !AdvancedOnBoard(cell.AnimId)) return;
    if (!AdvanceCellAnimation(&cell, s)) return;
    ChainBoardFruit(&cell, r == g.SelRow && c == g.SelCol, r == g.HoverRow && c == g.HoverCol);
  });
}

// Sets PreviewFlyIn while a Board fruit appears; answers whether every removed fruit has
// passed its first stages.
bool ScanAppearingAndReady() {
  GameState& g = gGameState;
  g.PreviewFlyIn = 0;
  bool ready = true;
  ForEachValidCell([&](int32_t r, int32_t c) {
    const Cell& board = g.Board[r][c];
    if (board.Kind == kCellFruit && board.AnimId == kAnimAppear) g.PreviewFlyIn = 1;
    const Cell& removed = g.RemovalGrid[r][c];
    if (removed.Kind == kCellFruit &&
        (removed.AnimId == kAnimLineFruit || removed.AnimId == kAnimRemovalSecond ||
         removed.AnimId == kAnimLineSelected))
      ready = false;
  });
  return ready;
}

void AnimateRemovalCells(float s, SparkleSteps steps, bool ready) {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  ForEachValidCellByColumn([&](int32_t r, int32_t c) {
    Cell& cell = g.RemovalGrid[r][c];
    if (cell.Kind == kCellCoin) {
      if (!steps.coins) return;
      if (cell.Value >= kBonusFlash) {
        StepSparkle(&cell, kBonusSparkleLast);
      } else {
        // The sparkle of a removed coin runs backwards.
        cell.Sparkle -= 2;
        if (cell.Sparkle <= -2) cell.Sparkle = kCoinSparkleLast - 1;
        if (cell.Sparkle == -1) cell.Sparkle = kCoinSparkleLast;
      }
      return;
    }
    const int32_t id = cell.AnimId;
    if (id < kAnimLineFruit || id > kAnimFlight) return;  // 36 stays
    if (!AdvanceCellAnimation(&cell, s)) return;
    switch (id) {
      case kAnimLineFruit: StartCellAnimation(&cell, kAnimRemovalSecond); break;
      case kAnimRemovalSecond: StartCellAnimation(&cell, kAnimRemovalWait); break;
      case kAnimRemovalWait:
      case kAnimLineSelected:
        // Every removed fruit waits here until all have passed their first stages.
        StartCellAnimation(&cell, ready ? kAnimBeforeFlight : kAnimRemovalWait);
        break;
      case kAnimBeforeFlight: {
        StartCellAnimation(&cell, kAnimFlight);
        int32_t x = 0, y = 0;
        host.DefaultSoundPosition(&x, &y);
        host.PlaySoundAt(kSoundFlightAway, x, y, 0, 0, 0);
        break;
      }
      case kAnimFlight: StartCellAnimation(&cell, kAnimRemoved); break;
      default: break;
    }
  });
}

bool IsFruit(const Cell& cell, int32_t id) { return cell.Kind == kCellFruit && cell.AnimId == id; }

// The preview: while new pieces appear on the Board the previous preview leaves and grows
// again, else the new preview appears and then stands on its selected frame.
void AnimatePreview(float s, SparkleSteps steps) {
  GameState& g = gGameState;
  const int32_t n = PreviewCount();
  if (g.PreviewFlyIn) {
    bool leaving = false;
    for (int32_t i = 0; i < n; ++i)
      leaving = leaving || IsFruit(g.PreviousNextPieces[i], kAnimLeavePreview);
    if (!leaving)
      for (int32_t i = 0; i < n; ++i)
        if (g.PreviousNextPieces[i].Kind == kCellFruit)
          StartCellAnimation(&g.PreviousNextPieces[i], kAnimLeavePreview);
  }
  for (int32_t i = 0; i < n; ++i) {
    Cell& next = g.NextPieces[i];
    Cell& previous = g.PreviousNextPieces[i];
    if (steps.coins) {
      if (IsCoinCell(next)) StepSparkle(&next, kCoinSparkleLast);
      if (IsCoinCell(previous)) StepSparkle(&previous, kCoinSparkleLast);
    }
    if (!g.PreviewFlyIn) {
      if (IsFruit(next, kAnimAppear) && AdvanceCellAnimation(&next, s))
        StartCellAnimation(&next, kAnimSelectedLoop);
    } else if (IsFruit(previous, kAnimLeavePreview) && AdvanceCellAnimation(&previous, s)) {
      StartCellAnimation(&previous, kAnimAppear);
    }
  }
}

}  // namespace

BoardState gBoard;

void AnimateBoard() {
  GameState& g = gGameState;
  // A restored clock may hold anything; a frame is never longer than a second here.
  double ms = g.FrameDeltaExact;
  if (!(ms >= 0.0)) ms = 0.0;
  if (ms > 1000.0) ms = 1000.0;
  const float s = static_cast<float>(ms * 0.001);
  AnimateHero(s);
  const SparkleSteps steps = {Tick(&gBoard.coinSparkleTimer, s, kCoinSparkleSeconds),
                              Tick(&gBoard.bonusSparkleTimer, s, kBonusSparkleSeconds)};
  AnimateBoardCells(s, steps);
  const bool ready = ScanAppearingAndReady();
  AnimateRemovalCells(s, steps, ready);
  AnimatePreview(s, steps);
}

}  // namespace tc
