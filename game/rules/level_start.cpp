#include "game/rules/level_start.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/random.h"
#include "game/rules/game_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/levels.h"
#include "game/rules/lines.h"
#include "game/rules/pieces.h"

namespace tc {
namespace {

constexpr int32_t kSpriteObjects = 1024;
constexpr int32_t kFieldVariants = 3;
constexpr int32_t kTextLayers[] = {kMainTextLayer, kHintTextLayer, kBannerTextLayer,
                                   kGoalTextLayer};

// The tip a level opens with when no money goal names one: the first bonus kind on the Board.
struct BonusTip {
  int32_t bonus, tip;
};
constexpr BonusTip kBonusTips[] = {
    {kBonusStar, kTipStar},   {kBonusFlash, kTipFlash}, {kBonusMagicStick, kTipMagicStick},
    {kBonusWatch, kTipWatch}, {kBonusHammer, kTipHammer},
};

template <size_t N>
void CopyText(char (&to)[N], const char (&from)[N]) {
  std::snprintf(to, N, "%.*s", static_cast<int>(N - 1), from);
}

void EmptyGrids() {
  GameState& g = gGameState;
  for (int32_t r = 0; r < kGridSize; ++r)
    for (int32_t c = 0; c < kGridSize; ++c) g.Board[r][c] = g.RemovalGrid[r][c] = Cell{};
  g.RemovalPending = 0;
  g.RemovalScored = 0;
  g.Hammers = 0;
  g.HammerStrikeFrame = 0;
}

// A level that starts while a fruit winds up or walks would leave the turn machine waiting for
// a walk that no longer exists on the new board: the move ends here.
void EndRunningMove() {
  GameState& g = gGameState;
  if (g.TurnState != kTurnWindUp && g.TurnState != kTurnWalk) return;
  g.TurnState = kTurnIdle;
  g.Step = 0;
  g.WalkOffsetX = g.WalkOffsetY = g.WalkT = 0.0f;
  g.SelCol = g.SelRow = g.QueuedClickCol = g.QueuedClickRow = g.TargetCol = g.TargetRow = -1;
}

void SetOpeningTip() {
  if (gGameState.GoalType == kGoalMoney) {
    CurrentGameHost().SetTip(kTipMoney, 1);
    return;
  }
  for (const BonusTip& t : kBonusTips) {
    if (CountCoinsOfValue(t.bonus) > 0) {
      CurrentGameHost().SetTip(t.tip, 1);
      return;
    }
  }
}

}  // namespace

void StartLevel(const LevelRecord& record) {
  GameState& g = gGameState;
  EndRunningMove();
  g.NumColors = record.NumColors;
  g.NumAdds = record.NumAdds;
  g.WildProb = record.WildProb;
  g.StaticProb = record.StaticProb;
  g.GoalType = record.GoalType;
  g.GoalTarget = record.GoalTarget;
  g.GoalParam = record.GoalParam;
  g.CoinsProb = record.CoinsProb;
  g.StepsToLowCoin = record.StepsToLowCoin;
  g.CoinStepCounter = 0;
  g.Money = 0;
  g.NewCoinValue = record.NewCoinValue;
  // The record's BombProb is not taken over: bombs follow the key and its growth per level.
  CopyText(g.LevelName, record.LevelName);
  CopyText(g.LevelFile, record.LevelFile);
  CopyText(g.Mission, record.Mission);

  EmptyGrids();
  for (int32_t r = 0; r < kGridSize; ++r)
    for (int32_t c = 0; c < kGridSize; ++c) g.Board[r][c] = record.Grid[r][c];

  int32_t fruits = 0;
  ForEachValidCell([&](int32_t r, int32_t c) {
    Cell& cell = g.Board[r][c];
    cell.FieldVariant = RandomInt(kFieldVariants);
    if (cell.Kind != kCellFruit) return;
    cell.Placed = 1;
    CurrentGameHost().StartCellAnimation(r, c, kAnimAppear);
    ++fruits;
  });
  for (int32_t i = 0; i < g.NumGems0; ++i) GenerateNextPieces();
  // Each top-up piece is the first of a fresh preview; a full Board ends the top-up.
  while (fruits < g.NumGems0) {
    GenerateNextPieces();
    if (!PlacePieceRandomly(g.NextPieces[0])) break;
    ++fruits;
  }
  CurrentGameHost().DrawFieldBackground();
  SetOpeningTip();
}

void StartCurrentLevel() {
  GameState& g = gGameState;
  if (g.LevelIndex < 0) g.LevelIndex = 0;
  if (g.LevelIndex >= kLevelSlots) g.LevelIndex = kLevelSlots - 1;
  const LevelRecord& slot = gLevels.table[g.LevelIndex];
  if (slot.Loaded) {
    StartLevel(slot);
    return;
  }
  // A slot no script ever filled holds zeros (no colours, no pieces added): it plays as an
  // empty script would, with the values in force and an empty grid.
  static LevelRecord empty;
  ParseLevelScriptText(&empty, "", 0);
  StartLevel(empty);
}

void NewGame() {
  GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  gPieces.moveMade = 0;
  gPieces.goalTextSteady = 0;
  host.ClearEffects();
  for (int32_t object = 0; object < kSpriteObjects; ++object) host.HideObject(object);
  for (int32_t layer : kTextLayers) host.HideTextLayer(layer);
  g.ReplaceCellSprites = 1;
  g.NumColors = g.NumColors0;
  g.Lives = g.NumLives0;
  g.LifeLostTimer = 0;
  g.GoalComboCount = g.GoalPieceCount = 0;
  g.LevelIndex = g.Score = g.ShownScore = 0;
  g.TurnState = kTurnNewPieces;
  g.SelCol = g.SelRow = g.QueuedClickCol = g.QueuedClickRow = g.TargetCol = g.TargetRow = -1;
  g.WalkOffsetX = g.WalkOffsetY = g.WalkT = 0.0f;
  g.DirIn = g.DirOut = kDirDown;
  g.ComboChain = 0;
  std::memset(g.PopupText, 0, sizeof g.PopupText);
  g.BarPercent = g.ShownBarPercent = 0.0f;
  g.ArcadeTime = g.ArcadeTime0;
  g.ArcadeTimeK = g.ArcadeTimeK0;
  if (g.GameMode == kGameTimed) g.BarPercent = g.ShownBarPercent = ArcadeBarPercent();
  g.ShownTip = -1;
  g.TipTimer = 0;
  CurrentGameHost().SetTip(kTipPickFruit, 0);
  EmptyGrids();
  for (int32_t i = 0; i < g.NumGems0; ++i) {
    GenerateNextPieces();
    if (!PlacePieceRandomly(g.NextPieces[0])) break;
  }
  GenerateNextPieces();
}

}  // namespace tc
